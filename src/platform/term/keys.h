// Decoding of terminal input bytes into the events of the windows: keystrokes (key-down with
// virtual-key code and shift state, key-press for characters), mouse buttons. Pure functions,
// so that the table of sequences is tested without a terminal.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/screen/screen.h"

namespace ky {

struct DecodedInput {
  // Bytes consumed; 0 means the bytes begin a longer sequence: call again with more bytes, or
  // with `complete` once no more came within the escape delay.
  std::size_t used = 0;
  // The event they make; none for bytes that make no event (a character outside CP1252, an
  // unknown sequence, a mouse release).
  std::optional<InputEvent> event;
};

// Decodes the first input at the start of `bytes` (not empty). `complete`: no more bytes are
// coming for now, so a lone ESC is the Escape key and a cut sequence is taken as it is.
//   Enter 13, Tab 9, Shift+Tab (9, Shift), Backspace 8, Esc 27, PgUp 33, PgDn 34, End 35,
//   Home 36, arrows 37–40, Insert 45, Delete 46, F1–F12 112–123 (F13–F24: Shift+F1–F12);
//   xterm modifiers: parameter m gives Shift, Alt, Ctrl from the bits of m − 1 (Shift 1, Alt 4,
//   Ctrl 2); control bytes: Ctrl + letter, no key-press; ESC + letter or digit: Alt + key;
//   UTF-8 characters: key-down then key-press of the CP1252 byte (none outside CP1252);
//   SGR and X10 mouse reports: button presses.
DecodedInput DecodeInput(std::string_view bytes, bool complete);

// Double clicks: a press of the same button on the same cell within `window_ms` of the
// previous press.
class ClickTracker {
 public:
  explicit ClickTracker(long window_ms = 400) : window_ms_(window_ms) {}
  // Marks `event` as a double click when it follows a press like it; `now_ms` a steady time.
  void Track(MouseEvent& event, long now_ms);

 private:
  long window_ms_;
  std::optional<MouseEvent> last_;
  long last_ms_ = 0;
};

}  // namespace ky
