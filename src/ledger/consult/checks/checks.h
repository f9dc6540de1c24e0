// The ledger's own checks and the rebuild of the piece-number index.
//
// The checks re-add what the ledger keeps totalled and compare: every movement of every ordinary
// account against the account's cumulative debit and credit (with the lettering of lettrable
// accounts and, on request, movements posted twice; an account not flagged as moved must have
// the totals of its movements too, nil when it has none), or the monthly totals of every
// account against the same cumulative figures; then the whole ledger must balance. They read
// and never write. A disagreement on amounts stops the check at the first one met (its reason
// names the account or the figure); softer irregularities become report lines and the walk goes
// on. The screen programs around them show the progress, print the lines and take the anomaly
// road on a stop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ky {

class CgData;

struct CgCheckResult {
  std::vector<std::string> lines;  // report lines, in the order met
  // The positions in `lines` of the movements met just after one like them (same journal,
  // account, date, sense and amount; the lines of one entry's analytic distribution excepted),
  // which the report puts under a heading that says what they are.
  std::vector<std::size_t> doublons;
  std::string fault;  // the reason of the stop; empty when the ledger agrees
  // The figures behind a stop: the stored account number (empty for the general balance), the
  // figure kept (the account's cumulative debit or credit; 0 for the general balance) and the
  // figure found by adding up (movements or monthly totals; the general difference), in cents,
  // and one line that says them.
  std::string account;
  std::int64_t kept = 0, found = 0;
  std::string detail;
  // The general balance differs only by entries whose movements do not balance, each the last
  // of its journal (a run cut short inside it): journal entry takes each back when its journal
  // is opened, to be balanced or deleted, and nothing needs restoring. The report names them.
  bool ecrituresReprises = false;
};

// Called with the stored account number and name of each account walked.
using CgCheckProgress = std::function<void(const std::string& ncpc, const std::string& nompc)>;

// Checks every moved ordinary account from its movements (index Ecrcpt); duplicates: also
// report adjacent movements of the same journal, account, date, sense and amount, unless they
// are lines of one entry with different analytic codes (its distribution). When the
// general balance differs, the entries that do not balance are reported (index Ecrno).
CgCheckResult VerifieEcritures(CgData& d, bool duplicates, const CgCheckProgress& progress = {});
// Checks every account, titles included, from its monthly totals (index Pcm).
CgCheckResult VerifieTotauxMensuels(CgData& d, const CgCheckProgress& progress = {});

// The code of the n-th lettering group of an account (n from 1): n in base 26 with the digits
// "@" (0), "A" (1) ... "Y" (25): 1 "A", 26 "A@", 27 "AA".
std::string CodeGroupeLettrage(std::int64_t n);

// The lettering groups of an account, in step as three bracket lists: one element per
// distinct lettering date, in order of first appearance (day number, code, signed balance with
// 2 decimals). Adds a movement of Amount (debit when Sens is "D") lettered on day DayNo.
void CumLet(std::int32_t DayNo, const std::string& Sens, double Amount, std::string& LDates,
            std::string& LCodes, std::string& LSoldes);

// Rebuilds the piece-number index Ecritp from the journal movements (flag "O", walked in the
// order of the primary index). The index is emptied even when there is no such movement, so
// that it never keeps keys to freed records. Called once per movement walked (its stored
// record) after its keys went in. Returns the number of movements walked.
std::int64_t ReconstruitEcritp(CgData& d,
                               const std::function<void(const std::string&)>& progress = {});

}  // namespace ky
