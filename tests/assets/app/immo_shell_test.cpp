// The register run by the real shell on the in-memory screen: a program chosen in the menu on a
// company without parameters brings the parameters screen first, then the program; a program not
// built yet is reported as not installed.
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "assets/app/KyImmo.h"
#include "assets/core/ImmoData.h"
#include "platform/base/cp1252.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shell/shell_fixture.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

class ImmoShellTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    char tmpl[] = "/tmp/ky_immoshell_XXXXXX";
    dir = ::mkdtemp(tmpl);
    fs::create_directories(dir / "01");
    fs::create_directories(dir / "Syst");
    ResetSystemFileState();
    kd.DirFich() = dir.string() + "/";
    kd.DirFichSyst() = (dir / "Syst").string() + "/";
    kd.DirEnt() = (dir / "01").string() + "/";
    immo = std::make_shared<KyImmo>();
  }
  void TearDown() override {
    RecordFileService().FermeTout();
    ResetSystemFileState();
    fs::remove_all(dir);
    ShellTest::TearDown();
  }
  void RunRegister() { shell->Application(immo, "Immo", "LectParamImmo", exe, form, "", "[]"); }
  int Seen(const std::string& text) {
    int n = 0;
    for (const std::string& s : screen->before_event) n += s.find(text) != std::string::npos;
    return n;
  }

  fs::path dir;
  std::shared_ptr<KyImmo> immo;
};

TEST_F(ImmoShellTest, NewCompanyParametersScreenThenTheProgramAsked) {
  menu.push_back({"EdtBudImo", ""});  // a program no library has
  screen->Key(13);                    // the working date
  screen->Key(38);                    // up on the titles: the parameters screen left without a save
  RunRegister();
  EXPECT_TRUE(anomaly->message.empty()) << anomaly->message;
  EXPECT_EQ(Seen("ENTREE DES PARAMETRES DE L'ENTREPRISE - Ecran Initial"), 1);
  EXPECT_GE(Seen("Création"), 1);  // the screens as shown, in UTF-8
  // The program asked for comes afterwards: not in the library, the shell says so.
  EXPECT_THAT(log, ::testing::Contains("Message Information Programme Absent dans Immo"));
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().find("EdtBudImo"), std::string::npos) << messages.back();
  EXPECT_EQ(std::count(log.begin(), log.end(), "Menu"), 2);
  EXPECT_TRUE(fs::exists(dir / "01" / "01Immo.Dat"));
  EXPECT_TRUE(fs::exists(dir / "01" / "01Immoa.Dab"));
}

TEST_F(ImmoShellTest, CompanyWithParametersGoesStraightToTheProgram) {
  kd.DllApl() = immo;
  immo->OuvImmo();
  ImmoData& d = KyImmo::Donnees();
  d.Blank(ImmoFile::Parimo);
  d.buf.CEIMO = "01";
  d.buf.LINTANA = "[]";
  d.buf.COMPTA = "O";
  d.Cree(ImmoFile::Parimo);
  menu.push_back({"EdtBudImo", ""});  // a program no library has
  screen->Key(13);
  RunRegister();
  EXPECT_TRUE(anomaly->message.empty()) << anomaly->message;
  EXPECT_EQ(Seen("ENTREE DES PARAMETRES"), 0);
  EXPECT_THAT(log, ::testing::Contains("Message Information Programme Absent dans Immo"));
}

}  // namespace
}  // namespace ky
