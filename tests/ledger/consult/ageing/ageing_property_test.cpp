// The ageing of a generated ledger (fixed seed, bounded size): invoices with and without due
// dates, payments with their discounts lettered with the invoice, partial payments partially
// lettered, payments left open. For every account and every set of options, the columns of the
// analysis add up to the account's balance, kept by the posting and recomputed from the
// movements generated; each column is the sum of the detail lines placed in it; with the
// lettered movements, each column is the sum of the movements whose reference day it holds;
// the two parts of the schedule add up to the balance too.
#include <map>
#include <random>

#include "ledger/consult/ageing/ageing_fixture.h"

namespace ky::testing {
namespace {

struct PlacedLine {
  std::int16_t col;
  double amount;
};
class Lines : public SortieAcd {
 public:
  void Ligne(CgData&, const LigneAcd& l) override { v.push_back({l.Col, l.Montant}); }
  std::vector<PlacedLine> v;
};
class Net : public SortieEch {
 public:
  void Ligne(CgData&, const LigneEch& l) override { total = KyNbCh::FA(total + l.Net(), 2); }
  double total = 0;
};

// A movement as generated: its account, signed amount and the days that place it.
struct Generated {
  std::string account;
  double signedAmount;
  std::int32_t date, due;
};

class AgeingProperty : public AgeingTest {
 protected:
  std::mt19937 rng{20241215};
  std::int32_t first = Day("01/01/2024"), last = Day("31/12/2024");
  std::vector<Generated> generated;

  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  std::string Text(std::int32_t day) { return DateService().TexteNoJour(std::min(day, last)); }
  std::int32_t Clamp(std::int32_t day) { return std::min(day, last); }

  void Add(const Mvt& m) {
    Post(m);
    const double a = m.sense == "D" ? m.amount : -m.amount;
    generated.push_back({m.account, a, Day(m.date), m.due.empty() ? 0 : Day(m.due)});
  }

  void Generate() {
    std::vector<std::string> customers;
    for (int i = 1; i <= 6; ++i) customers.push_back("411P0" + std::to_string(i));
    for (const std::string& c : customers) Account(c, true);
    Account("411Q", true, true);  // analytic, lettrable
    customers.push_back("411Q");
    for (const char* n : {"512", "706", "665"}) Account(n);
    for (int i = 0; i < 70; ++i) {
      const std::string c = customers[static_cast<std::size_t>(Pick(0, 6))];
      const std::int32_t d = first + Pick(0, 360);
      const int terms[] = {-1, 0, 30, 45, 60};
      const int term = terms[Pick(0, 4)];
      const std::string due = term < 0 ? "" : Text(d + term);
      const double amount = Pick(100, 500000) / 100.0;
      const int kind = Pick(0, 3);
      const std::int32_t p = Clamp(d + Pick(0, 70));  // payment day
      const std::string pay = Text(p), let = Text(Clamp(p + Pick(0, 5)));
      const std::string ana = c == "411Q" ? std::string("\x00\x01", 2) : "  ";
      Mvt inv{c, "VT", Text(d), due, "D", amount, "FAC"};
      inv.ana = ana;
      if (kind == 1) inv.let = let;
      const double part = KyNbCh::FA(amount * Pick(10, 90) / 100.0, 2);
      if (kind == 2) inv.letp = let;
      Add(inv);
      Add({"706", "VT", Text(d), due, "C", amount, "FAC", "", "", "", "  ", true});
      if (kind == 1) {
        // Paid with a discount, all three lettered together.
        const double discount = KyNbCh::FA(amount * 0.02, 2);
        const double paid = KyNbCh::FA(amount - discount, 2);
        Mvt reg{c, "BQ", pay, pay, "C", paid, "REG", let};
        reg.ana = ana;
        Add(reg);
        Mvt esc{c, "BQ", pay, pay, "C", discount, "ESC", let, "", "", ana, true};
        Add(esc);
        Add({"512", "BQ", pay, "", "D", paid, "REG", "", "", "", "  ", true});
        Add({"665", "BQ", pay, "", "D", discount, "ESC", "", "", "", "  ", true});
      } else if (kind == 2) {
        Mvt reg{c, "BQ", pay, "", "C", part, "REG", "", let};
        reg.ana = ana;
        Add(reg);
        Add({"512", "BQ", pay, "", "D", part, "REG", "", "", "", "  ", true});
      } else if (kind == 3) {
        Mvt reg{c, "BQ", pay, "", "C", part, "REG"};
        reg.ana = ana;
        Add(reg);
        Add({"512", "BQ", pay, "", "D", part, "REG", "", "", "", "  ", true});
      }
    }
  }

  // Random contiguous columns: from a start day inside the year, 1 to max columns.
  ColonnesAcd Columns(int max, const std::string& dra) {
    const std::int32_t start = first + Pick(0, 300);
    std::vector<std::int32_t> ends;
    std::int32_t end = start - 1;
    for (int i = Pick(1, max); i > 0; --i) ends.push_back(end += Pick(1, 60));
    return ColonnesAcd::Cree(start, ends, dra);
  }
};

TEST_F(AgeingProperty, ColumnsAddUpToTheBalance) {
  Generate();
  std::map<std::string, double> balance;
  for (const Generated& g : generated) {
    balance[g.account] = KyNbCh::FA(balance[g.account] + g.signedAmount, 2);
  }
  for (int round = 0; round < 16; ++round) {
    const bool LET = round & 1, DETMVT = round & 2;
    const std::string DRA = round & 4 ? "D" : "E";
    const bool filter = round & 8;
    ColonnesAcd c = Columns(DETMVT ? 3 : 5, DRA);
    OptionsAcd o{"01/01/2024", "31/12/2024",
                 filter ? BracketListService().Crelist({std::string("\x00\x01", 2)}) : "[]", LET,
                 DETMVT};
    for (const auto& [account, expected] : balance) {
      SCOPED_TRACE(account + " round " + std::to_string(round));
      Take(account);
      const double kept = KyNbCh::CVD(Data().buf.SOLDEPC);
      ASSERT_EQ(kept, expected) << "the posting's balance";
      Lines lines;
      ASSERT_TRUE(AnalyseCompte(Data(), o, c, &lines));
      EXPECT_EQ(c.Total(), expected);
      std::vector<double> byLine(c.Tab.size(), 0.0);
      for (const PlacedLine& l : lines.v) {
        byLine[static_cast<std::size_t>(l.col)] =
            KyNbCh::FA(byLine[static_cast<std::size_t>(l.col)] + l.amount, 2);
      }
      for (std::size_t i = 0; i < c.Tab.size(); ++i) {
        if (DETMVT) {
          EXPECT_EQ(byLine[i], c.Tab[i].Montant) << "column " << i;
        }
      }
      if (LET) {
        std::vector<double> byDay(c.Tab.size(), 0.0);
        for (const Generated& g : generated) {
          if (g.account != account) continue;
          const std::int32_t day = DRA == "E" && g.due != 0 ? g.due : g.date;
          const auto i = static_cast<std::size_t>(c.Colonne(day));
          byDay[i] = KyNbCh::FA(byDay[i] + g.signedAmount, 2);
        }
        for (std::size_t i = 0; i < c.Tab.size(); ++i) {
          EXPECT_EQ(byDay[i], c.Tab[i].Montant) << "column " << i;
        }
      }
      // The schedule at a reference date of the round: its two parts make the balance.
      Take(account);
      Net due, after;
      const std::int32_t ref = c.Tab[1].NoFin;
      EcheancierCompte(Data(), true, first, last, ref, LET, due);
      EcheancierCompte(Data(), false, first, last, ref, LET, after);
      EXPECT_EQ(KyNbCh::FA(due.total + after.total, 2), expected);
    }
  }
}

}  // namespace
}  // namespace ky::testing
