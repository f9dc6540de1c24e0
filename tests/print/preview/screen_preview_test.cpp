// The screen preview end to end on the in-memory screen: a report computed on the screen, its
// pages shown while computed, then browsed with scripted keys; the rows on screen, the scroll
// bar and the pages loaded are checked after each key.
#include "print/preview/screen_preview.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>

#include "platform/base/cp1252.h"
#include "print/output/edition_fixture.h"

namespace ky {
namespace {

// An in-memory screen that plays one step each time the browsing waits for a key with nothing
// queued; once armed and out of steps it abandons the wait, so that a test never spins.
class ScriptScreen : public MemoryScreen {
 public:
  using Step = std::function<void(ScriptScreen&)>;
  ScriptScreen(int columns, int rows) : MemoryScreen(columns, rows) {}
  std::optional<InputEvent> Poll(int timeout_ms) override {
    if (armed && Pending() == 0 && KySaisie().ListeClavierVirtuel().empty()) {
      if (steps.empty()) {
        KyDec().AbandonSaisie() = true;
      } else {
        Step step = std::move(steps.front());
        steps.pop_front();
        step(*this);
      }
    }
    return MemoryScreen::Poll(timeout_ms);
  }
  bool armed = false;
  std::deque<Step> steps;
};

class PreviewTest : public EditionTest {
 protected:
  void SetUp() override {
    EditionTest::SetUp();
    auto s = std::make_unique<ScriptScreen>(100, 40);
    script = s.get();
    Display::Get().Install(std::move(s));
    screen = script;
    main = Display::Get().MainWindow();
    kd.FApp() = main;
    kd.KyF() = main->Find("KyP");
    Display::Get().SetSink(std::make_shared<KySaisieEvents>());
    preview::InstallScreenPreview();
  }

  // A screen report of `lines` lines "Lnnn", the page count shown after each page.
  void Compute(int lines) {
    ed.InitEdition("Ecran", "Portrait");
    for (int i = 1; i <= lines; ++i) {
      Line();
      char text[16];
      std::snprintf(text, sizeof text, "L%03d", i);
      std::string t = text;
      ed.EditionChaine(t, 0, false, 0, false, false);
    }
  }
  // The report line shown on the frame's first row ("" when none).
  std::string TopLine() {
    Display::Get().Refresh();
    const std::string row = screen->RowBytes(1);
    const auto at = row.find('L');
    return at == std::string::npos ? std::string() : row.substr(at, 4);
  }
  // The row of the frame that shows `text`, -1 when none.
  int FrameRowOf(const std::string& text) {
    Display::Get().Refresh();
    for (int r = 1; r <= 35; ++r) {
      if (screen->RowBytes(r).find(text) != std::string::npos) return r - 1;
    }
    return -1;
  }
  void Key(int vk) {
    script->steps.push_back([vk](ScriptScreen& s) { s.Key(vk); });
  }
  void Check(std::function<void()> check) {
    script->steps.push_back([check](ScriptScreen&) { check(); });
  }
  // Runs the browsing over the queued steps.
  void Browse() {
    script->armed = true;
    ed.FinEdition(false);
    script->armed = false;
    kd.AbandonSaisie() = false;
  }

  ScriptScreen* script = nullptr;
};

TEST_F(PreviewTest, PageKeysAndArrowsScrollTheReportWithinItsBounds) {
  Compute(100);  // 64 lines a page: pages 1 and 2
  struct Case {
    int key;              // 0: the view as the browsing opens
    std::int32_t valeur;  // the scroll bar afterwards
    std::string top;      // the line on the frame's first row
    std::int32_t page;    // the page of the upper picture
    std::int64_t loads;   // pages loaded so far
  };
  const std::vector<Case> cases = {
      {0, 1, "L001", 1, 2},          // pages 1 and 2 loaded
      {kd.FH(), 1, "L001", 1, 2},    // Up at the first line: nothing
      {kd.PB(), 36, "L036", 1, 2},   // one frame (35 lines) down
      {kd.PB(), 71, "L071", 2, 3},   // page 2 from its 7th line, nothing below it
      {kd.PB(), 100, "L094", 2, 3},  // last line: the last page no higher than its bottom
      {kd.PB(), 100, "L094", 2, 3},  // past the end: nothing
      {kd.FH(), 99, "L094", 2, 3},   // still against the page's bottom
      {kd.PH(), 64, "L064", 1, 5},   // page 1's last line, page 2 right below it
      {kd.FB(), 65, "L065", 2, 6},   // the last page: nothing below it
      {kd.PH(), 30, "L030", 1, 8},  {kd.F5(), 30, "L030", 1, 8},  // any other key: nothing
      {35, 100, "L094", 2, 9},  // End: the last line, the last page against its bottom
      {35, 100, "L094", 2, 9},  // End again: nothing
      {36, 1, "L001", 1, 11},   // Home: the first line
  };
  std::vector<std::string> failures;
  for (const Case& c : cases) {
    if (c.key != 0) Key(c.key);
    Check([&, c] {
      const preview::ViewState v = preview::View();
      const std::string top = TopLine();
      // The page below follows the upper one without a gap.
      if (c.top == "L064") {
        EXPECT_EQ(FrameRowOf("L065"), 1);
      }
      if (v.valeur != c.valeur || top != c.top || v.page_affichee != c.page || v.loads != c.loads) {
        failures.push_back("key " + std::to_string(c.key) + ": valeur " + std::to_string(v.valeur) +
                           " top " + top + " page " + std::to_string(v.page_affichee) + " loads " +
                           std::to_string(v.loads));
      }
    });
  }
  Key(kd.CR());
  Browse();
  EXPECT_TRUE(script->steps.empty());
  EXPECT_EQ(failures, std::vector<std::string>{});
  const preview::ViewState v = preview::View();
  EXPECT_EQ(v.min, 1);
  EXPECT_EQ(v.max, 100);
  EXPECT_EQ(v.frame_rows, 35);
  // The preview stays on screen after the output, until the device is cleared.
  EXPECT_TRUE(OnScreen("L030"));
  EXPECT_TRUE(OnScreen("Options"));
  ed.SupEdition();
  EXPECT_FALSE(OnScreen("L030"));
  EXPECT_EQ(preview::View().loads, 0);
}

TEST_F(PreviewTest, MembersByNameMoveTheViewAndSamePositionLoadsNothing) {
  Compute(100);
  auto device = std::make_shared<KyEdition>();
  Check([&] {
    CallByNameV(device, "VariationBarreDefilement", {std::int64_t{69}, std::string("L")});
    EXPECT_EQ(preview::View().valeur, 70);
    EXPECT_EQ(TopLine(), "L070");  // page 2 from its line 6
    EXPECT_EQ(preview::View().top_row, -5);
    const std::int64_t loads = preview::View().loads;
    CallByNameV(device, "Defilement", {});
    EXPECT_EQ(preview::View().loads, loads);
    CallByNameV(device, "VariationBarreDefilement", {std::int64_t{1}, std::string("X")});
    EXPECT_EQ(preview::View().valeur, 70);
    // The scroll bar moved by the mouse: the view follows its position.
    main->Find("Bimp")->SetProperty("Valeur", std::int64_t{3});
    CallByNameV(device, "Defilement", {});
    EXPECT_EQ(TopLine(), "L003");
  });
  Browse();  // out of steps: the wait is abandoned, which ends the browsing
  EXPECT_EQ(preview::View().valeur, 3);
  ed.SupEdition();
}

TEST_F(PreviewTest, PagesAreShownWhileComputedWithTheirCount) {
  std::vector<std::string> shown;
  ed.InitEdition("Ecran", "Portrait");
  for (int i = 1; i <= 150; ++i) {
    Line();
    char text[16];
    std::snprintf(text, sizeof text, "L%03d", i);
    std::string t = text;
    ed.EditionChaine(t, 0, false, 0, false, false);
    if (i == 66 || i == 130) {
      // The page just finished stays in front of the one being drawn.
      shown.push_back(TopLine());
      EXPECT_TRUE(OnScreen("Page Calculée "_cp + std::to_string(i / 64)));
    }
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"L001", "L065"}));
  Browse();
  EXPECT_EQ(KyEdition::StoredPages().size(), 3u);
  EXPECT_EQ(TopLine(), "L001");
  ed.SupEdition();
}

TEST_F(PreviewTest, AWideReportIsClippedToTheScreen) {
  ed.InitEdition("Ecran", "Portrait");
  Line();
  std::string left = "Gauche";
  ed.EditionChaine(left, 0, false, 0, false, false);
  std::string far = "Lointain";
  ed.EditionChaine(far, 150 * 120, false, 0, false, false);  // column 150
  Browse();
  EXPECT_TRUE(OnScreen("Gauche"));
  EXPECT_FALSE(OnScreen("Lointain"));
  ControlRef frame = main->Find("CImp");
  ASSERT_NE(frame, nullptr);
  EXPECT_LE(frame->width, 0.95 * 100 * 120);
  EXPECT_TRUE(main->Find("Bimp")->Showing());
  ed.SupEdition();
}

// On a larger terminal the frame takes the room: a report of 160 columns is shown whole on
// 180 columns, with no sideways scrolling left to do.
TEST_F(PreviewTest, AWideReportIsShownWholeOnALargeTerminal) {
  auto s = std::make_unique<ScriptScreen>(180, 50);
  script = s.get();
  Display::Get().Install(std::move(s));
  screen = script;
  main = Display::Get().MainWindow();
  kd.FApp() = main;
  kd.KyF() = main->Find("KyP");
  preview::InstallScreenPreview();
  ed.InitEdition("Ecran", "Portrait");
  Line();
  std::string left = "Gauche";
  ed.EditionChaine(left, 0, false, 0, false, false);
  std::string far = "Lointain";
  ed.EditionChaine(far, 150 * 120, false, 0, false, false);  // column 150
  Check([this] {
    Display::Get().Refresh();
    EXPECT_TRUE(OnScreen("Gauche")) << screen->Dump();
    EXPECT_TRUE(OnScreen("Lointain")) << screen->Dump();
    const preview::ViewState v = preview::View();
    EXPECT_EQ(v.first_column, 0);
    EXPECT_GE(v.frame_columns, 158);
  });
  Browse();
  ed.SupEdition();
}

TEST_F(PreviewTest, SideArrowsScrollAWideReportWithinItsEdges) {
  ed.InitEdition("Ecran", "Portrait");
  Line();
  std::string left = "Gauche";
  ed.EditionChaine(left, 0, false, 0, false, false);
  std::string far = "Lointain";
  ed.EditionChaine(far, 150 * 120, false, 0, false, false);  // column 150
  auto shows = [this](bool gauche, bool lointain, int first) {
    Check([this, gauche, lointain, first] {
      Display::Get().Refresh();
      EXPECT_EQ(OnScreen("Gauche"), gauche) << "first column " << first;
      EXPECT_EQ(OnScreen("Lointain"), lointain) << "first column " << first;
      preview::ViewState v = preview::View();
      if (first >= 0) {
        EXPECT_EQ(v.first_column, first);
      }
      EXPECT_EQ(v.valeur, 1);  // the lines do not move
    });
  };
  shows(true, false, 0);
  Key(37);  // already at the left edge: nothing
  shows(true, false, 0);
  Key(39);  // half a frame (94 columns: 95 % of the screen, less the bar) to the right
  shows(false, false, 47);
  Key(39);  // to the right edge: the far text comes in
  shows(false, true, -1);
  Key(39);  // past the right edge: nothing
  Check([this] {
    const preview::ViewState v = preview::View();
    EXPECT_EQ(v.frame_columns, 94);
    EXPECT_EQ(v.first_column + v.frame_columns, 150 + 8);  // stopped at the page's right edge
  });
  Key(37);
  Key(37);
  Key(37);
  shows(true, false, 0);
  Browse();
  ed.SupEdition();
}

TEST_F(PreviewTest, AnEmptyReportHasNoPreview) {
  ed.InitEdition("Ecran", "Portrait");
  script->armed = true;
  ed.FinEdition(true);
  script->armed = false;
  EXPECT_EQ(KyEdition::StoredPages().size(), 0u);
  EXPECT_FALSE(OnScreen("Options"));
  ControlRef frame = main->Find("CImp");
  EXPECT_TRUE(frame == nullptr || !frame->Showing());
}

// The printer output places the preview's frame at its first page too; the frame, empty, is
// hidden once the document is finished, before the message that names its file, so that the
// message stands over the program's screen.
TEST_F(PreviewTest, ThePrintersEmptyFrameIsHiddenBeforeTheDocumentIsDelivered) {
  ed.InitEdition("Imprimante", "Portrait");
  Line();
  std::string t = "L001";
  ed.EditionChaine(t, 0, false, 0, false, false);
  ControlRef frame = main->Find("CImp");
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->Showing());
  ed.FinEdition(false);
  EXPECT_FALSE(frame->Showing());
  ed.SupEdition();
}

}  // namespace
}  // namespace ky
