// The split of an annual amount over the months (default split, spread of the rest, amount of a
// percentage, stored lists cut or short) and the budget records written and deleted, byte for
// byte, without a screen.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "ledger/budget/budget.h"
#include "ledger/core/CgData.h"
#include "platform/records/RecordFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "treebase/KyBa.h"

namespace ky::testing {
namespace {

MoisBudget Mois(std::initializer_list<const char*> l) {
  MoisBudget m;
  std::size_t i = 0;
  for (const char* x : l) m[i++] = x;
  return m;
}

std::string Joint(const MoisBudget& m) { return TexteRepartition(m); }

TEST(BudgetSplit, DefaultSplitPutsTheRoundingInDecember) {
  struct Cas {
    double annuel;
    const char* attendu;
  } cas[] = {
      {1000, "[83.33,83.33,83.33,83.33,83.33,83.33,83.33,83.33,83.33,83.33,83.33,83.37]"},
      {1200,
       "[100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,"
       "100.00]"},
      {0.1, "[0.01,0.01,0.01,0.01,0.01,0.01,0.01,0.01,0.01,0.01,0.01,-0.01]"},
      {-1000,
       "[-83.33,-83.33,-83.33,-83.33,-83.33,-83.33,-83.33,-83.33,-83.33,-83.33,-83.33,"
       "-83.37]"},
  };
  for (const Cas& c : cas) EXPECT_EQ(Joint(RepartitionDefaut(c.annuel)), c.attendu) << c.annuel;
}

TEST(BudgetSplit, TheRestIsSpreadFromTheMonthOn) {
  MoisBudget m = Mois({"100", "100", "100", "100", "100", "100", "0", "0", "0", "0", "0", "0"});
  RepartitReste(m, 7, 1300);
  EXPECT_EQ(Joint(m), "[100,100,100,100,100,100,116.67,116.67,116.67,116.67,116.67,116.65]");
  // On December, December alone takes what the other months leave.
  m[11] = "5";
  m[0] = "90";
  RepartitReste(m, 12, 1300);
  EXPECT_EQ(m[11], "126.65");
  // On January, the default split.
  RepartitReste(m, 1, 1000);
  EXPECT_EQ(Joint(m), Joint(RepartitionDefaut(1000)));
}

// Whatever the amount and the month the rest is spread from, the twelve months add up to the
// annual amount to the cent.
TEST(BudgetSplit, SplitsAlwaysAddUpToTheAnnualAmount) {
  std::mt19937 gen(20261215);
  std::uniform_int_distribution<long long> cents(-99999999999LL, 99999999999LL);
  std::uniform_int_distribution<int> mois(1, 12);
  for (int i = 0; i < 2000; ++i) {
    const double annuel = static_cast<double>(cents(gen)) / 100;
    MoisBudget m = RepartitionDefaut(annuel);
    ASSERT_EQ(SommeMois(m), KyNbCh::FA(annuel, 2)) << Joint(m);
    const int de = mois(gen);
    for (int k = 0; k < de - 1; ++k) {
      m[k] = KyNbCh::ChaineNb(static_cast<double>(cents(gen) / 1000) / 100, 2);
    }
    RepartitReste(m, de, annuel);
    ASSERT_EQ(SommeMois(m), KyNbCh::FA(annuel, 2)) << annuel << " from " << de << Joint(m);
  }
}

TEST(BudgetSplit, PercentageAmounts) {
  struct Cas {
    double annuel;
    const char* p;
    double disponible;
    bool accepte;
    const char* texte;
  } cas[] = {
      {1000, "25", 916.67, true, "250.00"},
      {1000, "1000", 916.67, true, "10000.00"},  // ten times the annual amount
      {1000, "1000.5", 916.67, false, ""},
      {1000, "12.123456", 0, true, "121.23"},
      {1000, "12.1234567", 0, false, ""},
      {1000, "abc", 0, false, ""},
      // Within one unit of what is available: that amount exactly.
      {1000, "8.33", 83.37, true, "83.37"},
      {1000, "8.33", 84.30, true, "84.30"},
      {1000, "8.33", 84.31, true, "83.30"},
      {1000, "-8.33", -83.37, true, "-83.30"},
  };
  for (const Cas& c : cas) {
    std::string t;
    EXPECT_EQ(MontantPourcentage(c.annuel, c.p, c.disponible, t), c.accepte) << c.p;
    if (c.accepte) {
      EXPECT_EQ(t, c.texte) << c.p << " " << c.disponible;
    }
  }
}

TEST(BudgetSplit, StoredListsReadBack) {
  struct Cas {
    std::string stocke;
    const char* lu;
  } cas[] = {
      {"[1,2,3,4,5,6,7,8,9,10,11,12]   ", "[1,2,3,4,5,6,7,8,9,10,11,12]"},
      // A list cut before its end: its "]" put back, the months missing are 0.
      {"[1,2,3.5", "[1,2,3.5,0,0,0,0,0,0,0,0,0]"},
      {"[]", "[0,0,0,0,0,0,0,0,0,0,0,0]"},
      {"[1,,3,4,5,6,7,8,9,10,11,12,13]", "[1,,3,4,5,6,7,8,9,10,11,12]"},
  };
  for (const Cas& c : cas) EXPECT_EQ(Joint(LitRepartition(c.stocke)), c.lu) << c.stocke;
  // A stored list of more than 200 characters cut at 200: read back with "]".
  std::string longue = "[";
  for (int m = 0; m < 12; ++m) longue += (m ? "," : "") + std::string(17, '1');
  longue += "]";
  const MoisBudget m = LitRepartition(longue.substr(0, 200));
  EXPECT_EQ(m[10], std::string(17, '1'));
  EXPECT_EQ(m[11], std::string(200 - 1 - 11 * 18, '1'));
  for (const char* t : {"1 500,50", " 1500.5 "}) EXPECT_EQ(ValeurBudget(t), 1500.5) << t;
  EXPECT_EQ(ValeurBudget(""), 0);
}

// ---- Records ----------------------------------------------------------------------------------

class BudgetRecords : public ::testing::Test {
 protected:
  void SetUp() override { co_.d().DeclareFichiersCg(); }
  CgData& D() { return co_.d(); }
  std::string Data() {
    RecordFileService().FermeTout();
    std::ifstream in(std::string(co_.dir) + "/01/01Budget.Dat", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    D().DeclareFichiersCg();
    return s.str();
  }
  std::vector<std::string> Keys(CgIndex i) {
    std::vector<std::string> out;
    KyBa ba;
    std::string cle;
    std::int32_t e = 0;
    std::int16_t st = 0;
    ba.Prem(D().NBa(i), cle, e, st);
    while (st == 0) {
      out.push_back(cle + "@" + std::to_string(e));
      ba.Suiv(D().NBa(i), cle, e, st);
    }
    return out;
  }
  CgCompany co_{"ky_budget"};
};

TEST_F(BudgetRecords, WrittenByteForByteAndRewrittenInPlace) {
  const std::string ci("\x00\x01", 2);
  std::int32_t e1 = 0, e2 = 0;
  ASSERT_EQ(EnrBud(D(), "601", "", "1000", RepartitionDefaut(1000), &e1), EnrBudStatut::Fait);
  ASSERT_EQ(EnrBud(D(), "601", ci, "12.5",
                   Mois({"12.5", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}), &e2),
            EnrBudStatut::Fait);
  const std::string split =
      "[83.33,83.33,83.33,83.33,83.33,83.33,83.33,83.33,83.33,83.33,83.33,"
      "83.37]";
  std::string r1 = "601       " + std::string("  ") + "1000           " + split +
                   std::string(200 - split.size(), ' ');
  r1.resize(256, ' ');
  std::string r2 = "601       " + ci + "12.5           [12.5,0,0,0,0,0,0,0,0,0,0,0]";
  r2.resize(27 + 200, ' ');
  r2.resize(256, ' ');
  EXPECT_EQ(Data(), r1 + r2);
  EXPECT_EQ(Keys(CgIndex::Budget),
            (std::vector<std::string>{"601       " + ci + "@2", "601         @1"}));
  EXPECT_EQ(Keys(CgIndex::Budana),
            (std::vector<std::string>{ci + "601       @2", "  601       @1"}));

  // Changed: the same record, rewritten, its keys as they were.
  std::int32_t e = 0;
  ASSERT_EQ(EnrBud(D(), "601", "  ", "1200", RepartitionDefaut(1200), &e), EnrBudStatut::Fait);
  EXPECT_EQ(e, e1);
  std::string annuel;
  MoisBudget m;
  ASSERT_TRUE(LitBudget(D(), "601", "", e, annuel, m));
  EXPECT_EQ(annuel, "1200");
  EXPECT_EQ(m[11], "100.00");
  EXPECT_EQ(Keys(CgIndex::Budget).size(), 2u);

  // Deleted with both keys.
  EXPECT_TRUE(SupBud(D(), "601", ci));
  EXPECT_FALSE(SupBud(D(), "601", ci));
  EXPECT_EQ(Keys(CgIndex::Budget), (std::vector<std::string>{"601         @1"}));
  EXPECT_EQ(Keys(CgIndex::Budana), (std::vector<std::string>{"  601       @1"}));
}

// Refused saves write nothing: months that do not add up, and a split that would not hold in its
// 200 characters (it would be cut and lose months).
TEST_F(BudgetRecords, RefusedSavesLeaveTheFileAsItWas) {
  ASSERT_EQ(EnrBud(D(), "601", "", "1000", RepartitionDefaut(1000)), EnrBudStatut::Fait);
  const std::string avant = Data();
  EXPECT_EQ(EnrBud(D(), "601", "", "1000.01", RepartitionDefaut(1000)), EnrBudStatut::PasEquilibre);
  MoisBudget larges;
  larges.fill("0000000001234.50");
  const double total = SommeMois(larges);
  std::string annuel;
  KyNbCh::ChaiNum(total, 2, annuel);
  EXPECT_EQ(EnrBud(D(), "601", "", annuel, larges), EnrBudStatut::TropLong);
  EXPECT_EQ(Data(), avant);
}

}  // namespace
}  // namespace ky::testing
