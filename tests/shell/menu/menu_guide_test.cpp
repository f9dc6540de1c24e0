// The program guide (docs/*.md) against the menus as shipped: every shortcut the ledger's and the
// register's menus offer, read by the menu's own loader (their menu files, the companies' group
// and the built-in system group), is named in a heading of the guide, where each program is
// described under its shortcuts: "## Title (A, B)".
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/lists/BracketListService.h"
#include "shell/menu/menu_fixture.h"

namespace ky {
namespace {

std::filesystem::path SourceDir() {
  const char* env = std::getenv("KY_SOURCE_DIR");
  return env != nullptr ? std::filesystem::path(env)
                        : std::filesystem::path(__FILE__).parent_path() / "../../..";
}

// The words in brackets of the guide's headings ("## Budgets (SB, EB, BB, BRA)"): the shortcuts
// it describes.
std::set<std::string> ShortcutsOfTheGuide(const std::filesystem::path& docs) {
  std::set<std::string> named;
  for (const auto& entry : std::filesystem::directory_iterator(docs)) {
    if (entry.path().extension() != ".md") continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] != '#') continue;
      for (std::size_t open = line.find('('); open != std::string::npos;
           open = line.find('(', open + 1)) {
        const std::size_t close = line.find(')', open);
        if (close == std::string::npos) break;
        std::stringstream words(line.substr(open + 1, close - open - 1));
        std::string word;
        while (std::getline(words, word, ',')) {
          const std::size_t b = word.find_first_not_of(' ');
          const std::size_t e = word.find_last_not_of(' ');
          if (b != std::string::npos) named.insert(word.substr(b, e - b + 1));
        }
      }
    }
  }
  return named;
}

class MenuGuideTest : public MenuTest {
 protected:
  // Every shortcut of application `app`'s whole menu as the program builds it, its menu file
  // copied from the source tree.
  std::vector<std::string> Shortcuts(const std::string& app) {
    std::filesystem::create_directories(root_ + "/" + app + "/Menu");
    std::filesystem::copy_file(SourceDir() / "Menu" / (app + ".Men"),
                               root_ + "/" + app + "/Menu/" + app + ".Men",
                               std::filesystem::copy_options::overwrite_existing);
    kd.DirProg() = root_ + "/" + app + "/";
    kd.NomApp() = app;
    Menu() = EtatMenu{};
    std::string l;
    ChargeMenu(l);
    ControlRef tree = main->Find("Menu");
    KYTreeView().DefTreeView(tree, std::make_shared<ImageList>());
    std::int32_t larg = 0, nbmax = 0, nodes = 0, groups = 0;
    ArbreMenu(ListeMenu(l), "[0]", "", larg, 0, nbmax, nodes, groups);
    BracketListService bl;
    std::vector<std::string> out;
    const std::string list = Menu().LRaccourcis;
    for (std::int32_t i = 1; i <= bl.NbList(list); ++i) out.push_back(bl.ProList(list, i));
    return out;
  }
};

TEST_F(MenuGuideTest, EveryShortcutOfBothMenusIsNamedInTheGuide) {
  const std::set<std::string> named = ShortcutsOfTheGuide(SourceDir() / "docs");
  // The two menu files, the companies' group and the system group (several programs at least
  // in each): a loader that read nothing would pass every check below.
  for (const auto& [app, at_least] : {std::pair<std::string, std::size_t>{"Cg", 80},
                                      std::pair<std::string, std::size_t>{"Immo", 20}}) {
    SCOPED_TRACE(app);
    const std::vector<std::string> shortcuts = Shortcuts(app);
    EXPECT_GE(shortcuts.size(), at_least);
    for (const std::string& s : shortcuts) {
      EXPECT_TRUE(named.count(s) == 1)
          << "shortcut " << s << " of the menu of " << app << " is named in no heading of docs/";
    }
  }
  // Spot checks of each source of shortcuts.
  for (const char* s : {"PC", "CLO", "ONE", "EE", "RSI", "RBA", "GPE"}) {
    EXPECT_EQ(named.count(s), 1u) << s;
  }
}

}  // namespace
}  // namespace ky
