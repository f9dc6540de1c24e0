// The menu's fixture: a program directory in a temporary folder with the application's menu
// folder "Menu" and, beside it, the system application's "S/Menu"; the in-memory screen of the
// entry engine with the menu's events on the main window.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/records/RecordFileService.h"
#include "shell/menu/Menu.h"
#include "ui/entry/entry_fixture.h"

namespace ky {

// The scripted screen of the entry tests, on which the user types only once the keys queued on
// the virtual keyboard (the number the menu proposes) have reached the prompt.
class MenuScreen : public ScriptedScreen {
 public:
  using ScriptedScreen::ScriptedScreen;
  std::optional<InputEvent> Poll(int timeout_ms) override {
    if (!KySaisie().ListeClavierVirtuel().empty()) return std::nullopt;
    return ScriptedScreen::Poll(timeout_ms);
  }
};

class MenuTest : public EntryKeysTest {
 protected:
  void SetUp() override {
    EntryKeysTest::SetUp();
    auto s = std::make_unique<MenuScreen>(100, 40);
    scripted = s.get();
    screen = scripted;
    Display::Get().Install(std::move(s));
    Display::Get().SetSink(std::make_shared<MenuEvents>());
    char tmpl[] = "/tmp/ky_menu_XXXXXX";
    root_ = ::mkdtemp(tmpl);
    std::filesystem::create_directories(root_ + "/Cg/Menu");
    kd.DirProg() = root_ + "/Cg/";
    kd.NomApp() = "Cg";
    kd.CodeAplSpecif() = "";
    kd.Cp() = "01";
    kd.AppEnCours() = "";
    Menu() = EtatMenu{};
  }
  void TearDown() override {
    RecordFileService().FermeTout();
    std::filesystem::remove_all(root_);
    EntryKeysTest::TearDown();
  }

  // Writes a file of CP1252 lines ending with CR LF.
  static void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    for (const std::string& l : lines) out << l << "\r\n";
  }
  // The application's menu file: its four header lines, then `menu`.
  void WriteAppMenu(const std::vector<std::string>& menu, const std::string& app = "Cg") {
    std::vector<std::string> lines{"Menu Test", "Ecrit", "Ecritures", "libre"};
    lines.insert(lines.end(), menu.begin(), menu.end());
    WriteLines(root_ + "/" + app + "/Menu/" + app + ".Men", lines);
  }
  void WriteSystemMenu(const std::vector<std::string>& lines) {
    WriteLines(root_ + "/S/Menu/Systeme.Men", lines);
  }

  std::string root_;
};

}  // namespace ky
