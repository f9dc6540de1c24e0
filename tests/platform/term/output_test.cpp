/*
 * Checks the terminal side without a real terminal: cell bytes turned into glyphs, colours reduced
 * to the palettes, the lock file that admits one holder, and signals turned into close requests.
 * The signal test works on an in-memory screen and follows the request from the handler, through
 * PumpOnce, to the sink.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "platform/screen/display.h"
#include "platform/term/terminal.h"

namespace ky {
namespace {

TEST(TerminalOutput, CellsBecomeUtf8GlyphsNeverControlBytes) {
  // Bytes follow CP1252, so 0x80 is the euro sign. 0x8D has no character there and gives "?",
  // while control bytes and 0x7F give U+FFFD.
  struct Case {
    unsigned char byte;
    const char* shown;
  } cases[] = {
      {0x80, "\u20AC"}, {0x95, "\u2022"}, {0xE9, "\u00E9"}, {0x85, "\u2026"},
      {'A', "A"},       {0x8D, "?"},      {0x1B, "\uFFFD"}, {0x16, "\uFFFD"},
      {0x01, "\uFFFD"}, {0x0D, "\uFFFD"}, {0x7F, "\uFFFD"},
  };
  for (const Case& c : cases) {
    Cell cell;
    cell.ch = c.byte;
    EXPECT_EQ(TerminalGlyph(cell), c.shown) << int(c.byte);
  }
}

TEST(TerminalOutput, ColoursMapToTheNearestOfThePalette) {
  // Red is in the low byte. In the 256-colour cube an index is 16 + 36r + 6g + b, with steps from
  // 0 to 5: blue 128 is nearest to step 2, so 0x800000 gives 18.
  struct Case {
    Rgb rgb;
    int c256;
    int c8;
  } cases[] = {
      {0x000000, 16, 0},   // Noir
      {0xFFFFFF, 231, 7},  // Blanc
      {0x0000FF, 196, 1},  // Rouge
      {0x800000, 18, 4},   // Bleu (0, 0, 128)
      {0x00FF00, 46, 2},   // VertClair
      {0x00FFFF, 226, 3},  // Jaune
      {0xFFFF00, 51, 6},   // BleuClair (0, 255, 255)
      {0x808080, 244, 7},  // Gris
      {0x606060, 59, 0},   // GrisFonce
      {0x00DEFE, 220, 3},  // OrangeClair
      {0x000080, 88, 1},   // Marron
      {0xC0C0C0, 250, 7},  // GrisClair
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestColour256(c.rgb), c.c256) << std::hex << c.rgb;
    EXPECT_EQ(NearestColour8(c.rgb), c.c8) << std::hex << c.rgb;
  }
}

TEST(InstanceLock, SecondHolderIsRefusedUntilRelease) {
  // The process number in the name keeps test runs going on at the same time apart.
  auto path =
      std::filesystem::temp_directory_path() / ("ky-lock-" + std::to_string(::getpid()) + ".lck");
  InstanceLock first;
  InstanceLock second;
  ASSERT_TRUE(first.TryAcquire(path.string()));
  EXPECT_FALSE(second.TryAcquire(path.string()));
  EXPECT_FALSE(second.Held());
  EXPECT_TRUE(std::filesystem::exists(path));
  first.Release();
  EXPECT_FALSE(std::filesystem::exists(path));  // released, the lock leaves no file behind
  EXPECT_TRUE(second.TryAcquire(path.string()));
  second.Release();
  std::filesystem::remove(path);
  // A folder that does not exist gives a plain refusal, not an exception.
  EXPECT_FALSE(first.TryAcquire("/nonexistent-dir/x.lck"));
}

}  // namespace
}  // namespace ky

namespace ky {
namespace {

TEST(TerminalSignals, TermIntAndHupBecomeACloseRequestAtTheNextPass) {
  struct Closing : EventSink {
    void CloseRequest() override {
      ++closes;
      unattended.push_back(Display::UnattendedClose());
    }
    int closes = 0;
    std::vector<bool> unattended;
  };
  Display& d = Display::Get();
  d.InstallMemoryScreen(20, 5);
  auto sink = std::make_shared<Closing>();
  d.SetSink(sink);
  InstallExitAndSignals();
  int handled = 0;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    std::raise(sig);  // the process goes on: the handler only sets the request
    EXPECT_TRUE(Display::CloseRequested());
    // The sink has heard nothing yet: it is called from PumpOnce, outside the signal handler.
    EXPECT_EQ(sink->closes, handled);
    d.PumpOnce();
    EXPECT_EQ(sink->closes, ++handled);
    EXPECT_FALSE(Display::CloseRequested());
  }
  EXPECT_EQ(sink->closes, 3);
  // SIGINT counts as a close with a user present, SIGTERM and SIGHUP as unattended.
  EXPECT_EQ(sink->unattended, (std::vector<bool>{true, false, true}));
  // The unattended state holds during the request and is gone afterwards.
  EXPECT_FALSE(Display::UnattendedClose());
  RestoreTerminal();  // without a terminal taken: nothing to do, no failure
}

}  // namespace
}  // namespace ky
