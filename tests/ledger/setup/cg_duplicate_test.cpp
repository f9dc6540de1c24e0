// The copy of another company's accounts with both companies' files open at once: two ledgers
// posted through the real posting service, the source's accounts copied into the target through
// the target's kept handles, then both ledgers checked with the ledger's own checks.
#include "ledger/setup/cg_duplicate.h"

#include "ledger/consult/checks/checks.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/posting/engine/posting_fixture.h"
#include "support/temp_tree.h"

namespace ky {
namespace {

using testing::Fit;

class ChartCopy : public testing::PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    // The target, 01: the usual chart, posted.
    Chart();
    Use("VT", " 1");
    Sale("41100001", "15/03/2024", 100);
    Sale("60100000", "20/04/2024", 30.30);
    target = PlanCible::De(D(), "01");

    // The source, 02: a chart that differs, posted too.
    Company("02");
    for (const char* t : {"4", "40", "411", "6", "60", "7"}) Account(t, true);
    for (const char* a : {"40100001", "41100003", "512", "70600000"}) Account(a, false);
    Rename("411", "Clients de la source");
    EditPc("70600000", [](CgBuffers& b) {
      b.CPTANA = "O";
      b.CPTBUD = "O";
      b.SENSAN1 = "D";
      b.SOLDEAN1 = KyNbCh::MKD(12.5);
    });
    Journal("VT");
    Column("VT", " 1", false);
    Use("VT", " 1");
    Post({"40100001", "10/03/2024", "D", 75.25});
    Post({"70600000", "10/03/2024", "C", 75.25});
  }

  // Declares company `code`'s files (a path declared before keeps its channel).
  void Company(const std::string& code) {
    KyDec kd;
    std::filesystem::create_directories(std::filesystem::path(dir_) / code);
    kd.Cp() = code;
    kd.DirEnt() = dir_ + "/" + code + "/";
    D().DeclareFichiersCg();
  }
  void Sale(const std::string& account, const std::string& date, double amount) {
    Post({account, date, "D", amount});
    Post({"512", date, "C", amount});
  }
  void EditPc(const std::string& account, const std::function<void(CgBuffers&)>& change) {
    const std::int32_t e = Find(CgIndex::Pc, Fit(account, 10));
    ASSERT_NE(e, 0) << account;
    D().Lire(CgFile::Pc, e);
    change(B());
    D().ModifieEnPlace(CgFile::Pc, e);
  }
  void Rename(const std::string& account, const std::string& name) {
    EditPc(account, [&](CgBuffers& b) { b.NOMPC = Fit(name, 40); });
  }
  std::string Name(const std::string& account) {
    return CgPlace::NOMPC.Of(Stored(CgFile::Pc, Find(CgIndex::Pc, Fit(account, 10))));
  }
  // The whole source chart selected by number.
  std::string WholeChart() {
    return SelectionBornes(D(), {LigneBornage{"0", "9", "C"}}, OptionsBornes{});
  }
  // Both ledgers agree with themselves.
  void BothLedgersSound() {
    for (const char* code : {"01", "02"}) {
      SCOPED_TRACE(code);
      Company(code);
      EXPECT_EQ(VerifieEcritures(D(), true).fault, "");
      EXPECT_EQ(VerifieTotauxMensuels(D()).fault, "");
    }
  }

  PlanCible target;
};

TEST_F(ChartCopy, AccountsTheTargetLacksAreCopiedAndBothLedgersStaySound) {
  const testing::Tree source = testing::TreeOf(std::filesystem::path(dir_) / "02");
  std::vector<std::string> shown;
  const std::vector<std::string> copied =
      CopiePlan(D(), WholeChart(), target, EntPCSociete{false, true},
                [&](const std::string& l) { shown.push_back(l); });
  EXPECT_EQ(copied,
            (std::vector<std::string>{"40", "40100001", "41100003", "60", "7", "70600000"}));
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[0], "Duplication de " + Fit("40", 10) + " " + Fit("Compte 40", 40));
  // Nothing written into the source.
  RecordFileService::FlushWriteBack();
  EXPECT_EQ(testing::TreeOf(std::filesystem::path(dir_) / "02"), source);

  BothLedgersSound();
  Company("01");
  // Copied accounts: no totals, not moved, lettered, analytics off in this target.
  for (const char* a : {"40", "40100001", "41100003", "7", "70600000"}) {
    SCOPED_TRACE(a);
    const Totals t = Pc(a);
    EXPECT_EQ(t.debit, 0);
    EXPECT_EQ(t.credit, 0);
    EXPECT_EQ(t.moved, "N");
    EXPECT_EQ(t.lettered, "O");
  }
  const std::string r = Stored(CgFile::Pc, Find(CgIndex::Pc, Fit("70600000", 10)));
  EXPECT_EQ(layout::Through(CgPlace::CPTANA, CgPlace::CPTBUD).Of(r),
            "NO");  // CPTANA off here, CPTBUD kept
  EXPECT_EQ(layout::Through(CgPlace::SENSAN1, CgPlace::SOLDEAN1).Of(r), " " + KyNbCh::MKD(0));
  // A copied title takes the totals of the target's own accounts under it.
  const Totals t60 = Pc("60");
  EXPECT_EQ(t60.debit, 30.30);
  EXPECT_EQ(t60.moved, "O");
  EXPECT_EQ(Pcm("60", "2024", "04").debit, 30.30);
  // The target's own account is left as it was.
  EXPECT_EQ(Name("411"), Fit("Compte 411", 40));
  EXPECT_EQ(Pc("411").debit, 100);
  Company("02");
  EXPECT_EQ(Name("411"), Fit("Clients de la source", 40));
  EXPECT_EQ(Find(CgIndex::Pc, Fit("41100001", 10)), 0);
}

TEST_F(ChartCopy, SecondCopyWritesNothing) {
  CopiePlan(D(), WholeChart(), target, EntPCSociete{true, true});
  RecordFileService::FlushWriteBack();
  const testing::Tree after = testing::TreeOf(std::filesystem::path(dir_) / "01");
  std::vector<std::string> shown;
  EXPECT_TRUE(
      CopiePlan(D(), WholeChart(), target, EntPCSociete{true, true}, [&](const std::string& l) {
        shown.push_back(l);
      }).empty());
  EXPECT_TRUE(shown.empty());
  RecordFileService::FlushWriteBack();
  EXPECT_EQ(testing::TreeOf(std::filesystem::path(dir_) / "01"), after);
  // With analytics managed, the source's setting is kept.
  Company("01");
  EXPECT_EQ(layout::Through(CgPlace::CPTANA, CgPlace::CPTBUD)
                .Of(Stored(CgFile::Pc, Find(CgIndex::Pc, Fit("70600000", 10)))),
            "OO");
  BothLedgersSound();
}

}  // namespace
}  // namespace ky
