// Outstanding items of accounts at an edition date: for each chosen account the balance of its
// open items, the treasury movements not yet due on that date (not settled and settled) and the
// resulting outstanding amount, with a subtotal per account range and a general total.
//
// A treasury movement is one of a journal marked as treasury journal (JALTRES "O"); it is not yet
// due when its due date (or, without one, its own date) is after the edition date; it is settled
// when it carries a lettering date on a letterable account.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ky {

class CgData;

// The codes of every treasury journal, 6 characters as stored, in index order.
std::vector<std::string> JournauxTresorerie(CgData& d);

// What one account adds up at the edition date (day number JourEdt).
struct EncoursCompte {
  double S = 0;          // balance of the open items
  double F = 0;          // treasury not yet due, not settled
  double E = 0;          // treasury not yet due, settled
  bool Imprime = false;  // the account has a line
  // The outstanding amount, S - F - E (the F and E columns show -F and -E).
  double T() const;
};

// The movements of the account held in the Pc buffers, judged at day JourEdt.
EncoursCompte CalEncours(CgData& d, const std::vector<std::string>& Tresorerie,
                         std::int32_t JourEdt);

// The subtotal line of a range (Niveau 1) or the general total (Niveau 2), label in column NCM.
void EdtSTotalEnc(const std::string& Libelle, std::int16_t Niveau);

// The report of a range selection (as BornePc gives it) at the edition date DATEDT: opens the
// report (print-or-screen choice) titled with the program title in KyDec.NCE.
void EdtEncBornes(CgData& d, const std::string& ListeBornages, const std::string& DATEDT);

// The menu program "EDITION DES ENCOURS DES COMPTES": the account ranges (moved accounts, no
// title account), the edition date, then the report.
void EdtEnc(CgData& d);

}  // namespace ky
