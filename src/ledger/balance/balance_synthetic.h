// The synthetic balance: the title accounts that lie under no other title, with their balances,
// the running result of the balance-sheet classes and the balance of the whole ledger, shown
// read-only in one list. Journal entry opens it on F9.
//
// Example: titles 1, 10, 101, 2, 6, 60, 7 give the rows 1, 2, 6, 7; row 2 (the last title
// before the first one of class 6 or above) carries in its fifth column the sum of the
// balances of 1 and 2, the last row the sum of all four.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ky {

class CgData;

struct BalanceSynthetique {
  // No Titre (10, as stored), Nom du Titre (40, as stored), Débit, Crédit (the balance's
  // absolute value, 2 decimals, right-justified in 14, grouped by three when every group fits and
  // in plain digits otherwise; empty at zero), Résultat et Solde (the same with its sign; empty
  // but on the result row and the last row).
  std::vector<std::array<std::string, 5>> lignes;
  std::int32_t ligneResultat = 0;  // 1-based; 0 when no row carries the result
};

// The rows read from the chart (index Pct, titles in number order); the Pc buffers hold the
// last account read afterwards.
BalanceSynthetique CalBalSyn(CgData& d);
// The list "Consultation du Résultat et de la Balance Synthétique" opened on the result row
// (consultation only: nothing comes back).
void ConsBalSyn(CgData& d);

}  // namespace ky
