// The ledger checks on ledgers posted through the real posting service, then damaged in each
// way the checks look for; and the piece-number index rebuilt against the one posting kept.
#include "ledger/consult/checks/checks.h"

#include <random>

#include "ledger/posting/engine/posting_fixture.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"

namespace ky {
namespace {

using testing::Fit;

const std::string kA = Fit("41100001", 10);
const std::string kB = Fit("41100002", 10);
const std::string kBank = Fit("512", 10);

class Checks : public testing::PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    Chart();
    Use("VT", " 1");
  }

  // Rewrites the stored account record through its buffers.
  void EditPc(const std::string& account, const std::function<void(CgBuffers&)>& change) {
    const std::int32_t e = Find(CgIndex::Pc, Fit(account, 10));
    ASSERT_NE(e, 0);
    D().Lire(CgFile::Pc, e);
    change(B());
    D().ModifieEnPlace(CgFile::Pc, e);
  }
  void Lettrable(const std::string& account) {
    EditPc(account, [](CgBuffers& b) { b.CPTLET = "O"; });
  }
  static void AddCents(std::string& packed, int cents) {
    packed = KyNbCh::MKD(KyNbCh::FA(KyNbCh::CVD(packed) + cents / 100.0, 2));
  }
  // A balanced entry: account debited, the bank credited.
  void Sale(const std::string& account, const std::string& date, double amount) {
    Post({account, date, "D", amount});
    Post({"512", date, "C", amount});
  }

  CgCheckResult Full(bool duplicates = true) { return VerifieEcritures(D(), duplicates); }
  CgCheckResult Monthly() { return VerifieTotauxMensuels(D()); }

  // Every key of the piece-number index with its record number, in key order.
  std::vector<std::pair<std::string, std::int32_t>> PieceKeys() {
    std::vector<std::pair<std::string, std::int32_t>> r;
    KyBa ba;
    std::string k;
    std::int32_t e = 0;
    std::int16_t st = 0;
    for (ba.Prem(D().NBa(CgIndex::Ecritp), k, e, st); st != 51;
         ba.Suiv(D().NBa(CgIndex::Ecritp), k, e, st)) {
      r.emplace_back(k, e);
    }
    return r;
  }
};

const std::string kDebitReason =
    "Diff\xE9rence Cumul d\xE9"
    "bit avec le plan comptable sur le compte ";
const std::string kCreditReason =
    "Diff\xE9rence Cumul cr\xE9"
    "dit avec le plan comptable sur le compte ";

TEST_F(Checks, SoundLedgerReportsNothing) {
  Sale("41100001", "15/03/2024", 100);
  Sale("41100002", "20/04/2024", 250.55);
  Use("AC", " 2");  // a centralised column: the account carries the month's total
  Post({"60100000", "02/03/2024", "D", 10.10});
  Post({"60100000", "09/03/2024", "D", 20.20});
  Post({"512", "09/03/2024", "C", 30.30});
  for (bool duplicates : {false, true}) {
    const CgCheckResult r = Full(duplicates);
    EXPECT_EQ(r.fault, "");
    EXPECT_TRUE(r.lines.empty()) << r.lines.front();
  }
  EXPECT_EQ(Monthly().fault, "");
}

// Each way a stored total can disagree with what it totals stops the check at that account.
TEST_F(Checks, DamagedTotalsStopTheCheckWithAccountAndFigure) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::string full, monthly;  // expected reasons
  };
  const std::vector<Case> cases = {
      {"debit one cent high",
       [this] { EditPc("41100001", [](CgBuffers& b) { AddCents(b.TOTDPC, 1); }); },
       kDebitReason + kA, kDebitReason + kA},
      {"credit one cent low",
       [this] { EditPc("512", [](CgBuffers& b) { AddCents(b.TOTCPC, -1); }); },
       kCreditReason + kBank, kCreditReason + kBank},
      {"title total off (only the monthly check walks titles)",
       [this] { EditPc("411", [](CgBuffers& b) { AddCents(b.TOTDPC, 1); }); }, "",
       kDebitReason + Fit("411", 10)},
      {"moved account without any movement",
       [this] { EditPc("41100002", [](CgBuffers& b) { b.MVTPC = "O"; }); },
       "Pas d'\xE9"
       "criture sur le compte " +
           kB,
       "Pas de Total Mensuel sur le compte " + kB},
      {"monthly total missing",
       [this] {
         const std::int32_t e = Find(CgIndex::Pcm, kA + "202403  ");
         ASSERT_NE(e, 0);
         D().Supprime(CgFile::Pcm, e);
       },
       "", "Pas de Total Mensuel sur le compte " + kA},
      {"monthly total off by a cent",
       [this] {
         const std::int32_t e = Find(CgIndex::Pcm, kBank + "202403  ");
         ASSERT_NE(e, 0);
         D().Lire(CgFile::Pcm, e);
         AddCents(B().CREDITPCM, 1);
         D().ModifieEnPlace(CgFile::Pcm, e);
       },
       "", kCreditReason + kBank},
      {"moved flag cleared: its figures leave the general balance",
       [this] { EditPc("512", [](CgBuffers& b) { b.MVTPC = "N"; }); },
       "Diff\xE9rence de 100.00 dans la Balance G\xE9n\xE9rale des Comptes", ""},
      {"movements on an account left not moved with nil totals, as a torn update leaves it",
       [this] {
         Sale("41100002", "16/03/2024", 250);
         EditPc("41100002", [](CgBuffers& b) {
           b.MVTPC = "N";
           b.TOTDPC = b.SOLDEPC = KyNbCh::MKD(0);
         });
       },
       kDebitReason + kB, kDebitReason + kB},
      {"an account never moved with a total kept",
       [this] { EditPc("41100002", [](CgBuffers& b) { AddCents(b.TOTCPC, 1); }); },
       kCreditReason + kB, kCreditReason + kB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Sale("41100001", "15/03/2024", 100);
    c.damage();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Full().fault, c.full);
    EXPECT_EQ(Monthly().fault, c.monthly);
  }
}

// A posted ledger damaged in each way the checks look for: each damage is reported with its
// account and its figure.
TEST_F(Checks, EachDamageIsReportedWithTheAccountAndTheFigure) {
  auto post = [this] {
    Lettrable("41100001");
    Sale("41100001", "15/03/2024", 100);
    Sale("41100001", "15/04/2024", 200);
  };
  {
    SCOPED_TRACE("a kept total off by a cent");
    post();
    EditPc("41100001", [](CgBuffers& b) { AddCents(b.TOTDPC, 1); });
    for (const CgCheckResult& r : {Full(), Monthly()}) {
      EXPECT_EQ(r.fault, kDebitReason + kA);
      EXPECT_EQ(r.account, kA);
      EXPECT_EQ(r.kept, 30001);
      EXPECT_EQ(r.found, 30000);
    }
    EXPECT_EQ(Full().detail,
              "Compte 41100001 : cumul d\xE9"
              "bit du plan comptable 300.01, total des "
              "\xE9"
              "critures 300.00, \xE9"
              "cart 0.01");
    EXPECT_EQ(Monthly().detail,
              "Compte 41100001 : cumul d\xE9"
              "bit du plan comptable 300.01, total des totaux "
              "mensuels 300.00, \xE9"
              "cart 0.01");
  }
  {
    SCOPED_TRACE("a missing monthly total");
    TearDown();
    SetUp();
    post();
    const std::int32_t e = Find(CgIndex::Pcm, kBank + "202404  ");
    ASSERT_NE(e, 0);
    D().Supprime(CgFile::Pcm, e);
    EXPECT_EQ(Full().fault, "");  // the movements agree with the kept totals
    const CgCheckResult r = Monthly();
    EXPECT_EQ(r.fault, kCreditReason + kBank);
    EXPECT_EQ(r.kept, 30000);
    EXPECT_EQ(r.found, 10000);
  }
  {
    SCOPED_TRACE("a movement written twice");
    TearDown();
    SetUp();
    post();
    // The April movement of the customer again, with all its keys, under another movement
    // number: nothing added to the totals.
    const std::vector<std::int32_t> mvts = WithPrefix(CgIndex::Ecrcpt, "O" + kA);
    ASSERT_EQ(mvts.size(), 2u);
    D().Lire(CgFile::Ecrit, mvts[1]);
    B().NOMVTM = std::string("\x00\x63", 2);
    D().Cree(CgFile::Ecrit);
    const CgCheckResult r = Full();
    EXPECT_EQ(r.lines, std::vector<std::string>{
                           "Jal VT Cpt 41100001 Date 15/04/2024 Ordre 3 Sens D Mt 200.00"});
    EXPECT_EQ(r.fault, kDebitReason + kA);
    EXPECT_EQ(r.kept, 30000);
    EXPECT_EQ(r.found, 50000);
    EXPECT_EQ(Monthly().fault, "");  // the monthly totals never saw it
  }
  {
    SCOPED_TRACE("a lettering date before its movement");
    TearDown();
    SetUp();
    post();
    const std::vector<std::int32_t> mvts = WithPrefix(CgIndex::Ecrcpt, "O" + kA);
    ASSERT_EQ(mvts.size(), 2u);
    for (std::int32_t m : mvts) {
      D().Lire(CgFile::Ecrit, m);
      B().DATLETM = Stock("14/03/2024");
      D().ModifieEnPlace(CgFile::Ecrit, m);
    }
    const CgCheckResult r = Full();
    EXPECT_EQ(r.fault, "");
    EXPECT_EQ(r.lines, (std::vector<std::string>{
                           "Date Lettrage 14/03/2024 < Date Mvt 15/03/2024  Compte 41100001 "
                           "Compte 41100001 Ecrit 1/1",
                           "Date Lettrage 14/03/2024 < Date Mvt 15/04/2024  Compte 41100001 "
                           "Compte 41100001 Ecrit 3/1",
                           "Solde Anormal des Lettr\xE9s de 300.00 D Compte " + kA + " " +
                               Fit("Compte 41100001", 40),
                           "Code Lettrage A    Diff\xE9rence Solde          300.00",
                       }));
  }
  {
    SCOPED_TRACE("the general balance");
    TearDown();
    SetUp();
    post();
    Post({"512", "20/04/2024", "D", 0.01});
    for (const CgCheckResult& r : {Full(), Monthly()}) {
      EXPECT_EQ(r.fault, "Diff\xE9rence de 0.01 dans la Balance G\xE9n\xE9rale des Comptes");
      EXPECT_EQ(r.account, "");
      EXPECT_EQ(r.found, 1);
      EXPECT_EQ(r.detail,
                "Balance g\xE9n\xE9rale : d\xE9"
                "bit 300.01, cr\xE9"
                "dit 300.00, "
                "\xE9"
                "cart 0.01");
    }
  }
}

TEST_F(Checks, OneCentImbalanceIsReportedWithItsSign) {
  for (const auto& [credit, figure] : {std::pair{99.99, "0.01"}, std::pair{100.01, "-0.01"}}) {
    TearDown();
    SetUp();
    Post({"41100001", "15/03/2024", "D", 100});
    Post({"512", "15/03/2024", "C", credit});
    const std::string reason =
        std::string("Diff\xE9rence de ") + figure + " dans la Balance G\xE9n\xE9rale des Comptes";
    EXPECT_EQ(Full().fault, reason);
    EXPECT_EQ(Monthly().fault, reason);
  }
}

// A general difference made of entries that do not balance names each of them; when each is
// the last of its journal (a run cut short inside it), journal entry takes it back.
TEST_F(Checks, EntriesThatDoNotBalanceAreNamedAndTheLastOfAJournalIsTakenBack) {
  for (bool suivie : {false, true}) {
    SCOPED_TRACE(suivie ? "followed by a balanced entry" : "the last of its journal");
    TearDown();
    SetUp();
    Post({"41100001", "15/03/2024", "D", 100});
    Post({"512", "15/03/2024", "C", 100, "1"});
    Post({"41100001", "16/03/2024", "D", 50});  // entry 2, cut short
    if (suivie) {
      Post({"41100002", "17/03/2024", "D", 10});
      Post({"512", "17/03/2024", "C", 10, "3"});
    }
    const CgCheckResult r = Full(false);
    EXPECT_EQ(r.fault, "Diff\xE9rence de 50.00 dans la Balance G\xE9n\xE9rale des Comptes");
    EXPECT_EQ(r.ecrituresReprises, !suivie);
    EXPECT_EQ(r.lines, std::vector<std::string>{"Ecriture 2 du Journal VT non Equilibr\xE9"
                                                "e : Diff\xE9rence D\xE9"
                                                "bitrice 50.00"});
  }
}

TEST_F(Checks, DuplicatesAreAdjacentMovementsOnly) {
  Sale("41100001", "15/03/2024", 100);
  Sale("41100001", "15/03/2024", 100);
  Sale("41100001", "15/03/2024", 100);
  // The same two movements with another one of the account between them: no line.
  Sale("41100002", "16/03/2024", 40);
  Sale("41100002", "16/03/2024", 41);
  Sale("41100002", "16/03/2024", 40);
  CgCheckResult r = Full();
  EXPECT_EQ(r.fault, "");
  // Each movement is an entry of its own: entries 3 and 5 repeat entry 1 on the customer,
  // entries 4 and 6 repeat entry 2 on the bank.
  EXPECT_EQ(r.lines, (std::vector<std::string>{
                         "Jal VT Cpt 41100001 Date 15/03/2024 Ordre 3 Sens D Mt 100.00",
                         "Jal VT Cpt 41100001 Date 15/03/2024 Ordre 5 Sens D Mt 100.00",
                         "Jal VT Cpt 512 Date 15/03/2024 Ordre 4 Sens C Mt 100.00",
                         "Jal VT Cpt 512 Date 15/03/2024 Ordre 6 Sens C Mt 100.00",
                     }));
  EXPECT_TRUE(Full(false).lines.empty());
}

// The lines of one entry's analytic distribution are alike but for their codes: no movement
// posted twice. The same line with the same code is one.
TEST_F(Checks, AnAnalyticDistributionIsNoDuplicate) {
  Post({"60100000", "15/03/2024", "D", 50, "0"});  // entry 1
  Mvt second{"60100000", "15/03/2024", "D", 50, "1"};
  second.code = std::string("\x00\x02", 2);
  Post(second);
  Post({"512", "15/03/2024", "C", 100, "1"});
  CgCheckResult r = Full();
  EXPECT_EQ(r.fault, "");
  EXPECT_TRUE(r.lines.empty()) << r.lines.front();
  EXPECT_TRUE(r.doublons.empty());
  Mvt encore = second;  // the second line again, in an entry of its own
  encore.order = "0";
  Post(encore);
  Post({"512", "15/03/2024", "C", 50});
  r = Full();
  EXPECT_EQ(r.lines, std::vector<std::string>{
                         "Jal VT Cpt 60100000 Date 15/03/2024 Ordre 2 Sens D Mt 50.00"});
  EXPECT_EQ(r.doublons, std::vector<std::size_t>{0});
}

TEST_F(Checks, LetteringDatesAndGroups) {
  Lettrable("41100001");
  Lettrable("41100002");
  Mvt same{"41100001", "15/03/2024", "D", 100};
  same.let = "15/03/2024";  // lettered on its own date: fine
  Post(same);
  Mvt early{"41100001", "15/03/2024", "C", 100};
  early.let = "14/03/2024";  // lettered the day before its date
  Post(early);
  // Two groups that compensate each other: the lettered balance is zero, so nothing.
  Mvt g1{"41100002", "10/03/2024", "D", 60};
  g1.let = "20/03/2024";
  Post(g1);
  Mvt g2{"41100002", "11/03/2024", "C", 60};
  g2.let = "21/03/2024";
  Post(g2);

  const CgCheckResult r = Full();
  EXPECT_EQ(r.fault, "");
  ASSERT_GE(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0],
            "Date Lettrage 14/03/2024 < Date Mvt 15/03/2024  Compte 41100001 Compte 41100001 "
            "Ecrit 2/1");
  // Groups 15/03 (+100) and 14/03 (-100) do not balance one by one, but the account does.
  EXPECT_EQ(r.lines.size(), 1u);
}

TEST_F(Checks, UnbalancedLetteringShowsEveryGroupCodedByRank) {
  Lettrable("41100001");
  // 27 lettering dates, each group one debit of 1.00, so every group is out of balance.
  for (int i = 0; i < 27; ++i) {
    Mvt m{"41100001", "01/02/2024", "D", 1};
    const int day = 1 + i;
    m.let = (day < 10 ? "0" : "") + std::to_string(day) + "/03/2024";
    Post(m);
  }
  Post({"512", "01/02/2024", "C", 27});
  const CgCheckResult r = Full(false);
  EXPECT_EQ(r.fault, "");
  ASSERT_EQ(r.lines.size(), 28u);
  EXPECT_EQ(r.lines[0], "Solde Anormal des Lettr\xE9s de 27.00 D Compte " + kA + " " +
                            Fit("Compte 41100001", 40));
  EXPECT_EQ(r.lines[1], "Code Lettrage A    Diff\xE9rence Solde            1.00");
  EXPECT_EQ(r.lines[26], "Code Lettrage A@   Diff\xE9rence Solde            1.00");
  EXPECT_EQ(r.lines[27], "Code Lettrage AA   Diff\xE9rence Solde            1.00");
}

TEST(LetteringCodes, RankInBase26) {
  const std::vector<std::pair<std::int64_t, std::string>> table = {
      {1, "A"}, {25, "Y"}, {26, "A@"}, {27, "AA"}, {52, "B@"}, {676, "A@@"}, {677, "A@A"}};
  for (const auto& [n, code] : table) EXPECT_EQ(CodeGroupeLettrage(n), code) << n;

  std::string dates = "[]", codes = "[]", balances = "[]";
  CumLet(45000, "D", 10.5, dates, codes, balances);
  CumLet(45001, "C", 3, dates, codes, balances);
  CumLet(45000, "C", 10.5, dates, codes, balances);
  EXPECT_EQ(dates, "[45000,45001]");
  EXPECT_EQ(codes, "[A,B]");
  EXPECT_EQ(balances, "[0.00,-3.00]");
}

// A sound ledger of many movements posted through the posting service, in plain and
// centralised columns, with piece numbers and balanced lettering groups: both checks find
// nothing, and the piece-number index rebuilt from the movements is the one posting kept. The
// movements are posted inside one update, as journal entry posts, with the block cache on. The
// size is KY_CHECKS_MOVEMENTS (default 20,000, so that the suite stays quick under the
// sanitizers; 100,000 passes too, and the benchmark checks a million).
TEST_F(Checks, LargeSoundLedgerReportsNothing) {
  const char* env = std::getenv("KY_CHECKS_MOVEMENTS");
  const long kMovements = env != nullptr && *env != '\0' ? std::strtol(env, nullptr, 10) : 20000;
  RecordFileService::SetBlockCache(2000);
  std::mt19937 gen(5401);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); };
  const std::vector<std::string> accounts = {"41100001", "41100002", "60100000"};
  Lettrable("41100001");
  Lettrable("41100002");
  long posted = 0;
  {
    UpdateNotices notices;
    for (int i = 0; posted < kMovements; ++i) {
      if (i % 500 == 0) Use(i % 1000 ? "AC" : "VT", i % 1500 ? " 1" : " 2");
      const std::string day = std::to_string(10 + pick(18));
      const std::string date = day + "/0" + std::to_string(1 + pick(9)) + "/2024";
      const double amount = (1 + pick(500000)) / 100.0;
      Mvt m{accounts[static_cast<std::size_t>(pick(3))], date, pick(2) ? "D" : "C", amount};
      m.piece1 = "F" + std::to_string(pick(3000));
      if (pick(5) == 0) m.piece2 = pick(2) ? m.piece1 : "R" + std::to_string(pick(100));
      const bool lettered = m.account != "60100000" && pick(4) == 0;
      if (lettered) m.let = date;
      Post(m);
      Post({"512", date, m.sense == "D" ? "C" : "D", amount});
      posted += 2;
      if (lettered) {  // its settlement, lettered with it
        Mvt s{m.account, date, m.sense == "D" ? "C" : "D", amount};
        s.let = date;
        Post(s);
        Post({"512", date, m.sense, amount});
        posted += 2;
      }
    }
  }
  for (bool duplicates : {false, true}) {
    const CgCheckResult r = Full(duplicates);
    EXPECT_EQ(r.fault, "") << r.detail;
    if (!duplicates) {
      EXPECT_TRUE(r.lines.empty()) << r.lines.size() << " lines, first: " << r.lines.front();
    }
  }
  EXPECT_EQ(Monthly().fault, "");
  const auto kept = PieceKeys();
  EXPECT_GT(kept.size(), static_cast<std::size_t>(kMovements / 3));
  ReconstruitEcritp(D());
  EXPECT_TRUE(PieceKeys() == kept);  // every key, byte for byte, with its record number
  RecordFileService::SetBlockCache(0);
}

TEST_F(Checks, RebuiltPieceIndexEqualsTheOnePostingKept) {
  struct Pieces {
    const char *first, *second;
  };
  const std::vector<Pieces> table = {
      {"F001", "F001"},  // equal: one key
      {"", "F002"},      // first blank: one key with the second
      {"F003", "R900"},  // two different: two keys
      {"", ""},          // none
      {"F001", ""},      // the same piece number as another movement
  };
  for (const char* col : {" 1", " 2"}) {
    Use("VT", col);
    for (const Pieces& p : table) {
      Mvt m{"41100001", "15/03/2024", "D", 10};
      m.piece1 = p.first;
      m.piece2 = p.second;
      Post(m);
    }
    Post({"512", "15/03/2024", "C", 50});
  }
  const auto kept = PieceKeys();
  // Posting: 5 keys per column (1 + 1 + 2 + 0 + 1).
  EXPECT_EQ(kept.size(), 10u);
  std::vector<std::string> seen;
  const std::int64_t walked = ReconstruitEcritp(D(), [&](const std::string& rec) {
    seen.push_back(layout::Through(CgPlace::NOPM, CgPlace::ANOPM).Of(rec));
  });
  EXPECT_EQ(PieceKeys(), kept);
  // Every journal movement is walked, those without piece number and the details of the
  // centralised column too; the centralisation movements are not.
  EXPECT_EQ(walked, 12);
  EXPECT_EQ(seen.size(), 12u);
  EXPECT_EQ(seen[3], std::string(30, ' '));
  EXPECT_EQ(KyDec().MarqueRecons(), "");
}

TEST_F(Checks, RebuildWithoutJournalMovementEmptiesTheIndex) {
  for (bool centralisedOnly : {false, true}) {
    SCOPED_TRACE(centralisedOnly ? "only a centralisation movement" : "no movement");
    TearDown();
    SetUp();
    if (centralisedOnly) {
      Use("VT", " 2");
      Mvt m{"41100001", "15/03/2024", "D", 10};
      m.piece1 = "F1";
      const std::int32_t e = Post(m);
      // Only the centralisation movement stays in the primary index: the detail's key and
      // record go.
      const std::string key = CgData::Keys(CgIndex::Ecrit, Stored(CgFile::Ecrit, e)).front();
      ASSERT_EQ(key[0], 'O');
      KyBa().SupP(D().NBa(CgIndex::Ecrit), key, e, D().NF(CgFile::Ecrit));
      ASSERT_EQ(WithPrefix(CgIndex::Ecrit, "").size(), 1u);
    }
    // A key left behind by an earlier index, to a record that is no longer a movement.
    KyBa().InsS(D().NBa(CgIndex::Ecritp), Fit("OSTALE", 30), 99);
    EXPECT_EQ(ReconstruitEcritp(D()), 0);
    EXPECT_TRUE(PieceKeys().empty());
  }
}

}  // namespace
}  // namespace ky
