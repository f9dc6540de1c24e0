// The current line: how the window of lines follows it, page keys, marks beside the lines, and
// lines picked with the mouse or the scroll bar.
#include <gtest/gtest.h>

#include "choice_fixture.h"

namespace ky {
namespace {

using choice::AffLigneMat;
using choice::Mat;

std::string Lines(int n) {
  std::string data = "[";
  for (int i = 1; i <= n; ++i)
    data += std::string(i > 1 ? "," : "") + "[L" + std::to_string(i) + "]";
  return data + "]";
}

// The characters waiting on the virtual keyboard, and its last key code.
std::string Typed() {
  std::string out;
  for (auto [code, typed] : KySaisie().ListeClavierVirtuel()) {
    if (typed) out += static_cast<char>(code);
  }
  return out;
}
int LastKey() {
  const auto& q = KySaisie().ListeClavierVirtuel();
  return q.empty() || q.back().second ? -1 : q.back().first;
}

class ChoiceLinesTest : public ChoiceTest {
 protected:
  void Window(int first, int last) {
    EXPECT_EQ(Mat().PremLigFen, first);
    EXPECT_EQ(Mat().DernLigFen, last);
  }
};

TEST_F(ChoiceLinesTest, FirstDisplayFillsTheWindowTrimmedWhenItWouldOverflow) {
  std::string data = Lines(100);
  choice::InitMat("[[D,0,No,NF],[G,3,V]]", 0, 0, 100);
  choice::RemplitMat(data, false, "[]");
  float h = 20.6f * metrics::kTwipsPerRow;  // the nearest boundary is line 21's, too low
  choice::MemPagesMat(h, "");
  AffLigneMat(1, true, false, false);
  Window(1, 20);
  EXPECT_EQ(Mat().LigneCour, 1);
}

TEST_F(ChoiceLinesTest, WindowMoves) {
  Open("[[G,3,V]]", Lines(100));
  Window(1, 20);
  // From the last visible line, one line down scrolls by one.
  AffLigneMat(20, true, true, false);
  AffLigneMat(21, true, true, false);
  Window(2, 21);
  // The line just below the window while another line is current: the window re-centres.
  AffLigneMat(1, true, true, false);
  Window(1, 20);
  AffLigneMat(5, true, true, false);
  AffLigneMat(21, true, true, false);
  Window(11, 30);
  // A far jump down shows the line about the middle; a far jump up, at the bottom.
  AffLigneMat(80, true, true, false);
  Window(70, 89);
  AffLigneMat(30, true, true, false);
  Window(11, 30);
  // Near the top of the list the window starts at the top.
  AffLigneMat(80, true, true, false);
  AffLigneMat(3, true, true, false);
  Window(1, 20);
  EXPECT_EQ(choice::List().RepChoix, "3");
}

// The last line asked for by the caller (a grid shown again on the window it had) ends the window
// of a jump down that it keeps in view; a jump to a line below it, or above its window, shows
// the line jumped to as any jump does (a grid reopened after a rule then asked for line 80 kept
// the window 31 to 50, line 80 current out of sight).
TEST_F(ChoiceLinesTest, ForcedLastLineEndsAJumpDownThatItKeepsInView) {
  struct Cas {
    int vers, premiere, derniere;
  };
  for (const Cas& c : {Cas{45, 31, 50}, Cas{31, 31, 50}, Cas{50, 31, 50}, Cas{80, 70, 89},
                       Cas{51, 41, 60}, Cas{30, 20, 39}}) {
    Open("[[G,3,V]]", Lines(100));
    choice::List().DLigneAff = 50;
    AffLigneMat(c.vers, true, true, false);
    Window(c.premiere, c.derniere);
    EXPECT_EQ(Mat().LigneCour, c.vers);
  }
}

TEST_F(ChoiceLinesTest, PageKeysStopAtTheEnds) {
  Open("[[G,3,V]]", Lines(100));
  EXPECT_EQ(choice::LignePageMat("H"), 1);
  EXPECT_EQ(choice::LignePageMat("B"), 20);
  AffLigneMat(100, true, true, false);
  Window(81, 100);
  EXPECT_EQ(choice::LignePageMat("B"), 100);
  EXPECT_EQ(choice::LignePageMat("H"), 81);
}

TEST_F(ChoiceLinesTest, CurrentLineImagesAndHighlight) {
  Open("[[G,3,V]]", Lines(30));
  choice::MarqueSel(4, "S", false);
  AffLigneMat(4, true, true, false);
  EXPECT_TRUE(main->Find("SelectSPImage")->visible);
  EXPECT_FALSE(main->Find("SelectImage")->visible);
  EXPECT_DOUBLE_EQ(main->Find("SelectSPImage")->top, 3 * metrics::kTwipsPerRow);
  Control& bar = *main->Find("SurSel", 0);
  EXPECT_TRUE(bar.visible);
  EXPECT_DOUBLE_EQ(bar.top, 3 * metrics::kTwipsPerRow);
  EXPECT_EQ(AsLong(main->Find("ChoixB")->Property("Valeur")), 4);
  // Without the highlight (grid mode) the bars are left as they are.
  AffLigneMat(5, false, true, false);
  EXPECT_DOUBLE_EQ(bar.top, 3 * metrics::kTwipsPerRow);
  EXPECT_TRUE(main->Find("SelectImage")->visible);
  EXPECT_FALSE(main->Find("SelectSPImage")->visible);
}

TEST_F(ChoiceLinesTest, MarksBesideSelectedLinesAndOneBeyondTheWindow) {
  Open("[[G,3,V]]", Lines(100));
  choice::MarqueSel(2, "S", false);
  choice::MarqueSel(21, "S", false);  // just below the window, partly visible
  choice::MarqueSel(40, "S", true);   // far below: no image
  ASSERT_EQ(Mat().NbMarques, 2);
  EXPECT_TRUE(main->Find("SP", 1)->visible);
  EXPECT_DOUBLE_EQ(main->Find("SP", 1)->top, 1 * metrics::kTwipsPerRow);
  EXPECT_TRUE(main->Find("SP", 2)->visible);
  EXPECT_DOUBLE_EQ(main->Find("SP", 2)->top, 20 * metrics::kTwipsPerRow);
  EXPECT_EQ(main->Find("SP", 3), nullptr);
  choice::DechargeMarques();
  EXPECT_EQ(main->Find("SP", 1), nullptr);
  EXPECT_NE(main->Find("SP", 0), nullptr);
}

TEST_F(ChoiceLinesTest, MousePicks) {
  Open("[[G,3,V]]", Lines(30));
  KySaisie ks;
  auto& s = choice::List();
  // A choice list: the number goes into the field; the same line again does nothing.
  choice::ChoixLigneSouris(7, true, false);
  EXPECT_EQ(s.RepChoix, "7");
  EXPECT_EQ(Mat().LigneCour, 7);
  EXPECT_EQ(Typed(), "7");
  ks.VideClavierVirtuel();
  choice::ChoixLigneSouris(7, true, false);
  EXPECT_TRUE(ks.ListeClavierVirtuel().empty());
  // Lines that do not exist are never picked.
  choice::ChoixLigneSouris(0, true, false);
  choice::ChoixLigneSouris(31, true, false);
  EXPECT_EQ(Mat().LigneCour, 7);
  EXPECT_TRUE(ks.ListeClavierVirtuel().empty());
  // A selection list: each click inverts the line's mark.
  s.GenreChoix = "S";
  choice::ChoixLigneSouris(9, true, false);
  choice::ChoixLigneSouris(9, true, false);
  choice::ChoixLigneSouris(10, true, false);
  EXPECT_EQ(choice::ListeSel(), "[10]");
  // A grid: the number and F12, a move to that line.
  s.GenreChoix = "C";
  s.ModeChoix = "G";
  choice::ChoixLigneSouris(12, false, false);
  EXPECT_EQ(Typed(), "12");
  EXPECT_EQ(LastKey(), kd.F12());
}

TEST_F(ChoiceLinesTest, ClicksOnThePicturesFindTheirLine) {
  Open("[[G,3,V]]", Lines(100));
  AffLigneMat(65, true, true, false);  // the window spans both pictures
  const auto& m = Mat();
  Control& upper = *main->Find("Choix", 0);
  Control& lower = *main->Find("Choix", 1);
  ASSERT_LT(upper.top + upper.height, m.HautFen);
  // The middle of the row of the first line shown by the lower picture.
  const std::int32_t first_lower = m.TabPageMat[1].LigFin;
  choice::ChoixSouris(1, 0.5f * metrics::kTwipsPerRow);
  EXPECT_EQ(m.LigneCour, first_lower);
  choice::ChoixSouris(0, static_cast<float>(-upper.top + 2.5 * metrics::kTwipsPerRow));
  EXPECT_EQ(m.LigneCour, m.PremLigFen + 2);
  (void)lower;
  // Another picture, or above line 1 when the window starts there: no line, nothing happens.
  const std::string field = choice::List().RepChoix;
  choice::ChoixSouris(7, 0);
  AffLigneMat(1, true, true, false);
  ASSERT_EQ(m.PremLigFen, 1);
  choice::List().RepChoix = field;
  choice::ChoixSouris(0, static_cast<float>(-upper.top - 10));
  EXPECT_EQ(m.LigneCour, 1);
  EXPECT_EQ(choice::List().RepChoix, field);
}

}  // namespace
}  // namespace ky
