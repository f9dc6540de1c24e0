// The table of terminal input sequences.
#include "platform/term/keys.h"

#include <string>
#include <vector>

#include "platform/base/cp1252.h"

namespace ky {
namespace {

constexpr int kEnter = 13, kTab = 9, kBack = 8, kEsc = 27;
constexpr int kPgUp = 33, kPgDn = 34, kEnd = 35, kHome = 36;
constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr int kInsert = 45, kDelete = 46, kF1 = 112;
constexpr std::size_t kMaxSequence = 64;

DecodedInput Key(std::size_t used, int vk, int shift = 0) {
  return DecodedInput{used, KeyEvent{vk, shift, -1}};
}
DecodedInput Nothing(std::size_t used) { return DecodedInput{used, std::nullopt}; }

// Shift state of an xterm modifier parameter: the bits of m − 1 are Shift, Alt, Ctrl.
int ShiftOfModifier(int m) {
  if (m < 2) return 0;
  int bits = m - 1;
  return ((bits & 1) ? kShift : 0) | ((bits & 2) ? kAlt : 0) | ((bits & 4) ? kCtrl : 0);
}

// A control byte alone: Enter, Tab, Backspace, Esc or Ctrl + letter (no key-press).
std::optional<KeyEvent> ControlKey(unsigned char b) {
  KeyEvent k = KeyForChar(b);
  if (k.vk == 0) return std::nullopt;
  return k;
}

// Key of the final byte of a cursor or function-key sequence ("\e[1;5D", "\eOP").
int KeyOfFinal(char final_byte) {
  switch (final_byte) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
      return kF1;
    case 'Q':
      return kF1 + 1;
    case 'R':
      return kF1 + 2;
    case 'S':
      return kF1 + 3;
    case 'M':
      return kEnter;  // keypad Enter
    default:
      return 0;
  }
}

// Key of "\e[n~".
int KeyOfTilde(int n) {
  switch (n) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kInsert;
    case 3:
      return kDelete;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPgUp;
    case 6:
      return kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return kF1 + (n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return kF1 + 5 + (n - 17);
    case 23:
    case 24:
      return kF1 + 10 + (n - 23);
    default:
      return 0;
  }
}

std::vector<int> Params(std::string_view text) {
  std::vector<int> out;
  int value = -1;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 100000) value = 100000;
    } else if (c == ';' || c == ':') {
      out.push_back(value);
      value = -1;
    }
  }
  out.push_back(value);
  return out;
}

int Param(const std::vector<int>& p, std::size_t i, int fallback) {
  return i < p.size() && p[i] >= 0 ? p[i] : fallback;
}

// A mouse button report (SGR code b, 1-based x and y): a press, or a wheel step as an arrow key.
std::optional<InputEvent> MouseReport(int b, int x, int y, bool press) {
  if (b & 64) {  // wheel
    if (!press) return std::nullopt;
    return KeyEvent{(b & 1) ? kDown : kUp, 0, -1};
  }
  if (!press || (b & 32) || (b & 3) == 3) return std::nullopt;  // release or motion
  static constexpr int kButtons[3] = {1, 4, 2};
  return MouseEvent{x - 1, y - 1, kButtons[b & 3], false};
}

// After "\e[" or "\eO": parameters, intermediates, final byte. Returns the final's position, or
// npos when the bytes end first.
std::size_t FindFinal(std::string_view s, std::size_t from) {
  for (std::size_t i = from; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x40 && c <= 0x7E) return i;
    if (c < 0x20 || c > 0x3F) return i;  // not part of a sequence: stop here
  }
  return std::string_view::npos;
}

DecodedInput DecodeCsi(std::string_view s, bool complete) {
  // X10 mouse: "\e[M" and three bytes.
  if (s.size() >= 3 && s[2] == 'M') {
    if (s.size() < 6) return complete ? Key(1, kEsc) : Nothing(0);
    int b = static_cast<unsigned char>(s[3]) - 32;
    int x = static_cast<unsigned char>(s[4]) - 32;
    int y = static_cast<unsigned char>(s[5]) - 32;
    return DecodedInput{6, MouseReport(b, x, y, (b & 3) != 3)};
  }
  // Linux console F1–F5: "\e[[A" to "\e[[E".
  if (s.size() >= 3 && s[2] == '[') {
    if (s.size() < 4) return complete ? Key(1, kEsc) : Nothing(0);
    if (s[3] >= 'A' && s[3] <= 'E') return Key(4, kF1 + (s[3] - 'A'));
    return Nothing(4);
  }
  std::size_t end = FindFinal(s, 2);
  if (end == std::string_view::npos) {
    if (s.size() > kMaxSequence) return Nothing(s.size());
    return complete ? Key(1, kEsc) : Nothing(0);
  }
  auto final_byte = static_cast<unsigned char>(s[end]);
  if (final_byte < 0x40 || final_byte > 0x7E) return Nothing(end);  // a broken sequence
  std::size_t used = end + 1;
  std::string_view body = s.substr(2, end - 2);
  if (!body.empty() && body[0] == '<') {  // SGR mouse "\e[<b;x;yM" (press) or "m" (release)
    std::vector<int> p = Params(body.substr(1));
    if (final_byte != 'M' && final_byte != 'm') return Nothing(used);
    return DecodedInput{
        used, MouseReport(Param(p, 0, 0), Param(p, 1, 1), Param(p, 2, 1), final_byte == 'M')};
  }
  std::vector<int> p = Params(body);
  if (final_byte == '~') {
    int vk = KeyOfTilde(Param(p, 0, 0));
    if (vk == 0) return Nothing(used);  // bracketed paste marks and unknown keys
    return Key(used, vk, ShiftOfModifier(Param(p, 1, 1)));
  }
  if (final_byte == 'Z') return Key(used, kTab, kShift | ShiftOfModifier(Param(p, 1, 1)));
  int vk = KeyOfFinal(static_cast<char>(final_byte));
  if (vk == 0 || final_byte == 'M') return Nothing(used);
  return Key(used, vk, ShiftOfModifier(Param(p, 1, 1)));
}

DecodedInput DecodeSs3(std::string_view s, bool complete) {
  std::size_t end = FindFinal(s, 2);
  if (end == std::string_view::npos) return complete ? Key(1, kEsc) : Nothing(0);
  auto final_byte = static_cast<unsigned char>(s[end]);
  if (final_byte < 0x40 || final_byte > 0x7E) return Nothing(end);
  std::vector<int> p = Params(s.substr(2, end - 2));
  int vk = KeyOfFinal(static_cast<char>(final_byte));
  if (vk == 0) return Nothing(end + 1);
  // "\eO5P" (older xterm) gives the modifier alone, "\eO1;5P" after a 1.
  int m = p.size() >= 2 ? Param(p, 1, 1) : Param(p, 0, 1);
  return Key(end + 1, vk, ShiftOfModifier(m));
}

DecodedInput DecodeEscape(std::string_view s, bool complete) {
  if (s.size() == 1) return complete ? Key(1, kEsc) : Nothing(0);
  auto next = static_cast<unsigned char>(s[1]);
  if (next == '[') return DecodeCsi(s, complete);
  if (next == 'O') {
    if (s.size() == 2) return complete ? Key(2, 'O', kAlt | kShift) : Nothing(0);
    return DecodeSs3(s, complete);
  }
  if ((next >= 'a' && next <= 'z') || (next >= '0' && next <= '9')) {
    return Key(2, KeyForChar(next).vk, kAlt);
  }
  if (next >= 'A' && next <= 'Z') return Key(2, next, kAlt | kShift);
  if (next != 0x1B) {
    if (std::optional<KeyEvent> k = ControlKey(next)) return Key(2, k->vk, k->shift | kAlt);
  }
  return Key(1, kEsc);
}

DecodedInput DecodeUtf8(std::string_view s, bool complete) {
  auto b = static_cast<unsigned char>(s[0]);
  std::size_t len = 0;
  char32_t cp = 0;
  if ((b & 0xE0) == 0xC0) {
    len = 2, cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3, cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4, cp = b & 0x07;
  } else {
    return Nothing(1);  // a stray continuation byte or an invalid lead byte
  }
  for (std::size_t i = 1; i < len; ++i) {
    if (i >= s.size()) return complete ? Nothing(1) : Nothing(0);
    auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80) return Nothing(i);
    cp = (cp << 6) | (c & 0x3F);
  }
  int byte = Cp1252FromUnicode(cp);
  if (byte < 0x20 || byte == 0x7F) return Nothing(len);  // outside CP1252, or a control
  return DecodedInput{len, KeyForChar(static_cast<unsigned char>(byte))};
}

}  // namespace

DecodedInput DecodeInput(std::string_view bytes, bool complete) {
  if (bytes.empty()) return Nothing(0);
  auto b = static_cast<unsigned char>(bytes[0]);
  if (b == 0x1B) return DecodeEscape(bytes, complete);
  if (b < 0x20 || b == 0x7F) {
    std::optional<KeyEvent> k = ControlKey(b);
    if (!k) return Nothing(1);
    return DecodedInput{1, *k};
  }
  if (b < 0x80) return DecodedInput{1, KeyForChar(b)};
  return DecodeUtf8(bytes, complete);
}

void ClickTracker::Track(MouseEvent& event, long now_ms) {
  if (last_ && last_->column == event.column && last_->row == event.row &&
      last_->button == event.button && now_ms - last_ms_ <= window_ms_) {
    event.double_click = true;
    last_.reset();
    return;
  }
  last_ = event;
  last_ms_ = now_ms;
}

}  // namespace ky
