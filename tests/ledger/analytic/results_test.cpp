// The analytic figures of a period read from the monthly totals: which totals count, a code's
// figures over its expansion, and on a generated ledger the figures of every code equal to its
// movements summed here, straight from the movement records.
#include <cmath>
#include <map>
#include <random>

#include "ledger/analytic/analytic_fixture.h"
#include "ledger/analytic/results/ana_results.h"
#include "ledger/posting/engine/posting_fixture.h"

namespace ky::testing {
namespace {

// Tests that analytic results read from the monthly totals agree with what was posted. SetUp
// builds a small chart of accounts and one journal, then each test either posts movements or
// writes monthly totals directly. A ResultatsAna is then built over a range of day numbers and
// asked for charges (CH) and products (PR), by internal code or through a code's expansion. Its
// totals are read on construction, so it must be built after the postings it should see.
class ResultsTest : public PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    // Title accounts stand above the detail accounts that receive movements. With 60 and 6 both
    // over 60100000, a figure that also added the titles' totals would count a charge several
    // times.
    for (const char* t : {"6", "60", "7"}) Account(t, true);
    for (const char* a : {"60100000", "60200000", "70600000", "41100000", "512"}) {
      Account(a, false);
    }
    Journal("OD");
    Column("OD", " 1", false);
    Use("OD", " 1");
  }
  std::int32_t No(const std::string& date) { return DateService().DateTexteNo(date); }
  // A monthly total written as posting would, for cases posting cannot make.
  void Monthly(const std::string& account, const std::string& code, const std::string& year,
               const std::string& month, double debit, double credit) {
    // The shared record buffer is cleared first, then filled, and Cree writes it out, so nothing
    // left from an earlier record is carried into this one.
    D().Blank(CgFile::Pcm);
    B().NCPCM = Fit(account, 10);
    B().CAIPCM = code;
    B().ANNEEPCM = year;
    B().MOISPCM = month;
    B().DEBITPCM = KyNbCh::MKD(debit);
    B().CREDITPCM = KyNbCh::MKD(credit);
    D().Cree(CgFile::Pcm);
  }
  Mvt Ana(std::string account, std::string date, std::string sense, double amount,
          std::string code) {
    Mvt m(std::move(account), std::move(date), std::move(sense), amount);
    m.code = std::move(code);
    return m;
  }
};

TEST_F(ResultsTest, OnlyChargesAndProductsOfTheirOwnAccountsInThePeriodCount) {
  AnalyticFiles f(D());
  f.Code("A", CI(0, 1));
  const std::string a = CI(0, 1);
  struct Case {
    const char* what;
    Mvt m;
    double ch, pr;  // what it adds to A's figures
  };
  // The postings accumulate, so each row is checked against running sums: charges go 100, 100, -30
  // and products 0, 40, 40, 24.5. The rows with 0, 0 must leave both sums as they were.
  const std::vector<Case> cases = {
      {"a charge (its title 60 and 6 not counted again)",
       Ana("60100000", "03/03/2025", "D", 100, a), 100, 0},
      {"a product", Ana("70600000", "05/03/2025", "C", 40, a), 0, 40},
      {"a credit on a charge account lowers the charges",
       Ana("60200000", "06/04/2025", "C", 130, a), -130, 0},
      {"a debit on a product lowers the products", Ana("70600000", "30/06/2025", "D", 15.5, a), 0,
       -15.5},
      {"a third-party account", Ana("41100000", "03/03/2025", "D", 999, a), 0, 0},
      {"a month before the period", Ana("60100000", "28/02/2025", "D", 7, a), 0, 0},
      {"a month after the period", Ana("70600000", "01/07/2025", "C", 9, a), 0, 0},
      {"another code", Ana("60100000", "03/03/2025", "D", 11, CI(0, 2)), 0, 0},
  };
  double ch = 0, pr = 0;
  for (const Case& c : cases) {
    Post(c.m);
    ch += c.ch;
    pr += c.pr;
    // A new object for each row, because one built before the posting would not have read it.
    const MontantsAna m = ResultatsAna(D(), No("01/03/2025"), No("30/06/2025")).Interne(a);
    EXPECT_DOUBLE_EQ(m.CH, ch) << c.what;
    EXPECT_DOUBLE_EQ(m.PR, pr) << c.what;
    EXPECT_TRUE(m.compte) << c.what;
  }
  // The balance is charges less products, here -30 - 24.5 = -54.5, so a profit comes out negative.
  EXPECT_DOUBLE_EQ(ResultatsAna(D(), No("01/03/2025"), No("30/06/2025")).Interne(a).Solde(),
                   -30 - 24.5);
  // One month: exactly that month's totals.
  const MontantsAna juin = ResultatsAna(D(), No("01/06/2025"), No("30/06/2025")).Interne(a);
  EXPECT_DOUBLE_EQ(juin.CH, 0);
  EXPECT_DOUBLE_EQ(juin.PR, -15.5);
  EXPECT_TRUE(AnomalyLog().empty());
}

TEST_F(ResultsTest, EmptyTotalsAndAccountsMissingFromTheChartDoNotCount) {
  const std::string a = CI(0, 1);
  Monthly("60100000", a, "2025", "03", 0, 0);
  Monthly("60100000", a, "2025", "04", 0.001, 0.004);  // zero at 2 decimals
  Monthly("69900000", a, "2025", "03", 50, 0);         // not in the chart
  Monthly("79900000", a, "2025", "03", 0, 20);
  Monthly("60100000", a, "20x5", "03", 10, 0);  // no month
  ResultatsAna r(D(), No("01/01/2025"), No("31/12/2025"));
  const MontantsAna m = r.Interne(a);
  // Although the code has five totals in the files, none counts, so compte stays false. That tells
  // "nothing found" apart from figures that happen to cancel to zero.
  EXPECT_FALSE(m.compte);
  EXPECT_EQ(m.CH, 0);
  EXPECT_EQ(m.PR, 0);
  const std::string log = AnomalyLog();
  EXPECT_NE(log.find("69900000 Inconnu "), std::string::npos) << log;
  EXPECT_NE(log.find("79900000 Inconnu "), std::string::npos) << log;
  EXPECT_NE(log.find("RESANA"), std::string::npos) << log;
  // Another caller's tag.
  ResultatsAna(D(), No("01/01/2025"), No("31/12/2025"), "BUDRESA");
  EXPECT_NE(AnomalyLog().find("BUDRESA"), std::string::npos);
}

TEST_F(ResultsTest, ACodeCoversItsExpansionAndACodeInTwoRegroupingsCountsInBoth) {
  AnalyticFiles f(D());
  const std::int32_t r = f.Code("R", CI(0, 1), "O", "N");
  f.Code("T", CI(0, 2), "O", "N");
  f.Code("A", CI(0, 3));
  f.Code("B", CI(0, 4));
  f.Code("C", CI(0, 5), "O", "N");
  f.Code("C1", CI(0, 6));
  // Lien takes the parent's internal code and the child's visible code. The result is R{A, B,
  // C{C1}} and T{A}, with A under both.
  f.Lien(CI(0, 1), "A");
  f.Lien(CI(0, 1), "B");
  f.Lien(CI(0, 1), "C");
  f.Lien(CI(0, 5), "C1");
  f.Lien(CI(0, 2), "A");
  Post(Ana("60100000", "03/01/2025", "D", 100, CI(0, 3)));
  Post(Ana("70600000", "03/01/2025", "C", 40, CI(0, 4)));
  Post(Ana("70600000", "03/01/2025", "C", 0.25, CI(0, 6)));
  ResultatsAna res(D(), No("01/01/2025"), No("31/12/2025"));
  std::vector<std::string> internes;
  const MontantsAna mr = res.Code(r, &internes);
  // The list holds R itself and reaches C1 through the nested C. T is absent, although it shares A
  // with R.
  EXPECT_EQ(internes, (std::vector<std::string>{CI(0, 1), CI(0, 3), CI(0, 4), CI(0, 5), CI(0, 6)}));
  EXPECT_DOUBLE_EQ(mr.CH, 100);
  // 40 from B plus 0.25 from C1, two levels down.
  EXPECT_DOUBLE_EQ(mr.PR, 40.25);
  EXPECT_DOUBLE_EQ(mr.Solde(), 59.75);
  const MontantsAna mt = res.Code("T", &internes);
  EXPECT_EQ(internes, (std::vector<std::string>{CI(0, 2), CI(0, 3)}));
  EXPECT_DOUBLE_EQ(mt.CH, 100);
  EXPECT_DOUBLE_EQ(mt.PR, 0);
  EXPECT_TRUE(mt.compte);
  // The list still holds T's codes from the call above, so finding it empty shows that an unknown
  // code clears it.
  EXPECT_FALSE(res.Code("B1", &internes).compte);  // no such code
  EXPECT_TRUE(internes.empty());
  EXPECT_TRUE(res.Code("C1").compte);
}

// Movements spread over charge, product and other accounts, codes, months and senses, posted
// through the posting service; each code's figures over a period are then its movements summed
// here in whole cents from the movement records alone.
TEST_F(ResultsTest, GeneratedLedgerGivesTheSumsOfTheMovements) {
  AnalyticFiles f(D());
  for (int c = 1; c <= 6; ++c) f.Code("C" + std::to_string(c), CI(0, c));
  const std::vector<std::string> comptes = {"60100000", "60200000", "70600000", "41100000", "512"};
  // A fixed seed repeats the same draws from run to run of a build, so a failure can be
  // reproduced.
  std::mt19937 rng(20251216);
  for (int i = 0; i < 300; ++i) {
    // Days stop at 28 so that every month, February included, gets a valid date.
    const int jour = 1 + static_cast<int>(rng() % 28), mois = 1 + static_cast<int>(rng() % 12);
    char date[11];
    std::snprintf(date, sizeof date, "%02d/%02d/2025", jour, mois);
    // From 0.01 to 2500.00, never zero.
    const double montant = static_cast<double>(1 + rng() % 250000) / 100;
    Post(Ana(comptes[rng() % comptes.size()], date, rng() % 3 == 0 ? "C" : "D", montant,
             CI(0, 1 + static_cast<int>(rng() % 6))));
  }
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> attendu;  // code: charges, products
  const std::int32_t deb = No("01/04/2025"), fin = No("30/09/2025");
  for (std::int32_t e = 1; e <= rf_.NbEnr(D().NF(CgFile::Ecrit)); ++e) {
    const std::string r = Stored(CgFile::Ecrit, e);
    if (r[CgPlace::CPTM.at()] != 'O') continue;
    std::string texte;
    std::int32_t jour = 0;
    DateService().DateStockNo(CgPlace::DATM.Of(r), texte, jour);
    // Both bounds are included: movements of 1 April and 30 September count.
    if (jour < deb || jour > fin) continue;
    // Rounding is needed before the conversion to cents: 0.29 * 100 is slightly under 29 in
    // floating point and would be cut to 28.
    const std::int64_t c = std::llround(KyNbCh::CVD(CgPlace::MTM.Of(r)) * 100);
    const std::int64_t signe = r[CgPlace::SENSM.at()] == 'D' ? 1 : -1;
    // These are references into the map, so the sums below are stored there.
    auto& [ch, pr] = attendu[CgPlace::CAIM.Of(r)];
    if (r[CgPlace::NCM.at()] == '6') ch += signe * c;
    // A credit of 40.00 on 70600000 has sign -1, so pr gains 4000. Accounts starting with 4 or 5
    // add to neither sum.
    if (r[CgPlace::NCM.at()] == '7') pr -= signe * c;
  }
  ResultatsAna res(D(), deb, fin);
  for (int c = 1; c <= 6; ++c) {
    const MontantsAna m = res.Code("C" + std::to_string(c));
    // Comparing whole cents keeps accumulated floating-point error out of the test. A code with no
    // movement in the period gets a zero pair from the map lookup.
    EXPECT_EQ(std::llround(m.CH * 100), attendu[CI(0, c)].first) << c;
    EXPECT_EQ(std::llround(m.PR * 100), attendu[CI(0, c)].second) << c;
  }
}

}  // namespace
}  // namespace ky::testing
