// What the imports share inside their library: the reading of a foreign file, the fault of a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ledger/interface/imports/imports.h"

namespace ky::imports {

// The whole file, when it is a plain file that can be read; false otherwise.
bool LitFichier(const std::string& chemin, std::string& contenu);

// Records a fault of line n (its text as read) in the reading: counted always, kept while fewer
// than kErreursGardees are.
void Erreur(LectureImport& r, std::int32_t n, std::string_view ligne, const std::string& message,
            const std::string& valeur);

// An amount of a foreign file: "," or "." as decimal point, at most 2 decimals, a leading "+"
// taken only when `plusAdmis`. Empty: 0. The fault's message ("Montant Incorrect", or the one of an
// amount too great), or "".
std::string LitMontantImport(const std::string& texte, std::int64_t& centimes, bool plusAdmis);

// "JJMMAA" as "JJ/MM/AAAA", the year below 50 in the 2000s, else in the 1900s; "" when it is no
// date.
std::string DateJJMMAA(std::string_view t);

// ImporteParTampon with a journal of the run: when `garde` is given, the text `contenuGarde` is
// written there (whole, synced) before the buffer is put in place, and removed before a buffer the
// integration refused is deleted. Left in place after a posting: the caller removes it.
ImportResultat ImporteParTampon(CgData& d, const std::string& chemin, const LectureMouvements& lit,
                                const std::string& etiquette, IntegSuivi& suivi,
                                const IntegrationTamp& integre, const std::string& garde,
                                const std::string& contenuGarde, bool sansCreation = false);

// What every import asks of the integration: the company's switches, the indicators `indicateurO`.
IntegParams ParamsImport(std::vector<std::int32_t> indicateurO, bool sansCreation);

// The integration of the buffer `tampon` with `p`: through `integre`, else without a screen.
IntegResultat Integre(CgData& d, const std::string& tampon, const IntegParams& p, IntegSuivi& suivi,
                      const IntegrationTamp& integre);

// The file named `nomBas` (in lower case; found in any case) of the first import folder that holds
// one as a plain file; "" when none does.
std::string TrouveDansDossiers(const std::string& nomBas);

// The menu programs' end: the result shown, the faults of the reading line by line.
void MontreImport(const ImportResultat& r, const std::string& chemin);

}  // namespace ky::imports
