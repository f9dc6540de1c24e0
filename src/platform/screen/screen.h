// What a screen back end offers: its size, showing a composed frame, and the next input event.
// The terminal back end and the in-memory test screen both implement it; nothing above this
// interface knows which one runs.
#pragma once

#include <optional>
#include <variant>

#include "platform/screen/cell_buffer.h"

namespace ky {

// Shift state of a key, as the key codes combine it: Shift 1, Ctrl 2, Alt 4.
inline constexpr int kShift = 1;
inline constexpr int kCtrl = 2;
inline constexpr int kAlt = 4;

// A keystroke: its key-down (virtual-key code and shift state) and, for a character, the
// key-press that follows it (CP1252 byte, or -1 for none).
struct KeyEvent {
  int vk = 0;
  int shift = 0;
  int ch = -1;
  bool operator==(const KeyEvent&) const = default;
};

// The keystroke of a typed CP1252 character: key-down with the letter's or digit's code (space
// 32, anything else 255, never 0 which would swallow the key-press), then the key-press.
// Control bytes are keys without key-press: CR and LF Enter 13, TAB 9, BS and DEL Backspace 8,
// ESC 27, the others Ctrl + their letter (0x03 is Ctrl+C); NUL and 0x1C–0x1F give vk 0.
KeyEvent KeyForChar(unsigned char ch);

// A mouse button going down (or a double click) on a cell of the screen.
struct MouseEvent {
  int column = 0;
  int row = 0;
  int button = 1;  // 1 left, 2 right, 4 middle
  bool double_click = false;
  bool operator==(const MouseEvent&) const = default;
};

// The screen changed size (in cells).
struct ResizeEvent {
  int columns = 0;
  int rows = 0;
  bool operator==(const ResizeEvent&) const = default;
};

// The window is asked to close (Alt+F4, Ctrl+Q, or a signal).
struct CloseEvent {
  bool operator==(const CloseEvent&) const = default;
};

using InputEvent = std::variant<KeyEvent, MouseEvent, ResizeEvent, CloseEvent>;

// Where the hardware cursor stands, and whether it is shown (the caret of field entry).
struct CaretState {
  int row = 0;
  int column = 0;
  bool visible = false;
  bool insert = false;  // insert mode (thin cursor) rather than overwrite (block)
  bool operator==(const CaretState&) const = default;
};

// One composed picture of the whole screen.
struct Frame {
  CellBuffer cells;
  CaretState caret;
};

class Screen {
 public:
  virtual ~Screen() = default;
  virtual int Columns() const = 0;
  virtual int Rows() const = 0;
  // Shows the frame (its size is the screen's size when it was composed).
  virtual void Show(const Frame& frame) = 0;
  // The next input event, waiting at most `timeout_ms` (a test screen never waits).
  virtual std::optional<InputEvent> Poll(int timeout_ms) = 0;
  // Rings the terminal's bell: a key refused.
  virtual void Beep() {}
};

}  // namespace ky
