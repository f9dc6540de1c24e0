// The company's ledger parameters: the one PARCG record of the company's Parcg file, its entry
// screen "ENTREE DES PARAMETRES DE L'ENTREPRISE", the reading done before every ledger program
// (with the ledger-wide switches it sets) and the repair of the record after a company copy.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ky {

class CgData;

// Switches and remembered options shared by every ledger program of the run.
struct CgSwitches {
  // Set by LectParamCG before every program from the current company's record.
  bool GestionAna = false;  // analytics managed (ANA = "O")
  bool GestionBud = false;  // budgets managed (BUD = "O")
  // The last answers to four options of the account listings, kept for the whole run.
  bool EDTCOMPC = true;          // "EDITION COMMENTAIRES"
  bool EDTSEPANA = false;        // "UN GRAND LIVRE PAR CODE Analytique"
  bool EditionTitreCpt = false;  // "EDITION DES TITRES"
  bool CPTPAGE = false;          // "EDITION UN COMPTE PAR PAGE"
};
// The switches of the process, with the defaults above when the library is loaded.
CgSwitches& CgInterrupteurs();

// The working values of the parameter screen, one per field (positions 5-10, the journal chosen
// last in journal entry, are not on the screen and go back unchanged).
struct ParCG {
  std::string ANA = "O";
  std::string BUD = "O";
  std::string JALPARCG;
  std::string FICPARBIL = "BILAN.DAT";
  std::string REGASS = "N";
  std::string MONNAIECG = "E";
  std::string LetPiece = "O";
  std::string LetEchVal = "O";
  std::string LetSoldeNul = "O";
  std::string LetMtIdent = "O";
  std::string LetMtEgalSolde = "O";
};

// The values the screen proposes for the record held in the Parcg buffers: the stored values,
// completed where they are blank (a blank balance-sheet file gives "BILAN.DAT" and the common
// regime, a blank currency "E", a blank first lettering flag all five flags "O").
ParCG ParCGPropose(const CgData& d);

// The screen, on the entry engine of the main window, for the current company (KyDec.Cp). The
// record is written only when the last field is left forward; the up arrow on the first field,
// page up on any field, or an abandoned entry leave without writing. Returns true when the
// record was written.
bool EntParCG(CgData& d);

// The listing offered after a save ("EDITION" right of the code): EdtParCG unless another one is
// installed (tests).
void SetEdtParCG(std::function<void(CgData&)> listing);

// The lines of the parameters listing for the record in the Parcg buffers, as (heading, value);
// an empty heading is an empty framed line. The analytics, budgets and associative regime show
// "OUI"/"NON", the lettering flags as stored ("O"/"N").
std::vector<std::pair<std::string, std::string>> LignesParCG(const CgData& d);

// The listing "EDITION DES PARAMETRES DE L'ENTREPRISE" of the parameter records; a file without
// records opens no report.
void EdtParCG(CgData& d);

// Reads the current company's record into the Parcg buffers and sets the ledger-wide switches.
// When the record is missing or names no balance-sheet file: the warning "Paramètres CG de
// l'entreprise non renseignés", the main window prepared for a program (the shell's
// InitAppelProg) and the screen. Returns false when the screen was left without a valid record:
// the program asked for must then not run. A blank currency becomes "F" in the buffer only.
bool LectParamCG(CgData& d);

// After a copy of a company: the current company's parameter record takes the code CodeEntDup
// and becomes the only key of its index. The files must be declared (OuvCg). A file without a
// live parameter record is left with an empty index, so the copy asks for its parameters.
void ModifEntParam(CgData& d, const std::string& CodeEntDup);

}  // namespace ky
