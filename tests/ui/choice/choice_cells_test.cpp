// Cell access of the list on screen: columns by title, cells read, written and redrawn.
#include <gtest/gtest.h>

#include "choice_fixture.h"
#include "platform/base/cp1252.h"

namespace ky {
namespace {

using choice::Mat;

// Checks that what a cell holds in the matrix and what the screen shows agree, or differ where
// they are meant to. Each test sets a list up with Open, writes or reads cells through a KyChoix,
// then compares ContenuMat with the characters read back from the in-memory screen. All KyChoix
// objects work on the one matrix returned by Mat(), so Open must come first. AfficheChaineChoix
// draws a visible cell at once, while AffecteDynamiqueChoix waits for ReaffichePageChoix. Open
// puts the number column in front, so the caller's first column is column 2.
class ChoiceCellsTest : public ChoiceTest {
 protected:
  // The text shown in the cell (line, column) of the window, as wide as the column.
  std::string ShownCell(int window_row, int column) {
    // Window rows count from 0 but columns from 1. Only 60 characters are read, so a column
    // starting beyond them makes substr throw.
    const auto& col = Mat().TabColMat[column];
    return WindowRow(window_row, 60)
        .substr(static_cast<std::size_t>(metrics::ColumnOf(col.GaucheCel)),
                static_cast<std::size_t>(metrics::ColumnOf(col.LargAff)));
  }
};

TEST_F(ChoiceCellsTest, ColumnsAreFoundByExactTitle) {
  Open("[[D,7,Ordre,,RF,B],[G,6,Jal,NF]]", "[[1,VT]]");
  KyChoix k;
  EXPECT_EQ(k.NoColChoix("No"), 1);
  EXPECT_EQ(k.NoColChoix("Ordre"), 2);
  EXPECT_EQ(k.NoColChoix("Jal"), 3);
  // Case counts in titles. The fixture's exit override throws Ended, which lets the test go on to
  // read the captured message.
  EXPECT_THROW(k.NoColChoix("ordre"), Ended);
  EXPECT_EQ(anomaly->message.rfind("<@ordre@> Non Trouvée"_cp, 0), 0u) << anomaly->message;
  EXPECT_NE(anomaly->message.find("RechNoColMat"), std::string::npos);
  // "D" puts the value against the right of its column, "G" against the left.
  EXPECT_EQ(WindowRow(0, 18), "   1       1  VT  ");
}

TEST_F(ChoiceCellsTest, OnlyTheLastWrittenColumnOfALineIsRedrawn) {
  Open("[[G,4,A],[G,4,B],[G,4,C],[G,4,D],[G,4,E]]",
       "[[a1,b1,c1,d1,e1],[a2,b2,c2,d2,e2],[a3,b3,c3,d3,e3]]");
  KyChoix k;
  k.AffecteDynamiqueChoix(2, 4, "XX");
  // ColModif holds one column per line, so 6 replaces 4: the redraw shows YY, while column 4 keeps
  // c2 on screen although the matrix holds XX.
  k.AffecteDynamiqueChoix(2, 6, "YY");
  EXPECT_EQ(ShownCell(1, 6), " e2  ");  // nothing redrawn yet
  k.ReaffichePageChoix();
  EXPECT_EQ(ShownCell(1, 4), " c2  ");
  EXPECT_EQ(ShownCell(1, 6), " YY  ");
  EXPECT_EQ(k.ContenuMat(2, 4), "XX");
  EXPECT_EQ(k.ContenuMat(2, 6), "YY");
  EXPECT_EQ(Mat().TabLigMat[2].ColModif, 6);
}

TEST_F(ChoiceCellsTest, WrittenCellOutsideTheWindowIsDrawnWhenShown) {
  std::string data = "[";
  for (int i = 1; i <= 60; ++i)
    data += std::string(i > 1 ? "," : "") + "[v" + std::to_string(i) + "]";
  data += "]";
  Open("[[G,4,V]]", data);
  KyChoix k;
  k.AfficheChaineChoix(50, 2, "NEW");  // outside the window: nothing to draw now
  k.ChangeLigneMat(50);
  EXPECT_EQ(choice::List().RepChoix, "50");
  float y = 0;
  std::int16_t i = 0;
  choice::PosLigneMat(50, y, i);
  EXPECT_EQ(ShownCell(metrics::RowOf(y), 2), " NEW  ");
}

TEST_F(ChoiceCellsTest, WiderValueKeepsTheLayout) {
  Open("[[G,2,V],[G,2,W]]", "[[a,b],[c,d]]");
  const float width = Mat().TabColMat[2].LargAff;
  Control& pic = *main->Find("Choix", 0);
  const double left = pic.left, pic_width = pic.width;
  KyChoix k;
  k.AfficheChaineChoix(1, 2, "LONG");  // runs over the next column
  EXPECT_FLOAT_EQ(Mat().TabColMat[2].LargAff, width);
  EXPECT_EQ(WindowRow(0, 13), "   1  LONGb  ");
  k.AfficheChaineChoix(2, 2, "LONGER THAN THE LIST");  // cut at the picture's edge
  // LONG stopped just before b; this longer text also covers d.
  EXPECT_EQ(WindowRow(1, 13), "   2  LONGER ");
  EXPECT_DOUBLE_EQ(pic.left, left);
  EXPECT_DOUBLE_EQ(pic.width, pic_width);
  EXPECT_EQ(k.ContenuMat(2, 2), "LONGER THAN THE LIST");
}

TEST_F(ChoiceCellsTest, PlaceOfACellForEditing) {
  Open("[[G,4,A],[D,6,B]]", "[[x,y],[z,w]]");
  std::int16_t c = 0;
  std::string contenu;
  float y = 0, x = 0, l = 0;
  std::int16_t i = 0;
  choice::PosCelMat("B", 2, c, contenu, y, x, l, i);
  const auto& col = Mat().TabColMat[3];
  EXPECT_EQ(c, 3);
  EXPECT_EQ(contenu, "w");
  EXPECT_FLOAT_EQ(x, col.GaucheCel + 7 * kd.TPx());
  // Starting 7 units in and 9 narrower, the field ends 2 units before the column's right edge.
  EXPECT_FLOAT_EQ(l, col.LargAff - 9 * kd.TPx());
  EXPECT_EQ(metrics::RowOf(y), 1);  // centred on line 2, inside its page picture
  EXPECT_EQ(i, 0);
}

TEST_F(ChoiceCellsTest, CellsOutsideTheListAreLeftAlone) {
  Open("[[G,4,V]]", "[[a],[b]]");
  KyChoix k;
  EXPECT_EQ(k.ContenuMat(3, 1), "");
  EXPECT_EQ(k.ContenuMat(1, 9), "");
  EXPECT_EQ(k.ContenuMat(0, 0), "");
  k.AfficheChaineChoix(7, 2, "x");
  k.AfficheChaineChoix(1, 5, "x");
  k.ChangeLigneMat(0);
  k.ChangeLigneMat(3);
  EXPECT_EQ(Mat().LigneCour, 1);
  EXPECT_EQ(k.ContenuMat(1, 2), "a");
}

TEST_F(ChoiceCellsTest, MembersByName) {
  Open("[[G,4,Jal]]", "[[VT],[AC]]");
  auto k = std::make_shared<KyChoix>();
  EXPECT_EQ(AsLong(CallByNameV(k, "nocolchoix", {std::string("Jal")})), 2);
  CallByNameV(k, "AffecteDynamiqueChoix", {std::int64_t{2}, std::int64_t{2}, std::string("OD")});
  CallByNameV(k, "RéaffichePageChoix"_cp, {});
  EXPECT_EQ(AsText(CallByNameV(k, "ContenuMat", {std::int64_t{2}, std::int64_t{2}})), "OD");
  EXPECT_TRUE(AsBool(CallByNameV(k, "AutoriseFermeture", {})));
  // The answer follows the mode at the time of the call: SetUp's "D" allows closing, "G" refuses
  // it.
  choice::List().ModeChoix = "G";
  EXPECT_FALSE(k->AutoriseFermeture());
}

}  // namespace
}  // namespace ky
