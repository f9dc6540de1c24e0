// The display: the main window and the dialogs open above it, the screen back end that shows
// them, and one pass of the message loop. A pass composes the windows into a frame, shows it
// when it changed, takes at most one input event and hands it to the active window's events.
#pragma once

#include <csignal>
#include <memory>
#include <optional>
#include <vector>

#include "platform/screen/control.h"
#include "platform/screen/screen.h"

namespace ky {

class MemoryScreen;

// The events of a window. The main window's implementation (the entry engine's key handling,
// the choice lists' mouse handling) comes from the programs; dialogs bring their own.
class EventSink {
 public:
  virtual ~EventSink() = default;
  // A key goes down: virtual-key code and shift state (Shift 1, Ctrl 2, Alt 4). Setting vk to 0
  // stops the key there: its key-press is not sent.
  virtual void KeyDown(int& vk, int& shift) { (void)vk, (void)shift; }
  // A character typed (CP1252 byte); setting it to 0 stops it there.
  virtual void KeyPress(int& ch) { (void)ch; }
  // A mouse button went down on `target`; x, y in twips of its inner area (the middle of the
  // cell hit); button 1 left, 2 right, 4 middle.
  virtual void MouseDown(Control& target, double x, double y, int button, bool double_click) {
    (void)target, (void)x, (void)y, (void)button, (void)double_click;
  }
  // The window changed size (the main window follows the terminal).
  virtual void Resize() {}
  // The window is asked to close (Alt+F4, Ctrl+Q, a signal).
  virtual void CloseRequest() {}
};

class Display {
 public:
  // The one display of the process.
  static Display& Get();

  // Replaces the screen back end; the main window takes its size.
  void Install(std::unique_ptr<Screen> screen);
  // Installs a fresh in-memory screen of that size and a fresh main window, with no dialog and
  // no event sink (tests start from here).
  MemoryScreen& InstallMemoryScreen(int columns = 100, int rows = 40);
  Screen& GetScreen();

  // Screen size in cells and in twips.
  int Columns();
  int Rows();
  double ScreenWidth() { return Columns() * metrics::kTwipsPerColumn; }
  // Below 100 × 30 the widest screens of the programs do not fit: start-up says so.
  static constexpr int kMinColumns = 100;
  static constexpr int kMinRows = 30;
  bool TooSmall() { return Columns() < kMinColumns || Rows() < kMinRows; }
  double ScreenHeight() { return Rows() * metrics::kTwipsPerRow; }

  // The main window "Feuille_Application", built at first use.
  ControlRef MainWindow();
  // Opens a dialog window above the others (it becomes the active window).
  void Open(ControlRef window);
  // Closes a dialog window (the main window stays).
  void Close(const Control& window);
  // The top-level windows, main window first, in front-to-back order last.
  std::vector<ControlRef> Windows();
  // The active window: the frontmost visible dialog, else the main window.
  Control& ActiveWindow();
  // Finds a window by handle; nullptr when none is open.
  Control* WindowOf(int handle);

  // The main window's events.
  void SetSink(std::shared_ptr<EventSink> sink);

  // The rows and the columns of the main window's content scrolled out of sight, at the top and
  // at the left, when that content does not fit the screen. A new screen starts with none; a
  // screen given back gets its own again. A view set past the content is brought back inside.
  struct View {
    int rows = 0;
    int columns = 0;
    bool operator==(const View&) const = default;
  };
  View CurrentView() const { return {view_offset_, view_left_}; }
  void SetView(View view) {
    view_offset_ = view.rows;
    view_left_ = view.columns;
  }

  // The frame the windows give now.
  Frame Compose();
  // Composes and shows the frame when it differs from the one shown last; nothing while a
  // HeldPaint lives.
  void Refresh();
  // While an object lives, Refresh (and the pass of the message loop) paints nothing: a long
  // output writes its progress into the controls and paints once in a while, not at each line.
  class HeldPaint {
   public:
    HeldPaint() { ++Get().held_; }
    ~HeldPaint() { --Get().held_; }
    HeldPaint(const HeldPaint&) = delete;
    HeldPaint& operator=(const HeldPaint&) = delete;
  };

  // One pass of the message loop: shows the frame, takes at most one input event (waiting up to
  // `timeout_ms` on a real terminal) and dispatches it. Returns true when an event was handled.
  bool PumpOnce(int timeout_ms = 50);

  // Dispatches one event as the pass does (for back ends and tests).
  void Dispatch(const InputEvent& event);

  // Asks the main window to close at the next pass. Safe inside a signal handler. Unattended:
  // nobody is at the terminal to answer questions (SIGTERM, SIGHUP).
  static void RequestClose(bool unattended = false);
  static bool CloseRequested();
  // True while the close request being handled is an unattended one: the window answers its
  // own questions "Ok" instead of asking.
  static bool UnattendedClose();

  // The control at a cell of the active window, with the position of the cell's middle in
  // twips of the control's inner area; nullptr when the cell is outside it.
  struct Hit {
    Control* control = nullptr;
    double x = 0;
    double y = 0;
  };
  Hit HitTest(int column, int row);

 private:
  Display();
  void FollowScreenSize();
  Frame ComposeScrolled(Control& main, const CellRect& content, const Frame& plain);

  std::unique_ptr<Screen> screen_;
  ControlRef main_;
  std::vector<ControlRef> dialogs_;
  std::optional<Frame> shown_;
  int held_ = 0;  // HeldPaint objects alive
  // The main window's view when its content does not fit: rows and columns scrolled on the
  // canvas, and the shift from a screen cell below the caption to the cell it stands for.
  int view_offset_ = 0;
  int view_left_ = 0;  // canvas columns hidden on the left
  // Cells kept free right of the caret before the view moves sideways.
  static constexpr int kRightMargin = 8;
  int view_columns_ = 0;
  int view_rows_ = 0;
  // The rows of the main window's inner area that keep their place sideways.
  int still_r0_ = 0;
  int still_r1_ = 0;
  static volatile std::sig_atomic_t close_requested_;  // 0 none, 1 attended, 2 unattended
  static bool unattended_close_;
};

// Centres a window in its normal state on the screen; on a screen lower or narrower than the
// window, its top-left corner stays on the screen, so that its caption and first lines are
// seen. A maximised or minimised window does not move.
void CentreOnScreen(Control& window);

// The same through the screen services' CentrageFeuille, called by name, when there are some.
void CentreWindow(Control& window, const ObjectRef& screen_services);

}  // namespace ky
