// Page memory and page display: the cutting of lines into pages, the window of lines, the
// geometry of line boundaries, and a long list set up and paged through.
#include <gtest/gtest.h>

#include "choice_fixture.h"
#include "platform/base/cp1252.h"

namespace ky {
namespace {

using choice::Mat;
constexpr double kRow = metrics::kTwipsPerRow;

std::string Lines(int n) {
  std::string data = "[";
  for (int i = 1; i <= n; ++i) {
    if (i > 1) data += ',';
    data += "[L" + std::to_string(i) + "]";
  }
  return data + "]";
}

class ChoicePagesTest : public ChoiceTest {};

TEST_F(ChoicePagesTest, ShortListIsOnePageWithoutScrollBar) {
  Open("[[G,3,V]]", Lines(3));
  auto& m = Mat();
  EXPECT_FLOAT_EQ(m.HautFen, 3 * kRow);
  EXPECT_EQ(m.NbPagesMat, 1);
  EXPECT_FALSE(main->Find("ChoixB")->visible);
  Control& frame = *main->Find("CChoix");
  EXPECT_DOUBLE_EQ(frame.height, 3 * kRow);
  EXPECT_DOUBLE_EQ(frame.width, choice::LargeurMat() + m.LargSel);
  EXPECT_TRUE(frame.visible);
  // Titles on the entry surface's first row, lines under them.
  Display::Get().Refresh();
  EXPECT_EQ(screen->RowBytes(FrameRow(-1)).substr(PictureColumn(), 9), "  No  V  ");
  EXPECT_EQ(WindowRow(2, 9), "   3  L3 ");
}

TEST_F(ChoicePagesTest, EmptyListHasOneEmptyPage) {
  Open("[[G,3,V]]", "[]");
  auto& m = Mat();
  EXPECT_FLOAT_EQ(m.HautFen, 0);
  ASSERT_EQ(m.NbPagesMat, 1);
  EXPECT_FLOAT_EQ(m.TabPageMat[1].Haut, 0);
  EXPECT_EQ(m.TabPageMat[1].LigFin, 0);
  EXPECT_FALSE(main->Find("ChoixB")->visible);
}

TEST_F(ChoicePagesTest, PagesCloseOnTheLineThatDoesNotFit) {
  Open("[[G,3,V]]", Lines(100));
  auto& m = Mat();
  const double page = 1024.0 * kd.TPy();
  EXPECT_EQ(m.HautMaxPage, page);
  ASSERT_EQ(m.NbPagesMat, 2);
  EXPECT_FLOAT_EQ(m.TabPageMat[1].Haut, page);
  EXPECT_EQ(m.TabPageMat[1].LigFin, 65);  // the line that opened page 2
  EXPECT_EQ(m.TabPageMat[1].NbLig, 65);
  EXPECT_FLOAT_EQ(m.TabPageMat[2].Haut, 36 * kRow);
  EXPECT_DOUBLE_EQ(m.TabPageMat[2].Bas, 100 * kRow);
  EXPECT_EQ(m.TabPageMat[2].LigFin, 100);
  Control& bar = *main->Find("ChoixB");
  EXPECT_TRUE(bar.visible);
  EXPECT_EQ(AsLong(bar.Property("Max")), 100);

  EXPECT_EQ(choice::PageChoix(64), 1);
  EXPECT_EQ(choice::PageChoix(65), 1);  // found on the page before its own
  EXPECT_EQ(choice::PageChoix(66), 2);

  // Shown at the top of the window, line 65 is at the top of the lower picture.
  m.PremLigFen = 65;
  m.DernLigFen = 84;
  choice::AffPageMat();
  EXPECT_DOUBLE_EQ(main->Find("Choix", 0)->top, -page);
  EXPECT_DOUBLE_EQ(main->Find("Choix", 1)->top, 0);
  EXPECT_EQ(WindowRow(0, 10), "   65  L65");
  EXPECT_EQ(WindowRow(19, 10), "   84  L84");
}

TEST_F(ChoicePagesTest, WindowOnAShortLastPageEndsWithTheList) {
  Open("[[G,3,V]]", Lines(70));
  auto& m = Mat();
  m.PremLigFen = 66;
  m.DernLigFen = 70;
  choice::AffPageMat();
  EXPECT_EQ(m.PremLigFen, 51);
  EXPECT_EQ(m.DernLigFen, 70);
  EXPECT_EQ(WindowRow(0, 9), "  51  L51");
  EXPECT_EQ(WindowRow(19, 9), "  70  L70");
}

TEST_F(ChoicePagesTest, LineBoundaries) {
  Open("[[G,3,V]]", Lines(100));
  // Half-way between two bottoms: the upper boundary.
  EXPECT_EQ(choice::RechLigneY(1, 100, 1.5 * kRow), 1);
  EXPECT_EQ(choice::RechLigneY(1, 100, 1.6 * kRow), 2);
  EXPECT_EQ(choice::RechLigneY(1, 100, 0.4 * kRow), 0);
  EXPECT_EQ(choice::RechLigneY(1, 100, 500 * kRow), 100);
  EXPECT_EQ(choice::LigneAvant(50, 1e9f), 1);
  EXPECT_EQ(choice::LigneAvant(50, 20 * kRow), 31);
  EXPECT_EQ(choice::LigneApres(50, 20 * kRow), 69);
  EXPECT_DOUBLE_EQ(choice::HautLignes(31, 50), 20 * kRow);
  EXPECT_DOUBLE_EQ(choice::HautLignes(50, 31), 0);
}

TEST_F(ChoicePagesTest, LineTallerThanAPageGetsAPageOfItsOwn) {
  std::string tall = "[";
  for (int i = 0; i < 70; ++i) tall += (i ? ",x" : "x");
  tall += "]";
  Open("[[G,3,V]]", "[[" + tall + "],[b]]");
  auto& m = Mat();
  ASSERT_GE(m.NbPagesMat, 3);
  EXPECT_FLOAT_EQ(m.TabPageMat[1].Haut, 0);
  EXPECT_EQ(m.TabPageMat[1].LigFin, 1);
  EXPECT_FLOAT_EQ(m.TabPageMat[2].Haut, 70 * kRow);
  EXPECT_EQ(choice::PageChoix(1), 1);
  EXPECT_EQ(choice::PageChoix(2), 2);  // found on the page before its own, page 3
}

TEST_F(ChoicePagesTest, LineBeyondEveryPageIsAnAnomaly) {
  Open("[[G,3,V]]", Lines(5));
  EXPECT_THROW(choice::PageChoix(6), Ended);
  EXPECT_EQ(anomaly->message.rfind("No de Page Non Trouvé pour le No de Ligne @6"_cp, 0), 0u)
      << anomaly->message;
}

// A list far beyond 32 767 lines is set up, and page down walks it to its last line with the
// current line always inside the window and shown with its number.
TEST_F(ChoicePagesTest, HundredThousandLinesArePagedThrough) {
  constexpr int kLines = 100000;
  UseScreen(24, 40);  // as wide as the list: each display composes few cells
  std::string data;
  data.reserve(static_cast<std::size_t>(kLines) * 24);
  data += "[";
  for (int i = 1; i <= kLines; ++i) {
    if (i > 1) data += ',';
    data += "[C" + std::to_string(i) + ",12.50]";
  }
  data += "]";
  Open("[[G,9,Compte],[D,8,Montant]]", data, false, "[]", 36);
  auto& m = Mat();
  ASSERT_EQ(m.NbLigMat, kLines);
  EXPECT_EQ(m.NbPagesMat, (kLines + 63) / 64);
  EXPECT_EQ(m.TabPageMat[m.NbPagesMat].LigFin, kLines);

  std::int32_t steps = 0;
  std::int32_t previous = m.LigneCour;
  while (m.LigneCour < kLines) {
    const std::int32_t next = choice::LignePageMat("B");
    ASSERT_GT(next, previous);
    choice::AffLigneMat(next, true, true, false);
    ASSERT_EQ(m.LigneCour, next);
    ASSERT_LE(m.PremLigFen, next);
    ASSERT_GE(m.DernLigFen, next);
    ASSERT_LE(static_cast<float>(choice::HautLignes(m.PremLigFen, m.DernLigFen)), m.HautFen);
    if (++steps % 97 == 0 || next == kLines) {
      float y = 0;
      std::int16_t i = 0;
      choice::PosLigneMat(next, y, i);
      const std::string shown = WindowRow(metrics::RowOf(y), 8);
      ASSERT_NE(shown.find(std::to_string(next)), std::string::npos) << next << ": " << shown;
    }
    previous = next;
  }
  EXPECT_EQ(m.DernLigFen, kLines);
  EXPECT_EQ(choice::LignePageMat("B"), kLines);
  // And page up goes back to line 1.
  while (m.LigneCour > 1) choice::AffLigneMat(choice::LignePageMat("H"), true, true, false);
  EXPECT_EQ(m.PremLigFen, 1);
  EXPECT_EQ(choice::List().RepChoix, "1");
}

// A list whose lines are given on demand shows, wherever its window stands, the rows the same
// list given whole shows; paged down to its end and back, it keeps the cells of the pages near
// its window only and asks for each line a bounded number of times; a cell the application wrote
// survives its page being dropped.
class ChoiceOnDemandTest : public ChoicePagesTest {
 protected:
  static std::string Line(std::int32_t n) {
    return "[C" + std::to_string(n) + "," + std::to_string(n % 97) + ".50,[L" + std::to_string(n) +
           "]]";
  }
  void OpenOnDemand(std::int32_t lines, int rows) {
    choice::List().Source = [this](std::int32_t n) {
      ++asked;
      return Line(n);
    };
    choice::List().NbSource = lines;
    const std::string header = "[[D,0,No,NF],[G,9,Compte],[D,8,Montant],[G,8,Libell\xE9]]";
    choice::InitMat(header, kd.GrisTresClair(), kd.Bleu(), lines);
    choice::RemplitMat("[]", false, "[]");
    float h = static_cast<float>(rows * metrics::kTwipsPerRow);
    choice::MemPagesMat(h, "");
    choice::AffLigneMat(1, true, false, false);
  }
  void OpenWhole(std::int32_t lines, int rows) {
    std::string data = "[";
    for (std::int32_t n = 1; n <= lines; ++n) data += (n > 1 ? "," : "") + Line(n);
    Open("[[G,9,Compte],[D,8,Montant],[G,8,Libell\xE9]]", data + "]", false, "[]", rows);
  }
  // Every row of the list window.
  std::vector<std::string> Window(int rows) {
    std::vector<std::string> out;
    for (int r = 0; r < rows; ++r) out.push_back(WindowRow(r, 40));
    return out;
  }
  std::int64_t asked = 0;
};

TEST_F(ChoiceOnDemandTest, ShowsTheRowsOfTheWholeList) {
  constexpr std::int32_t kLines = 3000;
  const std::vector<std::int32_t> jumps = {1, 2, 64, 65, 700, 1500, 2999, 3000, 1, 1300};
  std::vector<std::vector<std::string>> whole, onDemand;
  OpenWhole(kLines, 20);
  for (std::int32_t n : jumps) {
    choice::AffLigneMat(n, true, true, false);
    whole.push_back(Window(20));
  }
  ScrollBarHelper::VidePages();
  OpenOnDemand(kLines, 20);
  EXPECT_TRUE(Mat().CelMat.empty());
  for (std::int32_t n : jumps) {
    choice::AffLigneMat(n, true, true, false);
    onDemand.push_back(Window(20));
  }
  ASSERT_EQ(onDemand.size(), whole.size());
  for (std::size_t k = 0; k < whole.size(); ++k) {
    EXPECT_EQ(onDemand[k], whole[k]) << "line " << jumps[k];
  }
  EXPECT_NE(whole[4][0].find("C"), std::string::npos);
}

TEST_F(ChoiceOnDemandTest, PagedThroughInBoundedMemory) {
  constexpr std::int32_t kLines = 100'000;
  OpenOnDemand(kLines, 36);
  auto& m = Mat();
  ASSERT_EQ(m.NbLigMat, kLines);
  // The layout reads each line once; the first two pages are drawn.
  EXPECT_LE(asked, kLines + 2 * 64);
  EXPECT_TRUE(m.CelMat.empty());
  // Written on line 5, then shown again after its page was dropped.
  choice::EcrireCelMat(5, 2, "ECRIT");
  choice::AffCelModifMat();
  asked = 0;
  std::size_t most = 0;
  std::int32_t steps = 0;
  auto check = [&](std::int32_t n) {
    most = std::max(most, m.Rangees.size());
    ASSERT_LE(m.Rangees.size(), 4u * 64u);
    if (++steps % 211 == 0 || n == kLines || n == 1) {
      float y = 0;
      std::int16_t i = 0;
      choice::PosLigneMat(n, y, i);
      const std::string shown = WindowRow(metrics::RowOf(y), 40);
      ASSERT_NE(shown.find(" " + std::to_string(n) + " "), std::string::npos) << shown;
      ASSERT_NE(shown.find("C" + std::to_string(n) + " "), std::string::npos) << shown;
      ASSERT_NE(shown.find("L" + std::to_string(n) + " "), std::string::npos) << shown;
    }
  };
  while (m.LigneCour < kLines) {
    choice::AffLigneMat(choice::LignePageMat("B"), true, true, false);
    check(m.LigneCour);
  }
  EXPECT_EQ(m.DernLigFen, kLines);
  while (m.LigneCour > 1) {
    choice::AffLigneMat(choice::LignePageMat("H"), true, true, false);
    check(m.LigneCour);
  }
  EXPECT_EQ(m.PremLigFen, 1);
  EXPECT_GT(most, 0u);
  // Each line drawn on the way down and again on the way up, a few pages at a time.
  EXPECT_LE(asked, 3 * kLines);
  EXPECT_EQ(choice::LireCelMat(5, 2), "ECRIT");
  EXPECT_NE(WindowRow(4, 40).find("ECRIT"), std::string::npos) << WindowRow(4, 40);
  EXPECT_EQ(choice::LireCelMat(6, 2), "C6");
}

}  // namespace
}  // namespace ky
