// Period totals from the monthly totals, and the budget of an account over a period.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <set>

#include "balance_fixture.h"

namespace ky::testing {
namespace {

class CumulsTest : public BalanceTest {
 protected:
  void SetUp() override {
    BalanceTest::SetUp();
    Chart();
    Use("VT", " 1");
  }
};

TEST_F(CumulsTest, AMonthBelongsToAPeriodWhenItsFirstDayLiesInIt) {
  Post({"41100001", "10/01/2024", "D", 100});
  Post({"41100001", "20/02/2024", "C", 30});
  Post({"41100001", "05/03/2024", "D", 7.5});
  struct Case {
    const char *from, *to;
    double debit, credit;
    bool moved;
  } cases[] = {
      {"01/01/2024", "31/12/2024", 107.5, 30, true},
      {"15/01/2024", "31/12/2024", 7.5, 30, true},  // January left out
      {"01/01/2024", "15/02/2024", 100, 30, true},  // February taken whole
      {"01/04/2024", "31/12/2024", 0, 0, false},
      {"01/01/2023", "31/12/2023", 0, 0, false},
  };
  for (const Case& c : cases) {
    const CumulsCompte r = Totals("41100001", c.from, c.to);
    EXPECT_EQ(r.CumD, c.debit) << c.from << " " << c.to;
    EXPECT_EQ(r.CumC, c.credit) << c.from << " " << c.to;
    EXPECT_EQ(r.SoldePer, KyNbCh::FA(c.debit - c.credit, 2));
    EXPECT_EQ(r.MvtPer, c.moved);
  }
  // A title's totals are its own monthly totals, kept by posting for the accounts under it.
  const CumulsCompte t = Totals("41", "01/01/2024", "31/12/2024");
  EXPECT_EQ(t.CumD, 107.5);
  EXPECT_EQ(t.SoldePer, 77.5);
}

// After a closing the closed year's monthly totals are gone from the exercise's file: the
// months of a period before the exercise are read from the history, unless the exercise's file
// holds some of them for the account (then they are its, never added twice).
TEST_F(CumulsTest, MonthsBeforeTheExerciseComeFromTheHistory) {
  KyDec k;
  struct Remet {  // the company's values as they were
    KyDec& k;
    std::string c = k.CodeEnt(), n = k.NomEnt(), d = k.DateDebExer(), f = k.DateFinExer(),
                cl = k.DateCloExer(), mp = k.MPEntreprise();
    std::int32_t od = std::atoi(k.ODebExer().c_str()), of = std::atoi(k.OFinExer().c_str()),
                 oc = std::atoi(k.OCloExer().c_str());
    ~Remet() { k.Entreprise(c, n, d, f, cl, od, of, oc, "", mp); }
  } remet{k};
  DateService ds;
  k.Entreprise("01", "T", "01/01/2024", "31/12/2024", "31/12/2023", ds.DateTexteNo("01/01/2024"),
               ds.DateTexteNo("31/12/2024"), ds.DateTexteNo("31/12/2023"), "", "");
  Account("41100003", false);
  Account("41100004", false);
  Month(CgFile::Pch, "41100003", "2023", "11", "  ", 100, 20);
  Month(CgFile::Pch, "41100003", "2023", "12", "  ", 0, 30.5);
  Post({"41100003", "10/01/2024", "D", 7});
  Month(CgFile::Pch, "41100004", "2023", "12", "  ", 50, 0);
  Month(CgFile::Pcm, "41100004", "2023", "12", "  ", 50, 0);  // both files: once
  struct Case {
    const char *account, *from, *to;
    double debit, credit;
    bool moved;
  } cases[] = {
      {"41100003", "01/11/2023", "31/12/2023", 100, 50.5, true},
      {"41100003", "01/12/2023", "31/01/2024", 7, 30.5, true},
      {"41100003", "01/01/2024", "31/12/2024", 7, 0, true},
      {"41100003", "01/01/2022", "31/10/2023", 0, 0, false},
      {"41100004", "01/01/2023", "31/12/2023", 50, 0, true},
  };
  for (const Case& c : cases) {
    const CumulsCompte r = Totals(c.account, c.from, c.to);
    EXPECT_EQ(r.CumD, c.debit) << c.account << " " << c.from << " " << c.to;
    EXPECT_EQ(r.CumC, c.credit) << c.account << " " << c.from << " " << c.to;
    EXPECT_EQ(r.MvtPer, c.moved) << c.account << " " << c.from << " " << c.to;
  }
}

TEST_F(CumulsTest, EveryAdditionIsRoundedToTheCent) {
  // Three tenths in binary add up to 0.30000000000000004 without rounding at each step.
  for (const char* d : {"02/01/2024", "03/02/2024", "04/03/2024"}) Post({"512", d, "D", 0.1});
  const CumulsCompte r = Totals("512", "01/01/2024", "31/12/2024");
  EXPECT_EQ(r.CumD, 0.3);
  EXPECT_EQ(r.SoldePer, 0.3);
}

TEST_F(CumulsTest, AnalyticSelection) {
  Analytic("41100001");
  Post([] {
    Mvt m{"41100001", "10/01/2024", "D", 100};
    m.code = "A1";
    return m;
  }());
  Post([] {
    Mvt m{"41100001", "11/01/2024", "D", 40};
    m.code = "B2";
    return m;
  }());
  Post({"41100001", "12/01/2024", "D", 5});  // no code: blank
  Post({"41100002", "12/01/2024", "D", 9});  // an account without analytics
  struct Case {
    const char* codes;
    double debit;
    bool moved;
  } cases[] = {
      {"[A1]", 100, true},
      {"[A1,B2]", 140, true},
      {"[B2,  ]", 45, true},
      {"[ZZ]", 0, false},
  };
  for (const Case& c : cases) {
    const CumulsCompte r = Totals("41100001", "01/01/2024", "31/01/2024", c.codes);
    EXPECT_EQ(r.CumD, c.debit) << c.codes;
    EXPECT_EQ(r.MvtPer, c.moved) << c.codes;
  }
  EXPECT_EQ(Totals("41100001", "01/01/2024", "31/01/2024").CumD, 145);
  // With a selection, an account that carries no analytics counts nothing at all.
  const CumulsCompte n = Totals("41100002", "01/01/2024", "31/01/2024", "[A1,  ]");
  EXPECT_FALSE(n.MvtPer);
  EXPECT_EQ(n.CumD, 0);
  EXPECT_EQ(n.SoldePer, 0);
}

TEST_F(CumulsTest, EmptyMonthsPriorYearAndTheBufferLeftBehind) {
  Month(CgFile::Pcm, "512", "2024", "01", "  ", 0, 0);
  Month(CgFile::Pcm, "512", "2024", "02", "  ", 0.001, 0);  // zero at 2 decimals
  EXPECT_FALSE(Totals("512", "01/01/2024", "31/12/2024").MvtPer);
  Month(CgFile::Pcm, "512", "2024", "03", "  ", 100, 100);
  const CumulsCompte even = Totals("512", "01/01/2024", "31/12/2024");
  EXPECT_TRUE(even.MvtPer);
  EXPECT_EQ(even.CumD, 100);
  EXPECT_EQ(even.CumC, 100);
  EXPECT_EQ(even.SoldePer, 0);

  // Prior-year months alone set MvtPer; the current figures stay 0.
  Month(CgFile::Pch, "41100002", "2023", "05", "  ", 10, 250.25);
  Month(CgFile::Pch, "41100002", "2022", "05", "  ", 999, 0);  // outside the prior-year period
  const CumulsCompte n1 =
      Totals("41100002", "01/01/2024", "31/12/2024", "", "01/01/2023", "31/12/2023");
  EXPECT_TRUE(n1.MvtPer);
  EXPECT_EQ(n1.CumD, 0);
  EXPECT_EQ(n1.SoldePer, 0);
  EXPECT_EQ(n1.SoldeN1, -240.25);
  EXPECT_FALSE(Totals("41100002", "01/01/2024", "31/12/2024").MvtPer);

  // The stored prior-year balance, without any monthly total.
  Change("60100000", [](CgBuffers& b) { b.SOLDEAN1 = KyNbCh::MKD(0.01); });
  EXPECT_TRUE(Totals("60100000", "01/01/2024", "31/12/2024").AN1NonNul);
  EXPECT_FALSE(Totals("512", "01/01/2024", "31/12/2024").AN1NonNul);

  // The Pc buffers are the account's; the Pcm buffers its last monthly record in key order.
  Month(CgFile::Pcm, "512", "2025", "01", "  ", 1, 0);
  Totals("512", "01/01/2024", "31/01/2024");
  EXPECT_EQ(B().NCPC, Fit("512", 10));
  EXPECT_EQ(B().ANNEEPCM, "2025");
  EXPECT_EQ(B().MOISPCM, "01");
}

// A whole-chart run reads the monthly totals once, in memory: every account's totals and the
// monthly record left in the buffers are those read record by record through the index, for
// hundreds of accounts whose months were written in any order, with analytic codes, a deleted
// record and an account without months.
TEST_F(CumulsTest, HeldInMemoryTheSameAsThroughTheIndex) {
  std::mt19937 gen(5302);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); };
  std::vector<std::string> accounts;
  for (int a = 0; a < 700; ++a) {
    accounts.push_back("6" + std::to_string(1000000 + a * 7));
    NouveauCompte(D(), accounts.back(), false);
  }
  struct Rec {
    std::string account, year, month, code;
  };
  std::vector<Rec> recs;
  for (std::size_t a = 0; a + 1 < accounts.size(); ++a) {  // the last one has no month
    for (int m = 1; m <= 1 + static_cast<int>(a % 5); ++m) {
      for (const char* code : {"  ", "\x01\x02", "A,"}) {
        if (code[0] != ' ' && pick(2) == 0) continue;
        recs.push_back({accounts[a], pick(4) ? "2024" : "2023",
                        (m < 10 ? "0" : "") + std::to_string(m), code});
      }
    }
  }
  std::shuffle(recs.begin(), recs.end(), gen);
  std::set<std::string> seen;
  for (const Rec& r : recs) {
    if (!seen.insert(r.account + r.year + r.month + r.code).second) continue;
    Month(CgFile::Pcm, r.account, r.year, r.month, r.code, pick(100000) / 100.0,
          pick(100000) / 100.0);
  }
  const std::int32_t gone = Find(CgIndex::Pcm, Fit(accounts[3], 10) + "202401  ");
  if (gone != 0) D().Supprime(CgFile::Pcm, gone);

  const PeriodeCumul p{No("01/01/2024"), No("31/03/2024"), 0, 0, false};
  for (const bool selection : {false, true}) {
    SCOPED_TRACE(selection ? "with an analytic selection" : "whole");
    const SelectionAna ana(selection, "[  ,A" + std::string("\x1F,") + "]");
    struct Seen {
      CumulsCompte c;
      std::string year, month;
    };
    auto all = [&] {
      std::vector<Seen> r;
      for (const std::string& a : accounts) {
        Current(a);
        if (selection) B().CPTANA = "O";
        B().ANNEEPCM = "????";
        Seen s{CumulsPeriode(D(), p, ana), B().ANNEEPCM, B().MOISPCM};
        r.push_back(s);
      }
      return r;
    };
    const std::vector<Seen> byIndex = all();
    std::vector<Seen> held;
    {
      const LectureGroupee lecture(D());
      const LectureGroupee::Mois* begin = nullptr;
      const LectureGroupee::Mois* end = nullptr;
      ASSERT_TRUE(LectureGroupee::MoisCompte(CgFile::Pcm, Fit(accounts[4], 10), begin, end));
      EXPECT_EQ(end - begin,
                static_cast<std::ptrdiff_t>(WithPrefix(CgIndex::Pcm, Fit(accounts[4], 10)).size()));
      // Each account's records held in the order of the index: the first run lays them out
      // from the file's order, a later one checks and keeps that layout.
      for (const std::string& a : accounts) {
        SCOPED_TRACE(a);
        ASSERT_TRUE(LectureGroupee::MoisCompte(CgFile::Pcm, Fit(a, 10), begin, end));
        const std::vector<std::int32_t> order = WithPrefix(CgIndex::Pcm, Fit(a, 10));
        ASSERT_EQ(end - begin, static_cast<std::ptrdiff_t>(order.size()));
        for (std::size_t k = 0; k < order.size(); ++k) {
          std::string r;
          RecordFileService().LireFichier(D().NF(CgFile::Pcm), order[k], r);
          EXPECT_EQ(begin[k].debit, KyNbCh::CVD(CgPlace::DEBITPCM.In(r)));
          EXPECT_EQ(begin[k].credit, KyNbCh::CVD(CgPlace::CREDITPCM.In(r)));
          EXPECT_EQ(std::string(begin[k].code, 2), std::string(CgPlace::CAIPCM.In(r)));
        }
      }
      held = all();
    }
    ASSERT_EQ(held.size(), byIndex.size());
    int moved = 0;
    for (std::size_t i = 0; i < held.size(); ++i) {
      SCOPED_TRACE(accounts[i]);
      EXPECT_EQ(held[i].c.MvtPer, byIndex[i].c.MvtPer);
      EXPECT_EQ(held[i].c.CumD, byIndex[i].c.CumD);
      EXPECT_EQ(held[i].c.CumC, byIndex[i].c.CumC);
      EXPECT_EQ(held[i].c.SoldePer, byIndex[i].c.SoldePer);
      EXPECT_EQ(held[i].year, byIndex[i].year);
      EXPECT_EQ(held[i].month, byIndex[i].month);
      moved += held[i].c.MvtPer;
    }
    EXPECT_GT(moved, 300);
  }
}

TEST_F(CumulsTest, ALaterRunLaysTheMonthsOutAgainWhenTheFileChangedTheirPlaces) {
  // A run of the same process first tries the layout of the run before; each change below keeps
  // the number of monthly records, so that only the check of every record against that layout
  // tells the file changed.
  const std::vector<std::string> accounts = {"601", "602", "603", "604"};
  for (const std::string& a : accounts) NouveauCompte(D(), a, false);
  for (const int m : {1, 2, 3}) {
    const std::string mm = "0" + std::to_string(m);
    Month(CgFile::Pcm, "601", "2024", mm, "  ", 10 + m, 1);
    Month(CgFile::Pcm, "602", "2024", mm, "  ", 20 + m, 2);
  }
  Month(CgFile::Pcm, "603", "2024", "01", "  ", 30, 3);
  Month(CgFile::Pcm, "603", "2024", "01", "A,", 31, 0);  // two codes: not regular
  Month(CgFile::Pcm, "604", "2024", "02", "  ", 40, 4);
  const PeriodeCumul p{No("01/01/2024"), No("31/12/2024"), 0, 0, false};
  const auto record = [&](const std::string& a, const std::string& y, const std::string& m,
                          const std::string& code) {
    return Find(CgIndex::Pcm, Fit(a, 10) + y + m + Fit(code, 2));
  };
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const std::vector<Change> changes = {
      {"unchanged", [] {}},
      {"an amount changes",
       [&] {
         D().Lire(CgFile::Pcm, record("601", "2024", "02", "  "));
         B().DEBITPCM = KyNbCh::MKD(77);
         D().ModifieEnPlace(CgFile::Pcm, record("601", "2024", "02", "  "));
       }},
      {"a regular account's month replaced by another",
       [&] {
         D().Supprime(CgFile::Pcm, record("601", "2024", "01", "  "));
         Month(CgFile::Pcm, "601", "2024", "05", "  ", 15, 5);
       }},
      {"a month moves from one account to another",
       [&] {
         D().Supprime(CgFile::Pcm, record("602", "2024", "03", "  "));
         Month(CgFile::Pcm, "604", "2024", "06", "  ", 60, 6);
       }},
      {"an account of two codes has another code",
       [&] {
         D().Supprime(CgFile::Pcm, record("603", "2024", "01", "A,"));
         Month(CgFile::Pcm, "603", "2024", "01", "B,", 32, 0);
       }},
      {"a month twice in place of another (written over on the disk, its index left as it was)",
       [&] {
         RecordFileService rf;
         std::string twice;
         rf.LireFichier(D().NF(CgFile::Pcm), record("602", "2024", "02", "  "), twice);
         rf.EcrireFichier(D().NF(CgFile::Pcm), record("602", "2024", "01", "  "), twice);
       }},
      {"a month of another year",
       [&] {
         D().Supprime(CgFile::Pcm, record("602", "2024", "02", "  "));
         Month(CgFile::Pcm, "602", "2023", "02", "  ", 22, 2);
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.apply();
    std::vector<CumulsCompte> byIndex;
    for (const std::string& a : accounts) {
      Current(a);
      byIndex.push_back(CumulsPeriode(D(), p, SelectionAna(false, "")));
    }
    const LectureGroupee lecture(D());
    for (std::size_t k = 0; k < accounts.size(); ++k) {
      SCOPED_TRACE(accounts[k]);
      const LectureGroupee::Mois* begin = nullptr;
      const LectureGroupee::Mois* end = nullptr;
      ASSERT_TRUE(LectureGroupee::MoisCompte(CgFile::Pcm, Fit(accounts[k], 10), begin, end));
      EXPECT_EQ(end - begin,
                static_cast<std::ptrdiff_t>(WithPrefix(CgIndex::Pcm, Fit(accounts[k], 10)).size()));
      Current(accounts[k]);
      const CumulsCompte held = CumulsPeriode(D(), p, SelectionAna(false, ""));
      EXPECT_EQ(held.CumD, byIndex[k].CumD);
      EXPECT_EQ(held.CumC, byIndex[k].CumC);
      EXPECT_EQ(held.MvtPer, byIndex[k].MvtPer);
    }
  }
}

TEST_F(CumulsTest, RunAfterRunWhileTheChartGrowsTheFiguresStayThoseOfTheIndex) {
  // Each run lays the months out again for one more account: the storage kept from the run
  // before grows block after block (the table of accounts taken at its size each time) until it
  // is given back whole and laid out anew.
  const PeriodeCumul p{No("01/01/2024"), No("31/12/2024"), 0, 0, false};
  std::vector<std::string> accounts;
  auto add = [&](int k) {
    accounts.push_back("6" + std::to_string(100000 + k));
    NouveauCompte(D(), accounts.back(), false);
    for (int m = 1; m <= 1 + k % 3; ++m) {
      Month(CgFile::Pcm, accounts.back(), "2024", "0" + std::to_string(m),
            k % 5 == 0 && m == 1 ? "A," : "  ", k + m / 100.0, m);
    }
  };
  for (int k = 0; k < 1000; ++k) add(k);
  std::size_t most = 0;
  for (int run = 0; run < 60; ++run) {
    SCOPED_TRACE(run);
    add(1000 + run);
    std::vector<std::size_t> sample;
    for (std::size_t i = run % 37; i < accounts.size(); i += 37) sample.push_back(i);
    sample.push_back(accounts.size() - 1);
    std::vector<CumulsCompte> byIndex;
    for (const std::size_t i : sample) {
      Current(accounts[i]);
      byIndex.push_back(CumulsPeriode(D(), p, SelectionAna(false, "")));
    }
    const LectureGroupee lecture(D());
    for (std::size_t k = 0; k < sample.size(); ++k) {
      Current(accounts[sample[k]]);
      const CumulsCompte held = CumulsPeriode(D(), p, SelectionAna(false, ""));
      ASSERT_EQ(held.CumD, byIndex[k].CumD) << accounts[sample[k]];
      ASSERT_EQ(held.CumC, byIndex[k].CumC) << accounts[sample[k]];
      ASSERT_TRUE(held.MvtPer) << accounts[sample[k]];
    }
    most = std::max(most, LectureGroupee::MemoirePrise());
  }
  // One layout holds about 0.9 MB; each run outgrows 64 KB of it (the table of accounts): 5 MB
  // taken by the last run were nothing laid out anew.
  EXPECT_LT(most, std::size_t{3} << 20);
}

// The run decodes the packed amounts of the monthly records itself: to the bit what the
// record codec reads, for amounts as stored and for any eight bytes.
TEST(PackedAmountTest, ReadAsTheCodecReadsIt) {
  auto same = [](const std::string& packed) {
    const double codec = KyNbCh::CVD(packed);
    const double run = LectureGroupee::Montant(packed.data());
    EXPECT_EQ(std::memcmp(&codec, &run, sizeof codec), 0)
        << codec << " read as " << run << " from " << ::testing::PrintToString(packed);
  };
  for (const double x : {0.0, 0.01, -0.01, 0.1, 0.29, 1.0, -1.0, 100.0, 1234567.89, -9876543.21,
                         99999999999.99, 1e-30, 4.5e15, -0.5}) {
    same(KyNbCh::MKD(x));
  }
  std::mt19937_64 gen(4111);
  std::uniform_int_distribution<long> cents(-100000000000L, 100000000000L);
  for (int i = 0; i < 20000; ++i) same(KyNbCh::MKD(static_cast<double>(cents(gen)) / 100));
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t w = gen();
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &w, 8);
    same(bytes);
  }
}

TEST_F(CumulsTest, TheThirteenArgumentForm) {
  Post({"41100001", "10/01/2024", "C", 12.34});
  Current("41100001");
  bool mvt = false, an1 = true;
  double d = 1, c = 1, s = 1, s1 = 1;
  CalCumCpt(D(), No("01/01/2024"), No("31/12/2024"), false, "[]", mvt, d, c, s, s1, 0, 0, false,
            an1);
  EXPECT_TRUE(mvt);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(c, 12.34);
  EXPECT_EQ(s, -12.34);
  EXPECT_EQ(s1, 0);
  EXPECT_FALSE(an1);
}

class BudgetTest : public CumulsTest {
 protected:
  struct Result {
    bool nonNul;
    double cumD, cumC, solde, bud, propre;
  };
  Result Bud(const std::string& number, const std::string& months, const std::string& codes = "",
             const std::string& d1 = "01/01/2024", const std::string& d2 = "31/03/2024") {
    const std::int32_t e = Current(number);
    Result r{};
    CalBudCpt(D(), No(d1), No(d2), !codes.empty(), codes.empty() ? "[]" : codes, months, r.nonNul,
              r.cumD, r.cumC, r.solde, r.bud, r.propre);
    EXPECT_EQ(RecordFileService().LocFich(D().NF(CgFile::Pc)), e);
    EXPECT_EQ(B().NCPC, Fit(number, 10));
    return r;
  }
  static std::string Monthly(const std::string& a) {
    std::string s = "[";
    for (int m = 1; m <= 12; ++m) s += (m > 1 ? "," : "") + a;
    return s + "]";
  }
};

TEST_F(BudgetTest, SignedByTheUsualSenseOfEachAccount) {
  Sense("41100001", "C");
  Budget("41100001", "  ", Monthly("100"));
  Post({"41100001", "10/02/2024", "C", 250});
  const Result r = Bud("41100001", "[1,2,3]");
  EXPECT_TRUE(r.nonNul);
  EXPECT_EQ(r.solde, -250);
  EXPECT_EQ(r.bud, -300);
  EXPECT_EQ(r.propre, -300);

  Sense("41100002", "L");
  Budget("41100002", "  ", Monthly("100"));
  const Result free = Bud("41100002", "[1,2,3]");
  EXPECT_EQ(free.bud, 0);
  EXPECT_FALSE(free.nonNul);

  Sense("512", "D");
  EXPECT_FALSE(Bud("512", "[1,2,3]").nonNul);  // neither totals nor budget
  // A period across two years: each calendar month of the list once; a list stored without its
  // closing bracket reads as if it had one.
  Budget("512", "  ", "[1,2,3,4,5,6,7,8,9,10,11,12.5");
  EXPECT_EQ(Bud("512", "[10,11,12,1,2,3]").bud, 10 + 11 + 12.5 + 1 + 2 + 3);
}

TEST_F(BudgetTest, ATitleTakesEverythingUnderItsNumber) {
  for (const char* a : {"4", "41", "411", "41100001", "41100002"}) Sense(a, "D");
  Sense("41100002", "C");
  Budget("4", "  ", Monthly("1"));
  Budget("41", "  ", Monthly("10"));
  Budget("41100001", "  ", Monthly("100"));
  Budget("41100002", "  ", Monthly("1000"));
  const Result t = Bud("41", "[1,2]");
  EXPECT_EQ(t.bud, 2 * (10 + 100 - 1000));
  EXPECT_EQ(t.propre, 20);
  const Result top = Bud("4", "[1]");
  EXPECT_EQ(top.bud, 1 + 10 + 100 - 1000);
  EXPECT_EQ(top.propre, 1);
  // An account's own number only: 4110000 would not take 41100001's budget.
  EXPECT_EQ(Bud("41100001", "[1]").bud, 100);
}

TEST_F(BudgetTest, AnalyticSelectionAndAMissingAccount) {
  for (const char* a : {"41100001", "41100002", "411"}) Sense(a, "D");
  Analytic("41100001");
  Budget("41100001", "A1", Monthly("5"));
  Budget("41100001", "B2", Monthly("7"));
  Budget("41100001", "  ", Monthly("11"));
  Budget("41100002", "  ", Monthly("13"));
  EXPECT_EQ(Bud("41100001", "[1]").bud, 23);          // everything without a selection
  EXPECT_EQ(Bud("41100001", "[1]", "[A1]").bud, 5);   // general budget left out
  EXPECT_EQ(Bud("41100002", "[1]", "[A1]").bud, 13);  // not analytic: its whole budget
  // Under a title, each record follows its own account's analytics.
  EXPECT_EQ(Bud("411", "[1]", "[B2]").bud, 7 + 13);
  // A budget whose account left the chart adds nothing and is reported.
  Budget("41100009", "  ", Monthly("1000"));
  EXPECT_EQ(Bud("411", "[1]").bud, 5 + 7 + 11 + 13);
  EXPECT_NE(AnomalyLog().find("41100009   Inconnu "), std::string::npos);
  EXPECT_NE(AnomalyLog().find("EDTBALB"), std::string::npos);
}

}  // namespace
}  // namespace ky::testing
