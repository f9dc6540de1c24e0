// The bound of the kept totals. Every total the posting keeps (an account's and each of its
// title accounts' debit, credit and balance in the chart, the monthly debit and credit of each
// of them) is a packed double summed one amount at a time and rounded to the cent. Below 2^44
// (17 592 186 044 416) a double is within 1/1024 of its cents, so the sum of two such values,
// its product by 100 and the rounding stay within half a cent of the exact sum: the cents are
// exact. Past it the errors add up to more than half a cent, and past 2^45 a single addition
// loses cents. The ledger keeps every total below 10^13, the bound of every amount typed or read
// (13 integer digits, kLimiteCentimes): a posting that would take a kept total to 10^13 or past
// it is refused before anything is written, and every listing shows every total in full.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace ky {

class CgData;
struct VariablesMvt;
namespace posting {
class TotalsLookups;
}

// The cents of a kept total or an amount below the bound; none for a value at or past it (or
// not a number).
std::optional<std::int64_t> CentimesSousBorne(double valeur);

// "Cumul du Compte <number> Trop Grand (13 Chiffres au Plus)".
std::string MessageCumulTropGrand(const std::string& compte);

// What a movement adds to the kept totals: its account (10 bytes), the "YYYY" and "MM" of its
// date, its analytic internal code (2 bytes), its sense and its amount.
struct MouvementCumule {
  std::string compte, annee, mois, code;
  bool debit = false;
  double montant = 0;
};
// The same from movement variables (date "DD/MM/YYYY", packed amount); none when the date or
// the amount cannot be read (the posting refuses those by itself).
std::optional<MouvementCumule> MouvementDe(const VariablesMvt& v);

// The kept totals as a run of postings will leave them: each movement added in the order it is
// to be posted, from the totals stored in the chart and the monthly totals (an account or a
// monthly total not yet stored starts from zero). Reads the Pc and Pcm files and their indexes
// without touching the record buffers. A program that posts a file checks the whole file here
// before its first line is posted.
class CumulsPrevus {
 public:
  // With lookups, the account indexes are asked through them (the posting's own answers);
  // depuisZero: every total starts from zero (files about to be emptied, as at a closing).
  explicit CumulsPrevus(CgData& d, posting::TotalsLookups* lookups = nullptr,
                        bool depuisZero = false)
      : d_(d), lookups_(lookups), depuisZero_(depuisZero) {}
  // Adds the movement (taken off instead with retire, as its deletion does); "" when every
  // total it changes stays below the bound, otherwise the message naming the first account whose
  // total would reach it, and then nothing of the movement is counted.
  std::string Ajoute(const MouvementCumule& m, bool retire = false);

 private:
  struct Cumul {
    std::int64_t debit = 0, credit = 0, solde = 0;
    bool horsBorne = false;  // a stored total already at or past the bound
  };
  Cumul& Compte(std::int32_t record, const std::string& numero);
  Cumul& Mois(const std::string& cle);

  CgData& d_;
  posting::TotalsLookups* lookups_;
  bool depuisZero_;
  std::map<std::string, Cumul> comptes_;  // by account number (10 bytes)
  std::map<std::string, Cumul> mois_;     // by monthly total key
};

// The refusal message when posting the movement of the variables would take a kept total to
// the bound; "" when it may be posted (or when its date cannot be read: the posting refuses it).
std::string VerifieCumuls(CgData& d, const VariablesMvt& v);

}  // namespace ky
