// The budget against the analytic results: the real and budget of each node of the analytic
// tree in the three sections, a code under two regroupings counted once in the totals, budgets
// without movement, budgets on titles, accounts of free sense.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ledger/analytic/analytic_fixture.h"
#include "ledger/balance/balance_fixture.h"
#include "ledger/budget/budget.h"

namespace ky::testing {
namespace {

using ::testing::ElementsAre;

class BudgetResults : public BalanceTest {
 protected:
  void Sensed(const std::string& n, const std::string& sense, bool title = false) {
    Account(n, title);
    Sense(n, sense);
  }
  static std::string Months(const std::string& first3) {
    return "[" + first3 + "," + first3 + "," + first3 + ",0,0,0,0,0,0,0,0,0]";
  }
  static std::string Amount(double x) { return KyNbCh::ChaineNb(x, 2); }
  static std::string Show(const OperationBudResA& op) {
    using G = OperationBudResA::Genre;
    std::string s;
    switch (op.genre) {
      case G::Section:
        return "section " + op.section;
      case G::Blanc:
        return "blank";
      case G::Total:
        s = "total";
        break;
      case G::Ligne: {
        s = std::string(KyNbCh::FRD(op.ARB));
        s = s.substr(s.find_first_not_of(' '));
        break;
      }
    }
    if (op.genre == G::Total || op.r) s += " R=" + Amount(op.R);
    if (op.genre == G::Total || op.b) s += " B=" + Amount(op.B);
    if (op.genre == G::Total || op.e) s += " E=" + Amount(op.E);
    if (op.pe) s += " %E=" + Amount(op.PE);
    return s;
  }
  std::vector<std::string> Lines(const std::string& d1 = "01/01/2024",
                                 const std::string& d2 = "31/03/2024") {
    std::vector<std::string> r;
    CorpsBudResA(D(), d1, d2, [&](const OperationBudResA& op) {
      r.push_back(Show(op));
      return true;
    });
    return r;
  }
  AnalyticFiles Codes() { return AnalyticFiles(D()); }
};

TEST_F(BudgetResults, ChargesProductsAndResultOfACode) {
  Sensed("601", "D");
  Sensed("706", "C");
  Codes().Code("X", CI(0, 1));
  Month(CgFile::Pcm, "601", "2024", "03", CI(0, 1), 100, 20);
  Month(CgFile::Pcm, "706", "2024", "03", CI(0, 1), 0, 500);
  Month(CgFile::Pcm, "706", "2024", "04", CI(0, 1), 0, 999);  // after the period
  Budget("601", CI(0, 1), Months("50"));
  Budget("706", CI(0, 1), Months("100"));
  EXPECT_THAT(Lines(), ElementsAre("section CH", "X LIBELLE X R=80.00 B=150.00 E=-70.00 %E=-87.50",
                                   "blank", "total R=80.00 B=150.00 E=-70.00 %E=-87.50",
                                   "section PR", "X LIBELLE X R=500.00 B=300.00 E=200.00 %E=40.00",
                                   "blank", "total R=500.00 B=300.00 E=200.00 %E=40.00",
                                   "section RES", "X LIBELLE X R=420.00 B=150.00 E=270.00 %E=64.29",
                                   "blank", "total R=420.00 B=150.00 E=270.00 %E=64.29"));
}

// R regroups A and B, B regroups B1, Z regroups A too: A is printed under both and counted once.
TEST_F(BudgetResults, TheTreeWithACodeUnderTwoRegroupings) {
  Sensed("601", "D");
  AnalyticFiles c = Codes();
  c.Code("A", CI(0, 1));
  c.Code("B", CI(0, 2), "O", "N");
  c.Code("B1", CI(0, 3));
  c.Code("R", CI(0, 4), "O", "N");
  c.Code("Z", CI(0, 5), "O", "N");
  c.Code("Y", CI(0, 6));  // nothing in the period: no line, the empty line all the same
  c.Lien(CI(0, 4), "A");
  c.Lien(CI(0, 4), "B");
  c.Lien(CI(0, 2), "B1");
  c.Lien(CI(0, 5), "A");
  Month(CgFile::Pcm, "601", "2024", "02", CI(0, 1), 100, 0);
  Month(CgFile::Pcm, "601", "2024", "02", CI(0, 3), 40, 0);
  std::vector<std::string> l = Lines();
  l.resize(10);
  EXPECT_THAT(l, ElementsAre("section CH", "R LIBELLE R R=140.00 E=140.00 %E=100.00",
                             "A LIBELLE A R=100.00 E=100.00 %E=100.00",
                             "B LIBELLE B R=40.00 E=40.00 %E=100.00",
                             "B1 LIBELLE B1 R=40.00 E=40.00 %E=100.00", "blank", "blank",
                             "Z LIBELLE Z R=100.00 E=100.00 %E=100.00",
                             "A LIBELLE A R=100.00 E=100.00 %E=100.00", "blank"));
  EXPECT_EQ(Lines()[10], "total R=140.00 B=0.00 E=140.00 %E=100.00");
  // The indentation: 3 for members, 6 for theirs.
  std::vector<std::string> arb;
  CorpsBudResA(D(), "01/01/2024", "31/03/2024", [&](const OperationBudResA& op) {
    if (op.genre == OperationBudResA::Genre::Ligne && op.section.empty()) {
      arb.push_back(op.ARB.substr(0, 9));
    }
    return arb.size() < 4;
  });
  EXPECT_THAT(arb, ElementsAre("R LIBELLE", "   A LIBE", "   B LIBE", "      B1 "));
}

// A budget without movement; a budget on a title of class 6 counts, its monthly totals do not;
// a budget of free sense records one anomaly per month with an amount and adds nothing.
TEST_F(BudgetResults, BudgetsWithoutMovementOnTitlesAndOfFreeSense) {
  Sensed("6", "D", true);
  Sensed("601", "D");
  Sensed("602", "L");
  Codes().Code("X", CI(0, 1));
  Budget("6", CI(0, 1), Months("10"));
  Budget("601", CI(0, 1), Months("20"));
  Budget("602", CI(0, 1), "[5,0,7,0,0,0,0,0,0,0,0,0]");
  Month(CgFile::Pcm, "6", "2024", "01", CI(0, 1), 500, 0);  // a title's totals
  const std::string avant = AnomaliesNotees();
  const std::vector<std::string> l = Lines();
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(l[1], "X LIBELLE X B=90.00 E=-90.00");
  // The section's real is exactly 0: no percentage.
  EXPECT_EQ(l[3], "total R=0.00 B=90.00 E=-90.00");
  const std::string notees = AnomaliesNotees().substr(avant.size());
  int n = 0;
  for (std::size_t p = notees.find("SENS DU COMPTE MAL DEFINI POUR LES BUDGETS 602");
       p != std::string::npos;
       p = notees.find("SENS DU COMPTE MAL DEFINI POUR LES BUDGETS 602", p + 1)) {
    ++n;
  }
  EXPECT_EQ(n, 2) << notees;
}

}  // namespace
}  // namespace ky::testing
