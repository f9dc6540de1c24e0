// The secondary distribution "REPARTITION SECONDAIRE": the charges that could not be given an
// analytic code when they were entered carry the pooled code "X"; this program takes every
// movement of a period that carries "X" and posts it again as one movement per analytic code,
// the amount shared out in proportion to each code's sales of the same period. Sales are the
// movements on the accounts (not titles) whose number begins with "70" or "71".
//
// Worked example: sales of 300.00 on "A" and 100.00 on "B" (credits) give A 75.00 % and
// B 25.00 %; a movement of 100.01 on "X" becomes 75.01 on "A" (75.0075 rounded) and 25.00 on
// "B" (what A leaves), each posted with the journal, entry, date, account, sense, labels and
// piece numbers of the movement it replaces, the first with its movement number.
//
// Everything is checked before the first change: the code "X", the movements to share, the
// sales, the journal and column of every movement. A check that fails changes nothing and says
// why. The run itself is one update through the record service, inside the notices of an
// updating program: a run cut short leaves every movement as it was or every movement shared,
// and a second run shares only what still carries "X".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ky {

class CgData;

// One code of the sales table: its code text (30 characters, as stored) and its sales, signed
// (a debit adds, a credit subtracts, rounded to 2 decimals at each movement).
struct VenteAna {
  std::string code;
  double ventes = 0;
};

// The sales of the period of day numbers [noD, noF], bounds included, by analytic code in the
// order the codes are first met (the accounts beginning with "70" in account order, then those
// beginning with "71"; on each account its movements in date order). A movement without
// analytic code does not count, nor one whose internal code is no longer a code (recorded as an
// anomaly by the code reading).
std::vector<VenteAna> VentesAna(CgData& d, std::int32_t noD, std::int32_t noF);

// The share of one code: its code text right-trimmed and its percentage as the text it is kept
// in ("75.00").
struct PartAna {
  std::string code;
  std::string pourcentage;
};

// The percentages of the sales table, in ascending order of the codes: each code's sales over
// the total, 2 decimals, the code met last in the table taking what the others leave of 100.
// One code alone takes 100 whatever its sales. False (nothing in `parts`) when the table is
// empty, or holds two codes or more whose total is zero at 2 decimals.
bool PartsVentes(const std::vector<VenteAna>& ventes, std::vector<PartAna>& parts);

// The amount A shared by the percentages, in the order of `parts`: each share rounded to 2
// decimals, the last taking what the others leave, so that the shares add up to A exactly.
std::vector<double> Partage(const std::vector<PartAna>& parts, double A);

// How a run ended.
struct ResultatRepSec {
  enum class Etat {
    Reparti,          // the movements were shared out
    SansCodeX,        // no analytic code "X"
    SansMouvement,    // no movement of the period carries "X"
    SansVentes,       // no sales with an analytic code in the period
    VentesNulles,     // the sales of two codes or more total zero
    JournalInconnu,   // a movement of "X" in a journal that is not on file
    ColonneInconnue,  // a movement of "X" in a column its journal does not have
    CompteInconnu,    // a movement of "X" on an account no longer in the chart
    NumeroPlein,      // an entry has no movement number left for the shares
    CumulTropGrand,   // a kept total of an account or of its month would reach 13 digits
  };
  Etat etat = Etat::Reparti;
  std::string message;  // what the user is told
  int mouvements = 0;   // movements of "X" shared out
  int partages = 0;     // movements posted in their place
};

// The distribution of the movements of "X" of the period [DATD, DATF] (date texts), with no
// screen. Checks everything first; a refusal changes nothing.
ResultatRepSec RepartitionSecondaire(CgData& d, const std::string& DATD, const std::string& DATF);

// The menu program: nothing when the company keeps no analytics or has no analytic code;
// otherwise the period asked on the screen "REPARTITION SECONDAIRE", then the distribution and
// a message saying what was done or why nothing was.
void RepSec(CgData& d);

}  // namespace ky
