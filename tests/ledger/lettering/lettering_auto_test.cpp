// The automatic lettering on tables made in memory: each method on its worked example, the
// switches, what is never lettered, and the fast lettering against the plain one on random
// tables.
#include <gtest/gtest.h>

#include <random>

#include "ledger/lettering/lettering.h"
#include "ledger/lettering/lettering_reference.h"
#include "shared/numtext/KyNbCh.h"

namespace ky::testing {
namespace {

constexpr std::int32_t kDay = 45000;  // a day number; movement i is dated kDay + i

// One movement as a test writes it. The defaults stand for an empty piece and no due date, so an
// example fills in only what its method looks at.
struct M {
  const char* sens;
  double mt;
  const char* piece = "";
  std::int32_t ech = 0;
};

// Movement i, counted from 1, gets record number 100 + i and date kDay + i. The expected results
// below rest on this: a lettering offset of 3 means the date of movement 3, and record 103 is
// movement 3.
TableLettrage Table(const std::vector<M>& ms) {
  TableLettrage t;
  std::int32_t i = 0;
  for (const M& m : ms) {
    ++i;
    EltLet x;
    x.NOENRL = 100 + i;
    x.DATL = kDay + i;
    x.DATEVL = m.ech;
    x.NOPL = m.piece;
    // Pads the piece with blanks to a fixed 15 characters; a longer text would be cut.
    x.NOPL.resize(15, ' ');
    x.SENSL = m.sens;
    x.MTL = m.mt;
    t.elements.push_back(x);
  }
  return t;
}

// The lettering day of each movement, as offsets from kDay (0: open).
std::vector<std::int32_t> Lettering(const TableLettrage& t) {
  std::vector<std::int32_t> r;
  // Table dates start at kDay + 1, so a date taken from a movement cannot give offset 0 and be
  // mistaken for an open one.
  for (const EltLet& x : t.elements) r.push_back(x.DATLETL == 0 ? 0 : x.DATLETL - kDay);
  return r;
}

// Switches on the single method numbered 1 to 5. Any other number leaves all five off, which gives
// a test a blank set to fill in itself.
MethodesLettrage Only(int method, const std::string& oppose = "C") {
  MethodesLettrage m;
  m.piece = method == 1;
  m.echVal = method == 2;
  m.soldeNul = method == 3;
  m.mtIdent = method == 4;
  m.mtEgalSolde = method == 5;
  m.sensOppose = oppose;
  return m;
}

// The table and the expected days run in parallel, one entry per movement in the same order.
struct Example {
  const char* what;
  int method;
  std::string oppose;
  std::vector<M> table;
  std::vector<std::int32_t> expected;  // lettering day of each, from kDay
};

TEST(LetAuto, EachMethodOnItsWorkedExample) {
  // Zero balance traced: 100, 40, 0 closes a group at movement 3, then 25, 0 closes another at
  // movement 5, giving 3, 3, 3, 5, 5. Amount equal to a balance: the debits run 30, 50, 55, and
  // the credit of 50 matches the second balance, so movements 1, 2 and 4 take day 4 and the 5.00
  // stays open.
  const std::vector<Example> examples = {
      {"two invoices and their payment on one piece: the date of the latest",
       1,
       "C",
       {{"D", 100, "F1"}, {"D", 100, "F1"}, {"C", 200, "F1"}},
       {3, 3, 3}},
      {"one piece whose two earliest cancel: those two, the date of the second",
       1,
       "C",
       {{"D", 100, "F7"}, {"C", 100, "F7"}, {"D", 40, "F7"}},
       {2, 2, 0}},
      {"pieces compared without trailing blanks; blank pieces never",
       1,
       "C",
       {{"D", 10, "A  "}, {"C", 10, "A"}, {"D", 5, ""}, {"C", 5, ""}},
       {2, 2, 0, 0}},
      {"same due date, as the pieces",
       2,
       "C",
       {{"D", 80, "", 46000}, {"D", 20, "", 46001}, {"C", 80, "", 46000}},
       {3, 0, 3}},
      {"movements without due date never by due date", 2, "C", {{"D", 80}, {"C", 80}}, {0, 0}},
      {"a running balance back to zero twice: two groups",
       3,
       "C",
       {{"D", 100}, {"C", 60}, {"C", 40}, {"D", 25}, {"C", 25}},
       {3, 3, 3, 5, 5}},
      {"a credit on a debit account pairs with the earliest equal debit, its date",
       4,
       "C",
       {{"D", 50}, {"D", 50}, {"C", 50}},
       {3, 0, 3}},
      {"a credit account starts from its debits",
       4,
       "D",
       {{"C", 50}, {"D", 50}, {"C", 50}},
       {2, 2, 0}},
      {"amounts must be equal to the cent", 4, "C", {{"D", 50.01}, {"C", 50}}, {0, 0}},
      {"an amount equal to a balance: 30 + 20 cleared by 50, the 5.00 stays open",
       5,
       "C",
       {{"D", 30}, {"D", 20}, {"D", 5}, {"C", 50}},
       {4, 4, 0, 4}},
      {"one movement only: nothing", 3, "C", {{"D", 0}}, {0}},
  };
  for (const Example& e : examples) {
    TableLettrage t = Table(e.table);
    std::vector<std::string> titles;
    SuiviLettrage suivi;
    suivi.methode = [&](const std::string& s) { titles.push_back(s); };
    // Record 0 matches no movement, since the table's numbers start at 101, and no position is
    // excluded.
    const ResultatLetAuto r = LetAuto(t, Only(e.method, e.oppose), 0, {}, suivi);
    EXPECT_EQ(Lettering(t), e.expected) << e.what;
    bool any = false;
    for (std::int32_t x : e.expected) any |= x != 0;
    // The result flag must agree with the table: true exactly when at least one movement is
    // expected to be lettered.
    EXPECT_EQ(r.Lettre, any) << e.what;
    // A method announces its title even when it letters nothing, as with the two movements lacking
    // due dates; a table of a single movement announces none.
    if (e.table.size() > 1) {
      EXPECT_FALSE(titles.empty()) << e.what;
    } else {
      EXPECT_TRUE(titles.empty()) << e.what;
    }
  }
}

TEST(LetAuto, PassesRunTheZeroBalanceAgainAfterAChange) {
  // The running balance 10, 16, 14, 10, 11, 1 never comes back to zero in the first pass; the
  // identical amounts then pair 10.00 C with the 10.00 D, and the second pass's zero balance
  // letters 6 - 2 - 4 with the date of the 4.00; a third pass finds nothing more.
  TableLettrage t = Table({{"D", 10}, {"D", 6}, {"C", 2}, {"C", 4}, {"D", 1}, {"C", 10}});
  MethodesLettrage m = Only(0);
  m.soldeNul = m.mtIdent = true;
  std::vector<std::string> titles;
  SuiviLettrage suivi;
  suivi.methode = [&](const std::string& s) { titles.push_back(s); };
  LetAuto(t, m, 0, {}, suivi);
  EXPECT_EQ(Lettering(t), (std::vector<std::int32_t>{6, 4, 4, 4, 0, 6}));
  const std::string zero = "Lettrage Par Solde Nul";
  // Titles are compared in call order. The identical amounts are announced once, against three
  // times for the zero balance.
  EXPECT_EQ(titles, (std::vector<std::string>{
                        zero, "Lettrage Par Rapprochement de Montant Identique", zero, zero}));
}

TEST(LetAuto, ExcludedLetteredAndPartialMovementsAreNeverTouchedNorCounted) {
  TableLettrage t = Table({{"D", 100}, {"C", 100}, {"C", 100}, {"C", 100}, {"C", 100}});
  // The table is indexed from 1, like the positions in the exclusion list.
  t[4].DATLETL = kDay + 9;   // lettered elsewhere
  t[5].DATLETPL = kDay + 5;  // partially lettered
  // 103 is a record number, while 2 is a position in the table. With movement 2 left out, the
  // balance returns to zero at movement 3; had it been counted, the group would have closed at day
  // 2.
  const ResultatLetAuto r = LetAuto(t, Only(3), 103, {2});
  EXPECT_EQ(Lettering(t), (std::vector<std::int32_t>{3, 0, 3, 9, 0}));
  EXPECT_EQ(t[5].DATLETPL, kDay + 5);
  EXPECT_TRUE(r.Lettre);
  EXPECT_TRUE(r.MvtCourLettre);  // record 103 is movement 3
  TableLettrage u = Table({{"D", 100}, {"C", 100}, {"D", 7}});
  // Movements 1 and 2 cancel but record 103, the debit of 7, stays open: the flag concerns that
  // record alone, not the table.
  EXPECT_FALSE(LetAuto(u, Only(3), 103, {}).MvtCourLettre);
}

TEST(LetAuto, SwitchesAccountThenCompanyThenOn) {
  struct Case {
    const char* account;
    const char* company;
    bool on;
  };
  // A blank or empty account switch defers to the company's, and both blank means on. A filled
  // account switch wins either way, as the last two cases show.
  for (const Case& c : std::vector<Case>{{"", "", true},
                                         {" ", " ", true},
                                         {"", "N", false},
                                         {" ", "O", true},
                                         {"N", "O", false},
                                         {"O", "N", true}}) {
    EXPECT_EQ(OptionLet(c.account, c.company), c.on) << c.account << "/" << c.company;
  }
  EXPECT_EQ(SensOppose("D"), "C");
  EXPECT_EQ(SensOppose("L"), "C");
  EXPECT_EQ(SensOppose("C"), "D");
  EXPECT_EQ(SensOppose(" "), "D");
}

TEST(LetAuto, TheFastLetteringMatchesThePlainOneOnRandomTables) {
  // The fixed seed gives the same tables on every run, so a failing round can be replayed. Adding,
  // removing or reordering calls to pick changes all the tables that follow.
  std::mt19937 rng(20241214);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* pieces[] = {"", "F1", "F2", "F3", "F2  "};
  // Few amounts, some of them sums of others (20 + 30 = 50), make equal amounts and zero balances
  // frequent.
  const double amounts[] = {10, 20, 30, 50, 0.01, 12.34};
  int lettered = 0;
  for (int round = 0; round < 1500; ++round) {
    const int n = 1 + pick(40);
    std::vector<M> ms;
    for (int i = 0; i < n; ++i) {
      ms.push_back({pick(2) ? "D" : "C", amounts[pick(6)], pieces[pick(5)],
                    pick(3) == 0 ? 46000 + pick(3) : 0});
    }
    TableLettrage fast = Table(ms);
    for (auto& x : fast.elements) {
      if (pick(10) == 0) x.DATLETL = kDay + 1000;
      if (pick(10) == 0) x.DATLETPL = x.DATL;
      // A side that is neither debit nor credit must be handled alike by both letterings.
      if (pick(12) == 0) x.SENSL = "X";
    }
    std::vector<std::int32_t> excluded;
    for (int i = 1; i <= n; ++i) {
      if (pick(10) == 0) excluded.push_back(i);
    }
    MethodesLettrage m;
    m.piece = pick(4) != 0;
    m.echVal = pick(4) != 0;
    m.soldeNul = pick(4) != 0;
    m.mtIdent = pick(4) != 0;
    m.mtEgalSolde = pick(4) != 0;
    m.sensOppose = pick(2) ? "C" : "D";
    const std::int32_t cour = 100 + 1 + pick(n);
    // Copied before LetAuto runs, because it writes the lettering dates into the table it is
    // given.
    TableLettrage plain = fast;
    ReferenceLetAuto ref{plain, m, cour, excluded, {}, {}};
    const ResultatLetAuto expected = ref.Run();
    std::vector<std::pair<std::int32_t, std::int32_t>> events;
    SuiviLettrage suivi;
    // Records each lettered position with its date as it happens, so the order of lettering is
    // compared as well as the final state.
    suivi.lettre = [&](const TableLettrage& t, std::int32_t j) {
      events.emplace_back(j, t[j].DATLETL);
    };
    const ResultatLetAuto got = LetAuto(fast, m, cour, excluded, suivi);
    ASSERT_EQ(Lettering(fast), Lettering(plain)) << "round " << round;
    ASSERT_EQ(events, ref.events) << "round " << round;
    ASSERT_EQ(got.Lettre, expected.Lettre);
    ASSERT_EQ(got.MvtCourLettre, expected.MvtCourLettre);
    // Adds one per round in which something was lettered, not one per movement.
    lettered += got.Lettre;
  }
  // Without this floor, two letterings that did nothing would agree on every round and pass.
  EXPECT_GT(lettered, 1000);  // the tables do letter
}

TEST(LetAuto, CodesInBase26WithoutZ) {
  // A to Y are the digits 1 to 25 and @ is zero: 26 = 1 x 26 + 0 gives A@, 52 = 2 x 26 + 0 gives
  // B@, and 675 = 25 x 26 + 25 gives YY.
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {1, "A"}, {25, "Y"}, {26, "A@"}, {27, "AA"}, {52, "B@"}, {675, "YY"}, {676, "A@@"}};
  for (const auto& [n, code] : cases) EXPECT_EQ(CodeRangLettrage(n), code) << n;
  // Codes in the order dates are met, the same date keeping its code.
  CodesLettrage codes;
  EXPECT_EQ(codes.Code(45010), "A");
  EXPECT_EQ(codes.Code(45001), "B");
  EXPECT_EQ(codes.Code(45010), "A");
  // With the two dates above, these 24 bring the count to 26, so the next new date takes rank 27.
  for (std::int32_t d = 1; d <= 24; ++d) codes.Code(50000 + d);
  EXPECT_EQ(codes.Code(45001), "B");
  EXPECT_EQ(codes.Code(60000), "AA");  // the 27th date
  // The bracket-list form the account consultation keeps.
  std::string l = "[]", c;
  CodeLettrage(45010, l, c);
  EXPECT_EQ(c, "A");
  // A new date is added at the end of the list; the repeated 45010 that follows finds its first
  // place again and adds nothing.
  CodeLettrage(45011, l, c);
  CodeLettrage(45010, l, c);
  EXPECT_EQ(c, "A");
  EXPECT_EQ(l, "[45010,45011]");
}

}  // namespace
}  // namespace ky::testing
