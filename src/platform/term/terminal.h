// The ncursesw back end: shows frames on the terminal (CP1252 cells as UTF-8 glyphs, colours
// exact where the terminal can define them, else the nearest of its 256 or 8), reads keys and
// mouse reports in raw mode, turns SIGINT, SIGTERM and SIGHUP into a close request, and gives the
// terminal back (endwin) on every way out of the process. This is the only code that knows
// ncurses.
#pragma once

#include <memory>
#include <string>

#include "platform/screen/screen.h"

namespace ky {

// How a terminal shows colours.
enum class ColourMode {
  kDirect,   // 24-bit colours
  kDefined,  // can define its palette: each RGB gets a colour of its own
  k256,      // the xterm 256-colour palette
  k8,        // the eight basic colours
};

// The nearest colour of the xterm 256-colour palette (cube and grey ramp) or of the 8 basic
// colours (black, red, green, yellow, blue, magenta, cyan, white), by squared RGB distance.
int NearestColour256(Rgb colour);
int NearestColour8(Rgb colour);

// The UTF-8 bytes the terminal receives for a cell's character.
std::string TerminalGlyph(const Cell& cell);

class TerminalScreen : public Screen {
 public:
  // Takes the terminal (raw mode, no echo, mouse reports, escape delay 25 ms). Throws KyError
  // when there is no terminal.
  TerminalScreen();
  ~TerminalScreen() override;
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  int Columns() const override;
  int Rows() const override;
  void Show(const Frame& frame) override;
  std::optional<InputEvent> Poll(int timeout_ms) override;
  void Beep() override;

  ColourMode Colours() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Gives the terminal back (endwin and the mouse off); safe to call more than once and when the
// terminal was never taken.
void RestoreTerminal();

// Registers RestoreTerminal on every way out (exit hooks, atexit, fatal signals) and turns
// SIGINT, SIGTERM and SIGHUP into a close request of the main window. Done once.
void InstallExitAndSignals();

// Installs the terminal back end on the display, after InstallExitAndSignals.
void InstallTerminal();

// An advisory lock on a file, held until the process ends or Release: the guard against a
// second instance of a program on the same program directory. Release removes the file, so that
// a run leaves no lock file behind.
class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  // True when the lock was taken; false when another process holds it (or the file cannot be
  // opened).
  bool TryAcquire(const std::string& path);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace ky
