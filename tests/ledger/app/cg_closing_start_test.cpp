// Before every ledger program: a closing cut short is undone or finished, and a new exercise
// that waits for the integration of its buffer is told, except to that integration itself.
#include <fstream>

#include "ledger/app/cg_app_fixture.h"
#include "ledger/app/cg_state.h"
#include "ledger/yearend/closing/closing.h"
#include "platform/base/cp1252.h"
#include "platform/base/object.h"
#include "platform/base/value.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "support/planted_files.h"

namespace ky::testing {
namespace {

class CgClosingStart : public CgAppTest {
 protected:
  void TearDown() override {
    kd.ProgAChainer().clear();
    CgAppTest::TearDown();
  }
  // The journal a closing on 31/12/2024 leaves in `state`, its folder with the run's mark (the
  // mark in the folder `folderMark`, the journal's own unless told), and its buffer.
  void Closing(const std::string& state, const std::string& folderMark = kMark) {
    fs::create_directories(Folder());
    std::ofstream(Folder() / "01Cloture.Marque", std::ios::binary) << folderMark << "\n";
    std::ofstream(CheminJournalClot(), std::ios::binary)
        << "Etat=" << state << "\r\nDATF=31/12/2024\r\nF=01/01/2025\r\nL=31/12/2025\r\nCJ=OD\r\n"
        << "Dossier=" << Folder().filename().string() << "\r\nMarque=" << kMark << "\r\n";
    std::ofstream(Tamp(), std::ios::binary) << std::string(253, 'X') << "\r\n";
  }
  fs::path Folder() const { return dir / "01-Cloture-20241231-20250115-101010"; }
  std::string Tamp() const { return (dir / "01" / "01TampCG.Dat").string(); }
  static constexpr const char* kMark = "0123456789abcdef0123456789abcdef";
};

TEST_F(CgClosingStart, PreparationCutShortIsUndoneAndSaid) {
  Closing("Preparation");
  cg->OuvCg();
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_EQ(messages->noted[0].title, "Clôture Annuelle"_cp);
  EXPECT_NE(messages->noted[0].text.find("interrompue avant tout changement"), std::string::npos);
  EXPECT_FALSE(fs::exists(Tamp()));
  EXPECT_FALSE(fs::exists(CheminJournalClot()));
  cg->OuvCg();  // said once
  EXPECT_EQ(messages->noted.size(), 1u);
}

TEST_F(CgClosingStart, WaitingIntegrationToldToEveryProgramButTheChainedIntegration) {
  Closing("Integration");
  kd.ProgAChainer() = "IntegCKy";
  cg->OuvCg();
  EXPECT_TRUE(messages->noted.empty());
  kd.ProgAChainer().clear();
  cg->OuvCg();
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_NE(messages->noted[0].text.find("attendent leur intégration"_cp), std::string::npos);
  EXPECT_NE(messages->noted[0].text.find("01-Cloture-20241231-20250115-101010"), std::string::npos);
  EXPECT_TRUE(fs::exists(Tamp()));
  // Once the buffer is integrated (gone), the journal goes without a word.
  fs::remove(Tamp());
  cg->OuvCg();
  EXPECT_EQ(messages->noted.size(), 1u);
  EXPECT_FALSE(fs::exists(CheminJournalClot()));
}

// A closing journal whose folder does not hold its mark (a past closing's, planted) is said in
// one box naming it and the cause, never through the anomaly window; the program does not run
// and nothing changes.
TEST_F(CgClosingStart, ARefusedJournalIsOneBoxAndTheProgramDoesNotRun) {
  Closing("Bascule", "fedcba9876543210fedcba9876543210");
  RecordFileService().FermeTout();
  const Tree before = TreeNoFollow(dir);
  const std::string end = kd.DateFinExer();
  cg->OuvCg();
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_EQ(messages->noted[0].type, "Critique");
  EXPECT_EQ(messages->noted[0].title, "Cl\xF4ture Annuelle");
  EXPECT_EQ(
      messages->noted[0].text.rfind("Journal de Cl\xF4ture Refus\xE9 : " + CheminJournalClot(), 0),
      0u)
      << messages->noted[0].text;
  EXPECT_NE(messages->noted[0].text.find("n'a pas \xE9t\xE9 cr\xE9\xE9 par cette Cl\xF4ture"),
            std::string::npos);
  EXPECT_FALSE(AsBool(CallByNameV(cg, "LectParamCG", {})));
  CallByNameV(cg, "EntParCG\xB7", {});  // does not run: no screen waits for a key
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_EQ(messages->noted.size(), 1u);
  RecordFileService().FermeTout();
  EXPECT_EQ(TreeNoFollow(dir), before);
  EXPECT_EQ(kd.DateFinExer(), end);
  // Once the journal is dealt with, programs run again.
  fs::remove(CheminJournalClot());
  cg->OuvCg();
  EXPECT_EQ(messages->noted.size(), 1u);
  EXPECT_FALSE(cgapp::ProgrammeRefuse());
}

}  // namespace
}  // namespace ky::testing
