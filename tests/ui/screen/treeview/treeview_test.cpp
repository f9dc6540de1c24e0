// The tree view on the in-memory screen: nodes, expansion, selection, drawing with marks and
// pictures, scrolling, hit testing, and the members called by name.
#include <gtest/gtest.h>

#include "platform/base/cp1252.h"
#include "platform/screen/display.h"
#include "platform/screen/memory_screen.h"
#include "ui/screen/treeview/KYTreeView.h"

namespace ky {
namespace {

// The red component sits in the low byte of an Rgb and blue in the high one, so 0x800000 further
// down is a dark blue.
constexpr Rgb kRed = 0x0000FF;

// A one-line picture of text.
PictureRef Badge(const std::string& text) {
  // One cell per byte of text, so "[G]" gives a picture three columns wide and one row high.
  CellBuffer cells(static_cast<int>(text.size()), 1);
  cells.PutText(0, 0, text, TextStyle{});
  return std::make_shared<Picture>(cells);
}

class TreeViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The screen has to be installed before the main window is fetched, since the controls are
    // looked up from it.
    screen = &Display::Get().InstallMemoryScreen(60, 12);
    main = Display::Get().MainWindow();
    tree = main->Find("Menu");
    images = std::make_shared<ImageList>();
    // Nodes number these pictures from 1 in the order added: 1 draws "[G]", 2 draws "[P]", and 0
    // means no picture.
    images->Add(Badge("[G]"));
    images->Add(Badge("[P]"));
    // DefTreeView may put another control into tree and hides it, so the position, size and
    // visibility are set only afterwards.
    tv.DefTreeView(tree, images);
    tree->left = 0;
    tree->top = 0;
    // 40 columns of 120 twips by 5 rows of 240 twips.
    tree->width = 40 * 120;
    tree->height = 5 * 240;
    tree->visible = true;
  }
  void TearDown() override { tv.SupTreeView(*tree); }

  // The usual small tree: a root with two groups, the first with two programs.
  void Build() {
    // After the parent key, own key, text and picture number come the expanded flag, the colour
    // and the bold flag. A parent must be added before its children, as a node with an unknown
    // parent is dropped.
    tv.AjoutNoeud("", "r", "0 - Racine", 1, true, 0, true);
    tv.AjoutNoeud("r", "g1", "1 - Groupe", 1, true, kRed, true);
    tv.AjoutNoeud("g1", "p1", "1 - Prog A", 2, false, 0, false);
    tv.AjoutNoeud("g1", "p2", "2 - Prog B", 2, false, 0, false);
    // This group starts collapsed, so p3 is hidden and the six nodes give five lines, just filling
    // the tree's height.
    tv.AjoutNoeud("r", "g2", "2 - Autre", 1, false, 0, true);
    tv.AjoutNoeud("g2", "p3", "1 - Prog C", 0, false, 0, false);
  }
  // A row of the tree as shown, without its trailing blanks (the caption takes screen row 0).
  std::string Row(int row) {
    Display::Get().Refresh();
    std::string s = screen->RowBytes(row + 1).substr(0, 40);
    // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole string
    // is erased and the result is empty.
    return s.erase(s.find_last_not_of(' ') + 1);
  }
  const Cell& At(int column, int row) {
    Display::Get().Refresh();
    return screen->CellAt(column, row + 1);
  }

  KYTreeView tv;
  MemoryScreen* screen = nullptr;
  ControlRef main, tree;
  ImageListRef images;
};

TEST_F(TreeViewTest, DefTreeViewPutsAPictureBoxInPlaceOfAPropertiesOnlyControl) {
  EXPECT_EQ(tree->Kind(), ControlKind::kPicture);
  EXPECT_EQ(main->Find("Menu"), tree);
  EXPECT_EQ(KYTreeView::Arbre(), tree);
  ControlRef again = tree;
  // A copy is passed because the call can replace the reference it receives; the comparison then
  // shows that it did not.
  tv.DefTreeView(again, images);
  EXPECT_EQ(again, tree);  // a picture box is kept as it is
  EXPECT_FALSE(tree->visible);
}

TEST_F(TreeViewTest, NodesAreAddedUnderTheirParentsAndABlankParentMakesARoot) {
  tv.AjoutNoeud("  \t", "r", "0 - Racine", 1, false, 0, true);
  tv.AjoutNoeud("r", "c", "1 - Enfant", 2, false, 0, false);
  tv.AjoutNoeud("inconnu", "x", "perdu", 2, false, 0, false);
  EXPECT_EQ(tv.TexteNoeud("r"), "0 - Racine");
  EXPECT_EQ(tv.TexteNoeud("x"), "");
  EXPECT_FALSE(tv.NoeudFeuille("r"));
  EXPECT_TRUE(tv.NoeudFeuille("c"));
  EXPECT_FALSE(tv.NoeudDev("r"));
  EXPECT_TRUE(tv.NoeudRacine("r"));
  EXPECT_FALSE(tv.NoeudRacine("c"));
  EXPECT_FALSE(tv.NoeudRacine("x"));
  EXPECT_EQ(tv.NbLignesVisibles(), 1);
  tv.DeveloppeNoeud("r");
  EXPECT_TRUE(tv.NoeudDev("r"));
  EXPECT_EQ(tv.NbLignesVisibles(), 2);
  tv.ReduitNoeud("r");
  EXPECT_FALSE(tv.NoeudDev("r"));
}

TEST_F(TreeViewTest, ANodeBearingTheTextOfItsRootCountsAsARoot) {
  tv.AjoutNoeud("", "r", "Texte", 0, true, 0, false);
  tv.AjoutNoeud("r", "c", "Texte", 0, false, 0, false);
  // The node has a parent, yet its text equals the root's, and that alone makes it count as a
  // root.
  EXPECT_TRUE(tv.NoeudRacine("c"));
}

TEST_F(TreeViewTest, EachLineShowsIndentationMarkPictureAndText) {
  Build();
  EXPECT_EQ(Row(0), "- [G] 0 - Racine");
  EXPECT_EQ(Row(1), "   - [G] 1 - Groupe");
  EXPECT_EQ(Row(2), "        [P] 1 - Prog A");
  EXPECT_EQ(Row(3), "        [P] 2 - Prog B");
  EXPECT_EQ(Row(4), "   + [G] 2 - Autre");
  EXPECT_TRUE(At(9, 1).bold);                            // group text
  EXPECT_EQ(At(9, 1).fore, kRed);                        // in its colour
  EXPECT_FALSE(At(12, 2).bold);                          // program text
  // Six columns of indentation (three per level), two for the mark, four for the picture and its
  // blank, ten for "1 - Prog A": 22 × 120 = 2640 twips.
  EXPECT_EQ(tv.LargeurMax(), (6 + 2 + 4 + 10) * 120.0);  // the programs, two levels in
}

TEST_F(TreeViewTest, TheSelectionIsShownInReverseVideoBlueWithTheFocus) {
  Build();
  tv.SelectionNoeud("p2");
  EXPECT_EQ(At(12, 3).back, 0xC0C0C0);
  tv.ArbreFocus();
  EXPECT_EQ(At(12, 3).back, 0x800000);
  EXPECT_EQ(At(12, 3).fore, kWhite);
  EXPECT_EQ(At(11, 3).back, kWhite);  // the picture's blank is not selected
  EXPECT_EQ(tv.NoeudSelectionne(), "p2");
}

TEST_F(TreeViewTest, SelectingAHiddenNodeExpandsItsAncestorsAndScrollsToIt) {
  Build();
  tv.SelectionNoeud("p3");
  EXPECT_TRUE(tv.NoeudDev("g2"));
  // Six lines, five shown: the tree scrolled by one.
  EXPECT_EQ(Row(0), "   - [G] 1 - Groupe");
  // Without a picture no room is kept for one, so the text starts at column 8 instead of 12.
  EXPECT_EQ(Row(4), "        1 - Prog C");
  tv.SelectionNoeud("r");
  EXPECT_EQ(Row(0), "- [G] 0 - Racine");
}

TEST_F(TreeViewTest, CollapsingAnAncestorMovesTheSelectionUpToIt) {
  Build();
  tv.SelectionNoeud("p2");
  tv.ReduitNoeud("g1");
  EXPECT_EQ(tv.NoeudSelectionne(), "g1");
}

TEST_F(TreeViewTest, NeighboursFollowTheDrawnLinesAndStopAtTheEnds) {
  Build();
  EXPECT_EQ(tv.NoeudVoisin(1), "r");  // nothing selected: the first line
  tv.SelectionNoeud("g1");
  EXPECT_EQ(tv.NoeudVoisin(1), "p1");
  // Three lines below g1, counting p1 and p2, comes g2. Steps past either end stop at the first or
  // last drawn line, so the hidden p3 is never reached.
  EXPECT_EQ(tv.NoeudVoisin(3), "g2");
  EXPECT_EQ(tv.NoeudVoisin(-5), "r");
  EXPECT_EQ(tv.NoeudVoisin(50), "g2");
}

TEST_F(TreeViewTest, APointFindsTheNodeDrawnThereAndItsExpandMark) {
  Build();
  struct Case {
    int column, row;
    bool found;
    std::string key;
    bool mark;
  } cases[] = {
      {0, 0, true, "r", true},  {6, 0, true, "r", false},  {3, 1, true, "g1", true},
      {1, 1, false, "", false}, {8, 2, true, "p1", false}, {20, 4, true, "g2", false},
      {3, 4, true, "g2", true}, {0, 5, false, "", false},
  };
  for (const Case& c : cases) {
    std::string key;
    bool mark = false;
    // Half a cell is added to aim at the middle: column 3, row 1 becomes 420, 360 twips.
    // Indentation finds nothing, while the space right of the text, such as column 20 of row 4,
    // still belongs to the node.
    bool found = tv.NoeudSous((c.column + 0.5) * 120, (c.row + 0.5) * 240, key, mark);
    EXPECT_EQ(found, c.found) << c.column << "," << c.row;
    if (!found) continue;
    EXPECT_EQ(key, c.key) << c.column << "," << c.row;
    EXPECT_EQ(mark, c.mark) << c.column << "," << c.row;
  }
}

TEST_F(TreeViewTest, MembersAnswerByName) {
  Build();
  std::vector<Value> key{std::string("g1")};
  EXPECT_TRUE(AsBool(tv.CallByName("NoeudDev", key)));
  tv.CallByName("RéduitNoeud"_cp, key);
  EXPECT_FALSE(tv.NoeudDev("g1"));
  EXPECT_FALSE(AsBool(tv.CallByName("NoeudFeuille", key)));
  std::vector<Value> args{ObjectRef(tree)};
  tv.CallByName("SupTreeView", args);
  // Removing the tree clears the shared reference; TearDown then calls SupTreeView a second time
  // on the same control.
  EXPECT_EQ(KYTreeView::Arbre(), nullptr);
  EXPECT_FALSE(tree->visible);
}

}  // namespace
}  // namespace ky
