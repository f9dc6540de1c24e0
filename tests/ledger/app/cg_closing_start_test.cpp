// Before every ledger program: a closing cut short is undone or finished, and a new exercise
// that waits for the integration of its buffer is told, except to that integration itself.
#include <fstream>

#include "ledger/app/cg_app_fixture.h"
#include "ledger/yearend/closing/closing.h"
#include "platform/base/cp1252.h"
#include "shared/context/KyDec.h"

namespace ky::testing {
namespace {

class CgClosingStart : public CgAppTest {
 protected:
  void TearDown() override {
    kd.ProgAChainer().clear();
    CgAppTest::TearDown();
  }
  // The journal a closing on 31/12/2024 leaves in `state`, and its buffer.
  void Closing(const std::string& state) {
    std::ofstream(CheminJournalClot(), std::ios::binary)
        << "Etat=" << state << "\r\nDATF=31/12/2024\r\nF=01/01/2025\r\nL=31/12/2025\r\nCJ=OD\r\n"
        << "Dossier=" << (dir / "01-Cloture-20241231-20250115-101010").string() << "\r\n";
    std::ofstream(Tamp(), std::ios::binary) << std::string(253, 'X') << "\r\n";
  }
  std::string Tamp() const { return (dir / "01" / "01TampCG.Dat").string(); }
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

}  // namespace
}  // namespace ky::testing
