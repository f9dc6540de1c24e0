// The ledger run by the real shell on the in-memory screen: the menu's choice of a ledger program
// on a company without parameters brings the warning and the parameter screen, then the program;
// a parameter screen left without saving brings the menu back.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ledger/app/KyCG.h"
#include "ledger/core/CgData.h"
#include "ledger/core/params/cg_params.h"
#include "platform/base/cp1252.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shell/shell_fixture.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

class CgShellTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    char tmpl[] = "/tmp/ky_cgshell_XXXXXX";
    dir = ::mkdtemp(tmpl);
    fs::create_directories(dir / "01");
    fs::create_directories(dir / "Syst");
    std::ofstream(dir / "Syst" / "BILAN.DAT") << "\n";
    ResetSystemFileState();
    kd.DirFich() = dir.string() + "/";
    kd.DirFichSyst() = (dir / "Syst").string() + "/";
    kd.DirEnt() = (dir / "01").string() + "/";
    cg = std::make_shared<KyCG>();
    warnings = std::make_shared<Recorder>("Msg", log);
    warnings->On("Message", [this](std::span<Value> a) {
      log.back() += " " + AsText(a[1]);
      return Value(std::string("Ok"));
    });
    kd.DllMessage() = warnings;
  }
  void TearDown() override {
    RecordFileService().FermeTout();
    kd.DllMessage() = nullptr;
    CgInterrupteurs() = CgSwitches{};
    ResetSystemFileState();
    fs::remove_all(dir);
    ShellTest::TearDown();
  }
  void RunLedger() { shell->Application(cg, "Cg", "LectParamCG", exe, form, "", "[]"); }
  std::string Disk() {
    std::ifstream in(dir / "01" / "01Parcg.Dat", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The screens the user saw that show `text`.
  int Seen(const std::string& text) {
    int n = 0;
    for (const std::string& s : screen->before_event) n += s.find(text) != std::string::npos;
    return n;
  }

  fs::path dir;
  std::shared_ptr<KyCG> cg;
  std::shared_ptr<Recorder> warnings;
};

TEST_F(CgShellTest, NewCompanyParametersThenTheChosenProgram) {
  menu.push_back({"EntParCG", ""});
  screen->Key(13);                               // the working date
  for (int i = 0; i < 10; ++i) screen->Key(13);  // the parameters, as proposed
  screen->Key(33);                               // the listing offered after the save: no
  screen->Key(33);                               // the program chosen: its screen, left
  RunLedger();
  EXPECT_TRUE(anomaly->message.empty()) << anomaly->message;
  EXPECT_THAT(From("Menu"),
              ::testing::Contains("Msg.Message Paramètres CG de l'entreprise non renseignés"_cp));
  std::string stored = "01OO      BILAN.DAT   NE     OOOOO";
  stored.resize(128, ' ');
  EXPECT_EQ(Disk(), stored);
  // The screen of the chosen program came after the creation: in modification.
  EXPECT_GE(Seen("Création"), 1);
  EXPECT_GE(Seen("MODIFICATION"), 1);
  // Then the menu again, which leaves.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Menu"), 2);
}

TEST_F(CgShellTest, ParameterScreenLeftWithoutSavingReturnsToTheMenu) {
  menu.push_back({"EntParCG", ""});
  screen->Key(13);  // the working date
  screen->Key(38);  // up on the first parameter: nothing saved
  RunLedger();
  EXPECT_TRUE(anomaly->message.empty()) << anomaly->message;
  // The warning once, the screen once, no program, and the menu comes back.
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& s) { return s.rfind("Msg.Message", 0) == 0; }),
            1);
  EXPECT_EQ(Seen("ENTREE DES PARAMETRES DE L'ENTREPRISE"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Menu"), 2);
  EXPECT_EQ(Disk(), "");
}

TEST_F(CgShellTest, AProgramNotInTheLibraryIsNotInstalled) {
  // A company with parameters: the program is looked for at once.
  kd.DllApl() = cg;
  cg->OuvCg();
  KyCG::Donnees().FillFrom(CgFile::Parcg, "01OO      BILAN.DAT   NE     OOOOO");
  KyCG::Donnees().Cree(CgFile::Parcg);
  menu.push_back({"ProgInconnu", ""});
  screen->Key(13);
  RunLedger();
  EXPECT_THAT(log, ::testing::Contains("Message Information Programme Absent dans Cg"));
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& s) { return s.rfind("Msg.Message", 0) == 0; }),
            0);
}

}  // namespace
}  // namespace ky
