// Deletion of one movement: keys, labels, centralisation, totals and flags undone.
#include "ledger/posting/engine/posting_fixture.h"

namespace ky {
namespace {

using testing::Fit;

// Fixture with the chart of accounts in place before each test. Column " 1" posts plain movements
// and " 2" centralised ones, so the column passed to Use decides which path Post and then Delete
// go through.
class MovementDeletion : public testing::PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    Chart();
  }
  // Every key of the record text still found for e, as "index " names.
  std::string KeysOf(const std::string& rec, std::int32_t e) {
    // The keys are computed from a copy of the record taken before deletion, since afterwards the
    // stored record starts with *SUP* and no longer serves to look them up. A name appears once
    // per key found, and an empty result means that no index leads to e any more.
    std::string r;
    for (CgIndex i : {CgIndex::Ecrit, CgIndex::Ecrno, CgIndex::Ecritp, CgIndex::Ecrana,
                      CgIndex::Ecrca, CgIndex::Ecrcpt}) {
      for (const std::string& k : CgData::Keys(i, rec)) {
        // Other movements may share a key, so only entries pointing at e count.
        for (std::int32_t f : WithPrefix(i, k)) {
          if (f == e) r += std::string(CgDesc(i).name) + " ";
        }
      }
    }
    return r;
  }
};

TEST_F(MovementDeletion, TheMovementGoesWithItsKeysLabelsAndAmounts) {
  Use("VT", " 1");
  Mvt m{"41100001", "15/03/2024", "D", 80};
  m.piece1 = "F1";
  m.piece2 = "F2";
  m.labels = "[un,deux]";
  // Shares the title 411 with the movement to be deleted, so the title has something left to keep.
  Post({"41100002", "10/03/2024", "D", 20});
  const std::int32_t e = Post(m);
  const std::string rec = Stored(CgFile::Ecrit, e);
  // Ecritp appears twice because each of the two piece numbers has its own key.
  EXPECT_EQ(KeysOf(rec, e), "Ecrit Ecrno Ecritp Ecritp Ecrana Ecrca Ecrcpt ");
  Delete(e);
  EXPECT_EQ(KeysOf(rec, e), "");
  EXPECT_EQ(Stored(CgFile::Ecrit, e).substr(0, 5), "*SUP*");
  // The first movement has no labels, so label records 1 and 2 are the "un" and "deux" of the
  // deleted one.
  for (std::int32_t l : {1, 2}) EXPECT_EQ(Stored(CgFile::Libecr, l).substr(0, 5), "*SUP*");
  // The buffers still hold the deleted movement.
  EXPECT_EQ(D().RecordOf(CgFile::Ecrit), layout::Through(CgPlace::JALM, CgPlace::MTDEVM).Of(rec));

  const Totals t = Pc("41100001");
  EXPECT_EQ(t.debit + t.credit + t.balance, 0);
  EXPECT_EQ(t.moved, "N");
  EXPECT_FALSE(Pcm("41100001", "2024", "03").found);
  // Here the analytic code, two blanks for none, comes before the account, whereas Pcm keys start
  // with the account. Zero means no record.
  EXPECT_EQ(Find(CgIndex::Pcma, "  " + Fit("41100001", 10) + "202403"), 0);
  // The title keeps the other account's movement, and its monthly total.
  EXPECT_EQ(Pc("411").debit, 20);
  EXPECT_EQ(Pc("411").moved, "O");
  EXPECT_EQ(Pcm("411", "2024", "03").debit, 20);
  EXPECT_EQ(AnomalyLog(), "");
}

TEST_F(MovementDeletion, AMonthlyTotalStaysAtZeroWhileTheAccountMovesInAnotherMonth) {
  Use("VT", " 1");
  const std::int32_t march = Post({"41100001", "15/03/2024", "D", 80});
  const std::int32_t april = Post({"41100001", "15/04/2024", "C", 30});
  Delete(march);
  EXPECT_EQ(Pc("41100001").moved, "O");
  // Credits count as negative: 0 debit less 30 credit.
  EXPECT_EQ(Pc("41100001").balance, -30);
  const Month m = Pcm("41100001", "2024", "03");
  EXPECT_TRUE(m.found);
  EXPECT_EQ(m.debit + m.credit, 0);
  // The last movement gone, every monthly total of the account goes, the zero one too.
  Delete(april);
  EXPECT_EQ(Pc("41100001").moved, "N");
  EXPECT_TRUE(WithPrefix(CgIndex::Pcm, Fit("41100001", 10)).empty());
  // Fit pads "4" to ten characters, so the prefix matches the title 4 alone and not 41 or 411.
  EXPECT_TRUE(WithPrefix(CgIndex::Pcm, Fit("4", 10)).empty());
  EXPECT_EQ(AnomalyLog(), "");
}

// A group is the movements of one account with the same lettering date: a and b here. Movement c
// differs by its date and the last one by its account, so both keep theirs.
TEST_F(MovementDeletion, ALetteredMovementBreaksItsLetteringGroup) {
  Use("VT", " 1");
  Mvt a{"41100001", "01/03/2024", "D", 10};
  a.let = "12/03/2024";
  Mvt b = a;
  b.sense = "C";
  Mvt c = a;
  c.let = "13/03/2024";
  const std::int32_t ea = Post(a), eb = Post(b), ec = Post(c);
  Mvt other = a;
  other.account = "41100002";  // same date, another account
  const std::int32_t eo = Post(other);
  Delete(ea);
  // A stored date takes three bytes; three blanks mean not lettered.
  EXPECT_EQ(CgPlace::DATLETM.Of(Stored(CgFile::Ecrit, eb)), "   ");
  EXPECT_EQ(CgPlace::DATLETM.Of(Stored(CgFile::Ecrit, ec)), Stock("13/03/2024"));
  EXPECT_EQ(CgPlace::DATLETM.Of(Stored(CgFile::Ecrit, eo)), Stock("12/03/2024"));
}

TEST_F(MovementDeletion, CentralisedMovementsLeaveTheirCentralisationAndTheLastRemovesIt) {
  Use("VT", " 2");
  const std::int32_t a = Post({"41100001", "15/03/2024", "D", 100});
  const std::int32_t b = Post({"41100001", "20/03/2024", "D", 25.5, "1"});
  // Both debits fall in March in the same journal, so they share one centralisation movement,
  // found under "O" and the account.
  const std::int32_t c = WithPrefix(CgIndex::Ecrcpt, "O" + Fit("41100001", 10))[0];
  const std::string crec = Stored(CgFile::Ecrit, c);
  // The label link is read while the centralisation movement still exists, to check later that its
  // label went with it.
  const std::int32_t label = UnpackLink(CgPlace::PREMLIBM.Of(crec));
  Delete(a);
  // 125.5 less the 100 deleted; b still needs the centralisation movement, so it stays.
  EXPECT_EQ(KyNbCh::CVD(CgPlace::MTM.Of(Stored(CgFile::Ecrit, c))), 25.5);
  EXPECT_EQ(Pc("41100001").moved, "O");
  Use("AC", " 2");  // another current journal changes nothing: the movement knows its own
  Delete(b);
  EXPECT_EQ(Stored(CgFile::Ecrit, c).substr(0, 5), "*SUP*");
  EXPECT_EQ(KeysOf(crec, c), "");
  EXPECT_EQ(Stored(CgFile::Libecr, label).substr(0, 5), "*SUP*");
  EXPECT_EQ(Pc("41100001").moved, "N");
  EXPECT_EQ(Pc("41").debit, 0);
  EXPECT_TRUE(WithPrefix(CgIndex::Pcm, Fit("41", 10)).empty());
  EXPECT_EQ(AnomalyLog(), "");
}

TEST_F(MovementDeletion, TheRunningBalanceOfTheEntryLosesTheMovementInBothCurrencies) {
  Use("VT", " 1");
  VariablesMvt v;
  v.NOORDM = "0";
  ASSERT_TRUE(CalOrdEcr(D(), v.NOORDM, v.NOMVTM));
  v.NCM = "41100001";
  v.DATM = "05/03/2024";
  v.SENSM = "D";
  // 100 € at 6.55957 is 655.957, rounded to 655.96 F.
  v.MTECRM = KyNbCh::MKD(655.96);
  v.DEVM = "E";
  v.MTDEVM = KyNbCh::MKD(100);
  std::int32_t e = 0;
  EnrEcr(D(), v, e);
  // Balances are set by hand after posting so that Delete starts from known figures: 700 - 655.96
  // leaves 44.04.
  v.SoldeEcriture = 700;
  v.SoldeEcritureEuro = 106.72;
  Delete(e, v);
  EXPECT_EQ(v.SoldeEcriture, 44.04);
  // 6.72 € is not 44.04 F at the euro rate: recomputed from the balance.
  EXPECT_EQ(v.SoldeEcritureEuro, KyNbCh::FA(44.04 / 6.55957, 2));
}

TEST_F(MovementDeletion, PostingAgainWhatWasDeletedGivesTheSameTotals) {
  Use("VT", " 2");
  // Leaves the account with totals that aren't zero: they must go from 69.12 back to 12.34, then
  // to 69.12 again.
  Post({"41100001", "10/03/2024", "D", 12.34});
  Mvt m{"41100001", "15/03/2024", "D", 56.78, "1"};
  m.labels = "[Avoir]";
  const std::int32_t e = Post(m);
  std::string before;
  // All account records are joined in record order, so a difference in any byte of any total or
  // flag shows up.
  for (std::int32_t r = 1; r <= rf_.NbEnr(D().NF(CgFile::Pc)); ++r) before += Stored(CgFile::Pc, r);
  Delete(e);
  // Re-post from the buffers, as the journal entry does after a modification.
  VariablesMvt v;
  std::string day;
  std::int32_t no = 0;
  // The buffer holds the date in stored form, while EnrEcr expects it as day/month/year text.
  DateService().DateStockNo(B().DATM, day, no);
  DecodeOrdMvt(B().ORDM, B().NOMVTM, v.NOORDM, v.NOMVTM);
  v.NCM = B().NCM;
  v.DATM = day;
  v.SENSM = B().SENSM;
  v.MTECRM = B().MTM;
  // The label text is supplied again because the deletion removed the label records.
  v.LLIBM = "[Avoir]";
  std::int32_t again = 0;
  EnrEcr(D(), v, again);
  std::string after;
  for (std::int32_t r = 1; r <= rf_.NbEnr(D().NF(CgFile::Pc)); ++r) after += Stored(CgFile::Pc, r);
  EXPECT_EQ(after, before);
  EXPECT_EQ(Labels(again), "[Avoir]");
}

TEST_F(MovementDeletion, InconsistenciesAreReportedAndNothingElseIsTouched) {
  Use("VT", " 2");
  const std::int32_t e = Post({"41100001", "15/03/2024", "D", 100});
  // The centralisation movement has gone (a damaged file): nothing is taken from another one.
  Use("AC", " 2");
  Post({"41100001", "16/03/2024", "D", 7});
  Use("VT", " 2");
  // VT posted first, so its centralisation is expected ahead of AC's under the same key; the
  // assertion below confirms it before the record is altered.
  const std::int32_t c = WithPrefix(CgIndex::Ecrcpt, "O" + Fit("41100001", 10))[0];
  std::string crec = Stored(CgFile::Ecrit, c);
  ASSERT_EQ(CgPlace::CODJAM.Of(crec).substr(0, 2), "VT");
  crec[CgPlace::SENSM.at()] = 'C';  // no longer a debit centralisation
  rf_.EcrireFichier(D().NF(CgFile::Ecrit), c, crec);
  Delete(e);
  // Neither reduced nor removed, since its sense no longer matches the deleted debit.
  EXPECT_EQ(KyNbCh::CVD(CgPlace::MTM.Of(Stored(CgFile::Ecrit, c))), 100);
  const std::string log = AnomalyLog();
  EXPECT_NE(log.find("SUPECR\tN\tCentralisation Non Trouvée"_cp), std::string::npos) << log;
  // 107 less 100: the account totals are still undone although the centralisation was not found.
  EXPECT_EQ(Pc("41100001").debit, 7);

  // A monthly total gone missing: reported, the account totals still follow.
  Use("VT", " 1");
  const std::int32_t f = Post({"41100002", "15/05/2024", "D", 3});
  const std::int32_t m = Find(CgIndex::Pcm, Fit("41100002", 10) + "202405  ");
  KyBa().SupP(D().NBa(CgIndex::Pcm), Fit("41100002", 10) + "202405  ", m, D().NF(CgFile::Pcm));
  Delete(f);
  EXPECT_NE(AnomalyLog().find("Total Mensuel Non Trouvée "_cp + Fit("41100002", 10) + " 05/2024"),
            std::string::npos)
      << AnomalyLog();
  EXPECT_EQ(Pc("41100002").debit, 0);

  // A movement already deleted is refused before anything changes.
  const std::string pc = Stored(CgFile::Pc, 1);
  // SupEcr takes no record number, so the deleted movement is first read again to make it the
  // current one.
  rf_.LireFichier(D().NF(CgFile::Ecrit), f, crec);
  VariablesMvt v;
  EXPECT_THROW(SupEcr(D(), v), KyError);
  EXPECT_EQ(Stored(CgFile::Pc, 1), pc);
}

}  // namespace
}  // namespace ky
