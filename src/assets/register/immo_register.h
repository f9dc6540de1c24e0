// The asset register itself: an asset's record kept with its three indexes and one analytic key
// per code (EnrImo, SupImo), its order number in its nature (NumImo), its card and depreciation
// plan (EDTPA), the asset record screen (EntImo), the asset list (ListImo) and the export of the
// register to a spreadsheet file (SortieExcel).
#pragma once

#include <cstdint>
#include <string>

#include "assets/amort/immo_amort.h"

namespace ky {

class ImmoData;
struct TitresAna;

// One asset as the screen holds it: texts as typed, the two dates as date texts, amounts and
// rate packed as they are stored (8 and 4 characters), the analytic codes as a bracket list.
struct FicheImmo {
  std::string CODNATI, NUMNATI;
  std::string DATACQ;  // date text
  std::string NOMFRN, DESCRI, REMIMO;
  std::string DATCES;  // date text, empty: not disposed of
  std::string NOMCLT, NCTRES;
  std::string VALACQ, CUMAMO, DOTAMO, MTCESS;  // packed amounts
  std::string TAUX;                            // packed rate
  std::string MODAMO = "L";
  std::string LCANA = "[]";
  FicheImmo();
};

// The screen values of a stored asset (the Immo record in the field variables).
FicheImmo FicheDepuisTampons(const ImmoData& d);

// ---- Storage --------------------------------------------------------------------------------
// Saves an asset: when E is not 0 the stored asset E is replaced where it is (its keys moved
// with the values stored, the record keeping its number), else the asset is created; then the
// counter of its nature (Nature record `natureE`, 0: none) is raised to its order number when it
// is lower (never lowered). Returns the asset's record number. Runs inside the caller's update
// notices; a primary key taken by another asset is refused (KyError) before anything is written.
std::int32_t EnrImo(ImmoData& d, const FicheImmo& f, std::int32_t E, std::int32_t natureE);
// Removes asset E with its keys (the record is marked deleted, its number freed).
void SupImo(ImmoData& d, std::int32_t E);
// After an asset saved with its dotation computed for exercise t(1): when the company's register
// parameters keep no exercise yet, t(1) is kept as the exercise the register's dotations belong
// to (the one the opening of a new exercise must come after). Nothing is changed when an
// exercise is kept already or there are no parameters. Runs inside the caller's update notices.
void NoteExerciceDotations(ImmoData& d, const TabExer& t);
// The next free order number of the nature whose record is in the field variables: after its
// counter, five digits with leading zeros ("00013" after 12), the first whose key is not taken
// from `apres` on (its counter when 0). "" when none is left below 100000.
std::string NumImo(ImmoData& d, std::int32_t apres = 0);

// The text of a number as the order numbers and counters hold it ("00012", "7    "): its value,
// 0 when it is no number.
std::int32_t ValOrdre(const std::string& v);

// ---- Card and plan ----------------------------------------------------------------------------
// Prints into the open report the card of the asset in the field variables and its depreciation
// plan from the current exercise of `t` on, with the total of the depreciation; the card ends
// its page.
void EDTPA(ImmoData& d, const TabExer& t);

// ---- Programs ---------------------------------------------------------------------------------
// "ENTREE DES FICHES D'IMMOBILISATION": creation, change, disposal (whole or partial) and
// deletion of assets, each save printing the asset's card on the output chosen at the start.
void EntImo(ImmoData& d, const TitresAna& titres, const TabExer& t, bool compta);
// "LISTE DES IMMOBILISATIONS": the stored values of every asset and the totals of the cumul and
// the dotation; no report for an empty register.
void ListImo(ImmoData& d);
// The column "ANALYSE" of the list: each code of the list in 6 characters and a blank, the
// whole without its trailing blanks ("[AB,CDE,F]" gives "AB     CDE    F").
std::string CodesAnalyse(const std::string& lcana);
// <company folder><code>Immo.csv: one line per asset (";" between the values, a value holding
// ";" or a quote between quotes), written whole before it takes the file's name.
void SortieExcel(ImmoData& d);
// The line of the export for the asset in the field variables, and the header line.
std::string LigneExcel(const ImmoData& d);
const std::string& EnteteExcel();

}  // namespace ky
