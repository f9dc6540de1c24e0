// The printed trial balance and its menu program.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ledger/balance/balance.h"
#include "ui/entry/KySaisie.h"

namespace ky {

// Outputs computed operations on one output of the device ("Imprimante" or "Ecran"), landscape
// or portrait, with the prior-year columns or not. False when the user abandoned.
bool SortieEdition(const std::vector<OperationBalance>& ops, const std::string& mode, bool paysage,
                   bool bc);

// Computes the balances of a run and prints them on the outputs the user chooses (landscape
// with the prior-year columns). False when the user abandoned.
bool ImprimeBalance(CgData& d, const OptionsBalance& o);

// The menu program "Edition de la Balance des Comptes": the options screen, the account
// ranges, then the report.
void EdtBal(CgData& d);

// The period of a balance's options screen, one field each, its help under it ("Début de Mois",
// "Fin de Mois"): the date is typed on field DATD or DATF of the screen in place and its day
// number kept in noD or noF; tr is the key that ended the field. True when the date typed may
// stand: a first day of a month for the start; for the end, a last day of a month not before
// the start. What each key does next is the caller's.
bool SaisieDebutPeriode(KySaisie& s, std::string& DATD, std::int32_t& noD, std::int16_t& tr);
bool SaisieFinPeriode(KySaisie& s, std::string& DATF, std::int32_t& noF, std::int32_t noD,
                      std::int16_t& tr);

// The analytic selection of the options screen, installed by the analytics: `choisit` opens
// the tree selection under a title (marking the codes of an earlier choice) and returns false
// when nothing was chosen; `developpe` gives the balances to print for a choice: one for all its
// codes, or one a code. Until the analytic codes are part of the ledger none is installed, and the
// options screen says so when the user asks for a selection.
struct AnalytiqueBalance {
  std::function<bool(CgData& d, const std::string& titre, std::string& choix)> choisit;
  std::function<std::vector<BalanceAna>(CgData& d, const std::string& choix, bool parCode)>
      developpe;
};
void SetAnalytiqueBalance(AnalytiqueBalance a);

}  // namespace ky
