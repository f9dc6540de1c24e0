// The menu tree built from a menu list: paths and keys, node texts, colours, expansion, pictures
// and shortcuts, counts, and the anomalies of a damaged menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "shell/menu/menu_fixture.h"

namespace ky {
namespace {

class MenuTreeTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    kd.MemMenu("Menu Test", "Ecrit", "Ecritures");
    tree = main->Find("Menu");
    images = std::make_shared<ImageList>();
    images->Add(ImageTexte("Menu", kd.Blanc(), kd.Bleu()));
    images->Add(ImageTexte("Prog", kd.Magenta(), kd.Jaune()));
    ListeImagesMenu() = images;
    tv.DefTreeView(tree, images);
  }
  // Builds the tree of the whole menu around `joined`, the built-in system group last.
  void Build(const std::string& joined) {
    ArbreMenu(ListeMenu(joined + GroupeSystemeImplicite()), "[0]", "", larg, 360, nbmax, nodes,
              groups);
  }

  KYTreeView tv;
  ControlRef tree;
  ImageListRef images;
  std::int32_t larg = 0, nbmax = 0, nodes = 0, groups = 0;
  BracketListService bl;
};

TEST_F(MenuTreeTest, PathsAndKeysComeFromPositions) {
  Build("[A,1,[a1,@P1,A1],[G,2,#,[[C,Rouge],[D,True]],[g1,@G1],[g2,@G2,G2]]],[A,3]");
  struct Case {
    const char* path;
    const char* key;
    const char* text;
  } cases[] = {
      {"[0]", "[0,2]", "0 - Application Menu Test"},
      {"[0,1]", "[0,1,1]", "1 - Gestion des Entreprises et Paramètres Système"},
      {"[0,1,1,1]", "[0,1,1,1,@EntEnt]", "1 - Entrée et Modification des Entreprises"},
      {"[0,2]", "[0,2,1]", "2 - A"},
      {"[0,2,1]", "[0,2,1,@P1]", "1 - a1"},
      {"[0,2,2]", "[0,2,2,2]", "2 - G"},
      {"[0,2,2,2]", "[0,2,2,2,@G2]", "2 - g2"},
      {"[0,3]", "[0,3,3]", "3 - A"},  // the same label, another node
      {"[0,4,1]", "[0,4,1,@#Schemor#reconsba]",
       "1 - RECONSTRUCTION DES B-ARBRES ET COMPACTAGE DES FICHIERS"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CleArbre(c.path), c.key) << c.path;
    EXPECT_EQ(tv.TexteNoeud(c.key), std::string(ky::Utf8ToCp1252(c.text))) << c.path;
  }
  EXPECT_EQ(CleArbre("[0,9]"), "");
  EXPECT_EQ(bl.ProList(Menu().LChemins, 1), "[0]");
  EXPECT_EQ(bl.NbList(Menu().LChemins), bl.NbList(Menu().LCles));
  EXPECT_EQ(nodes, bl.NbList(Menu().LChemins));
  // Groups: root, 3 built-in, A, G, A, system.
  EXPECT_EQ(groups, 8);
  EXPECT_EQ(nbmax, 9);  // the programs of the system group
  EXPECT_TRUE(EstFils("[0,2]", "2"));
  EXPECT_FALSE(EstFils("[0,2]", "3"));
  EXPECT_FALSE(EstFils("[0,2]", ""));
  EXPECT_FALSE(EstFils("[0,2]", "a,b"));
}

TEST_F(MenuTreeTest, ExpansionColoursAndWeights) {
  Build("[A,1,[Sub,1,[s,@S]],[Open,1,#,[[D,True]],[o,@O]],[Shut,1,#,[[D,False],[X,y]],[t,@T]]]");
  EXPECT_TRUE(tv.NoeudDev("[0,2]"));       // the root
  EXPECT_TRUE(tv.NoeudDev("[0,2,1]"));     // a first-level group
  EXPECT_TRUE(tv.NoeudDev("[0,1,1]"));     // built-in first group: [D,True]
  EXPECT_FALSE(tv.NoeudDev("[0,1,1,1]"));  // deeper groups stay closed
  EXPECT_FALSE(tv.NoeudDev("[0,2,1,1]"));
  EXPECT_TRUE(tv.NoeudDev("[0,2,2,1]"));  // unless their attribute opens them
  EXPECT_FALSE(tv.NoeudDev("[0,3,1]"));   // the built-in system group: [D,False]
  tree->visible = true;
  tree->width = 90 * 120;
  tree->height = 10 * 240;
  tv.SelectionNoeud("[0,3,1]");
  Display::Get().Refresh();
  // The system group is drawn in dark grey and bold, its entry in black.
  bool seen = false;
  for (int row = 0; row < screen->Rows(); ++row) {
    const std::string bytes = screen->RowBytes(row);
    std::size_t at = bytes.find("3 - Système K-Y"_cp);
    if (at != std::string::npos) {
      seen = true;
      EXPECT_TRUE(screen->CellAt(static_cast<int>(at), row).bold);
      EXPECT_EQ(screen->CellAt(static_cast<int>(at), row).fore, kd.GrisFonce());
      EXPECT_EQ(bytes.substr(at - 7, 7), "+ Menu ");  // collapsed
    }
    at = bytes.find("1 - t");
    if (at != std::string::npos) {
      EXPECT_FALSE(screen->CellAt(static_cast<int>(at), row).bold);
    }
  }
  EXPECT_TRUE(seen);
}

TEST_F(MenuTreeTest, AGroupChosenClosesTheDeeperGroupsOpenedOutsideIt) {
  std::string g = "[G,1,[S1,1,[a,@A],[T,1,[t,@T]]]";
  for (int i = 2; i <= 9; ++i) g += ",[p" + std::to_string(i) + ",@P" + std::to_string(i) + "]";
  g += ",[S10,1,[b,@B]]]";
  Build(g);
  ActiveNoeud("[0,2,1,1]", "GestMenu");    // S1
  ActiveNoeud("[0,2,1,2,1]", "GestMenu");  // T inside S1: S1 stays open
  EXPECT_EQ(Menu().LOuverts, "[[0,2,1,1],[0,2,1,2,1]]");
  EXPECT_EQ(Menu().CheminCourant, "[0,2,1,2]");
  EXPECT_TRUE(tv.NoeudDev("[0,2,1,1]"));
  // S10's path begins with the same characters as S1's: S1 closes all the same.
  ActiveNoeud("[0,2,10,1]", "GestMenu");
  EXPECT_EQ(Menu().LOuverts, "[[0,2,10,1]]");
  EXPECT_FALSE(tv.NoeudDev("[0,2,1,1]"));
  EXPECT_FALSE(tv.NoeudDev("[0,2,1,2,1]"));
  EXPECT_TRUE(tv.NoeudDev("[0,2,10,1]"));
  EXPECT_EQ(tv.NoeudSelectionne(), "[0,2,10,1]");
  EXPECT_EQ(KySaisie().ListeClavierVirtuel().size(), 3u);  // Escape, "1", Home
  // A click on a closed group proposes its number in its parent; on a program, the same.
  ActiveNoeud("[0,2,1,1]", "Evenement");
  EXPECT_EQ(Menu().CheminCourant, "[0,2]");
  EXPECT_FALSE(tv.NoeudDev("[0,2,1,1]"));
  ActiveNoeud("[0,2,10,1,@B]", "Evenement");
  EXPECT_EQ(Menu().CheminCourant, "[0,2,10]");
  ActiveNoeud("[0,2,10,1,@B]", "GestMenu");
  EXPECT_EQ(Menu().CheminCourant, "[0,2,10,1]");
}

TEST_F(MenuTreeTest, ShortcutsGetTheirPicturesInOrder) {
  Build("[A,1,[a1,@P1,A1],[a2,@P2],[a3,@P3,,]]");
  EXPECT_EQ(Menu().LRaccourcis, "[EE,CE,LE,DE,P,GSI,RSI,A1,RBA,SF,ELF,ESF,DD,EDD,LBA,GPS,GPE]");
  EXPECT_EQ(Menu().LProgRacc,
            "[@EntEnt,@ChoixEnt,@ListEnt,@DupEnt,@EntPar,@GestSauvInt,@RecSauvInt,@P1,"
            "@#Schemor#reconsba,@#Schemor#entfic,@#Schemor#edtlfic,@#Schemor#ficapp,"
            "@#Schemor#entdom,@#Schemor#edtdom,@#Schemor#lectba,@#Schemor#genps,"
            "@#Schemor#genpe]");
  EXPECT_EQ(bl.ProList(Menu().LChemRacc, 8), "[0,2,1]");
  // Two pictures, then one per shortcut.
  EXPECT_EQ(images->Count(), 2 + 17);
  EXPECT_EQ(images->Image(10)->cells.RowBytes(0), " A1 ");
  EXPECT_EQ(images->Image(10)->cells.At(1, 0).fore, kd.Marron());
  EXPECT_EQ(images->Image(10)->cells.At(1, 0).back, kd.Blanc());
  EXPECT_EQ(images->Image(2)->cells.RowBytes(0), "Prog");
}

TEST_F(MenuTreeTest, ADuplicateShortcutIsAnAnomaly) {
  EXPECT_THROW(Build("[A,1,[a1,@Dup,EE]]"), Ended);
  EXPECT_EQ(
      anomaly->message,
      KyAno::TexteAnoCom("<@EE@> Pour Programme @Dup@ Raccourci déja Existant"_cp, "ArbreMenu"));
}

TEST_F(MenuTreeTest, AnElementThatIsNotAListIsAnAnomaly) {
  EXPECT_THROW(Build("[A,1,oops]"), Ended);
  EXPECT_EQ(anomaly->message, KyAno::TexteAnoCom("Atome <@oops@> Non Prévu"_cp, "ArbreMenu"));
}

// k groups each inside the one before: the innermost lies k levels below the root.
std::string Nested(int k) {
  std::string s;
  for (int i = 1; i <= k; ++i) s += (i > 1 ? ",[G" : "[G") + std::to_string(i) + ",1";
  return s + std::string(static_cast<std::size_t>(k), ']');
}

TEST_F(MenuTreeTest, AMenuDeeperThanTheLimitIsAnAnomalyNotACrash) {
  Build(Nested(kNiveauxMenu));
  std::string deepest = "[0,2";
  for (int i = 1; i < kNiveauxMenu; ++i) deepest += ",1";
  EXPECT_NE(CleArbre(deepest + "]"), "");
  Menu() = EtatMenu{};
  tv.DefTreeView(tree, images);
  EXPECT_THROW(Build(Nested(kNiveauxMenu + 1)), Ended);
  EXPECT_NE(anomaly->message.find("Menu Trop Profond"), std::string::npos) << anomaly->message;
}

TEST_F(MenuTreeTest, AMenuFileOfFiveThousandLevelsIsRefusedAtOnce) {
  const char* env = std::getenv("KY_SOURCE_DIR");
  const std::filesystem::path source =
      env != nullptr ? std::filesystem::path(env)
                     : std::filesystem::path(__FILE__).parent_path() / "../../..";
  std::filesystem::copy_file(source / "tests/fixtures/hostile/deep-nesting-5000.Men",
                             root_ + "/Cg/Menu/Cg.Men");
  std::string l;
  ChargeMenu(l);
  EXPECT_THROW(ArbreMenu(ListeMenu(l), "[0]", "", larg, 360, nbmax, nodes, groups), Ended);
  EXPECT_EQ(anomaly->message, KyAno::TexteAnoCom(
                                  "Menu Trop Profond : Plus de @20@ Niveaux en @[0,2" +
                                      [] {
                                        std::string p;
                                        for (int i = 1; i <= kNiveauxMenu; ++i) p += ",1";
                                        return p;
                                      }() +
                                      "]@",
                                  "ArbreMenu"));
}

TEST_F(MenuTreeTest, AnUnknownColourIsTheEntryEnginesAnomaly) {
  EXPECT_THROW(Build("[A,1,#,[[C,Violet]],[a,@A]]"), Ended);
  EXPECT_NE(anomaly->message.find("Violet"), std::string::npos);
}

}  // namespace
}  // namespace ky
