// Analytic codes: the cost and profit centres of the ledger, and the regrouping codes that stand
// for sets of other codes.
//
// A code (file Anal) has its code text (30 characters, the key of index Ana), a label, a
// two-byte internal code by which every other ledger record refers to it (index Anai), the
// regrouping flag CAREG and the flag CAM (the code may be put on entry lines). A regrouping's
// members are links (file Anar): parent internal code + member code text, listed by parent on
// index Anar and by member on index Anaf. Members may be regroupings themselves: a forest whose
// nodes may have several parents.
//
// Internal codes are two raw bytes 0..255 (NUL and control bytes included: never trim them),
// ordered bytewise, never two blanks and never holding "[", "]" or ",".
//
// The services below work on the ledger's current-record fields of Anal and Anar (d.buf):
// every read replaces them, as the other ledger procedures expect. None of them tests the
// company's analytics switch: the calling programs decide whether analytics are offered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ledger/core/util/cg_analytic_codes.h"

namespace ky {

class CgData;

// ---- Reading codes ------------------------------------------------------------------------------

// LectCAna, LectCIAna and RenduCodeInterne: ledger/core/util/cg_analytic_codes.h.

// ---- Internal codes -----------------------------------------------------------------------------

// A new internal code: bytes (0,1) for the first, then the successor of the highest in use
// (index Anai), skipping values that hold "[", "]" or "," and two blanks. So the highest code
// freed by a deletion is given again, lower ones are not. When none is left (the highest in use
// is (255,255)) the anomaly "Saturation du Fichier des Code Analyse" (ENTANA) is recorded and
// false is returned: the caller must not store a code.
bool AllocCIAna(CgData& d, std::string& interne);
// The rule itself: the internal code that follows `dernier` ("" when there is none); false when
// none is left.
bool CodeInterneSuivant(const std::string& dernier, std::string& suivant);
// True for a value that is never an internal code (two blanks, "[", "]" or ",", not 2 bytes).
bool CodeInterneExclu(const std::string& code);

// ---- The regrouping tree ------------------------------------------------------------------------

// Every code below the regrouping of internal code `interne`, depth first in member-code order,
// each as its right-trimmed code text behind its indentation: Ind spaces for the members, then
// Ind + Pas, then 3 more per deeper level. Returned as a bracket list.
//
// Damaged links never make it loop: a member without Anal record is listed (with the LECTCANA
// anomaly) but not descended, and a member that is already on the path from the top (a cycle)
// is listed with the anomaly "Boucle dans les Regroupements Analytiques : <code>" (ARBANA) and
// not descended.
std::string ArbAna(CgData& d, const std::string& interne, std::int16_t Ind = 0,
                   std::int16_t Pas = 3);

// Expands an analytic selection (bracket list of Anal record numbers, emptied by the call) into
// the code texts and the internal codes of each selected code followed by every code below it,
// each once at its first place. A member that has no Anal record is left out (with its anomaly).
void DevListeAna(CgData& d, std::string& selection, std::string& codes, std::string& internes);

// One line of the analytic-selection header of a report: a free text line in print mode "PD" or
// "PS" (font Arial), or a blank line (`blanche`).
struct LigneSelAna {
  std::string texte;
  std::string mode;
  bool blanche = false;
};
// The analytic-selection header: prefix + code + " : " + label for one selected code, else
// prefix + the selected list's text; then, when the expansion holds codes that were not selected
// themselves, "Codes Regroupés : " and their list's text in lines of at most 130 characters;
// then one blank line. Neither list is changed. A selected code absent from the expansion gets
// the anomaly "<code> Non Trouvé dans <list>" (EDTSELANA). The report that is open prints them
// (EdtLS for a text line, SautLigne(1) for the blank one).
std::vector<LigneSelAna> EdtSelAna(CgData& d, const std::string& prefixe,
                                   const std::string& selectionnes, const std::string& developpes);

// ---- Pickers ------------------------------------------------------------------------------------

// The single choice "Choix du Code Analytique" of the codes that may be put on entry lines (all
// codes when `tous`), in code order, with "OUI" under "Reg" for regroupings. Returns the code
// text as stored (30 characters), "" when the user leaves without choosing.
std::string ChoixCodeAna(CgData& d, bool tous = false);

// The title reports give the tree selection: "Codes Analytiques à Editer".
const std::string& TitreSelAna();

// The tree selection of codes: every top code (a code that is no member of any regrouping)
// followed by its tree, members indented, a code under several regroupings shown under each.
// `codes` in: the code texts to show selected ("[]" for none); out: the codes selected, each
// once. `numeros` out: the Anal record number of each, in the same order. An abandon gives back
// the codes given that are still in the tree. This is the analytic selection of the report
// options (account listings, trial balance, budget balance, analytic accounts listing): call it
// with the caller's title, then DevListeAna on `numeros` (copy it first: it is emptied) and
// EdtSelAna for the report's header.
void SelArbAna(CgData& d, const std::string& titre, std::string& codes, std::string& numeros);

// The Anal record numbers of the code texts of the list `codes` (as SelArbAna gives them), in
// order, for DevListeAna; codes no longer on file are left out.
std::string NumerosCodesAna(CgData& d, const std::string& codes);

// The analytic option of a report in one call: the tree selection under `titre` with
// `s.codes` pre-selected, then its expansion. Out: the codes and record numbers selected, and
// the code texts and internal codes they expand to (the report filters on `internes` and prints
// EdtSelAna(prefix, s.codes, s.developpes)). False, with everything "[]" but `codes` as given,
// when the user selected nothing or left the list.
struct SelectionArbAna {
  std::string codes = "[]";       // in and out
  std::string numeros = "[]";     // Anal record numbers
  std::string developpes = "[]";  // code texts, each once
  std::string internes = "[]";    // their internal codes, in step
};
bool ChoixSelectionAna(CgData& d, const std::string& titre, SelectionArbAna& s);

// ---- Code entry ---------------------------------------------------------------------------------

// The screen "ENTREE DES CODES ANALYTIQUES": codes created, changed and deleted one after the
// other until the user leaves the code field. `code` in: proposed on the first screen (the
// distribution grids' F5 pass the unknown code typed); out: the last code saved (30
// characters), "" when none. Runs between the notices of an updating program.
void EntAna(CgData& d, std::string& code);
// The menu program: the screen with an empty code.
void EntAnaMenu(CgData& d);

// The multiple selection of the members of the regrouping (code text `code`, internal code
// `interne`): every code but the regrouping itself and every regrouping above it (so links never
// form a cycle), current members (`membres`, code texts) pre-selected. `membres` out: the code
// texts selected; an abandon leaves it unchanged.
void SelectEntAna(CgData& d, const std::string& titre, const std::string& code,
                  const std::string& interne, std::string& membres);

// What the screen does without a screen. The code `code` with its values written: a new code
// takes a new internal code, an existing one is rewritten in place (its internal code kept) and
// its member links replaced by `membres` (code texts; "[]" for a simple code). Links in which
// the code is a member are kept. Returns 0 when done (the code's record number in `numero`), 1
// when no internal code is left (nothing written).
int EnrAna(CgData& d, const std::string& code, const std::string& libelle, const std::string& careg,
           const std::string& cam, const std::string& membres, std::int32_t* numero = nullptr);
// Why a code may not be deleted: "" when it may, "Code Mouvementé" when a movement carries it,
// "Code Budgété sur Compte <n>" when a budget uses it, "Code Utilisé dans l'Historique" when
// monthly totals of past years hold it.
std::string SupAnaRefus(CgData& d, const std::string& interne);
// Deletes the code: its links (as member and as regrouping), its distribution-key lines and its
// record. The caller has asked SupAnaRefus first.
void SupAna(CgData& d, const std::string& code);
// True when a counting movement carries the internal code (index Ecrca, or Ecrana when
// `ecrana`).
bool CodeMouvemente(CgData& d, const std::string& interne, bool ecrana = false);

// ---- Listings -----------------------------------------------------------------------------------

// One line of the code listing "EDITION DES CODES ANALYTIQUES": every column, or only
// REGDANS on the further lines of a code in several regroupings (the others empty); an empty
// line (`vide`) after each code. REG, CAM and CAMOUVEMENTE are "O" or "N" (printed OUI, NON).
struct LigneEdtAna {
  std::string CACG, NACG, REG, CAM, CAMOUVEMENTE, REGDANS;
  bool vide = false;
};
std::vector<LigneEdtAna> LignesEdtAna(CgData& d);

// One line of the tree listing "EDITION DES ARBORESCENCES DE CODES ANALYTIQUES": ARB (code behind
// its indentation, a blank and the label, cut to 60), REG, CAM and CAMOUVEMENTE ("O" or empty).
struct LigneEdtAnaR {
  std::string ARB, REG, CAM, CAMOUVEMENTE;
  bool vide = false;
};
std::vector<LigneEdtAnaR> LignesEdtAnaR(CgData& d);

// The menu programs of the two listings: nothing when the file holds no code; otherwise the
// report, printed or shown on the screen as the user chooses in the print-or-screen dialog.
// An abandon ("A") stops the listing; what was output stays, without the frame's closing rule.
void EdtAna(CgData& d);
void EdtAnaR(CgData& d);

}  // namespace ky
