// Posting of one movement: the record byte for byte, its keys and labels, the centralisation
// movement, the account and monthly totals of the account and its title accounts.
#include "ledger/posting/engine/posting_fixture.h"

namespace ky {
namespace {

using testing::Fit;

class MovementPosting : public testing::PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    Chart();
  }
  std::string Packed(std::int64_t v, int w) { return PackOrdMvt(v, w); }
};

TEST_F(MovementPosting, TheMovementRecordIsWrittenByteForByte) {
  Use("VT", " 1");
  Mvt m{"41100001", "15/03/2024", "D", 1234.56};
  m.let = "20/03/2024";
  m.piece1 = "F001";
  m.labels = "[Facture client]";
  const std::int32_t e = Post(m);
  std::string expected = "OO" + Fit("VT", 6) + "  " + Fit("41100001", 10) + Stock("15/03/2024") +
                         Packed(1, 3) + Packed(1, 2) + Stock("20/03/2024") + " 1" + "N" + "   " +
                         Fit("FAC", 6) + PackLink(1) + PackLink(1) + "D" + "N" +
                         KyNbCh::MKD(1234.56) + Fit("F001", 15) + std::string(15, ' ') + "   " +
                         std::string(20, ' ') + " " + KyNbCh::MKD(0);
  expected.resize(128, ' ');
  EXPECT_EQ(Stored(CgFile::Ecrit, e), expected);
  EXPECT_EQ(Stored(CgFile::Libecr, 1), std::string(6, '\0') + Fit("Facture client", 40));

  // Its keys: journal, order, piece and the three account keys, all to record e.
  const std::string rec = Stored(CgFile::Ecrit, e);
  for (CgIndex i : {CgIndex::Ecrit, CgIndex::Ecrno, CgIndex::Ecritp, CgIndex::Ecrana,
                    CgIndex::Ecrca, CgIndex::Ecrcpt}) {
    EXPECT_EQ(Find(i, CgData::Keys(i, rec)[0]), e) << CgDesc(i).name;
  }
}

// A stored movement read back as it was posted; a date left blank, however it was blanked, reads
// as no date, never as a date made of the filler bytes.
TEST_F(MovementPosting, AMovementReadBackGivesWhatWasPostedAndBlankDatesAsNone) {
  Use("VT", " 1");
  Mvt m{"41100001", "15/03/2024", "D", 1234.56};
  m.let = "20/03/2024";
  m.piece1 = "F001";
  m.piece2 = "B7";
  m.labels = "[Facture client,Mars]";
  const std::int32_t e = Post(m);
  const struct {
    std::string stockee;
    std::string lue;
  } cas[] = {
      {"   ", ""},
      {std::string(3, '\0'), ""},
      {std::string(" \0\0", 3), ""},
      {std::string("\0  ", 3), ""},
      {std::string("\0\0 ", 3), ""},
      {Stock("18/03/2024"), "18/03/2024"},
  };
  for (const auto& c : cas) {
    D().Lire(CgFile::Ecrit, e);
    B().DATLETPM = c.stockee;
    B().DATEVM = c.stockee;
    const VariablesMvt v = MouvementLu(D());
    EXPECT_EQ(v.DATLETPM, c.lue);
    EXPECT_EQ(v.DATEVM, c.lue);
    EXPECT_EQ(v.NCM, "41100001");
    EXPECT_EQ(v.DATM, "15/03/2024");
    EXPECT_EQ(v.DATLETM, "20/03/2024");
    EXPECT_EQ(v.NOORDM, "1");
    EXPECT_EQ(v.NOMVTM, "1");
    EXPECT_EQ(v.SENSM, "D");
    EXPECT_EQ(v.MTECRM, KyNbCh::MKD(1234.56));
    EXPECT_EQ(v.NOPM, "F001");
    EXPECT_EQ(v.ANOPM, "B7");
    EXPECT_EQ(v.CODNATM, "FAC");
    EXPECT_EQ(v.LLIBM, "[Facture client,Mars]");
  }
}

TEST_F(MovementPosting, ADebitReachesTheAccountAndEveryTitleWithItsMonthlyTotals) {
  Use("VT", " 1");
  Mvt m{"41100001", "15/03/2024", "D", 100};
  m.code = std::string("\0\x01", 2);  // analytic codes are raw bytes
  Post(m);
  for (const char* a : {"41100001", "411", "41", "4"}) {
    const Totals t = Pc(a);
    EXPECT_EQ(t.debit, 100) << a;
    EXPECT_EQ(t.credit, 0) << a;
    EXPECT_EQ(t.balance, 100) << a;
    EXPECT_EQ(t.lettered + t.moved, "NO") << a;
    const Month pm = Pcm(a, "2024", "03", m.code);
    EXPECT_TRUE(pm.found) << a;
    EXPECT_EQ(pm.debit, 100) << a;
    // Its second key leads to the same record.
    EXPECT_EQ(Find(CgIndex::Pcma, m.code + Fit(a, 10) + "202403"),
              Find(CgIndex::Pcm, Fit(a, 10) + "202403" + m.code));
  }
  EXPECT_EQ(Pc("6").moved, "N");  // another title is left alone
  EXPECT_EQ(Pc("41100002").debit, 0);

  Post({"41100001", "20/03/2024", "C", 30.10, "1"});
  Post({"41100001", "02/04/2024", "C", 0.01});
  for (const char* a : {"41100001", "411", "41", "4"}) {
    const Totals t = Pc(a);
    EXPECT_EQ(t.credit, 30.11) << a;
    EXPECT_EQ(t.balance, 69.89) << a;
    EXPECT_EQ(Pcm(a, "2024", "03").credit, 30.10) << a;
    EXPECT_EQ(Pcm(a, "2024", "04").credit, 0.01) << a;
  }
}

// Inside one update the posting keeps what it found in the chart and monthly-total indexes:
// an account, a title account or a monthly total created, or a title deleted, between two
// postings of that update is seen by the next one.
TEST_F(MovementPosting, InsideOneUpdateAChartChangedBetweenTwoPostingsIsSeen) {
  UpdateNotices notices;
  Use("VT", " 1");
  Post({"41100001", "15/03/2024", "D", 100});
  Post({"41100001", "16/03/2024", "D", 1});  // the same searches again
  Account("4110", true);                     // a new title between 411 and the account
  Account("41100003", false);
  Post({"41100001", "17/03/2024", "D", 10});
  Post({"41100003", "17/05/2024", "C", 5});
  EXPECT_EQ(Pc("4110").debit, 10);
  EXPECT_EQ(Pc("4110").credit, 5);
  EXPECT_EQ(Pcm("4110", "2024", "03").debit, 10);
  EXPECT_EQ(Pcm("41100003", "2024", "05").credit, 5);
  for (const char* a : {"411", "41", "4"}) {
    EXPECT_EQ(Pc(a).debit, 111) << a;
    EXPECT_EQ(Pc(a).credit, 5) << a;
    EXPECT_EQ(Pcm(a, "2024", "05").credit, 5) << a;
  }
  // The title 6 loses its title flag: its Pct key goes, and postings no longer reach it.
  const std::int32_t six = Find(CgIndex::Pc, Fit("6", 10));
  D().Lire(CgFile::Pc, six);
  B().CPTIT = "N";
  D().ModifieEnPlace(CgFile::Pc, six);
  Post({"60100000", "01/03/2024", "D", 7});
  EXPECT_EQ(Pc("6").debit, 0);
  EXPECT_EQ(Pc("60100000").debit, 7);
}

TEST_F(MovementPosting, PieceNumbersGiveOneKeyEachWhenNotBlankAndDistinct) {
  Use("VT", " 1");
  const struct {
    const char *p1, *p2;
    std::size_t keys;
  } cases[] = {{"", "", 0}, {"F1", "F1", 1}, {"", "F2", 1}, {"F1", "F2", 2}, {"  ", "F3", 1}};
  for (const auto& c : cases) {
    Mvt m{"41100001", "05/03/2024", "D", 1};
    m.piece1 = c.p1;
    m.piece2 = c.p2;
    const std::int32_t e = Post(m);
    std::size_t found = 0;
    for (const char* p : {"F1", "F2", "F3"}) {
      for (std::int32_t r : WithPrefix(CgIndex::Ecritp, "O" + Fit(p, 15))) found += r == e;
    }
    EXPECT_EQ(found, c.keys) << "'" << c.p1 << "' '" << c.p2 << "'";
  }
}

TEST_F(MovementPosting, LabelsAreCutTo40AndAnEmptyListLeavesNoLine) {
  Use("VT", " 1");
  const std::int32_t none = Post({"41100001", "05/03/2024", "D", 1});
  EXPECT_EQ(layout::Through(CgPlace::PREMLIBM, CgPlace::DERNLIBM).Of(Stored(CgFile::Ecrit, none)),
            std::string(6, '\0'));
  EXPECT_EQ(rf_.NbEnr(D().NF(CgFile::Libecr)), 0);
  Mvt m{"41100001", "05/03/2024", "D", 1};
  m.labels = "[" + std::string(45, 'x') + ",second]";
  const std::int32_t two = Post(m);
  EXPECT_EQ(Labels(two), "[" + std::string(40, 'x') + ",second]");
  EXPECT_EQ(layout::Through(CgPlace::PREMLIBM, CgPlace::DERNLIBM).Of(Stored(CgFile::Ecrit, two)),
            PackLink(1) + PackLink(2));
  // Each line linked to the one before and the one after, byte for byte.
  EXPECT_EQ(Stored(CgFile::Libecr, 1), PackLink(0) + PackLink(2) + std::string(40, 'x'));
  EXPECT_EQ(Stored(CgFile::Libecr, 2), PackLink(1) + PackLink(0) + Fit("second", 40));
}

// A movement changes only the totals and flags of each account record, whatever else the record
// holds; the buffers are left holding the last title account and its monthly total, as stored.
TEST_F(MovementPosting, AccountRecordsChangeOnlyInTheirTotalsAndTheBuffersHoldTheLastOnes) {
  const auto record = [&](const std::string& a) { return Find(CgIndex::Pc, Fit(a, 10)); };
  // Every field of the account given a value of its own.
  D().Lire(CgFile::Pc, record("41100001"));
  B().NOMPC = Fit("Client Dupont", 40);
  B().CPTLET = "O";
  B().SOLDEAN1 = KyNbCh::MKD(-12.5);
  B().ZONE2PC = "ZZ2ZZ2";
  B().CALESC = Fit("[1,2]", 30);
  B().CodeTva = "T1";
  B().TOTCPC = KyNbCh::MKD(40);
  B().SOLDEPC = KyNbCh::MKD(-40);
  D().Ecrire(CgFile::Pc, record("41100001"));
  std::map<std::string, std::string> before;
  for (const char* a : {"41100001", "411", "41", "4"}) before[a] = Stored(CgFile::Pc, record(a));

  Use("VT", " 1");
  Post({"41100001", "15/03/2024", "D", 100.10});
  for (const char* a : {"41100001", "411", "41", "4"}) {
    std::string expected = before[a];
    const double balance = KyNbCh::CVD(CgPlace::SOLDEPC.Of(expected));
    expected.replace(layout::Through(CgPlace::LETFAITPC, CgPlace::MVTPC).at(),
                     layout::Through(CgPlace::LETFAITPC, CgPlace::MVTPC).size(), "NO");
    expected.replace(CgPlace::TOTDPC.at(), CgPlace::TOTDPC.size(),
                     KyNbCh::MKD(KyNbCh::FA(100.10, 2)));
    expected.replace(CgPlace::SOLDEPC.at(), CgPlace::SOLDEPC.size(),
                     KyNbCh::MKD(KyNbCh::FA(balance + 100.10, 2)));
    EXPECT_EQ(Stored(CgFile::Pc, record(a)), expected) << a;
  }
  const std::int32_t month = Find(CgIndex::Pcm, Fit("4", 10) + "202403  ");
  ASSERT_NE(month, 0);
  EXPECT_EQ(D().RecordOf(CgFile::Pc) + std::string(256 - CgDesc(CgFile::Pc).used, ' '),
            Stored(CgFile::Pc, record("4")));
  EXPECT_EQ(D().RecordOf(CgFile::Pcm) + std::string(64 - CgDesc(CgFile::Pcm).used, ' '),
            Stored(CgFile::Pcm, month));
}

TEST_F(MovementPosting, CentralisedMovementsShareTheMonthsCentralisationMovement) {
  Column("VT", " 3", true);
  Use("VT", " 2");
  const std::int32_t a = Post({"41100001", "15/03/2024", "D", 100});
  const std::int32_t b = Post({"41100001", "31/03/2024", "D", 50.25, "1"});
  Use("VT", " 3");  // another centralised column of the journal adds to the same one
  Post({"41100001", "20/03/2024", "D", 10, "1"});
  Use("VT", " 2");
  Post({"41100001", "21/03/2024", "C", 7, "1"});  // the other sense: a second one

  // The details are on the journal only: no account key.
  for (std::int32_t e : {a, b}) {
    const std::string rec = Stored(CgFile::Ecrit, e);
    EXPECT_EQ(layout::Through(CgPlace::JALM, CgPlace::CPTM).Of(rec), "ON");
    EXPECT_EQ(Find(CgIndex::Ecrcpt, CgData::Keys(CgIndex::Ecrcpt, rec)[0]), 0);
    EXPECT_EQ(Find(CgIndex::Ecrno, CgData::Keys(CgIndex::Ecrno, rec)[0]), e);
  }
  // The account sees the two centralisation movements, dated the month's end.
  const std::vector<std::int32_t> seen = WithPrefix(CgIndex::Ecrcpt, "O" + Fit("41100001", 10));
  ASSERT_EQ(seen.size(), 2u);
  std::map<std::string, std::string> bySense;
  for (std::int32_t e : seen)
    bySense[CgPlace::SENSM.Of(Stored(CgFile::Ecrit, e))] = Stored(CgFile::Ecrit, e);
  std::string debit = "NO" + Fit("VT", 6) + "  " + Fit("41100001", 10) + Stock("31/03/2024") +
                      std::string(5, '\0') + "   " + " 2" + "O" + "   " + std::string(6, ' ');
  const std::string& c = bySense["D"];
  EXPECT_EQ(layout::Through(CgPlace::JALM, CgPlace::CODNATM).Of(c), debit);
  EXPECT_EQ(layout::Through(CgPlace::SENSM, CgPlace::INDM).Of(c), "DN");
  EXPECT_EQ(CgPlace::MTM.Of(c), KyNbCh::MKD(160.25));
  EXPECT_EQ(layout::Through(CgPlace::NOPM, CgPlace::MTDEVM).Of(c),
            std::string(54, ' ') + KyNbCh::MKD(0));
  EXPECT_EQ(KyNbCh::CVD(CgPlace::MTM.Of(bySense["C"])), 7);
  const std::int32_t ce =
      Find(CgIndex::Ecrit, CgPlace::JALM.Of(c) + CgPlace::CODJAM.Of(c) +
                               layout::Through(CgPlace::DATM, CgPlace::NOMVTM).Of(c));
  ASSERT_NE(ce, 0);
  EXPECT_EQ(Labels(ce), "[centralisation 03/2024]");

  // Totals as if the column were not centralised.
  EXPECT_EQ(Pc("41100001").debit, 160.25);
  EXPECT_EQ(Pc("41100001").credit, 7);
  EXPECT_EQ(Pc("411").balance, 153.25);
  EXPECT_EQ(Pcm("4", "2024", "03").debit, 160.25);
}

// The centralisation movement of a month is dated its last day and named by its month and
// year, and the monthly totals go to that month: months of 28, 29, 30 and 31 days, the year's
// first and last, a movement on the first or the last day.
TEST_F(MovementPosting, EachCentralisationIsDatedTheLastDayOfItsMonth) {
  Use("VT", " 2");
  struct Case {
    const char *day, *end, *month, *year;
  };
  const Case cases[] = {
      {"29/02/2024", "29/02/2024", "02", "2024"}, {"01/02/2023", "28/02/2023", "02", "2023"},
      {"15/12/2024", "31/12/2024", "12", "2024"}, {"01/01/2024", "31/01/2024", "01", "2024"},
      {"30/04/2024", "30/04/2024", "04", "2024"}, {"31/05/2023", "31/05/2023", "05", "2023"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    Post({"41100001", c.day, "D", 10});
    std::int32_t found = 0;
    for (std::int32_t e : WithPrefix(CgIndex::Ecrcpt, "O" + Fit("41100001", 10))) {
      if (CgPlace::DATM.Of(Stored(CgFile::Ecrit, e)) == Stock(c.end)) found = e;
    }
    ASSERT_NE(found, 0);
    EXPECT_EQ(KyNbCh::CVD(CgPlace::MTM.Of(Stored(CgFile::Ecrit, found))), 10);
    EXPECT_EQ(Labels(found), std::string("[centralisation ") + c.month + "/" + c.year + "]");
    EXPECT_EQ(Pcm("41100001", c.year, c.month).debit, 10);
  }
}

TEST_F(MovementPosting, AnotherJournalHasItsOwnCentralisation) {
  Use("VT", " 2");
  Post({"41100001", "15/03/2024", "D", 100});
  Use("AC", " 2");
  Post({"41100001", "16/03/2024", "D", 1});
  std::vector<double> amounts;
  for (std::int32_t e : WithPrefix(CgIndex::Ecrcpt, "O" + Fit("41100001", 10))) {
    amounts.push_back(KyNbCh::CVD(CgPlace::MTM.Of(Stored(CgFile::Ecrit, e))));
  }
  EXPECT_EQ(amounts.size(), 2u);
  EXPECT_EQ(amounts[0] + amounts[1], 101);
}

TEST_F(MovementPosting, ALetteredCentralisationLosesItsGroupWhenItsAmountChanges) {
  Use("VT", " 1");
  Mvt lettered{"41100001", "02/03/2024", "D", 5};
  lettered.let = "10/03/2024";
  const std::int32_t same = Post(lettered);
  Mvt other = lettered;
  other.let = "11/03/2024";
  const std::int32_t kept = Post(other);
  Use("VT", " 2");
  Post({"41100001", "05/03/2024", "C", 5});
  // The centralisation movement is lettered on the 10th with the first movement.
  const std::int32_t c =
      WithPrefix(CgIndex::Ecrcpt, "O" + Fit("41100001", 10) + Stock("31/03/2024"))[0];
  std::string rec = Stored(CgFile::Ecrit, c);
  rec.replace(CgPlace::DATLETM.at(), CgPlace::DATLETM.size(), Stock("10/03/2024"));
  rf_.EcrireFichier(D().NF(CgFile::Ecrit), c, rec);

  Post({"41100001", "06/03/2024", "C", 1, "1"});
  EXPECT_EQ(CgPlace::DATLETM.Of(Stored(CgFile::Ecrit, same)), "   ");
  EXPECT_EQ(CgPlace::DATLETM.Of(Stored(CgFile::Ecrit, c)), "   ");
  EXPECT_EQ(CgPlace::DATLETM.Of(Stored(CgFile::Ecrit, kept)), Stock("11/03/2024"));
  EXPECT_EQ(KyNbCh::CVD(CgPlace::MTM.Of(Stored(CgFile::Ecrit, c))), 6);
}

TEST_F(MovementPosting, AnAccountMissingFromTheChartIsReportedAndNoOtherAccountChanges) {
  Use("VT", " 1");
  Post({"41100001", "05/03/2024", "D", 3});
  const std::string pc = Stored(CgFile::Pc, 1) + std::to_string(rf_.NbEnr(D().NF(CgFile::Pc)));
  std::string before;
  for (std::int32_t e = 1; e <= rf_.NbEnr(D().NF(CgFile::Pc)); ++e) before += Stored(CgFile::Pc, e);
  for (std::int32_t e = 1; e <= rf_.NbEnr(D().NF(CgFile::Pcm)); ++e)
    before += Stored(CgFile::Pcm, e);
  const std::int32_t e = Post({"99999999", "05/03/2024", "D", 40});
  std::string after;
  for (std::int32_t r = 1; r <= rf_.NbEnr(D().NF(CgFile::Pc)); ++r) after += Stored(CgFile::Pc, r);
  for (std::int32_t r = 1; r <= rf_.NbEnr(D().NF(CgFile::Pcm)); ++r)
    after += Stored(CgFile::Pcm, r);
  EXPECT_EQ(after, before);
  EXPECT_NE(AnomalyLog().find("ENRECR\tN\tCpt 99999999 Inconnu sur PC.DAT"), std::string::npos)
      << AnomalyLog();
  const std::string rec = Stored(CgFile::Ecrit, e);
  EXPECT_EQ(Find(CgIndex::Ecrcpt, CgData::Keys(CgIndex::Ecrcpt, rec)[0]), e);

  // Under existing titles, the titles found still receive the amount.
  Post({"41199999", "05/03/2024", "D", 2});
  EXPECT_EQ(Pc("411").debit, 5);
  EXPECT_EQ(Pc("41100001").debit, 3);
}

TEST_F(MovementPosting, ABadDateOrLabelListChangesNothing) {
  Use("VT", " 1");
  const struct {
    const char *date, *let, *labels;
  } cases[] = {{"31/02/2024", "", "[]"},
               {"01/02/2024", "32/01/2024", "[]"},
               {"01/02/2024", "", "[sans fin"}};
  for (const auto& c : cases) {
    VariablesMvt v;
    v.NOORDM = "1";
    v.NOMVTM = "1";
    v.NCM = "41100001";
    v.DATM = c.date;
    v.DATLETM = c.let;
    v.LLIBM = c.labels;
    v.SENSM = "D";
    v.MTECRM = KyNbCh::MKD(5);
    std::int32_t e = 0;
    EXPECT_THROW(EnrEcr(D(), v, e), KyError) << c.date << " " << c.let << " " << c.labels;
    EXPECT_EQ(rf_.NbEnr(D().NF(CgFile::Ecrit)), 0);
    EXPECT_EQ(Pc("41100001").debit, 0);
  }
}

}  // namespace
}  // namespace ky
