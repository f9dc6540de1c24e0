// The menu inside the shell's main loop: the choice made in the menu is run by name on the
// application, and the menu comes back on the group of that choice.
#include <filesystem>
#include <fstream>

#include "platform/base/cp1252.h"
#include "shell/menu/Menu.h"
#include "shell/shell_fixture.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

using ::testing::ElementsAre;

// The shell's scripted screen, on which the user types only once the number the menu proposes
// has reached the prompt.
class LoopScreen : public ScriptScreen {
 public:
  using ScriptScreen::ScriptScreen;
  std::optional<InputEvent> Poll(int timeout_ms) override {
    if (!KySaisie().ListeClavierVirtuel().empty()) return std::nullopt;
    return ScriptScreen::Poll(timeout_ms);
  }
};

class MenuLoopTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    auto s = std::make_unique<LoopScreen>(100, 40);
    screen = s.get();
    Display::Get().Install(std::move(s));
    char tmpl[] = "/tmp/ky_menu_loop_XXXXXX";
    root_ = ::mkdtemp(tmpl);
    std::filesystem::create_directories(root_ + "/Cg/Menu");
    std::ofstream out(root_ + "/Cg/Menu/Cg.Men", std::ios::binary);
    out << "Menu Test\r\nEcrit\r\nEcritures\r\n\r\n"
        << "[Plan,1,[Saisie,@EntPC,PC],[Edition,@EdtPc,EPC]],[Autre,1,[Copie,@DuPc,DPC]]\r\n";
    out.close();
    exe->On("Path", [this](std::span<Value>) { return Value(root_ + "/Cg/bin"); });
    KyApplication::SetMenu([this](std::string& p, std::string& mod) {
      log.push_back("Menu");
      GestMenu(p, mod);
      chosen.push_back(p);
    });
    Menu() = EtatMenu{};
  }
  void TearDown() override {
    ShellTest::TearDown();
    std::filesystem::remove_all(root_);
  }

  std::string root_;
  std::vector<std::string> chosen;
};

TEST_F(MenuLoopTest, AChoiceIsRunThenTheMenuComesBackOnItsGroup) {
  app->On("EdtPc·"_cp).On("DuPc·"_cp);
  screen->Key(13);      // the date
  screen->Type("epc");  // a shortcut of the first group
  screen->Key(13);
  screen->Type("dpc");  // a shortcut of the second group
  screen->Key(13);
  screen->Key(13);   // back on "Autre": its default, "Copie"
  screen->Key(113);  // F2
  Run();
  EXPECT_THAT(chosen, ElementsAre("EdtPc", "DuPc", "DuPc", "Sortir"));
  EXPECT_EQ(std::count(log.begin(), log.end(), "Cg.EdtPc·"_cp), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Cg.DuPc·"_cp), 2);
  EXPECT_EQ(Menu().CheminCourant, "[0,3]");
}

// Each program chosen starts with its menu label as its title, not the title the program run
// before it left.
TEST_F(MenuLoopTest, AProgramStartsWithItsLabelAsTitle) {
  std::vector<std::string> titres;
  const auto note = [&](std::span<Value>) {
    titres.push_back(KyDec().NCE());
    KyDec().NCE() = "TITRE LAISSE PAR LE PROGRAMME";
    return Value();
  };
  app->On("EdtPc\xB7", note).On("DuPc\xB7", note);
  screen->Key(13);
  screen->Type("epc");
  screen->Key(13);
  screen->Type("dpc");
  screen->Key(13);
  screen->Key(113);
  Run();
  EXPECT_THAT(titres, ElementsAre("Edition", "Copie"));
}

}  // namespace
}  // namespace ky
