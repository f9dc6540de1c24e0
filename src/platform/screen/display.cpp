// The display and one pass of the message loop.
#include "platform/screen/display.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/screen/compositor.h"
#include "platform/screen/main_window.h"
#include "platform/screen/memory_screen.h"

namespace ky {

volatile std::sig_atomic_t Display::close_requested_ = 0;
bool Display::unattended_close_ = false;

namespace {
// The display's view of a main window taller or wider than the screen, beside the shifts it
// keeps: for each screen row below the caption (index 0 is the screen's row 1), the main
// window's row it shows (-1: none); empty while the content fits. The display is one per
// process.
std::vector<int>& ShownRows() {
  static std::vector<int> rows;
  return rows;
}
}  // namespace

KeyEvent KeyForChar(unsigned char ch) {
  switch (ch) {
    case '\r':
    case '\n':
      return KeyEvent{13, 0, -1};
    case '\t':
      return KeyEvent{9, 0, -1};
    case '\b':
    case 0x7F:
      return KeyEvent{8, 0, -1};
    case 0x1B:
      return KeyEvent{27, 0, -1};
    default:
      break;
  }
  if (ch >= 0x01 && ch <= 0x1A) return KeyEvent{'A' + ch - 1, kCtrl, -1};
  if (ch < 0x20) return KeyEvent{0, 0, -1};
  int vk = 255;
  if (ch >= 'a' && ch <= 'z') vk = ch - 'a' + 'A';
  if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ') vk = ch;
  return KeyEvent{vk, 0, ch};
}

Display& Display::Get() {
  static Display display;
  return display;
}

Display::Display() : screen_(std::make_unique<MemoryScreen>(100, 40)) {}

void Display::Install(std::unique_ptr<Screen> screen) {
  screen_ = std::move(screen);
  shown_.reset();
  view_offset_ = view_left_ = view_columns_ = view_rows_ = still_r0_ = still_r1_ = 0;
  ShownRows().clear();
  FollowScreenSize();
}

MemoryScreen& Display::InstallMemoryScreen(int columns, int rows) {
  auto screen = std::make_unique<MemoryScreen>(columns, rows);
  MemoryScreen& ref = *screen;
  screen_ = std::move(screen);
  shown_.reset();
  main_.reset();
  dialogs_.clear();
  view_offset_ = view_left_ = view_columns_ = view_rows_ = still_r0_ = still_r1_ = 0;
  ShownRows().clear();
  close_requested_ = 0;
  unattended_close_ = false;
  return ref;
}

Screen& Display::GetScreen() { return *screen_; }
int Display::Columns() { return screen_->Columns(); }
int Display::Rows() { return screen_->Rows(); }

ControlRef Display::MainWindow() {
  if (!main_) main_ = BuildMainWindow(Columns(), Rows());
  return main_;
}

void Display::FollowScreenSize() {
  if (main_) FitMainWindow(*main_, Columns(), Rows());
}

void Display::Open(ControlRef window) {
  Close(*window);
  dialogs_.push_back(std::move(window));
}

void Display::Close(const Control& window) {
  std::erase_if(dialogs_, [&](const ControlRef& d) { return d.get() == &window; });
}

std::vector<ControlRef> Display::Windows() {
  std::vector<ControlRef> all{MainWindow()};
  all.insert(all.end(), dialogs_.begin(), dialogs_.end());
  return all;
}

Control& Display::ActiveWindow() {
  for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) {
    if ((*it)->visible) return **it;
  }
  return *MainWindow();
}

Control* Display::WindowOf(int handle) {
  for (const ControlRef& w : Windows()) {
    if (w->Handle() == handle) return w.get();
  }
  return nullptr;
}

void Display::SetSink(std::shared_ptr<EventSink> sink) { MainWindow()->sink = std::move(sink); }

Frame Display::Compose() {
  ControlRef main = MainWindow();
  const int columns = Columns(), rows = Rows();
  Frame frame = ky::Compose({main}, columns, rows);
  // Cells covered by the visible controls of the main window, in cells of its inner area.
  CellRect content{0, 0, columns, std::max(rows - 1, 0)};
  for (const ControlRef& c : main->Children()) {
    if (!c->visible) continue;
    CellRect r = SnapRect(c->left, c->top, c->width, c->height);
    content = CellRect{std::min(content.c0, r.c0), std::min(content.r0, r.r0),
                       std::max(content.c1, r.c1), std::max(content.r1, r.r1)};
  }
  const int client_rows = std::max(rows - 1, 0);
  if (content.c0 == 0 && content.r0 == 0 && content.c1 <= columns && content.r1 <= client_rows) {
    view_offset_ = view_left_ = view_columns_ = view_rows_ = still_r0_ = still_r1_ = 0;
    ShownRows().clear();
  } else {
    frame = ComposeScrolled(*main, content, frame);
  }
  CellRect all{0, 0, columns, rows};
  for (const ControlRef& d : dialogs_) {
    if (!d->visible) continue;
    frame.caret = CaretState{};  // a dialog in front hides the caret behind it
    PaintControl(*d, frame.cells, all, frame.caret);
  }
  return frame;
}

// The main window's content does not fit the screen (a surface taller or wider than the
// terminal, or placed at negative offsets): it is painted on a canvas holding all of it, then
// the screen shows the canvas from the row and the column that keep the caret in view. The
// caption row stays on top; content at negative offsets is brought back on the screen.
Frame Display::ComposeScrolled(Control& main, const CellRect& content, const Frame& plain) {
  const int columns = Columns(), rows = Rows();
  const int client_rows = std::max(rows - 1, 0);
  constexpr int kMaxCanvas = 4096;  // cells either way: what lies further is not shown
  const int canvas_columns = std::max(columns, std::min(content.c1 - content.c0, kMaxCanvas));
  const int canvas_rows = std::max(client_rows, std::min(content.r1 - content.r0, kMaxCanvas));
  struct Saved {
    Control* control;
    double left, top;
  };
  std::vector<Saved> saved;
  for (const ControlRef& c : main.Children()) {
    saved.push_back({c.get(), c->left, c->top});
    c->left -= content.c0 * static_cast<double>(metrics::kTwipsPerColumn);
    c->top -= content.r0 * static_cast<double>(metrics::kTwipsPerRow);
  }
  const double width = main.width, height = main.height;
  main.width = canvas_columns * static_cast<double>(metrics::kTwipsPerColumn);
  main.height = (canvas_rows + 1) * static_cast<double>(metrics::kTwipsPerRow);
  Frame canvas = ky::Compose({MainWindow()}, canvas_columns, canvas_rows + 1);
  main.width = width;
  main.height = height;
  for (const Saved& s : saved) s.control->left = s.left, s.control->top = s.top;

  // Rows of the content that keep their place sideways (the last rows of a form: its
  // function-key and status lines), in cells of the main window's inner area.
  still_r0_ = still_r1_ = 0;
  for (const ControlRef& c : main.Children()) {
    if (!c->visible || c->still_rows <= 0) continue;
    const CellRect r = SnapRect(c->left, c->top, c->width, c->height);
    still_r0_ = std::max(r.r0, r.r1 - c->still_rows);
    still_r1_ = r.r1;
  }
  // Whether a row of the canvas is one of them.
  const auto still = [&](int canvas_row) {
    const int row = canvas_row - 1 + content.r0;
    return row >= still_r0_ && row < still_r1_;
  };
  const bool caret_still = canvas.caret.visible && still(canvas.caret.row);

  // Rows that move up and down: every canvas row, but, on a canvas taller than the screen, the
  // still rows, which then stand at the bottom of the screen (a tall form's function-key and
  // status lines stay in sight while its fields scroll above them).
  std::vector<int> pinned, moving;
  for (int row = 1; row <= canvas_rows; ++row) {
    (canvas_rows > client_rows && still(row) ? pinned : moving).push_back(row);
  }
  if (static_cast<int>(pinned.size()) >= client_rows) {  // no room left: nothing is pinned
    moving.insert(moving.end(), pinned.begin(), pinned.end());
    std::sort(moving.begin(), moving.end());
    pinned.clear();
  }
  const int area = client_rows - static_cast<int>(pinned.size());
  // moving[offset] is the first row shown under the caption; the caret's row is brought into
  // view by whole rows.
  const auto caret_moving = std::find(moving.begin(), moving.end(), canvas.caret.row);
  int offset = view_offset_;
  if (canvas.caret.visible && caret_moving != moving.end()) {
    const int at = static_cast<int>(caret_moving - moving.begin());
    if (at - offset >= area) offset = at - area + 1;
    if (at < offset) offset = at;
  }
  offset = std::clamp(offset, 0, std::max(static_cast<int>(moving.size()) - area, 0));
  view_offset_ = offset;
  // The canvas row each screen row below the caption shows (0: none).
  std::vector<int> shows(static_cast<std::size_t>(client_rows), 0);
  for (int row = 0; row < area && offset + row < static_cast<int>(moving.size()); ++row) {
    shows[static_cast<std::size_t>(row)] = moving[static_cast<std::size_t>(offset + row)];
  }
  for (std::size_t k = 0; k < pinned.size(); ++k) {
    shows[static_cast<std::size_t>(area) + k] = pinned[k];
  }
  // Canvas column `left` is the first column shown. The view starts at column 1 while the caret
  // stands clear of the right edge; a caret further right (a field placed past the screen's
  // width) is brought to the middle of the screen, so that its field and the label before it are
  // seen, and the view stays so while the caret stays inside it. A caret on a row that keeps its
  // place leaves the view where it is.
  int left = view_left_;
  if (!canvas.caret.visible || (!caret_still && canvas.caret.column < columns - kRightMargin)) {
    left = 0;
  } else if (!caret_still &&
             (canvas.caret.column < left || canvas.caret.column >= left + columns - kRightMargin)) {
    left = canvas.caret.column - columns / 2;
  }
  left = std::clamp(left, 0, std::max(canvas_columns - columns, 0));
  view_left_ = left;
  view_columns_ = content.c0 + left;
  view_rows_ = content.r0 + offset;
  // The main window's row of each screen row: canvas row r is its row content.r0 + r (its row 0
  // is the caption's).
  std::vector<int>& map = ShownRows();
  map.assign(shows.size(), -1);
  for (std::size_t k = 0; k < shows.size(); ++k) {
    if (shows[k] != 0) map[k] = shows[k] + content.r0;
  }

  Frame frame;
  frame.cells = plain.cells.Crop(0, 0, columns, 1);
  frame.cells.Resize(columns, rows);
  int caret_row = 0;
  for (int row = 1; row <= client_rows; ++row) {
    const int from_row = shows[static_cast<std::size_t>(row - 1)];
    if (from_row == 0) continue;
    if (from_row == canvas.caret.row) caret_row = row;
    const int from = still(from_row) ? 0 : left;
    frame.cells.Blit(canvas.cells.Crop(from, from_row, from + columns, from_row + 1), 0, row);
  }
  const int caret_left = caret_still ? 0 : left;
  if (canvas.caret.visible && caret_row != 0 && canvas.caret.column - caret_left < columns &&
      canvas.caret.column >= caret_left) {
    frame.caret = canvas.caret;
    frame.caret.row = caret_row;
    frame.caret.column -= caret_left;
  }
  return frame;
}

void Display::Refresh() {
  if (held_ > 0) return;
  Frame frame = Compose();
  for (const ControlRef& c : MainWindow()->Children()) {
    if (c->visible) c->seen = true;
  }
  if (shown_ && shown_->cells == frame.cells && shown_->caret == frame.caret) return;
  screen_->Show(frame);
  shown_ = std::move(frame);
}

void Display::RequestClose(bool unattended) {
  if (close_requested_ != 2) close_requested_ = unattended ? 2 : 1;
}
bool Display::CloseRequested() { return close_requested_ != 0; }
bool Display::UnattendedClose() { return unattended_close_; }

bool Display::PumpOnce(int timeout_ms) {
  Refresh();
  if (close_requested_ != 0) {
    unattended_close_ = close_requested_ == 2;
    close_requested_ = 0;
    // Whatever the close does (it may end the run through an exception), the next close
    // request starts attended.
    struct Attended {
      ~Attended() { unattended_close_ = false; }
    } attended;
    Dispatch(CloseEvent{});
    return true;
  }
  std::optional<InputEvent> event = screen_->Poll(timeout_ms);
  if (!event) return false;
  Dispatch(*event);
  return true;
}

Display::Hit Display::HitTest(int column, int row) {
  Hit hit;
  Control& window = ActiveWindow();
  // Below the caption, the main window shows its content shifted when it does not fit.
  const std::vector<int>& map = ShownRows();
  if (&window == MainWindow().get() && row >= 1 && !map.empty()) {
    const int shown =
        row <= static_cast<int>(map.size()) ? map[static_cast<std::size_t>(row - 1)] : -1;
    // A screen row under the content is the main window's alone.
    row = shown >= 0 ? shown : 1 << 20;
    // Row 0 is the caption's: the inner area's row is one less.
    const bool still = row - 1 >= still_r0_ && row - 1 < still_r1_;
    column += still ? view_columns_ - view_left_ : view_columns_;
  }
  // Depth first, front to back: the last painted control that covers the cell wins.
  std::function<bool(Control&)> visit = [&](Control& c) -> bool {
    if (!c.visible) return false;
    CellRect r = SnapRect(c.ScreenLeft(), c.ScreenTop(), c.width, c.height);
    // The main window takes every cell its controls leave (its view may be shifted).
    if (!r.Contains(column, row) && &c != main_.get()) return false;
    const auto& kids = c.Children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      if (visit(**it)) return true;
    }
    ControlKind k = c.Kind();
    if (k == ControlKind::kCaret || k == ControlKind::kHighlight || k == ControlKind::kImage ||
        k == ControlKind::kOther) {
      return false;
    }
    hit.control = &c;
    hit.x = (column + 0.5) * metrics::kTwipsPerColumn - c.InnerScreenLeft();
    hit.y = (row + 0.5) * metrics::kTwipsPerRow - c.InnerScreenTop();
    return true;
  };
  visit(window);
  return hit;
}

namespace {

std::shared_ptr<EventSink> SinkOf(Control& window, Control& main) {
  return window.sink ? window.sink : main.sink;
}

}  // namespace

void Display::Dispatch(const InputEvent& event) {
  Control& main = *MainWindow();
  Control& active = ActiveWindow();
  if (const auto* key = std::get_if<KeyEvent>(&event)) {
    // Alt+F4 and Ctrl+Q ask the active window to close.
    bool close = (key->vk == 115 && key->shift == kAlt) || (key->vk == 'Q' && key->shift == kCtrl);
    std::shared_ptr<EventSink> sink = SinkOf(active, main);
    if (!sink) return;
    if (close) {
      sink->CloseRequest();
      return;
    }
    int vk = key->vk, shift = key->shift;
    if (vk != 0) sink->KeyDown(vk, shift);
    if (vk != 0 && key->ch > 0) {
      int ch = key->ch;
      sink->KeyPress(ch);
    }
  } else if (const auto* mouse = std::get_if<MouseEvent>(&event)) {
    Hit hit = HitTest(mouse->column, mouse->row);
    std::shared_ptr<EventSink> sink = SinkOf(active, main);
    if (hit.control != nullptr && sink) {
      sink->MouseDown(*hit.control, hit.x, hit.y, mouse->button, mouse->double_click);
    }
  } else if (std::holds_alternative<ResizeEvent>(event)) {
    // The windows open over the main window follow the screen's centre, as the entry surface
    // does: one centred stays centred, another keeps its place from the centre. Left where they
    // were, they would stand off the surface, beside texts of the surface they hid before.
    const double old_width = main.width, old_height = main.height;
    FollowScreenSize();
    for (const ControlRef& w : dialogs_) {
      if (w->window_state != 0) continue;
      const auto follow = [](double at, double size, double before, double after) {
        const double centred = std::max(0.0, (before - size) / 2);
        if (std::abs(at - centred) < 1) return std::max(0.0, (after - size) / 2);
        return std::max(0.0, at + (after - before) / 2);
      };
      w->left = follow(w->left, w->width, old_width, main.width);
      w->top = follow(w->top, w->height, old_height, main.height);
    }
    shown_.reset();
    if (main.sink) main.sink->Resize();
  } else if (std::holds_alternative<CloseEvent>(event)) {
    if (main.sink) main.sink->CloseRequest();
  }
}

void CentreOnScreen(Control& window) {
  if (window.window_state != 0) return;
  Display& d = Display::Get();
  window.left = std::max(0.0, (d.ScreenWidth() - window.width) / 2);
  window.top = std::max(0.0, (d.ScreenHeight() - window.height) / 2);
}

void CentreWindow(Control& window, const ObjectRef& screen_services) {
  if (screen_services) {
    CallByNameV(screen_services, "CentrageFeuille", {Value(window.shared_from_this())});
  } else {
    CentreOnScreen(window);
  }
}

}  // namespace ky
