// The menu end to end on the in-memory screen: the tree and the prompt drawn, scripted keys and
// clicks, and the choice returned to the main loop.
#include <gtest/gtest.h>

#include <functional>

#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "shell/menu/menu_fixture.h"

namespace ky {
namespace {

const std::vector<std::string> kAppMenu{
    "[Plan,1",
    ",[Saisie,@EntPC,PC]",
    ",[Sous Menu,1,[Profond,@Deep,DP]]",
    ",[Autre,@Autre]",
    "]",
    ",[Second,2,#,[[C,Rouge]],[X,@X],[Y,@Y,Y2]]",
};

class MenuPromptTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    WriteAppMenu(kAppMenu);
  }
  void Run() {
    P = "inchange";
    ModApp = "inchange";
    GestMenu(P, ModApp);
  }
  // The screen row and column where a text is shown; -1 when it is not.
  std::pair<int, int> Find(const std::string& text) {
    Display::Get().Refresh();
    for (int row = 0; row < screen->Rows(); ++row) {
      const std::size_t at = screen->RowBytes(row).find(text);
      if (at != std::string::npos) return {row, static_cast<int>(at)};
    }
    return {-1, -1};
  }

  std::string P, ModApp;
};

struct KeyCase {
  const char* name;
  std::function<void(MemoryScreen&)> keys;
  std::string p;
  std::string mod;
  std::string path;  // CheminCourant after the choice
};

std::vector<KeyCase> KeyCases() {
  KyDec kd;
  auto type = [](std::string text, bool enter = true) {
    return [text, enter](MemoryScreen& s) {
      s.Type(text);
      if (enter) s.Key(13);
    };
  };
  auto key = [](int k) { return [k](MemoryScreen& s) { s.Key(k); }; };
  return {
      {"EnterTakesTheProposedEntry", type(""), "EntPC", "", "[0,2]"},
      {"ANumberTakesThatEntry", type("3"), "Autre", "", "[0,2]"},
      {"ALowerCaseShortcut", type("ee"), "EntEnt", "", "[0,1,1]"},
      {"AShortcutOfAnotherGroup", type("y2"), "Y", "", "[0,3]"},
      {"AProgramOfAnotherModule", type("rba"), "reconsba", "Schemor", "[0,4]"},
      {"AGroupByNumberThenItsDefault",
       [](MemoryScreen& s) {
         s.Type("2");
         s.Key(13);
         s.Key(13);
       },
       "Deep", "", "[0,2,2]"},
      {"UnknownTextIsClearedAndAskedAgain",
       [](MemoryScreen& s) {
         s.Type("zz");
         s.Key(13);
         s.Key(113);
       },
       "Sortir", "inchange", "[0,2]"},
      {"F2Leaves", key(kd.F2()), "Sortir", "inchange", "[0,2]"},
      {"F1EntersCompanies", key(kd.F1()), "EntEnt", "inchange", "[0,2]"},
      {"F8ChoosesACompany", key(kd.F8()), "ChoixEnt", "inchange", "[0,2]"},
      {"F9InternalBackup", key(kd.F9()), "SauvInt", "inchange", "[0,2]"},
      {"F10DiskBackup", key(kd.F10()), "SauvDisq", "inchange", "[0,2]"},
      {"AnAbandonLeavesTheMenu", [](MemoryScreen&) {}, "Sortir", "inchange", "[0,2]"},
      {"DownArrowsMoveToAnEntryAndEnterTakesIt",
       [](MemoryScreen& s) {
         s.Key(40);
         s.Key(40);  // "2 - Sous Menu", closed: its number is proposed in "Plan"
         s.Key(13);  // the group opens and proposes its default
         s.Key(13);
       },
       "Deep", "", "[0,2,2]"},
      {"UpArrowOnTheRootChoosesACompany",
       [](MemoryScreen& s) {
         for (int i = 0; i < 6; ++i) s.Key(38);
       },
       "ChoixEnt", "inchange", "[0]"},
  };
}

class MenuKeysTest : public MenuPromptTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MenuKeysTest, ReturnsTheChoice) {
  const KeyCase& c = GetParam();
  c.keys(*screen);
  Run();
  EXPECT_EQ(P, c.p);
  EXPECT_EQ(ModApp, c.mod);
  EXPECT_EQ(Menu().CheminCourant, c.path);
  EXPECT_EQ(kd.AppEnCours(), "Menu");
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuKeysTest, ::testing::ValuesIn(KeyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuPromptTest, TheTreeThePromptAndTheKeyHelpAreDrawn) {
  Run();  // abandoned at once: the screen stays as drawn
  auto root = Find("- Menu 0 - Application Menu Test");
  ASSERT_GE(root.first, 0) << screen->Dump();
  auto plan = Find("2 - Plan");
  ASSERT_EQ(plan.first, root.first + 5) << screen->Dump();
  EXPECT_EQ(plan.second, root.second + 3 + 7);  // one level in, behind mark and picture
  EXPECT_TRUE(screen->CellAt(plan.second, plan.first).bold);
  EXPECT_EQ(screen->CellAt(plan.second, plan.first).back, kd.Bleu());  // selected, focused
  auto saisie = Find("1 - Saisie");
  EXPECT_EQ(saisie.first, plan.first + 1);
  EXPECT_EQ(screen->RowBytes(saisie.first).substr(saisie.second - 5, 4), " PC ");
  auto autre = Find("3 - Autre");
  EXPECT_EQ(screen->RowBytes(autre.first).substr(autre.second - 5, 4), "Prog");
  auto second = Find("3 - Second");
  EXPECT_EQ(screen->CellAt(second.second, second.first).fore, kd.Rouge());
  auto system = Find("4 - Système K-Y"_cp);
  EXPECT_EQ(screen->RowBytes(system.first)[static_cast<std::size_t>(root.second + 3)], '+');
  auto prompt = Find("No Choisi ou Raccourci");
  ASSERT_GE(prompt.first, 0);
  EXPECT_GT(prompt.first, system.first);
  EXPECT_GE(Find("F2 Quitter - F1 Entrée Entreprises"_cp).first, prompt.first + 2);
  // The default of the application's first group was proposed in the prompt.
  const std::string row = screen->RowBytes(prompt.first);
  const std::size_t value = row.find_first_not_of(' ', prompt.second + 22);
  ASSERT_NE(value, std::string::npos);
  EXPECT_EQ(row.substr(value, 2), "1 ") << screen->RowText(prompt.first);
  EXPECT_NE(row.find("(Flèches ou Souris)"_cp), std::string::npos);
}

// A text that is neither a number of the group shown nor a shortcut is not dropped silently: the
// prompt, asked again, says so on its caret line.
TEST_F(MenuPromptTest, AnUnknownShortcutIsSaidSo) {
  screen->Type("i");
  screen->Key(13);
  Run();  // abandoned when the keys run out, the prompt asked again
  EXPECT_EQ(P, "Sortir");
  EXPECT_GE(
      Find("Choix i Inconnu : un No du Groupe Affiché ou un Raccourci du Menu - Curseur"_cp).first,
      0)
      << screen->Dump();
}

TEST_F(MenuPromptTest, TheMenuComesBackOnTheGroupOfTheLastChoice) {
  screen->Type("2");
  screen->Key(13);
  screen->Type("1");
  screen->Key(13);
  Run();
  EXPECT_EQ(P, "Deep");
  EXPECT_EQ(Menu().CheminCourant, "[0,2,2]");
  // After the program: Enter takes the group's default again.
  kd.AbandonSaisie() = false;
  screen->Key(13);
  Run();
  EXPECT_EQ(P, "Deep");
  EXPECT_TRUE(KYTreeView().NoeudDev("[0,2,2,1]"));
}

TEST_F(MenuPromptTest, AClickPutsTheNumberInThePromptAndADoubleClickChooses) {
  // Drawn once, then clicks: a click on "3 - Autre" proposes 3, Enter takes it.
  Run();
  kd.AbandonSaisie() = false;
  Menu().CheminCourant.clear();
  auto autre = Find("3 - Autre");
  ASSERT_GE(autre.first, 0);
  screen->Click(autre.second + 2, autre.first);
  screen->Key(13);
  Run();
  EXPECT_EQ(P, "Autre");

  kd.AbandonSaisie() = false;
  auto x = Find("1 - X");
  ASSERT_GE(x.first, 0);
  screen->Click(x.second, x.first, 1, true);
  Run();
  EXPECT_EQ(P, "X");
  EXPECT_EQ(Menu().CheminCourant, "[0,3]");
}

TEST_F(MenuPromptTest, AClickOnAClosedGroupProposesItAndItsMarkOpensIt) {
  Run();
  kd.AbandonSaisie() = false;
  auto sub = Find("2 - Sous Menu");
  ASSERT_GE(sub.first, 0);
  screen->Click(sub.second, sub.first);  // the group stays closed, its number is proposed
  screen->Key(13);                       // the group opens and proposes its default
  screen->Key(13);
  Run();
  EXPECT_EQ(P, "Deep");

  kd.AbandonSaisie() = false;
  Run();
  sub = Find("2 - Sous Menu");
  const std::string before = screen->RowBytes(sub.first);
  KYTreeView tv;
  tv.ReduitNoeud("[0,2,2,1]");
  auto mark = Find("+ Menu 2 - Sous Menu");
  ASSERT_GE(mark.first, 0) << screen->Dump();
  Control& tree = *KYTreeView::Arbre();
  kd.AppEnCours() = "Menu";
  EXPECT_TRUE(
      ClicArbreMenu(tree, (mark.second - metrics::ColumnOf(tree.InnerScreenLeft()) + 0.5) * 120,
                    (mark.first - metrics::RowOf(tree.InnerScreenTop()) + 0.5) * 240, 1, false));
  EXPECT_TRUE(tv.NoeudDev("[0,2,2,1]"));
  EXPECT_FALSE(ClicArbreMenu(*main, 0, 0, 1, false));
}

TEST_F(MenuPromptTest, AModuleWithoutItsSecondSharpIsAnAnomaly) {
  WriteAppMenu({"[A,1,[Bad,@#Schemorreconsba,BD]]"});
  screen->Type("bd");
  screen->Key(13);
  EXPECT_THROW(Run(), Ended);
  EXPECT_EQ(anomaly->message,
            KyAno::TexteAnoCom("La Spécification du Nom du Module d'Appel Avant celui du Nom du "
                               "Programme n'est Pas Séparée par un Dièse dans @ "
                               "Schemorreconsba@"_cp,
                               "GestMenu"));
}

TEST_F(MenuPromptTest, ADamagedMenuFileIsAnAnomalyThatShowsWhere) {
  WriteAppMenu({"[A,1,[a,@A]"});
  EXPECT_THROW(Run(), Ended);
  EXPECT_NE(anomaly->message.find("Erreur de Syntaxe dans le Menu"), std::string::npos)
      << anomaly->message;
}

}  // namespace
}  // namespace ky
