#include "platform/term/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ky {
namespace {

// Decodes a whole input as the back end does once no more bytes come.
std::vector<InputEvent> DecodeAll(std::string_view bytes) {
  std::vector<InputEvent> out;
  while (!bytes.empty()) {
    DecodedInput d = DecodeInput(bytes, true);
    EXPECT_GT(d.used, 0u);
    if (d.used == 0) break;
    if (d.event) out.push_back(*d.event);
    bytes.remove_prefix(d.used);
  }
  return out;
}

// Key code as the entry engine combines it: 1000 × shift + virtual-key code.
int Coded(const KeyEvent& k) { return 1000 * k.shift + k.vk; }

TEST(Keys, SequencesGiveCodedKeys) {
  struct Case {
    std::string bytes;
    int coded;
  } cases[] = {
      {"\x1b[15;2~", 1116},  // Shift+F5
      {"\x1b[1;5D", 2037},   // Ctrl+Left
      {"\x1b[1;5C", 2039},   // Ctrl+Right
      {"\x1b[1;5F", 2035},   // Ctrl+End
      {"\x03", 2067},        // Ctrl+C: a key, not a signal
      {"\x01", 2065},
      {"\x05", 2069},
      {"\x12", 2082},
      {"\x16", 2086},
      {"\x11", 2081},  // Ctrl+Q
      {"\x1b"
       "a",
       4065},  // Alt+A
      {"\x1b"
       "c",
       4067},
      {"\x1b[Z", 1009},     // Shift+Tab
      {"\x1b[1;5Z", 3009},  // Ctrl+Shift+Tab
      {"\r", 13},
      {"\n", 13},
      {"\t", 9},
      {"\x7f", 8},
      {"\x08", 8},
      {"\x1b", 27},
      {"\x1b[5~", 33},
      {"\x1b[6~", 34},
      {"\x1b[F", 35},
      {"\x1b[4~", 35},
      {"\x1b[H", 36},
      {"\x1b[1~", 36},
      {"\x1bOH", 36},
      {"\x1b[D", 37},
      {"\x1b[A", 38},
      {"\x1bOC", 39},
      {"\x1b[B", 40},
      {"\x1b[2~", 45},
      {"\x1b[3~", 46},
      {"\x1bOP", 112},
      {"\x1bOS", 115},
      {"\x1b[[A", 112},  // Linux console F1
      {"\x1b[11~", 112},
      {"\x1b[15~", 116},
      {"\x1b[17~", 117},
      {"\x1b[21~", 121},
      {"\x1b[24~", 123},
      {"\x1b[1;2P", 1112},   // Shift+F1
      {"\x1bO2Q", 1113},     // Shift+F2, older form
      {"\x1b[1;3A", 4038},   // Alt+Up
      {"\x1b[24;5~", 2123},  // Ctrl+F12
      {"\x1b[1;6D", 3037},   // Ctrl+Shift+Left
      {"\x1b[3;4~", 5046},   // Alt+Shift+Delete
      {"\x1b\r", 4013},      // Alt+Enter
  };
  for (const Case& c : cases) {
    std::vector<InputEvent> events = DecodeAll(c.bytes);
    ASSERT_EQ(events.size(), 1u) << c.coded;
    const auto* key = std::get_if<KeyEvent>(&events[0]);
    ASSERT_NE(key, nullptr) << c.coded;
    EXPECT_EQ(Coded(*key), c.coded);
    EXPECT_EQ(key->ch, -1) << c.coded;  // no key-press for keys and control bytes
  }
}

TEST(Keys, CharactersGiveKeyDownThenKeyPress) {
  struct Case {
    std::string bytes;
    int vk;
    int ch;
  } cases[] = {
      {"a", 'A', 'a'},
      {"Z", 'Z', 'Z'},
      {"7", '7', '7'},
      {" ", 32, 32},
      {".", 255, '.'},
      {"\xC3\xA9", 255, 0xE9},      // é
      {"\xE2\x82\xAC", 255, 0x80},  // €
      {"\xE2\x80\xA2", 255, 0x95},  // •
      {"\xC2\xB7", 255, 0xB7},      // ·
  };
  for (const Case& c : cases) {
    std::vector<InputEvent> events = DecodeAll(c.bytes);
    ASSERT_EQ(events.size(), 1u) << c.bytes;
    EXPECT_EQ(std::get<KeyEvent>(events[0]), (KeyEvent{c.vk, 0, c.ch})) << c.bytes;
  }
}

TEST(Keys, BytesThatMakeNoKey) {
  // Characters outside CP1252, stray bytes, pasted text marks, mouse releases.
  for (std::string bytes : {"\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\x80", "\xFF", "\x1b[200~",
                            "\x1b[201~", "\x1b[<0;5;5m", "\x1b[<35;5;5M", "\x1b[99~", "\x00"}) {
    if (bytes.empty()) bytes.push_back('\0');
    EXPECT_TRUE(DecodeAll(bytes).empty()) << bytes.size();
  }
}

TEST(Keys, CutSequencesWaitForTheirEnd) {
  for (std::string_view start :
       {"\x1b", "\x1b[", "\x1b[15;2", "\x1bO", "\xC3", "\xE2\x82", "\x1b[<0;12", "\x1b[M!"}) {
    EXPECT_EQ(DecodeInput(start, false).used, 0u) << start.size();
  }
  // Once the escape delay ran out, a lone ESC is the Escape key and the rest are characters.
  std::vector<InputEvent> events = DecodeAll("\x1b[15");
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(std::get<KeyEvent>(events[0]).vk, 27);
  EXPECT_EQ(std::get<KeyEvent>(events[1]).ch, '[');
  // Several keys in one read are taken one at a time.
  events = DecodeAll("\x1b[Aab\x1b[6~");
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(std::get<KeyEvent>(events[3]).vk, 34);
}

TEST(Keys, MouseReports) {
  struct Case {
    std::string bytes;
    MouseEvent event;
  } cases[] = {
      {"\x1b[<0;10;5M", {9, 4, 1, false}},
      {"\x1b[<2;1;1M", {0, 0, 2, false}},
      {"\x1b[<1;3;4M", {2, 3, 4, false}},
      {"\x1b[M !!", {0, 0, 1, false}},  // X10 form
  };
  for (const Case& c : cases) {
    std::vector<InputEvent> events = DecodeAll(c.bytes);
    ASSERT_EQ(events.size(), 1u) << c.bytes;
    EXPECT_EQ(std::get<MouseEvent>(events[0]), c.event) << c.bytes;
  }
  // The wheel scrolls as the arrows do.
  EXPECT_EQ(std::get<KeyEvent>(DecodeAll("\x1b[<64;1;1M")[0]).vk, 38);
  EXPECT_EQ(std::get<KeyEvent>(DecodeAll("\x1b[<65;1;1M")[0]).vk, 40);
}

TEST(Keys, DoubleClickIsASecondPressOnTheSameCellSoonAfter) {
  ClickTracker tracker(400);
  MouseEvent a{3, 4, 1, false};
  tracker.Track(a, 1000);
  EXPECT_FALSE(a.double_click);
  MouseEvent b{3, 4, 1, false};
  tracker.Track(b, 1300);
  EXPECT_TRUE(b.double_click);
  MouseEvent c{3, 4, 1, false};
  tracker.Track(c, 1400);  // a third press starts again
  EXPECT_FALSE(c.double_click);
  MouseEvent d{3, 4, 1, false};
  tracker.Track(d, 1900);  // too late
  EXPECT_FALSE(d.double_click);
  MouseEvent e{4, 4, 1, false};
  tracker.Track(e, 1950);  // another cell
  EXPECT_FALSE(e.double_click);
}

}  // namespace
}  // namespace ky
