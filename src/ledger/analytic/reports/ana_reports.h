// The two reports of the analytic figures:
//
//  - the analytic results "EDITION DES RESULTATS ANALYTIQUES": for every code that heads a tree
//    (a code no regrouping holds), the code then each code below it, indented, with the charges
//    and products of the code and of all it regroups over a period and their balance; a code
//    under two regroupings is printed under both and counted once in the totals;
//  - the analytic accounts "EDITION DES COMPTES ANALYTIQUES": for every code of a selection and
//    of all it regroups, its movements of the period in date order with a running balance,
//    the code's totals, and the totals of all the codes listed.
//
// Both read and print, and never write a record. They are printed through the report writer on
// the outputs the user chooses (printer, PDF file, screen).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ledger/analytic/results/ana_results.h"

namespace ky {

class CgData;

// ---- Analytic results -----------------------------------------------------------------------

// One line of the results: an empty line after each tree (`vide`), or the line of a code: ARB
// (its indentation, code and label, cut at 60) and the figures of the code and all it regroups.
// `cumuls` are the figures of the internal codes counted into the report's totals with this
// line: each internal code is counted once, with the first line whose expansion holds it.
struct LigneResAna {
  bool vide = false;
  std::string ARB;
  MontantsAna m;
  std::vector<MontantsAna> cumuls;
};
// The lines over the period of day numbers [NoDebPer, NoFinPer]; a code whose expansion counts
// no monthly total has no line. The Anal buffers hold another code afterwards.
std::vector<LigneResAna> LignesResAna(CgData& d, std::int32_t NoDebPer, std::int32_t NoFinPer);

// The report over DATD .. DATF (date texts, the first and the last day of a month), the
// outputs chosen by the user; `Sorties` as KyImp's option ("" asks).
void ImprimeResAna(CgData& d, const std::string& DATD, const std::string& DATF,
                   const std::string& Sorties = "");

// The menu program: nothing when the company keeps no analytics or has no analytic code;
// otherwise the period asked, then the report.
void ResAna(CgData& d);

// ---- Analytic accounts ------------------------------------------------------------------------

// The report over DATD .. DATF for the codes of `numeros` (bracket list of Anal record numbers,
// as the tree selection gives them) and all they regroup.
void ImprimeCptAna(CgData& d, const std::string& DATD, const std::string& DATF,
                   const std::string& numeros, const std::string& Sorties = "");

// The balance text of the listing: the absolute value with 2 decimals on 16 characters, digits
// grouped, its first character the sense letter ("D" or "C") when the balance is not zero.
std::string TexteSoldeAna(double solde);

// The menu program: the period and the codes asked, then the report.
void cptana(CgData& d);

}  // namespace ky
