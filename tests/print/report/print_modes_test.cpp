// The print modes: the font size and cell width of each mode on each output, the lists offered
// to the programs, and the font set on the output device.
#include "print/report/print_modes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/cp1252.h"
#include "platform/base/process.h"
#include "print/output/edition_fixture.h"
#include "print/report/KyImp.h"
#include "support/anomaly_capture.h"

namespace ky {
namespace {

using report::PoliceMode;

TEST(PrintModes, FontSizeAndCellWidthOfEachModeOnEachOutput) {
  struct Case {
    const char* mode;
    const char* output;
    // The scale multiplies both the size and the cell: PS on Ecran falls from 9.0 points and 90 to
    // 7.2 and 72 at 0.8.
    float scale;
    double points;
    std::int16_t cell;
    bool bold;
  };
  // Cells on Imprimante are 0.8 of those on Ecran: PS gives 90 × 0.8 = 72. The points shrink the
  // same way for PS, but not for PMD, which keeps 72 / 11 × 1.3 = 8.51 while its cell goes from
  // 131 to 105.
  const Case cases[] = {
      {"PS", "Imprimante", 1.0f, 7.2, 72, false},
      {"PS", "Ecran", 1.0f, 9.0, 90, false},
      {"PS", "Ecran", 0.8f, 7.2, 72, false},
      {"GAS", "Imprimante", 1.0f, 12.6, 144, false},
      {"GS", "Imprimante", 1.0f, 10.08, 115, false},  // 115.2
      {"TGD", "Imprimante", 1.0f, 31.2, 384, true},
      {"IMD", "Imprimante", 1.0f, 13.97, 172, true},  // 1440 / 6.7 = 214.9 → 215, × 0.8
      {"IMU", "Ecran", 1.0f, 8.51, 131, false},       // 130.9
      {"GASG", "Imprimante", 1.0f, 12.6, 144, true},
      {"PSG", "Ecran", 1.0f, 9.0, 90, true},
      {"GD", "Ecran", 0.8f, 14.4 * 1.3 * 0.8, 230, true},       // 288 × 0.8 = 230.4
      {"IMS", "Imprimante", 1.0f, 9.6 * 1.3, 154, false},       // 192 × 0.8 = 153.6
      {"IMT", "Ecran", 1.0f, 72 / 8.5 * 1.3, 169, false},       // 169.4
      {"PMD", "Imprimante", 1.0f, 72 / 11.0 * 1.3, 105, true},  // 131 × 0.8 = 104.8
  };
  for (const Case& c : cases) {
    // A fresh result for each case, so that no value left by the previous mode can satisfy the
    // checks.
    PoliceMode pm;
    ASSERT_TRUE(report::CalculePolice(c.mode, c.output, c.scale, pm)) << c.mode;
    EXPECT_NEAR(pm.taille, c.points, 0.005) << c.mode << " " << c.output << " " << c.scale;
    EXPECT_EQ(pm.largeur, c.cell) << c.mode << " " << c.output << " " << c.scale;
    EXPECT_EQ(pm.gras, c.bold) << c.mode;
  }
  PoliceMode pm;
  // Codes match exactly, case included, and "@" is not resolved to a current mode at this level.
  for (const char* unknown : {"", "ps", "PSX", "@"}) {
    EXPECT_FALSE(report::CalculePolice(unknown, "Imprimante", 1.0f, pm)) << unknown;
  }
}

TEST(PrintModes, ListsOfCodesAndDescriptions) {
  KyImp imp;
  EXPECT_EQ(imp.ListeCodeImp(),
            "[GAS,MAS,GS,MS,PS,GASG,MASG,GSG,MSG,PSG,GD,MD,PD,TGD,IMD,IMS,IMT,IMU,PMD]");
  const std::string modes = AsText(CallByNameV(std::make_shared<KyImp>(), "ListeModeImp", {}));
  EXPECT_EQ(modes.rfind("[[GAS,Ecriture en 1/8ème Simple],[MAS,Ecriture en 1/9ème Simple],"_cp, 0),
            0u);
  EXPECT_NE(modes.find(",[PS,Ecriture en 1/16ème Simple],[GASG,"_cp), std::string::npos);
  // The sixth pair.
  std::size_t at = 0;
  // Each pass finds the end of the current pair and adds 2 to skip "],", landing on the "[" of the
  // next one; five passes from the first pair reach the sixth.
  for (int i = 0; i < 5; ++i) at = modes.find("],[", at) + 2;
  EXPECT_EQ(modes.substr(at, modes.find(']', at) - at + 1), "[GASG,Ecriture en 1/8ème Gras]"_cp);
  EXPECT_NE(modes.find("[IMD,Ecriture en 1/6.7ème Gras]"_cp), std::string::npos);
  EXPECT_TRUE(modes.ends_with("[PMD,Ecriture en 1/11ème Gras]]"_cp));
  // 19 pairs and the bracket that opens the whole list.
  EXPECT_EQ(std::count(modes.begin(), modes.end(), '['), 20);
}

class PrintModeFont : public EditionTest {
 protected:
  void SetUp() override {
    EditionTest::SetUp();
    presenter = std::make_shared<testing::CapturedAnomaly>();
    KyAno::SetPresenter(presenter);
    // The end of the run becomes an exception carrying the anomaly's message, so the test can
    // catch it and go on.
    SetExitOverride([this](int, bool) { throw testing::RunEnded{presenter->message}; });
    KyEdition::SetCallLog([this](const std::string& call) {
      if (call.rfind("PoliceEdition", 0) == 0) fonts.push_back(call);
    });
  }
  void TearDown() override {
    // The hooks capture this fixture, so they are removed before it is destroyed.
    KyEdition::SetCallLog(nullptr);
    SetExitOverride(nullptr);
    KyAno::SetPresenter(nullptr);
    // The font state outlives a test; without this reset the next one would start with this one's
    // output and cell width.
    report::Polices() = report::PoliceState{};
    EditionTest::TearDown();
  }
  std::shared_ptr<testing::CapturedAnomaly> presenter;
  std::vector<std::string> fonts;
};

TEST_F(PrintModeFont, TheModesFontIsSetOnTheDeviceWithItsCellWidth) {
  report::Polices().ModeEdtCourant = "Imprimante";
  ed.InitEdition("Imprimante", "Portrait");
  Line();
  // Starts at the opposite of what PS gives, so the check proves that the call wrote it.
  bool bold = true;
  report::NouvellePolice("PS", "Arial", bold);
  EXPECT_FALSE(bold);
  EXPECT_EQ(report::Polices().LargeurCellule, 72);
  report::NouvellePolice("GSG", "", bold);
  EXPECT_TRUE(bold);
  EXPECT_EQ(report::Polices().LargeurCellule, 115);
  // Bold comes back through the argument only: the noted call ends in 0 for GSG too. The empty
  // font name leaves two spaces.
  EXPECT_EQ(fonts,
            (std::vector<std::string>{"PoliceEdition Arial 7.2 0", "PoliceEdition  10.08 0"}));

  try {
    report::NouvellePolice("XX", "Arial", bold);
    FAIL() << "no anomaly";
  } catch (const testing::RunEnded& e) {
    EXPECT_NE(e.message.find("Le Mode d'Impression <"), std::string::npos) << e.message;
    EXPECT_NE(e.message.find("XX"), std::string::npos);
    EXPECT_NE(e.message.find("NouvellePolice"), std::string::npos);
  }
  // An unknown mode is refused before the state is touched, so the width is still that of GSG.
  EXPECT_EQ(report::Polices().LargeurCellule, 115);  // unchanged
}

}  // namespace
}  // namespace ky
