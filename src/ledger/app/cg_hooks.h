// The ledger's programs plugged into one another at start: the trial balance's analytic
// selection, and the lettering steps of journal entry.
#pragma once

#include <functional>

#include "ledger/balance/balance_print.h"

namespace ky {

class CgData;

// `choisit` opens the tree picker under the balance's title, the codes of an earlier choice
// marked, and keeps the chosen code texts as the choice; `developpe` gives one balance for all
// the chosen codes and the codes below them, or one balance a chosen code (with its label) and
// the codes below it.
AnalytiqueBalance AnalytiqueBalanceParArbre();

// Journal entry's lettering hooks: after a movement posted on a letterable column and account,
// the account is lettered automatically and written back (the movement reported lettered or
// not); the manual lettering offered when it stayed open, and F10, open the manual lettering
// list of the account.
void InstalleLettrageSaisie();

// The account consultation behind F3: in journal entry and in every account field that offers
// it (the display of the chart procedures, CgEcran(), set before), on the ledger's data.
void InstalleConsultationCpt(std::function<CgData&()> data);

// Journal entry's keys served by the journal listings: F4 lists the entries keyed, F7 on the
// journal code searches an amount in every journal, F6 there deletes a range of entries.
void InstalleEditionsSaisie();
// Journal entry's analytic distribution of a movement (the account's key) and its F9, the synthetic
// balance.
void InstalleRepartitionSaisie();

// Every hook above, installed when the ledger starts (the consultation when data is given).
void InstalleCrochetsCg(std::function<CgData&()> data = {});

}  // namespace ky
