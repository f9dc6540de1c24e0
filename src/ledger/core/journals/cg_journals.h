// The company's auxiliary journals, their columns and the document natures: the lists and choice
// lists of journals and columns, the journal screen "CREATION DES JOURNAUX AUXILIAIRES", the
// column screen "DEFINITION DES COLONNES D'UN JOURNAL", the nature screen "ENTREE DES NATURES DE
// DOCUMENT", its choice list and its listing.
//
// Every procedure works on the current company's files, declared beforehand (CgData); the
// screens run on the entry engine of the main window, the choice lists through the ledger's
// display (CgEcran).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ky {

class CgData;

// ---- Lists of journals and columns ------------------------------------------------------------

// The record numbers of the column records of journal `code` (at most 6 characters), in column
// order, as a bracket list of decimal numbers ("[]" when none). Reads no record.
std::string ListeColJa(CgData& d, const std::string& code);
// The codes of every journal without their trailing blanks, in code order ("[]" when none).
std::string ListeJa(CgData& d);

// The header and rows of the journal choice list: code, name and the last order number of each
// journal ("Aucune Ecriture" when it has no movement), each followed by two blanks.
struct LignesChoix {
  std::string entete;
  std::string lignes;
};
LignesChoix LignesChoixJa(CgData& d);
// The journal chosen in the list "CHOIX DU JOURNAL AUXILIAIRE", as stored; "" when none.
std::string ChoixJa(CgData& d);

// The header and rows of the column choice list of journal `code`. A fixed column whose account
// is missing from the chart is listed with its own account number and the title "Inconnu", and
// the anomaly "Compte <n> Inconnu" (tag CONSJAC) is recorded.
LignesChoix LignesChoixColJa(CgData& d, const std::string& code);
// The column chosen in the list "Choix Colonne du Journal : <code> <name>", as stored (2
// characters); "" when none.
std::string ChoixColJa(CgData& d, const std::string& code, const std::string& nom);

// ---- Document natures -------------------------------------------------------------------------

// The labels of the five sense letters of a nature, in the order of "[D,C,N,O,L]".
std::string LibelleSensDocG(const std::string& sens);
// The due-date rule of a nature as the listing says it ("30 Jours FM le 10 Arrêté 25", at most
// 28 characters), from its stored fields: days, "FM" for the end of the month, the day, the day
// of passing to the next month; "" when there is none.
std::string RegleEcheance(const std::string& nbj, const std::string& mode, const std::string& le,
                          const std::string& ja);

// The rows and header of the choice list "Choix de la Nature de Document".
LignesChoix LignesChoixDocG(CgData& d);
// C out: the nature chosen, as stored (6 characters); "" when none.
void ChoixDocG(CgData& d, std::string& C);

// The nature screen. C in: the code proposed (empty from the menu); out: the code of the last
// nature saved, as stored (6 characters), or unchanged when none was saved. The screen runs
// between the start and end notices of an updating program; when it ends, the print question is
// asked and the listing printed on OUI.
void EntDocG(CgData& d, std::string& C);

// The listing "EDITION DES NATURES DE DOCUMENTS", through the report writer (printer and/or
// screen, as the user chooses): titles, then a framed line per nature in code order (code in
// 8, name in 30, the sense letter, a blank and its label in 32), each followed by an empty
// framed line, and the closing rule. Nothing is opened when there is no nature. A sense letter
// outside the five is recorded as an anomaly (tag ENTDOCG) and printed with the label
// "Inconnu". An abandon during the output closes the report at the next line.
void EdtDocG(CgData& d);

// ---- Journal and column screens ----------------------------------------------------------------

// The column screen of journal `code` (name `nom` shown beside it), proposing column `colonne`
// first. With `mouvements` (the journal has movements) an existing column keeps its free/fixed
// choice, fixed account and centralisation, and cannot be deleted. With `engage` (the screen's
// caller owns the update alone) each column saved or deleted is committed at once, before the
// screen names it; otherwise the caller's commits take it.
void EntJac(CgData& d, const std::string& code, const std::string& nom, const std::string& colonne,
            bool mouvements, bool engage = false);

// The journal screen, proposing `code` first (empty: nothing). Works one journal after another
// until the code is left empty or with the up arrow; then the columns of codes that are not
// journals are deleted.
void EntJa(CgData& d, const std::string& code);

// True when the movement index holds a movement of journal `code`.
bool JournalMouvemente(CgData& d, const std::string& code);

// ---- Checks of the stored lists
// ------------------------------------------------------------------

// The bracketed list of account ranges of a free column from the (lower, upper) roots kept, or
// nothing when it does not fit the 40 characters of its field.
bool ListeBornes(const std::vector<std::pair<std::string, std::string>>& paires,
                 std::string& liste);

}  // namespace ky
