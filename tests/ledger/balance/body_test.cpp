// The lines of a trial balance: title footers, spacing, split footers, prior-year columns, the
// balance-sheet subtotal and result, titles-only order, ranges and the closing totals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "balance_fixture.h"

namespace ky::testing {
namespace {

using ::testing::ElementsAre;

// Builds a small chart, posts a few movements, runs a 2024 trial balance and compares the
// operations it emits, turned into text, with the expected lines. The fixture opens a journal
// column for the postings, and the tests declare their titles and accounts before posting to them.
// Lines keeps only the body of a run, while Body and Run serve the checks on closing totals and on
// raw operations. Options such as LNT, ECS, BC and bornes are changed on one set of postings, so a
// difference between two runs comes from the option alone.
class BodyTest : public BalanceTest {
 protected:
  // The postings below give only an account, a date, a side and an amount; the journal column they
  // go to is chosen here, after the base fixture is ready and once the journal and its column
  // exist.
  void SetUp() override {
    BalanceTest::SetUp();
    Journal("VT");
    Column("VT", " 1", false);
    Use("VT", " 1");
  }
  // The flag given to Account separates a title (true), which groups the numbers starting with its
  // own, from an account that receives movements (false).
  void Titles(std::initializer_list<const char*> t) {
    for (const char* x : t) Account(x, true);
  }
  void Accounts(std::initializer_list<const char*> a) {
    for (const char* x : a) Account(x, false);
  }
  // Lines of the body only: from the frame to the closing totals.
  std::vector<std::string> Lines(const OptionsBalance& o) {
    std::vector<std::string> r;
    bool in = false;
    for (const OperationBalance& op : Run(o)) {
      if (op.genre == OperationBalance::Genre::Cadre) in = true;
      // Only the conditional page break with n at 6 and sinonBlanc unset ends the body; the others
      // are passed over. The closing totals come after it, so tests that need them call Body or
      // Run instead.
      if (op.genre == OperationBalance::Genre::SautPageSi && op.n == 6 && !op.sinonBlanc) break;
      const std::string s = Show(op);
      // Operations whose text is empty, the frame itself among them, are dropped, so the expected
      // lists hold visible lines only.
      if (in && !s.empty()) r.push_back(s);
    }
    return r;
  }
};

TEST_F(BodyTest, TitlesCloseTheirGroupsAsFooters) {
  Titles({"4", "40", "401"});
  Accounts({"4011", "4012", "411"});
  Post({"4011", "10/01/2024", "D", 100});
  Post({"4012", "10/01/2024", "C", 30});
  Post({"411", "10/01/2024", "D", 5});
  OptionsBalance o = Year2024();
  // A footer sums its accounts' debit and credit balances separately: 4011 leans debit by 100 and
  // 4012 credit by 30, so title 401 shows SD=100 and SC=30. As both sides are filled, a second
  // line gives the net, 100 - 30 = 70. Account 411 has no title 41, so it counts directly in title
  // 4: 105 - 30 = 75.
  EXPECT_THAT(Lines(o),
              ElementsAre("NCPC=4011 D=100.00 SD=100.00",  //
                          "NCPC=4012 C=30.00 SC=30.00",    //
                          "rule",                          //
                          "TITRE=401 D=100.00' C=30.00' SD=100.00' SC=30.00'",
                          "SD=70.00'",  // split footer
                          "rule",       //
                          "TITRE=40 D=100.00' C=30.00' SD=100.00' SC=30.00'",
                          "SD=70.00'",                //
                          "blank*2",                  //
                          "NCPC=411 D=5.00 SD=5.00",  //
                          "rule",                     //
                          "TITRE=4 D=105.00' C=30.00' SD=105.00' SC=30.00'", "SD=75.00'"));
  // Titles longer than LNT are neither stacked nor printed: their accounts count in the pairs of
  // the titles above.
  o.LNT = 2;
  // Title 401 has three characters, more than the limit of 2, so its footer goes while titles 40
  // and 4 keep the same figures as before.
  EXPECT_THAT(Lines(o),
              ElementsAre("NCPC=4011 D=100.00 SD=100.00",  //
                          "NCPC=4012 C=30.00 SC=30.00",    //
                          "rule",                          //
                          "TITRE=40 D=100.00' C=30.00' SD=100.00' SC=30.00'",
                          "SD=70.00'",                //
                          "blank*2",                  //
                          "NCPC=411 D=5.00 SD=5.00",  //
                          "rule",                     //
                          "TITRE=4 D=105.00' C=30.00' SD=105.00' SC=30.00'", "SD=75.00'"));
  // At 0 even the one-character title 4 is too long, so no footer at all may appear.
  o.LNT = 0;
  for (const std::string& l : Lines(o)) EXPECT_EQ(l.find("TITRE"), std::string::npos) << l;
}

TEST_F(BodyTest, OneFooterLineWhenEveryAccountLeansTheSameWayAndZeroBalances) {
  Titles({"5"});
  Accounts({"512", "514", "530"});
  Post({"512", "10/01/2024", "D", 1000});
  Post({"514", "10/01/2024", "D", 50});
  Post({"530", "10/01/2024", "D", 20});
  Post({"530", "11/01/2024", "C", 20});  // moved, balance zero
  OptionsBalance o = Year2024();
  // Account 530 adds 20 to both D and C but nothing to SD or SC. With no credit balance in the
  // group, the footer needs a single line: 1000 + 50 = 1050.
  EXPECT_THAT(Lines(o), ElementsAre("NCPC=512 D=1000.00 SD=1000.00",  //
                                    "NCPC=514 D=50.00 SD=50.00",      //
                                    "NCPC=530 D=20.00 C=20.00",       //
                                    "rule",                           //
                                    "TITRE=5 D=1070.00' C=20.00' SD=1050.00'"));
  // Accounts with a zero balance left out, but still in their title's own totals; the grand
  // D and C totals leave them out.
  o.ECS = false;
  // Without 530, the footer of title 5 still says D=1070 and C=20, whereas the closing total
  // checked below falls to D=1050 and C=0.
  const std::vector<std::string> l = Lines(o);
  EXPECT_THAT(l, ElementsAre("NCPC=512 D=1000.00 SD=1000.00", "NCPC=514 D=50.00 SD=50.00", "rule",
                             "TITRE=5 D=1070.00' C=20.00' SD=1050.00'"));
  EXPECT_THAT(Body(o), ::testing::Contains("total:NOMPC=TOTAL DE LA BALANCE D=1050.00' C=0.00' "
                                           "SD=1050.00' SC=0.00'"));
}

TEST_F(BodyTest, PriorYearColumns) {
  Accounts({"411", "412", "413", "414"});
  for (const char* a : {"411", "412", "413"}) Post({a, "10/01/2024", "D", 1200});
  Post({"414", "10/01/2024", "D", 0.5});
  Month(CgFile::Pch, "411", "2023", "03", "  ", 1000, 0);
  Month(CgFile::Pch, "412", "2023", "03", "  ", 0, 1000);
  Month(CgFile::Pch, "414", "2023", "03", "  ", 0.01, 0);
  OptionsBalance o = Year2024();
  o.BC = true;
  // E compares the balance with the prior year's and PE gives it as a percentage: for 411, 1200 -
  // 1000 = 200, or 20% of 1000; for 414, 0.49 over 0.01 gives 4900. With no prior balance (413) E
  // is the whole balance and PE is absent. When the prior balance lies on the other side (412), E
  // is 0.00 and PE is absent too.
  EXPECT_THAT(Lines(o), ElementsAre("NCPC=411 D=1200.00 SDA=1000.00 E=200.00 PE=20.00' SD=1200.00",
                                    "NCPC=412 D=1200.00 SCA=1000.00 E=0.00 SD=1200.00",
                                    "NCPC=413 D=1200.00 E=1200.00 SD=1200.00",
                                    "NCPC=414 D=0.50 SDA=0.01 E=0.49 PE=4900.00' SD=0.50"));
  const std::vector<OperationBalance> ops = Run(o);
  EXPECT_NE(ops[0].texte.find(" DU 01/01/2024 AU 31/12/2024"), std::string::npos);
  // Set by the loop so that a run without any frame fails, instead of skipping every check on the
  // column headings.
  bool frame = false;
  for (const OperationBalance& op : ops) {
    if (op.genre != OperationBalance::Genre::Cadre) continue;
    frame = true;
    EXPECT_NE(op.texte.find("[@Soldes AN-1 Du 01/01/2023 Au 31/12/2023,[SDA,DEBIT,M,13,2,D]"),
              std::string::npos);
    EXPECT_NE(op.texte.find("],[D,C,SD,SC,SDA,SCA,E]]"), std::string::npos);
  }
  EXPECT_TRUE(frame);
  // The total of E is the sum of the lines' own E: 200 + 0 + 1200 + 0.49 = 1400.49, not a
  // difference worked out again from the balance totals.
  EXPECT_THAT(Body(o), ::testing::Contains("total:NOMPC=TOTAL DE LA BALANCE D=3600.50' "
                                           "C=0.00' SD=3600.50' SC=0.00' SDA=1000.01' "
                                           "SCA=1000.00' E=1400.49'"));
}

TEST_F(BodyTest, BalanceSheetSubtotalAndResultBeforeTheFirstIncomeLine) {
  Accounts({"411", "512", "601", "706"});
  Post({"411", "10/01/2024", "D", 300});
  Post({"512", "10/01/2024", "C", 500});
  Post({"601", "10/01/2024", "D", 150});
  Post({"706", "10/01/2024", "C", 10});
  Post({"512", "11/01/2024", "D", 60});
  OptionsBalance o = Year2024();
  // The subtotal covers 411 and 512: SD=300 against SC=440 leaves a result of 140 on the credit
  // side. The result line is not added to the closing totals: D is 360 + 150 = 510 and C is 500 +
  // 10 = 510.
  EXPECT_THAT(Body(o),
              ::testing::IsSupersetOf(
                  {"sub:NOMPC=SOUS TOTAL COMPTES DE BILAN D=360.00' C=500.00' SD=300.00' "
                   "SC=440.00'",
                   "NOMPC=RESULTAT NEGATIF C=140.00' SC=140.00'",
                   "total:NOMPC=TOTAL DE LA BALANCE D=510.00' C=510.00' SD=450.00' SC=450.00'"}));
  const std::vector<std::string> l = Lines(o);
  const auto sub = std::find(l.begin(), l.end(),
                             "sub:NOMPC=SOUS TOTAL COMPTES DE BILAN D=360.00' "
                             "C=500.00' SD=300.00' SC=440.00'");
  // The checks after this one step backwards and forwards from the position found, so the test
  // must stop here if the subtotal is missing.
  ASSERT_NE(sub, l.end());
  EXPECT_EQ(*(sub - 1), "rule-");
  EXPECT_EQ(*(sub - 2), "NCPC=512 D=60.00 C=500.00 SC=440.00");
  EXPECT_EQ(*(sub + 2), "rule");
  EXPECT_EQ(*(sub + 3), "NCPC=601 D=150.00 SD=150.00");
  // Balanced: no SOLDE line.
  for (const std::string& x : Body(o)) EXPECT_EQ(x.find("SOLDE"), std::string::npos);
}

// In name order the walk can pass from the balance sheet to the income statement more than
// once: the subtotal and the result come before each first income line after balance-sheet lines.
TEST_F(BodyTest, NameOrderCrossingIntoTheIncomeStatementTwiceGivesTheBlockTwice) {
  Accounts({"411", "512", "601", "706"});
  const std::pair<const char*, const char*> names[] = {
      {"411", "A CLIENTS"}, {"601", "B ACHATS"}, {"512", "C BANQUE"}, {"706", "D VENTES"}};
  for (const auto& n : names) {
    const std::string name = n.second;
    Change(n.first, [&](CgBuffers& b) { b.NOMPC = Fit(name, 40); });
  }
  Post({"411", "10/01/2024", "D", 300});
  Post({"601", "10/01/2024", "D", 150});
  Post({"512", "10/01/2024", "C", 500});
  Post({"706", "10/01/2024", "C", 10});
  Post({"512", "11/01/2024", "D", 60});
  OptionsBalance o = Year2024();
  // The third argument "A" asks for name order, which gives 411, 601, 512, 706 and so changes
  // twice from balance-sheet to income accounts.
  o.bornes = Range("0", "9", "A");
  const std::vector<std::string> l = Body(o);
  std::vector<std::string> blocks;
  for (std::size_t i = 0; i < l.size(); ++i) {
    // A prefix test: the result line comes right after its subtotal, so the two are joined and
    // compared as one block.
    if (l[i].rfind("sub:", 0) == 0) blocks.push_back(l[i] + " | " + l[i + 1]);
  }
  std::string all;
  for (const std::string& x : l) all += x + "\n";
  // The second block carries on from the first and includes the income line already printed: D is
  // 300 + 150 + 60 = 510 and SD is 300 + 150 = 450, against SC=440, hence a result of 10.
  EXPECT_THAT(blocks,
              ElementsAre("sub:NOMPC=SOUS TOTAL COMPTES DE BILAN D=300.00' C=0.00' SD=300.00' "
                          "SC=0.00' | NOMPC=RESULTAT POSITIF D=300.00' SD=300.00'",
                          "sub:NOMPC=SOUS TOTAL COMPTES DE BILAN D=510.00' C=500.00' "
                          "SD=450.00' SC=440.00' | NOMPC=RESULTAT POSITIF D=10.00' SD=10.00'"))
      << all;
}

TEST_F(BodyTest, ASoldeLineWhenTheCountedBalancesDiffer) {
  Accounts({"411", "512"});
  Post({"411", "10/01/2024", "D", 1234567.8});
  Post({"512", "10/01/2024", "C", 0.8});
  const std::vector<OperationBalance> ops = Run(Year2024());
  const OperationBalance* solde = nullptr;
  for (const OperationBalance& op : ops) {
    // Cellule gives null for a cell the operation does not have, so the pointer is tested before
    // its text is read.
    const CelluleBalance* n = op.Cellule("NOMPC");
    if (op.genre == OperationBalance::Genre::Total && n && n->texte == "SOLDE") solde = &op;
  }
  ASSERT_NE(solde, nullptr);
  ASSERT_NE(solde->Cellule("D"), nullptr);
  // The gap is 1234567.80 - 0.80 = 1234567.00, shown on the debit side only; the credit cell must
  // be absent, not zero.
  EXPECT_EQ(solde->Cellule("D")->texte, " 1 234 567.00");
  EXPECT_EQ(solde->Cellule("SD")->texte, " 1 234 567.00");
  EXPECT_EQ(solde->Cellule("C"), nullptr);
  EXPECT_EQ(ops.back().genre, OperationBalance::Genre::SautPage);
}

TEST_F(BodyTest, TitlesOnlyOrderCountsTheTopTitles) {
  Titles({"4", "40", "401", "41", "5"});
  Accounts({"4011", "411", "512"});
  Post({"4011", "10/01/2024", "D", 100});
  Post({"411", "10/01/2024", "C", 40});
  Post({"512", "10/01/2024", "D", 7});
  OptionsBalance o = Year2024();
  o.bornes = Range("0", "9", "T");
  const std::vector<std::string> l = Lines(o);
  for (const std::string& x : l) EXPECT_EQ(x.find("NCPC="), std::string::npos) << x;
  EXPECT_THAT(l, ::testing::Contains("TITRE=4 D=100.00 C=40.00 SD=60.00"));
  EXPECT_THAT(l, ::testing::Contains("TITRE=401 D=100.00' SD=100.00'"));
  // Only titles 4 and 5 count, since 40, 401 and 41 are already inside 4. The balances are those
  // of the titles, not of the accounts: 60 + 7 = 67 in SD and nothing in SC, although 411 leans
  // credit by 40.
  EXPECT_THAT(Body(o), ::testing::Contains("total:NOMPC=TOTAL DE LA BALANCE D=107.00' "
                                           "C=40.00' SD=67.00' SC=0.00'"));
}

TEST_F(BodyTest, ATitleIsPrintedOnlyWhenItsAccountsStayWithinTheRange) {
  Titles({"4", "40"});
  Accounts({"401", "409", "411"});
  for (const char* a : {"401", "409", "411"}) Post({a, "10/01/2024", "D", 10});
  OptionsBalance o = Year2024();
  o.bornes = Range("401", "409");
  // The range begins after both title numbers, so neither 4 nor 40 is printed, even though every
  // account of 40 is listed.
  EXPECT_THAT(Lines(o), ElementsAre("NCPC=401 D=10.00 SD=10.00", "NCPC=409 D=10.00 SD=10.00"));
  // Title 4 reaches beyond the range (411): left out; title 40 ends within it.
  o.bornes = Range("4", "409");
  EXPECT_THAT(Lines(o), ElementsAre("NCPC=401 D=10.00 SD=10.00", "NCPC=409 D=10.00 SD=10.00",
                                    "rule", "TITRE=40 D=20.00' SD=20.00'"));
}

TEST_F(BodyTest, AStackedTitleThatCannotBeReadAgainPrintsNoFooter) {
  Titles({"4", "40"});
  Accounts({"4011", "411"});
  Post({"4011", "10/01/2024", "D", 10});
  Post({"411", "10/01/2024", "D", 5});
  OptionsBalance o = Year2024();
  // Only the key of title 40 is taken out of the Pc index. The run still stacks the title but
  // cannot read it again at its footer: it logs an anomaly, and the 10.00 of 4011 still reaches
  // title 4, 10 + 5 = 15.
  KyBa().Sup(D().NBa(CgIndex::Pc), Fit("40", 10), Find(CgIndex::Pc, Fit("40", 10)));
  EXPECT_THAT(Lines(o), ElementsAre("NCPC=4011 D=10.00 SD=10.00", "NCPC=411 D=5.00 SD=5.00", "rule",
                                    "TITRE=4 D=15.00' SD=15.00'"));
  EXPECT_NE(AnomalyLog().find("40        Empilé Inconnu "_cp), std::string::npos) << AnomalyLog();
}

TEST(TexteMontantTest, GroupedWhileItFitsAndWholeBeyond) {
  EXPECT_EQ(TexteMontant(1234567.5), " 1 234 567.50");
  // The column is 13 characters wide. Fully grouped, this amount would take 14, so the leftmost
  // separator is given up and the others stay.
  EXPECT_EQ(TexteMontant(0), "         0.00");
  EXPECT_EQ(TexteMontant(-12345678.9), "-12345 678.90");
  // Wider than its column even without groups: shown whole, never a stop.
  EXPECT_EQ(TexteMontant(123456789012345.0), "123456789012345.00");
}

TEST_F(BodyTest, MonthlyTotalsDeletedWithTheirLastMovementCountNoMore) {
  Titles({"5"});
  Accounts({"512", "514"});
  Post({"512", "10/01/2024", "D", 70});
  // The record number returned by Post is kept because Delete needs it to find the movement.
  const std::int32_t e = Post({"514", "10/02/2024", "D", 30});
  Delete(e);  // 514 has no movement left: its monthly totals go
  EXPECT_THAT(Lines(Year2024()),
              ElementsAre("NCPC=512 D=70.00 SD=70.00", "rule", "TITRE=5 D=70.00' SD=70.00'"));
}

TEST_F(BodyTest, AFreshProcessLaterRunsAndAPostingInBetweenGiveTheSameFigures) {
  // A fresh process's first trial balance reads the monthly totals into memory kept for later
  // runs: the first, the later and another process's runs must give the same lines, and a
  // posting in between must show in the next run of the same process as in a new one.
  Titles({"4", "6", "7"});
  const std::vector<std::string> comptes = {"401", "411", "4111", "607", "6071", "706"};
  Accounts({"401", "411", "4111", "607", "6071", "706"});
  // The fixed seed makes the draws repeatable, so a failure can be run again with the same
  // postings.
  std::mt19937 gen(8803);
  // Days stop at 28 so that every drawn date exists in every month, February included. Amounts are
  // drawn in whole cents, from 0.01 to 99999.99.
  std::uniform_int_distribution<int> compte(0, 5), jour(1, 28), mois(1, 12), cents(1, 9999999);
  for (int k = 0; k < 80; ++k) {
    char date[16];
    std::snprintf(date, sizeof date, "%02d/%02d/2024", jour(gen), mois(gen));
    Post({comptes[static_cast<std::size_t>(compte(gen))], date, k % 3 == 0 ? "C" : "D",
          cents(gen) / 100.0});
  }
  const OptionsBalance o = Year2024();
  // The lines of a trial balance run in a child process, this one holding nothing of a run.
  const auto enFils = [&] {
    int fd[2];
    EXPECT_EQ(::pipe(fd), 0);
    const pid_t pid = ::fork();
    // The child sends its lines through the pipe and leaves by _exit, so it runs neither the
    // fixture's teardown nor the rest of the tests on data shared with the parent.
    if (pid == 0) {
      ::close(fd[0]);
      std::string t;
      for (const std::string& l : Lines(o)) t += l + "\n";
      // A failed or partial write turns into exit status 1, which the parent checks, so a
      // truncated text cannot pass for a complete one.
      const bool ok = ::write(fd[1], t.data(), t.size()) == static_cast<ssize_t>(t.size());
      ::_exit(ok ? 0 : 1);
    }
    ::close(fd[1]);
    std::string t;
    char b[4096];
    // Reading ends only when no write end is open, which is why the parent closes its own first.
    // It must also come before waitpid: a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = ::read(fd[0], b, sizeof b)) > 0;) t.append(b, static_cast<std::size_t>(n));
    ::close(fd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> r;
    // Every line was sent with its newline, so the last one is found like the others and no empty
    // line is added at the end.
    for (std::size_t a = 0, z; (z = t.find('\n', a)) != std::string::npos; a = z + 1) {
      r.push_back(t.substr(a, z - a));
    }
    return r;
  };
  // This call has to come before the first Lines(o) of the test: fork copies the parent's memory,
  // and a run made earlier would hand its monthly totals to the child.
  const std::vector<std::string> fresh = enFils();
  const std::vector<std::string> first = Lines(o);
  // Guards the comparisons below against two results that are equal only because both are empty or
  // nearly so.
  ASSERT_GT(first.size(), 6u);
  EXPECT_EQ(fresh, first);
  EXPECT_EQ(Lines(o), first);

  Post({"4111", "15/03/2024", "D", 12.34});
  Post({"706", "15/03/2024", "C", 12.34});
  const std::vector<std::string> after = Lines(o);
  // Fails if the run answers from the totals kept in memory without noticing the two new
  // movements.
  EXPECT_NE(after, first);
  EXPECT_EQ(enFils(), after);
  // The accounts posted to show the totals read through the index, record by record.
  for (const char* a : {"4111", "706"}) {
    const CumulsCompte c = Totals(a, "01/01/2024", "31/12/2024");
    // The closing space makes the whole number match, so that a longer number with the same
    // beginning is not taken for this account.
    const std::string debut = std::string("NCPC=") + a + " ";
    const auto it = std::find_if(after.begin(), after.end(),
                                 [&](const std::string& l) { return l.rfind(debut, 0) == 0; });
    ASSERT_NE(it, after.end()) << a;
    // A side that totals zero is not printed on an account's line, so there is no text to look
    // for.
    if (c.CumD != 0) {
      EXPECT_NE(it->find("D=" + KyNbCh::ChaineNb(c.CumD, 2)), std::string::npos) << *it;
    }
    if (c.CumC != 0) {
      EXPECT_NE(it->find("C=" + KyNbCh::ChaineNb(c.CumC, 2)), std::string::npos) << *it;
    }
  }
}

TEST_F(BodyTest, NameOrderPutsTheTitlesOfTheCommonRootInFront) {
  Titles({"4", "40", "41"});
  Accounts({"401", "411"});
  Post({"401", "10/01/2024", "D", 10});
  Post({"411", "10/01/2024", "D", 10});
  OptionsBalance o = Year2024();
  o.bornes = Range("40", "41", "A");
  // Title 4 lies before the start of the range but is the common root of 40 and 41, so it closes
  // the list with 10 + 10 = 20.
  EXPECT_THAT(
      Lines(o),
      ElementsAre("NCPC=401 D=10.00 SD=10.00", "rule", "TITRE=40 D=10.00' SD=10.00'", "blank*2",
                  "NCPC=411 D=10.00 SD=10.00", "rule", "TITRE=4 D=20.00' SD=20.00'"));
  bool header = false;
  for (const OperationBalance& op : Run(o)) {
    header = header || op.texte == "Edition de 40 à 41 - ORDRE ALPHABETIQUE"_cp;
  }
  EXPECT_TRUE(header);
}

TEST_F(BodyTest, AnAbandonStopsWithoutTotals) {
  Accounts({"411", "512"});
  Post({"411", "10/01/2024", "D", 1});
  Post({"512", "10/01/2024", "D", 1});
  std::vector<OperationBalance> ops;
  // The callback's answer drives the run: true goes on, false stops it and makes EditionBalance
  // return false. The last operation received must therefore be the refused account line, with
  // nothing sent after it.
  const bool done = EditionBalance(D(), Year2024(), [&](const OperationBalance& op) {
    ops.push_back(op);
    return op.genre != OperationBalance::Genre::Ligne;  // abandoned after the first line
  });
  EXPECT_FALSE(done);
  EXPECT_EQ(ops.back().genre, OperationBalance::Genre::Ligne);
  for (const OperationBalance& op : ops) EXPECT_NE(op.genre, OperationBalance::Genre::Total);
}

}  // namespace
}  // namespace ky::testing
