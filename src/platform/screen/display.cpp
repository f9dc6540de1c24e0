// The display and one pass of the message loop.
#include "platform/screen/display.h"

#include <algorithm>
#include <functional>

#include "platform/screen/compositor.h"
#include "platform/screen/main_window.h"
#include "platform/screen/memory_screen.h"

namespace ky {

volatile std::sig_atomic_t Display::close_requested_ = 0;

KeyEvent KeyForChar(unsigned char ch) {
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
  FollowScreenSize();
}

MemoryScreen& Display::InstallMemoryScreen(int columns, int rows) {
  auto screen = std::make_unique<MemoryScreen>(columns, rows);
  MemoryScreen& ref = *screen;
  screen_ = std::move(screen);
  shown_.reset();
  main_.reset();
  dialogs_.clear();
  close_requested_ = 0;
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

Frame Display::Compose() { return ky::Compose(Windows(), Columns(), Rows()); }

void Display::Refresh() {
  Frame frame = Compose();
  if (shown_ && shown_->cells == frame.cells && shown_->caret == frame.caret) return;
  screen_->Show(frame);
  shown_ = std::move(frame);
}

void Display::RequestClose() { close_requested_ = 1; }
bool Display::CloseRequested() { return close_requested_ != 0; }

bool Display::PumpOnce(int timeout_ms) {
  Refresh();
  if (close_requested_ != 0) {
    close_requested_ = 0;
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
  // Depth first, front to back: the last painted control that covers the cell wins.
  std::function<bool(Control&)> visit = [&](Control& c) -> bool {
    if (!c.visible) return false;
    CellRect r = SnapRect(c.ScreenLeft(), c.ScreenTop(), c.width, c.height);
    if (!r.Contains(column, row)) return false;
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
    FollowScreenSize();
    shown_.reset();
    if (main.sink) main.sink->Resize();
  } else if (std::holds_alternative<CloseEvent>(event)) {
    if (main.sink) main.sink->CloseRequest();
  }
}

}  // namespace ky
