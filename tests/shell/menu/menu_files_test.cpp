// Reading of the menu files on files alone: header lines, joining of the application's and the
// system's parts, the built-in system group, firm-specific lines, trimming, and the shipped
// ledger menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "shell/menu/menu_fixture.h"

namespace ky {
namespace {

// One load of the menu: the lines written to the files, the application and firm they are read
// for, and the single list that must come out. The four header lines are not part of app_lines,
// since WriteAppMenu puts them in front.
struct LoadCase {
  const char* name;
  std::string app;   // application code
  std::string firm;  // KyDec.CodeAplSpecif
  std::vector<std::string> app_lines;
  // An empty vector is not the same as nullopt: it writes a system file without lines, and then
  // nothing is appended, not even the built-in group.
  std::optional<std::vector<std::string>> system_lines;  // nullopt: no system menu file
  std::string expected;
};

std::vector<LoadCase> LoadCases() {
  // Taken from the program itself, so the cases do not depend on its wording. It begins with the
  // comma that joins it to the application's part, hence substr(1) where that part is "[]".
  const std::string builtin = GroupeSystemeImplicite();
  // A line may start with a code between two "@". For the firm QRT, "@QRT@  ,[q,@Q,Q]" leaves
  // ",[q,@Q,Q]" and the @WLM@ line goes; for COM both go. The empty code "@@" is kept for every
  // firm, and without one.
  const std::vector<std::string> firm_app{"[A,1",         ",[a1,@P1,A1]", "@QRT@  ,[q,@Q,Q]",
                                          "@WLM@,[w,@W]", "@@,[c,@C]",    "]"};
  // In the system file the @QRT@ line is dropped even for the firm QRT, so [sq,@SQ] is in no
  // expected list, while the "@@" line stays.
  const std::vector<std::string> firm_sys{"[Sys,1", "@QRT@,[sq,@SQ]", "@@,[sc,@SC]", ",[s1,@S1]]"};
  return {
      {"NoSystemFileAddsTheBuiltInGroup",
       "Cg",
       "",
       {"[A,1", ",[a1,@P1,A1]", "]"},
       std::nullopt,
       "[A,1,[a1,@P1,A1]]" + builtin},
      {"SystemFileIsAppendedAfterAComma",
       "Cg",
       "",
       {"[A,1", ",[a1,@P1,A1]", "]"},
       std::vector<std::string>{"[Sys,1", ",[s1,@S1,S1]]"},
       "[A,1,[a1,@P1,A1]],[Sys,1,[s1,@S1,S1]]"},
      {"EmptyApplicationPartGivesTheSystemPartAlone",
       "Cg",
       "",
       {"[]"},
       std::vector<std::string>{"[Sys,1,[s1,@S1]]"},
       "[Sys,1,[s1,@S1]]"},
      {"EmptyApplicationPartGivesTheBuiltInGroupAlone",
       "Cg",
       "",
       {"[]"},
       std::nullopt,
       builtin.substr(1)},
      {"NoMenuLinesGiveTheSystemPartAlone",
       "Cg",
       "",
       {},
       std::vector<std::string>{"[S,1]"},
       "[S,1]"},
      {"EmptySystemFileAddsNothing", "Cg", "", {"[A,1]"}, std::vector<std::string>{}, "[A,1]"},
      {"SystemApplicationGetsNoSystemPart",
       "S",
       "",
       {"[A,1]"},
       std::vector<std::string>{"[Sys,1]"},
       "[A,1]"},
      {"PrefixedLinesKeptForTheFirmsCode", "Cg", "QRT", firm_app, firm_sys,
       "[A,1,[a1,@P1,A1],[q,@Q,Q],[c,@C]],[Sys,1,[sc,@SC],[s1,@S1]]"},
      {"PrefixedLinesDroppedForAnotherFirm", "Cg", "COM", firm_app, firm_sys,
       "[A,1,[a1,@P1,A1],[c,@C]],[Sys,1,[sc,@SC],[s1,@S1]]"},
      {"PrefixedLinesDroppedWithoutAFirm", "Cg", "", firm_app, std::nullopt,
       "[A,1,[a1,@P1,A1],[c,@C]]" + builtin},
      {"LinesAreTrimmedAtBothEnds",
       "Cg",
       "",
       {"   [A,1 \t", "\t  ,[a1,@P1] \x1A", "]  "},
       std::nullopt,
       "[A,1,[a1,@P1]]" + builtin},
  };
}

class MenuLoadTest : public MenuTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(MenuLoadTest, JoinsTheKeptLines) {
  const LoadCase& c = GetParam();
  kd.NomApp() = c.app;
  // The fixture points at Cg; the case of application "S" needs its own directory, the one
  // WriteAppMenu writes to.
  kd.DirProg() = root_ + "/" + c.app + "/";
  kd.CodeAplSpecif() = c.firm;
  WriteAppMenu(c.app_lines, c.app);
  if (c.system_lines) WriteSystemMenu(*c.system_lines);
  // Filled beforehand, so that the "[]" checked at the end proves that loading resets it.
  Menu().LOuverts = "[[0,2,3,1]]";
  std::string l;
  ChargeMenu(l);
  EXPECT_EQ(l, c.expected);
  EXPECT_EQ(Menu().LOuverts, "[]");
}

// GoogleTest builds the test names from this field, so each name must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MenuLoadTest, ::testing::ValuesIn(LoadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, HeaderLinesGiveTheMenuValuesAndTheTitle) {
  WriteLines(root_ + "/Cg/Menu/Cg.Men",
             {"Comptabilité Générale  "_cp, "Ecrit", "Ecritures", "ignorée"_cp, "[A,1]"});
  std::string l;
  ChargeMenu(l);
  EXPECT_EQ(kd.NomMenu(), "Comptabilité Générale"_cp);
  EXPECT_EQ(kd.FichierPrincipal(), "Ecrit");
  EXPECT_EQ(kd.NomFichierPrincipal(), "Ecritures");
  // rfind from position 0 tests the start only; what follows "au " in the caption is left
  // unchecked.
  EXPECT_EQ(main->caption.rfind("Comptabilité Générale au "_cp, 0), 0u) << main->caption;
  EXPECT_EQ(l, "[A,1]" + GroupeSystemeImplicite());
}

TEST_F(MenuTest, AMissingApplicationMenuFileIsAnAnomaly) {
  // The fixture creates the folder Cg/Menu but no file in it, so the load has to stop on the file
  // itself and name its path.
  EXPECT_THROW(
      {
        std::string l;
        ChargeMenu(l);
      },
      Ended);
  EXPECT_NE(anomaly->message.find("Cg/Menu/Cg.Men"), std::string::npos) << anomaly->message;
}

TEST_F(MenuTest, TheWholeMenuStartsWithTheBuiltInCompanyGroup) {
  WriteAppMenu({"[A,1]"});
  std::string l;
  ChargeMenu(l);
  BracketListService bl;
  const std::string whole = ListeMenu(l);
  ASSERT_TRUE(bl.EstListe(whole));
  EXPECT_EQ(bl.ProList(whole, 1), "Application Menu Test");
  EXPECT_EQ(bl.ProList(whole, 2), "2");
  EXPECT_EQ(bl.ProList(bl.ProList(whole, 3), 1),
            "Gestion des Entreprises et Paramètres Système"_cp);
  EXPECT_EQ(bl.ProList(whole, 4), "[A,1]");
  EXPECT_EQ(bl.ProList(bl.ProList(whole, 5), 1), "Système K-Y"_cp);
  EXPECT_EQ(bl.NbList(whole), 5);
  // Without any loaded part three elements remain: the title, the number and the companies' group.
  // The system group comes from ChargeMenu, not from ListeMenu.
  EXPECT_EQ(bl.NbList(ListeMenu("[]")), 3);
}

// The ledger's menu as shipped: CP1252, well formed, every shortcut once.
TEST_F(MenuTest, TheShippedLedgerMenuBuildsItsTree) {
  // Without the variable, the source root is found three folders above this test's own folder.
  const char* env = std::getenv("KY_SOURCE_DIR");
  const std::filesystem::path source =
      env != nullptr ? std::filesystem::path(env)
                     : std::filesystem::path(__FILE__).parent_path() / "../../..";
  std::filesystem::copy_file(source / "Menu/Cg.Men", root_ + "/Cg/Menu/Cg.Men");
  std::string l;
  ChargeMenu(l);
  EXPECT_EQ(kd.NomMenu(), "Comptabilité Générale"_cp);
  EXPECT_EQ(kd.FichierPrincipal(), "Ecrit");

  ControlRef tree = main->Find("Menu");
  KYTreeView().DefTreeView(tree, std::make_shared<ImageList>());
  std::int32_t larg = 0, nbmax = 0, nodes = 0, groups = 0;
  // Fills the lists of Menu() that the checks below read, and counts the nodes and groups it
  // makes.
  ArbreMenu(ListeMenu(l), "[0]", "", larg, 0, nbmax, nodes, groups);
  BracketListService bl;
  EXPECT_EQ(CleArbre("[0,2,1]"), "[0,2,1,@EntPC]");
  // PosListe gives 0 when the shortcut is absent, so the test stops there before using the
  // position. The shortcuts and their programs are parallel lists: the position of "PC" in one
  // gives "@EntPC" in the other.
  const std::int32_t pc = bl.PosListe(Menu().LRaccourcis, "PC");
  ASSERT_NE(pc, 0);
  EXPECT_EQ(bl.ProList(Menu().LProgRacc, pc), "@EntPC");
  EXPECT_NE(bl.PosListe(Menu().LProgRacc, "@#Schemor#reconsba"), 0);
  // Each node of the tree has its path in LChemins, so both counts must agree.
  EXPECT_EQ(nodes, bl.NbList(Menu().LChemins));
  EXPECT_GT(groups, 10);
}

}  // namespace
}  // namespace ky
