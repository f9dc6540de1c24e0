// The lines of the budget balance: the months of a period, real against budget by the usual
// sense, the accounts left out, the budgets entered on titles and the closing totals in each
// order, the rules and spacing of title footers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ledger/balance/balance_fixture.h"
#include "ledger/budget/budget.h"
#include "platform/lists/BracketListService.h"

namespace ky::testing {
namespace {

using ::testing::ElementsAre;

class BudgetBalance : public BalanceTest {
 protected:
  void SetUp() override {
    BalanceTest::SetUp();
    Journal("VT");
    Column("VT", " 1", false);
    Use("VT", " 1");
  }
  // An account (or title) that carries budgets, of the usual sense given.
  void Budgeted(const std::string& n, bool title, const std::string& sense = "D",
                const std::string& cptbud = "O") {
    Account(n, title);
    Change(n, [&](CgBuffers& b) {
      b.CPTBUD = cptbud;
      b.SENSCPT = sense;
    });
  }
  static std::string Months(const std::string& each) {
    std::string l = "[";
    for (int m = 0; m < 12; ++m) l += (m ? "," : "") + each;
    return l + "]";
  }
  static std::string Amount(double x) { return KyNbCh::ChaineNb(x, 2); }
  static std::string Show(const OperationBudget& op) {
    using G = OperationBudget::Genre;
    switch (op.genre) {
      case G::Blancs:
        return "blank*" + std::to_string(op.n);
      case G::Trait:
        return "rule";
      case G::Total:
        return "total: R=" + Amount(op.R) + " B=" + Amount(op.B) + " E=" + Amount(op.E);
      case G::Ligne:
        break;
    }
    std::string s = op.numero.empty()
                        ? "own:" + std::string(KyNbCh::FRD(op.nom))
                        : (op.titre ? "TITRE=" : "NCPC=") + std::string(KyNbCh::FRD(op.numero));
    if (op.r) s += " R=" + Amount(op.R);
    if (op.b) s += " B=" + Amount(op.B);
    s += " E=" + Amount(op.E);
    if (op.pe) s += " %E=" + Amount(op.PE);
    return s + (op.compte ? "" : "'");
  }
  std::vector<std::string> Lines(const OptionsBalanceBudget& o) {
    std::vector<std::string> r;
    CorpsBalanceBudget(D(), o, [&](const OperationBudget& op) {
      r.push_back(Show(op));
      return true;
    });
    return r;
  }
  OptionsBalanceBudget Quarter(const std::string& mode = "C") {
    OptionsBalanceBudget o;
    o.DATD = "01/01/2024";
    o.DATF = "31/03/2024";
    o.bornes = Range("0", "9", mode);
    return o;
  }
};

TEST(BudgetMonths, EveryMonthOfThePeriodOnceForEachTimeItIsSpanned) {
  struct Cas {
    const char* debut;
    const char* fin;
    const char* mois;
  } cas[] = {
      {"01/10/2023", "31/03/2024", "[10,11,12,1,2,3]"},
      {"01/01/2024", "31/12/2024", "[1,2,3,4,5,6,7,8,9,10,11,12]"},
      {"01/02/2024", "29/02/2024", "[2]"},
      // Longer than a year: the budget covers the same months as the real.
      {"01/07/2023", "31/07/2024", "[7,8,9,10,11,12,1,2,3,4,5,6,7]"},
      {"01/01/2023", "31/12/2024", "[1,2,3,4,5,6,7,8,9,10,11,12,1,2,3,4,5,6,7,8,9,10,11,12]"},
  };
  for (const Cas& c : cas) EXPECT_EQ(MoisPeriode(c.debut, c.fin), c.mois) << c.debut;
}

TEST_F(BudgetBalance, RealAgainstBudgetByTheUsualSense) {
  Budgeted("601", false, "D");
  Budgeted("706", false, "C");
  Budget("601", "", Months("100"));
  Budget("706", "", Months("100"));
  Post({"706", "10/02/2024", "C", 250});
  EXPECT_THAT(Lines(Quarter()), ElementsAre("NCPC=601 B=300.00 E=-300.00",
                                            "NCPC=706 R=-250.00 B=-300.00 E=50.00 %E=-20.00",
                                            "total: R=-250.00 B=0.00 E=-250.00"));
  // Over thirteen months, July counts twice in the budget as in the real.
  OptionsBalanceBudget o = Quarter();
  o.DATD = "01/07/2023";
  o.DATF = "31/07/2024";
  EXPECT_THAT(Lines(o), ElementsAre("NCPC=601 B=1300.00 E=-1300.00",
                                    "NCPC=706 R=-250.00 B=-1300.00 E=1050.00 %E=-420.00",
                                    "total: R=-250.00 B=0.00 E=-250.00"));
}

// Accounts closed to budgets never print and close no title; accounts with nothing print only
// when asked.
TEST_F(BudgetBalance, AccountsLeftOutAndAccountsWithNothing) {
  Budgeted("6", true);
  Budgeted("601", false);
  Budgeted("602", false, "D", "N");
  Budgeted("603", false);
  Budgeted("7", true);
  Budgeted("706", false, "C", "N");
  Post({"601", "10/01/2024", "D", 40});
  Post({"602", "10/01/2024", "D", 10});
  Post({"603", "10/01/2024", "D", 5});
  Post({"603", "11/01/2024", "C", 5});
  Budget("602", "", Months("7"));
  OptionsBalanceBudget o = Quarter();
  EXPECT_THAT(Lines(o), ElementsAre("NCPC=601 R=40.00 E=40.00 %E=100.00", "rule",
                                    "TITRE=6 R=50.00 B=21.00 E=29.00 %E=58.00'",
                                    "total: R=40.00 B=0.00 E=40.00"));
  o.CNM = true;
  EXPECT_THAT(Lines(o), ElementsAre("NCPC=601 R=40.00 E=40.00 %E=100.00", "NCPC=603 E=0.00", "rule",
                                    "TITRE=6 R=50.00 B=21.00 E=29.00 %E=58.00'",
                                    "total: R=40.00 B=0.00 E=40.00"));
}

// A budget entered on a title has its line before the title's footer. In number order it is
// added into the totals; with titles only, the counted title's budget already holds it.
TEST_F(BudgetBalance, BudgetsOnTitlesAreTotalledOnce) {
  Budgeted("6", true);
  Budgeted("60", true);
  Budgeted("601", false);
  Budgeted("7", true, "C");
  Budgeted("706", false, "C");
  Budget("6", "", Months("50"));
  Budget("60", "", Months("10"));
  Budget("601", "", Months("100"));
  Budget("706", "", Months("200"));
  Post({"601", "10/01/2024", "D", 280});
  Post({"706", "10/01/2024", "C", 500});
  EXPECT_THAT(Lines(Quarter("C")),
              ElementsAre("NCPC=601 R=280.00 B=300.00 E=-20.00 %E=-7.14",    //
                          "own:Budget sur Titre 60 B=30.00 E=-30.00",        //
                          "rule",                                            //
                          "TITRE=60 R=280.00 B=330.00 E=-50.00 %E=-17.86'",  //
                          "own:Budget sur Titre 6 B=150.00 E=-150.00",       //
                          "rule",                                            //
                          "TITRE=6 R=280.00 B=480.00 E=-200.00 %E=-71.43'",  //
                          "blank*2",                                         //
                          "NCPC=706 R=-500.00 B=-600.00 E=100.00 %E=-20.00",
                          "rule",  //
                          "TITRE=7 R=-500.00 B=-600.00 E=100.00 %E=-20.00'",
                          "total: R=-220.00 B=-120.00 E=-100.00"));
  // Titles only: the same totals, each title's budget counted once.
  EXPECT_THAT(Lines(Quarter("T")),
              ElementsAre("own:Budget sur Titre 60 B=30.00 E=-30.00'",       //
                          "TITRE=60 R=280.00 B=330.00 E=-50.00 %E=-17.86'",  //
                          "own:Budget sur Titre 6 B=150.00 E=-150.00'",      //
                          "rule",                                            //
                          "TITRE=6 R=280.00 B=480.00 E=-200.00 %E=-71.43",   //
                          "blank*1",                                         //
                          "blank*2",                                         //
                          "TITRE=7 R=-500.00 B=-600.00 E=100.00 %E=-20.00",
                          "total: R=-220.00 B=-120.00 E=-100.00"));
}

// With an analytic selection, an analytic account counts the monthly totals and budgets of the
// codes chosen; an account that is not analytic has no real but its whole budget.
TEST_F(BudgetBalance, AnAnalyticSelection) {
  const std::string x("\x00\x01", 2), y("\x00\x02", 2);
  Budgeted("601", false);
  Analytic("601");
  Budgeted("602", false);
  Budget("601", x, Months("10"));
  Budget("601", y, Months("20"));
  Budget("601", "", Months("5"));
  Budget("602", "", Months("7"));
  Month(CgFile::Pcm, "601", "2024", "01", x, 100, 0);
  Month(CgFile::Pcm, "601", "2024", "02", y, 50, 0);
  Month(CgFile::Pcm, "602", "2024", "02", "", 9, 0);
  OptionsBalanceBudget o = Quarter();
  EXPECT_THAT(Lines(o), ElementsAre("NCPC=601 R=150.00 B=105.00 E=45.00 %E=30.00",
                                    "NCPC=602 R=9.00 B=21.00 E=-12.00 %E=-133.33",
                                    "total: R=159.00 B=126.00 E=33.00"));
  o.SANA = true;
  o.LCodesAna = "[]";
  BracketListService().AdjQList(o.LCodesAna, x);
  EXPECT_THAT(Lines(o),
              ElementsAre("NCPC=601 R=100.00 B=30.00 E=70.00 %E=70.00", "NCPC=602 B=21.00 E=-21.00",
                          "total: R=100.00 B=51.00 E=49.00"));
}

TEST_F(BudgetBalance, NestedTitlesCloseWithARuleEach) {
  Budgeted("4", true);
  Budgeted("40", true);
  Budgeted("401", false, "C");
  Budgeted("512", false);
  Post({"401", "10/01/2024", "C", 100});
  Post({"512", "10/01/2024", "D", 100});
  EXPECT_THAT(Lines(Quarter()),
              ElementsAre("NCPC=401 R=-100.00 E=-100.00 %E=100.00", "rule",
                          "TITRE=40 R=-100.00 E=-100.00 %E=100.00'", "rule",
                          "TITRE=4 R=-100.00 E=-100.00 %E=100.00'", "blank*2",
                          "NCPC=512 R=100.00 E=100.00 %E=100.00", "total: R=0.00 B=0.00 E=0.00"));
}

}  // namespace
}  // namespace ky::testing
