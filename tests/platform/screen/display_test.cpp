#include "platform/screen/display.h"

#include <gtest/gtest.h>

#include "platform/screen/main_window.h"
#include "platform/screen/memory_screen.h"

namespace ky {
namespace {

// Records the events it receives as text.
class Recorder : public EventSink {
 public:
  void KeyDown(int& vk, int& shift) override {
    log.push_back("down " + std::to_string(vk) + "," + std::to_string(shift));
    if (vk == zero_vk) vk = 0;
  }
  void KeyPress(int& ch) override { log.push_back("press " + std::to_string(ch)); }
  void MouseDown(Control& target, double x, double y, int button, bool dbl) override {
    log.push_back("mouse " + target.Label() + " " + std::to_string(int(x)) + "," +
                  std::to_string(int(y)) + " b" + std::to_string(button) + (dbl ? " dbl" : ""));
  }
  void Resize() override { log.push_back("resize"); }
  void CloseRequest() override { log.push_back("close"); }
  std::vector<std::string> log;
  int zero_vk = -1;
};

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = &Display::Get().InstallMemoryScreen(30, 10);
    sink = std::make_shared<Recorder>();
    Display::Get().SetSink(sink);
  }
  Display& d() { return Display::Get(); }
  MemoryScreen* screen = nullptr;
  std::shared_ptr<Recorder> sink;
};

TEST_F(DisplayTest, OneEventPerPassAndTypeAheadIsKept) {
  screen->Type("ab");
  screen->Key(116, kShift);
  EXPECT_TRUE(d().PumpOnce());
  EXPECT_EQ(sink->log, (std::vector<std::string>{"down 65,0", "press 97"}));
  EXPECT_EQ(screen->Pending(), 2u);
  EXPECT_TRUE(d().PumpOnce());
  EXPECT_TRUE(d().PumpOnce());
  EXPECT_FALSE(d().PumpOnce());  // nothing left: returns at once
  EXPECT_EQ(sink->log.back(), "down 116,1");
  EXPECT_EQ(sink->log.size(), 5u);
}

TEST(Keystrokes, TypedBytesGiveTheirKeys) {
  struct Case {
    unsigned char ch;
    KeyEvent key;
  } cases[] = {
      {'a', {'A', 0, 'a'}},     {'Q', {'Q', 0, 'Q'}},     {'5', {'5', 0, '5'}},
      {' ', {32, 0, 32}},       {',', {255, 0, ','}},     {0xE9, {255, 0, 0xE9}},
      {0x80, {255, 0, 0x80}},   {'\r', {13, 0, -1}},      {'\n', {13, 0, -1}},
      {'\t', {9, 0, -1}},       {0x7F, {8, 0, -1}},       {0x1B, {27, 0, -1}},
      {0x03, {'C', kCtrl, -1}}, {0x16, {'V', kCtrl, -1}}, {0x00, {0, 0, -1}},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyForChar(c.ch), c.key) << int(c.ch);
}

TEST_F(DisplayTest, KeyDownSetToZeroSwallowsTheKeyPress) {
  sink->zero_vk = 'X';
  screen->Type("x");
  screen->Type("\xE9");
  d().PumpOnce();
  d().PumpOnce();
  EXPECT_EQ(sink->log, (std::vector<std::string>{"down 88,0", "down 255,0", "press 233"}));
}

TEST_F(DisplayTest, CloseRequestsReachTheWindowAtTheNextPass) {
  Display::RequestClose();  // what the signal handler does
  EXPECT_TRUE(sink->log.empty());
  screen->Key(115, kAlt);  // Alt+F4
  screen->Key('Q', kCtrl);
  d().PumpOnce();
  EXPECT_EQ(sink->log, std::vector<std::string>{"close"});
  EXPECT_FALSE(Display::CloseRequested());
  d().PumpOnce();
  d().PumpOnce();
  EXPECT_EQ(sink->log, (std::vector<std::string>{"close", "close", "close"}));
}

TEST_F(DisplayTest, MouseIsHitTestedOnTheControlTree) {
  ControlRef w = d().MainWindow();
  ControlRef frame = w->Find("CChoix");
  frame->visible = true;
  frame->left = 1200;
  frame->top = 480;
  frame->width = 1200;
  frame->height = 1200;
  ControlRef page = w->Find("Choix", 1);
  page->visible = true;
  page->left = 120;
  page->top = 240;
  page->width = 960;
  page->height = 720;
  w->Find("SurSel", 1)->visible = true;  // the highlight bar does not catch clicks
  w->Find("SurSel", 1)->width = 960;
  w->Find("SurSel", 1)->height = 240;
  w->Find("SurSel", 1)->top = 240;
  // Frame inner top is screen row 1 + 2 = 3; page starts at row 4, column 11.
  screen->Click(12, 5);
  screen->Click(12, 5, 1, true);
  screen->Click(10, 3);  // the frame itself
  screen->Click(0, 0);   // the caption row: the main window
  for (int i = 0; i < 4; ++i) d().PumpOnce();
  EXPECT_EQ(sink->log, (std::vector<std::string>{
                           "mouse Choix(1) 180,360 b1", "mouse Choix(1) 180,360 b1 dbl",
                           "mouse CChoix 60,120 b1", "mouse Feuille_Application 60,-120 b1"}));
}

TEST_F(DisplayTest, SmallTerminalsAreTold) {
  EXPECT_TRUE(d().TooSmall());  // 30 × 10
  d().InstallMemoryScreen(100, 30);
  EXPECT_FALSE(d().TooSmall());
  d().InstallMemoryScreen(99, 30);  // the widest screens need 100 columns
  EXPECT_TRUE(d().TooSmall());
  d().InstallMemoryScreen(120, 29);
  EXPECT_TRUE(d().TooSmall());
}

TEST_F(DisplayTest, ResizeFitsTheMainWindow) {
  screen->ResizeTo(120, 50);
  d().PumpOnce();
  EXPECT_EQ(sink->log, std::vector<std::string>{"resize"});
  EXPECT_EQ(d().MainWindow()->width, 14400);
  EXPECT_EQ(d().MainWindow()->ScaleHeight(), 49 * 240);
  d().PumpOnce();
  EXPECT_EQ(screen->Shown().cells.Columns(), 120);
}

// A window open when the terminal grows follows the screen's centre: one centred is centred
// again, another keeps its place from the centre; the frame shows each once, where it now is.
TEST_F(DisplayTest, WindowsOpenWhenTheTerminalIsResizedFollowItsCentre) {
  d().InstallMemoryScreen(100, 30);
  screen = dynamic_cast<MemoryScreen*>(&d().GetScreen());
  d().SetSink(sink);
  d().MainWindow();
  ControlRef centred =
      BuildDialog("Ano", "Anomalie", 40 * 120, 8 * 240, d().ScreenWidth(), d().ScreenHeight());
  CentreOnScreen(*centred);
  ControlRef placed =
      BuildDialog("Autre", "Autre", 20 * 120, 4 * 240, d().ScreenWidth(), d().ScreenHeight());
  placed->left = 5 * 120;
  placed->top = 2 * 240;
  d().Open(placed);
  d().Open(centred);
  d().Refresh();
  screen->ResizeTo(180, 50);
  d().PumpOnce();
  EXPECT_DOUBLE_EQ(centred->left, (180 - 40) * 120 / 2.0);
  EXPECT_DOUBLE_EQ(centred->top, (50 - 8) * 240 / 2.0);
  EXPECT_DOUBLE_EQ(placed->left, (5 + 40) * 120.0);
  EXPECT_DOUBLE_EQ(placed->top, (2 + 10) * 240.0);
  d().Refresh();
  int captions = 0;
  for (int r = 0; r < 50; ++r) {
    const std::string row = screen->RowBytes(r);
    if (row.find(" Anomalie ") == std::string::npos) continue;
    ++captions;
    EXPECT_EQ(r, 21);
    EXPECT_EQ(row.find(" Anomalie "), std::size_t{70 + (40 - 10) / 2});
  }
  EXPECT_EQ(captions, 1);
  // Shrunk again, the window is centred on the smaller screen.
  screen->ResizeTo(100, 30);
  d().PumpOnce();
  EXPECT_DOUBLE_EQ(centred->left, (100 - 40) * 120 / 2.0);
  EXPECT_DOUBLE_EQ(placed->left, 5 * 120.0);
}

TEST_F(DisplayTest, DialogReceivesEventsWhileOpen) {
  auto own = std::make_shared<Recorder>();
  ControlRef dlg = BuildDialog("Msg", "Message", 1200, 960, d().ScreenWidth(), d().ScreenHeight());
  dlg->sink = own;
  d().Open(dlg);
  EXPECT_EQ(&d().ActiveWindow(), dlg.get());
  screen->Key(13);
  screen->Key(115, kAlt);
  d().PumpOnce();
  d().PumpOnce();
  EXPECT_EQ(own->log, (std::vector<std::string>{"down 13,0", "close"}));
  EXPECT_TRUE(sink->log.empty());
  d().Close(*dlg);
  EXPECT_EQ(&d().ActiveWindow(), d().MainWindow().get());
}

TEST_F(DisplayTest, FrameIsShownOnlyWhenItChanges) {
  d().MainWindow()->caption = "Essai";
  d().PumpOnce();
  d().PumpOnce();
  EXPECT_EQ(screen->ShowCount(), 1);
  EXPECT_EQ(screen->RowText(0).substr(0, 6), " Essai");
  d().MainWindow()->Find("KyP")->Image().PutText(0, 0, "x", {});
  d().PumpOnce();
  EXPECT_EQ(screen->ShowCount(), 2);
  EXPECT_EQ(screen->RowBytes(1)[0], 'x');
}

}  // namespace
}  // namespace ky

namespace ky {
namespace {

class ScrollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = &Display::Get().InstallMemoryScreen(20, 6);  // five rows under the caption
    main = Display::Get().MainWindow();
    kyp = main->Find("KyP");
    kyp->width = 10 * 120;
    kyp->height = 12 * 240;  // taller than the terminal
    for (int r = 0; r < 12; ++r) kyp->Image().PutText(0, r, "L" + std::to_string(r + 1), {});
    caret = main->Find("Caret");
  }
  std::string Shown(int row) { return screen->RowBytes(row).substr(0, 3); }

  MemoryScreen* screen = nullptr;
  ControlRef main, kyp, caret;
};

TEST_F(ScrollTest, TallSurfaceScrollsToKeepTheCaretLineInView) {
  Display::Get().Refresh();
  EXPECT_EQ(Shown(1), "L1 ");  // the first line is shown first
  EXPECT_EQ(Shown(5), "L5 ");
  caret->visible = true;
  caret->left = 2 * 120;
  caret->top = 8 * 240;  // line 9
  Display::Get().Refresh();
  EXPECT_EQ(Shown(5), "L9 ");
  EXPECT_EQ(Shown(1), "L5 ");
  EXPECT_EQ(screen->Caret(), (CaretState{5, 2, true, false}));
  EXPECT_EQ(screen->RowText(0).substr(0, 1), " ");  // the caption row stays
  // Back up to line 3: the view follows; a click hits the line shown under it.
  caret->top = 2 * 240;
  Display::Get().Refresh();
  EXPECT_EQ(Shown(1), "L3 ");
  EXPECT_EQ(screen->Caret().row, 1);
  Display::Hit hit = Display::Get().HitTest(4, 2);
  EXPECT_EQ(hit.control, kyp.get());
  EXPECT_EQ(hit.y, 3 * 240 + 120);  // line 4
}

// A field placed past the screen's right edge: the view moves sideways to show the caret with
// what stands left of it, and comes back to column 1 once the caret is clear of the edge.
TEST_F(ScrollTest, WideSurfaceMovesSidewaysToKeepTheCaretInView) {
  kyp->width = 50 * 120;  // 20 columns on the screen
  kyp->height = 5 * 240;
  kyp->Image().PutText(0, 0, "L1", {});
  kyp->Image().PutText(30, 0, "Label", {});
  caret->visible = true;
  caret->top = 0;
  struct Case {
    int column;        // the caret's column on the surface
    int shown_column;  // where the screen shows it
    std::string row;   // the first cells of the row shown
  };
  for (const Case& c : {Case{5, 5, "L1 "}, Case{11, 11, "L1 "},  // clear of the edge
                        Case{36, 10, "   "},  // past the edge: in the middle, "Label" before it
                        Case{37, 11, "   "},  // further on inside the view moved: it stays
                        Case{47, 17, "Lab"},  // near the end of the surface: no further
                        Case{3, 3, "L1 "}}) {
    caret->left = c.column * 120;
    Display::Get().Refresh();
    SCOPED_TRACE(c.column);
    EXPECT_EQ(screen->Caret(), (CaretState{1, c.shown_column, true, false}));
    EXPECT_EQ(Shown(1), c.row);
    // The cell under the caret is hit where the screen shows it.
    Display::Hit hit = Display::Get().HitTest(c.shown_column, 1);
    EXPECT_EQ(hit.control, kyp.get());
    EXPECT_EQ(hit.x, c.column * 120 + 60);
  }
  caret->left = 36 * 120;
  Display::Get().Refresh();
  EXPECT_EQ(screen->RowBytes(1).substr(4, 5), "Label");
}

// A form's last rows (its function-key and status lines) keep their place when the view moves
// sideways; a caret on one of them leaves the view where it stands.
TEST_F(ScrollTest, StillRowsKeepTheirPlaceSideways) {
  kyp->width = 50 * 120;
  kyp->height = 5 * 240;
  kyp->still_rows = 2;
  kyp->Image().PutText(0, 0, "L1", {});
  kyp->Image().PutText(30, 0, "Label", {});
  kyp->Image().PutText(0, 3, "Keys", {});
  kyp->Image().PutText(0, 4, "Status", {});
  caret->visible = true;
  caret->top = 0;
  caret->left = 36 * 120;
  Display::Get().Refresh();
  EXPECT_EQ(screen->RowBytes(1).substr(4, 5), "Label");
  EXPECT_EQ(screen->RowBytes(4).substr(0, 4), "Keys");
  EXPECT_EQ(screen->RowBytes(5).substr(0, 6), "Status");
  // A click on a still row hits the cell shown under it, one on a row moved the cell moved.
  EXPECT_EQ(Display::Get().HitTest(2, 4).x, 2 * 120 + 60);
  EXPECT_EQ(Display::Get().HitTest(2, 1).x, (26 + 2) * 120 + 60);
  // The caret on the status line: the view stays, the caret shown where its cell is.
  caret->top = 4 * 240;
  caret->left = 3 * 120;
  Display::Get().Refresh();
  EXPECT_EQ(screen->Caret(), (CaretState{5, 3, true, false}));
  EXPECT_EQ(screen->RowBytes(1).substr(4, 5), "Label");
  // Back on the first line near its start: the view comes back.
  caret->top = 0;
  Display::Get().Refresh();
  EXPECT_EQ(Shown(1), "L1 ");
  EXPECT_EQ(screen->RowBytes(4).substr(0, 4), "Keys");
}

TEST_F(ScrollTest, ContentAtNegativeOffsetsKeepsLineAndColumnOneOnScreen) {
  kyp->height = 3 * 240;
  kyp->left = -2 * 120;
  kyp->top = -240;
  Display::Get().Refresh();
  EXPECT_EQ(Shown(1), "L1 ");
  EXPECT_EQ(Shown(3), "L3 ");
  EXPECT_EQ(Display::Get().HitTest(0, 1).control, kyp.get());
  EXPECT_EQ(Display::Get().HitTest(0, 1).x, 60);
}

// UTF-8 text taken for CP1252 is found on the test screen: an accented letter that missed its
// conversion shows as "Ã©", which French text never holds.
TEST_F(DisplayTest, Utf8TakenForCp1252IsNoted) {
  struct Case {
    std::string text;
    std::size_t at;
  };
  const std::vector<Case> cases = {
      {"Cr\xE9\x64it \xE0 r\xE9gler \x80 \xC9t\xE9", std::string::npos},  // CP1252
      {"Cr\xC3\xA9\x64it", 2},                                            // "Crédit" in UTF-8
      {"\xC3\x80 payer", 0},                                              // "À payer"
      {"Total\xC2\xA0: 5", 5},                                            // a UTF-8 no-break space
      {"\xC3", std::string::npos},                                        // a lone "Ã" at the end
      {"\xC3 A", std::string::npos},
  };
  for (const Case& c : cases) EXPECT_EQ(FindUtf8InCp1252(c.text), c.at) << c.text;

  EXPECT_EQ(screen->Utf8Shown(), "");
  ControlRef main = d().MainWindow();
  main->caption = "Cr\xE9\x64it";
  d().Refresh();
  EXPECT_EQ(screen->Utf8Shown(), "");
  main->caption = "Cr\xC3\xA9\x64it";
  d().Refresh();
  EXPECT_NE(screen->Utf8Shown().find("Cr\xC3\xA9\x64it"), std::string::npos);
  main->caption = "Cr\xE9\x64it";
  d().Refresh();  // the first row seen stays noted
  EXPECT_NE(screen->Utf8Shown().find("Cr\xC3\xA9\x64it"), std::string::npos);
}

}  // namespace
}  // namespace ky
