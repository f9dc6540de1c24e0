#include "platform/screen/compositor.h"

#include <gtest/gtest.h>

#include "platform/screen/main_window.h"

namespace ky {
namespace {

class CompositorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = BuildMainWindow(20, 6);
    window->caption = "Titre";
    kyp = window->Find("KyP");
    kyp->left = 240;  // two columns in
    kyp->width = 1200;
    kyp->height = 720;
    kyp->back_color = kWhite;
    kyp->Image().PutText(0, 0, "Compte", TextStyle{0x0000FF});
  }
  Frame Paint() { return Compose({window}, 20, 6); }

  ControlRef window;
  ControlRef kyp;
};

TEST_F(CompositorTest, CaptionRowThenSurfaceBelowIt) {
  Frame f = Paint();
  EXPECT_EQ(f.cells.RowBytes(0), " Titre              ");
  EXPECT_TRUE(f.cells.At(1, 0).bold);
  EXPECT_EQ(f.cells.RowBytes(1), "  Compte            ");
  EXPECT_EQ(f.cells.At(2, 1).fore, 0x0000FF);
  EXPECT_EQ(f.cells.At(2, 1).back, kWhite);
  EXPECT_EQ(f.cells.At(0, 1).back, 0xC0C0C0);  // the window around the surface
  EXPECT_EQ(f.cells.At(11, 3).back, kWhite);   // last column of the surface
  EXPECT_EQ(f.cells.At(12, 3).back, 0xC0C0C0);
  EXPECT_EQ(f.cells.At(2, 4).back, 0xC0C0C0);  // three rows high: rows 1 to 3
  EXPECT_FALSE(f.caret.visible);
}

// A caption too long for the terminal keeps the screen's title and the company: the parts
// between go first, then the title is shortened.
TEST(Caption, TooLongKeepsItsFirstAndLastParts) {
  const std::string full =
      "ENTREE DU PLAN COMPTABLE au 14/12/2026 - Logiciel Cg - Quorvane -  Code Ent 01 : ALPHA";
  struct Case {
    int room;
    std::string shown;
  } cases[] = {
      {200, full},
      {static_cast<int>(full.size()), full},
      {75, "ENTREE DU PLAN COMPTABLE au 14/12/2026 - Quorvane -  Code Ent 01 : ALPHA"},
      {62, "ENTREE DU PLAN COMPTABLE au 14/12/2026 -  Code Ent 01 : ALPHA"},
      // Then the date goes whole, before the title is shortened.
      {60, "ENTREE DU PLAN COMPTABLE -  Code Ent 01 : ALPHA"},
      {47, "ENTREE DU PLAN COMPTABLE -  Code Ent 01 : ALPHA"},
      {46, "ENTREE DU PLAN COMPTAB\x85 -  Code Ent 01 : ALPHA"},
      {40, "ENTREE DU PLAN C\x85 -  Code Ent 01 : ALPHA"},
      {10, "ENTREE DU "},
      {0, ""},
  };
  for (const Case& c : cases) {
    const std::string shown = FitCaption(full, c.room);
    EXPECT_EQ(shown, c.shown) << c.room;
    EXPECT_LE(shown.size(), static_cast<std::size_t>(std::max(c.room, 0))) << c.room;
  }
  // A date that does not end the title stays part of it.
  EXPECT_EQ(FitCaption("ETAT au 14/12 DES COMPTES - Logiciel - Code Ent 01 : ALPHA", 40),
            "ETAT au 14/12 DES\x85 - Code Ent 01 : ALPHA");
  // On the caption row of a narrow window.
  ControlRef w = BuildMainWindow(30, 4);
  w->caption = "LE TITRE LONG - Logiciel - Code Ent 01 : ALPHA";
  EXPECT_EQ(Compose({w}, 30, 4).cells.RowBytes(0), " LE TIT\x85 - Code Ent 01 : ALPHA");
}

// On the smallest terminal, a long screen title and a company name of 26 characters: the title
// stands whole, without the date, never cut in the middle of a word.
TEST(Caption, OnTheSmallestTerminalALongCompanyNameTakesTheDateFirst) {
  ControlRef w = BuildMainWindow(100, 30);
  w->caption =
      "Reconstruction des B-Arbres des Fichiers S\xE9lectionn\xE9s au 16/12/2026 - Quorvane -  "
      "Code Ent 01 : BOULANGERIE DUPONT ET FILS";
  std::string row = Compose({w}, 100, 30).cells.RowBytes(0);
  while (!row.empty() && row.back() == ' ') row.pop_back();
  EXPECT_EQ(row,
            " Reconstruction des B-Arbres des Fichiers S\xE9lectionn\xE9s -  Code Ent 01 : "
            "BOULANGERIE DUPONT ET FILS");
}

TEST_F(CompositorTest, PositionsSnapToTheNearestCellEdge) {
  ControlRef zone = window->Find("ZoneMessage");
  zone->visible = true;
  zone->back_color = 0x00FFFF;
  zone->left = 13 * 120 + 59;  // 13.49 columns: snaps to 13
  zone->top = 240 + 121;       // 1.5 rows below the inner top: snaps to row 2 + 1
  zone->width = 3 * 120;
  zone->height = 240;
  zone->Image().PutText(0, 0, "abc", {});
  Frame f = Paint();
  EXPECT_EQ(f.cells.RowBytes(3).substr(13, 3), "abc");
  EXPECT_EQ(f.cells.At(13, 3).back, 0x00FFFF);
  zone->left = 13 * 120 + 60;  // 13.5 columns: snaps to 14
  EXPECT_EQ(Paint().cells.RowBytes(3).substr(14, 3), "abc");
}

TEST_F(CompositorTest, HiddenControlsAndTheirChildrenAreNotPainted) {
  kyp->visible = false;
  ControlRef caret = window->Find("Caret");
  caret->visible = true;
  Frame f = Paint();
  EXPECT_EQ(f.cells.RowBytes(1), "                    ");
  EXPECT_FALSE(f.caret.visible);
}

TEST_F(CompositorTest, CaretIsTheCursorAtItsCell) {
  ControlRef caret = window->Find("Caret");
  caret->visible = true;
  caret->left = 3 * 120;
  caret->top = 2 * 240 - 45;  // three pixels above the line: still that line
  caret->insert_caret = true;
  Frame f = Paint();
  EXPECT_EQ(f.caret, (CaretState{3, 5, true, true}));
}

TEST_F(CompositorTest, ChildrenAreClippedToTheirContainer) {
  ControlRef frame = window->Find("CChoix");
  frame->visible = true;
  frame->left = 1200;
  frame->top = 0;
  frame->width = 840;
  frame->height = 480;
  frame->back_color = 0x00FF00;
  ControlRef page = window->Find("Choix", 0);
  page->visible = true;
  page->left = 120;
  page->top = -240;  // shifted up out of the frame: its first row is hidden
  page->width = 1200;
  page->height = 720;
  page->Image().PutText(0, 0, "line1", {});
  page->Image().PutText(0, 1, "line2", {});
  page->Image().PutText(0, 2, "line3", {});
  Frame f = Paint();
  EXPECT_EQ(f.cells.RowBytes(1).substr(10, 6), " line2");
  EXPECT_EQ(f.cells.RowBytes(2).substr(10, 6), " line3");
  EXPECT_EQ(f.cells.At(10, 1).back, 0x00FF00);
  EXPECT_EQ(f.cells.RowBytes(3).substr(10, 6), "      ");  // below the frame
  EXPECT_EQ(f.cells.At(17, 1).back, 0xC0C0C0);             // right of the frame

  ControlRef bar = window->Find("SurSel", 0);
  bar->visible = true;
  bar->left = 0;
  bar->top = 480;
  bar->width = 240;
  bar->height = 240;
  f = Paint();
  EXPECT_EQ(f.cells.At(11, 2).back, kBlack);  // reverse video over "li" of line3
  EXPECT_EQ(f.cells.At(11, 2).fore, kWhite);
  EXPECT_EQ(f.cells.At(13, 2).back, kWhite);
}

TEST_F(CompositorTest, ButtonsShowTheirCaptionCentred) {
  ControlRef ok = window->Find("OkChx");
  ok->visible = true;
  ok->caption = "&Ok";
  ok->left = 14 * 120;
  ok->top = 4 * 240;
  ok->width = 6 * 120;
  Frame f = Paint();
  EXPECT_EQ(f.cells.RowBytes(5).substr(14), "  Ok  ");
}

TEST_F(CompositorTest, DialogIsFramedAndHidesTheCaretBehindIt) {
  window->Find("Caret")->visible = true;
  ControlRef dlg = BuildDialog("Msg", "Info", 10 * 120, 4 * 240, 20 * 120, 6 * 240);
  dlg->AddNew(ControlKind::kLabel, "L")->caption = "Salut";
  dlg->Find("L")->width = 8 * 120;
  dlg->Find("L")->height = 240;
  Frame f = Compose({window, dlg}, 20, 6);
  EXPECT_EQ(f.cells.RowText(1).substr(0, 5), "  Com");
  EXPECT_EQ(f.cells.RowText(1).substr(5), "\u2554\u2550 Info \u2550\u2557     ");
  EXPECT_EQ(f.cells.RowBytes(2).substr(6, 7), "Salut  ");
  EXPECT_EQ(f.cells.RowText(4).substr(5, 3), "\u255A");
  EXPECT_FALSE(f.caret.visible);
}

}  // namespace
}  // namespace ky

namespace ky {
namespace {

TEST(ScrollBar, ClicksStepOrJumpWithinTheRange) {
  Control bar(ControlKind::kScrollBar, "ChoixB");
  bar.SetProperty("Min", std::int64_t{1});
  bar.SetProperty("Max", std::int64_t{101});
  bar.SetProperty("Valeur", std::int64_t{50});
  struct Case {
    int row;
    std::int64_t value;
  } cases[] = {{0, 49}, {11, 51}, {1, 1}, {10, 101}, {5, 45}, {-3, 49}, {40, 51}};
  for (const Case& c : cases) EXPECT_EQ(ScrollBarValueAt(bar, c.row, 12), c.value) << c.row;
  bar.SetProperty("Valeur", std::int64_t{101});
  EXPECT_EQ(ScrollBarValueAt(bar, 11, 12), 101);  // never past the end
  bar.SetProperty("Valeur", std::int64_t{1});
  EXPECT_EQ(ScrollBarValueAt(bar, 0, 12), 1);
}

}  // namespace
}  // namespace ky
