// The trial balance's analytic selection made of the analytic codes' services.
#pragma once

#include "ledger/balance/balance_print.h"

namespace ky {

// `choisit` opens the tree picker under the balance's title, the codes of an earlier choice
// marked, and keeps the chosen code texts as the choice; `developpe` gives one balance for all
// the chosen codes and the codes below them, or one balance a chosen code (with its label) and
// the codes below it.
AnalytiqueBalance AnalytiqueBalanceParArbre();

}  // namespace ky
