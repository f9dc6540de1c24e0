// The company's register parameters: the screen of its one Parimo record (the titles of its
// analytic axes, and whether its assets are posted to the ledger), its print, and the titles
// list the programs work with.
#pragma once

#include <cstdint>
#include <string>

namespace ky {

class ImmoData;

// The analytic titles of the company: LTITANA the list ("[]" when none), NBTITANA its count,
// MTITANA its legend "1 : Section - 2 : Chantier" (empty when none). A title's number in the
// list is the analytic type of its codes.
struct TitresAna {
  std::string LTITANA = "[]";
  std::int32_t NBTITANA = 0;
  std::string MTITANA;
};

// The titles of a stored LINTANA. Blanks are the empty list; a text that is not a well-formed
// list (saved before the screen checked it) is taken as the empty list, with an anomaly.
TitresAna ConsLTitAna(const std::string& LINTANA);

// The most titles a company may have: one code per title must fit the 40 characters of an
// asset's code list.
inline constexpr std::int32_t kMaxTitresAna = 5;

// Checks a titles list as typed: "" when it is sound, else the message shown under the field
// ("Erreur de notation au 17ème Caractère", or the limit of kMaxTitresAna titles).
std::string VerifieTitresAna(const std::string& titres);

// The screen "ENTREE DES PARAMETRES DE L'ENTREPRISE - Ecran Initial" on the current company's
// record, inside the notices of an updating program; after a save the parameters are printed.
// True when the record was saved.
bool EntParImmo(ImmoData& d);

// The print of the parameters ("EDITION DES PARAMETRES DE L'ENTREPRISE"): three rows per
// record; nothing when there is no record.
void EdtParImmo(ImmoData& d);

}  // namespace ky
