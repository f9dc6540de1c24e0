// The ncursesw back end.
#include "platform/term/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "platform/base/error.h"
#include "platform/base/process.h"
#include "platform/base/safe_files.h"
#include "platform/screen/display.h"
#include "platform/term/keys.h"

// Last: term.h defines macros with common names (columns, lines).
#include <curses.h>
#include <term.h>
#undef columns
#undef lines

namespace ky {
namespace {

// Mouse reports: button presses and releases, in the SGR form.
constexpr char kMouseOn[] = "\033[?1000h\033[?1006h";
constexpr char kMouseOff[] = "\033[?1006l\033[?1000l";

volatile std::sig_atomic_t g_taken = 0;
volatile std::sig_atomic_t g_mouse = 0;

int Red(Rgb c) { return c & 0xFF; }
int Green(Rgb c) { return (c >> 8) & 0xFF; }
int Blue(Rgb c) { return (c >> 16) & 0xFF; }

long Distance(int r, int g, int b, Rgb c) {
  long dr = r - Red(c), dg = g - Green(c), db = b - Blue(c);
  return dr * dr + dg * dg + db * db;
}

long SteadyMs() {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count());
}

void WriteAll(const char* text) {
  std::size_t n = std::strlen(text);
  while (n > 0) {
    ssize_t w = ::write(STDOUT_FILENO, text, n);
    if (w <= 0) return;
    text += w;
    n -= static_cast<std::size_t>(w);
  }
}

// True when the terminal's input hung up: a read there will never give a key again.
bool TerminalGone() {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Ctrl+C is a key in raw mode, so a SIGINT comes from outside; SIGTERM and SIGHUP mean that
// nobody is left at the terminal to answer: those end the run, which then exits as ended by them.
void OnCloseSignal(int sig) {
  if (sig != SIGINT) NoteEndingSignal(sig);
  Display::RequestClose(sig != SIGINT);
}

void OnFatalSignal(int sig) {
  RestoreTerminal();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

int NearestColour256(Rgb colour) {
  static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  int best = 16;
  long best_distance = -1;
  for (int r = 0; r < 6; ++r) {
    for (int g = 0; g < 6; ++g) {
      for (int b = 0; b < 6; ++b) {
        long d = Distance(kLevels[r], kLevels[g], kLevels[b], colour);
        if (best_distance < 0 || d < best_distance) {
          best_distance = d;
          best = 16 + 36 * r + 6 * g + b;
        }
      }
    }
  }
  for (int i = 0; i < 24; ++i) {
    int v = 8 + 10 * i;
    long d = Distance(v, v, v, colour);
    if (d < best_distance) {
      best_distance = d;
      best = 232 + i;
    }
  }
  return best;
}

int NearestColour8(Rgb colour) {
  // Each part at half its range or more lights that part: black, red, green, yellow, blue,
  // magenta, cyan, white in the terminal's order (greys fall to black or white).
  return (Red(colour) >= 128 ? 1 : 0) | (Green(colour) >= 128 ? 2 : 0) |
         (Blue(colour) >= 128 ? 4 : 0);
}

std::string TerminalGlyph(const Cell& cell) { return Utf8Of(GlyphOf(cell)); }

struct TerminalScreen::State {
  SCREEN* screen = nullptr;
  ColourMode mode = ColourMode::k8;
  bool colours = false;
  std::map<Rgb, int> defined;  // kDefined: colour numbers given to RGB values
  int next_colour = 16;
  std::optional<Frame> last;
  std::string input;
  ClickTracker clicks;

  int ColourOf(Rgb rgb) {
    switch (mode) {
      case ColourMode::kDirect:
        return (Red(rgb) << 16) | (Green(rgb) << 8) | Blue(rgb);
      case ColourMode::kDefined: {
        auto it = defined.find(rgb);
        if (it != defined.end()) return it->second;
        if (next_colour >= COLORS) return NearestColour256(rgb);
        int n = next_colour++;
        init_extended_color(n, Red(rgb) * 1000 / 255, Green(rgb) * 1000 / 255,
                            Blue(rgb) * 1000 / 255);
        defined[rgb] = n;
        return n;
      }
      case ColourMode::k256:
        return NearestColour256(rgb);
      case ColourMode::k8:
        return NearestColour8(rgb);
    }
    return 0;
  }

  int PairOf(Rgb fore, Rgb back) {
    if (!colours) return 0;
    int f = ColourOf(fore);
    int b = ColourOf(back);
    if (f == b && fore != back) {
      // Two colours the terminal cannot tell apart: keep the text readable.
      long light = Red(back) * 299L + Green(back) * 587L + Blue(back) * 114L;
      f = ColourOf(light > 127500 ? kBlack : kWhite);
    }
    int pair = alloc_pair(f, b);
    return pair < 0 ? 0 : pair;
  }

  int ReadByte(int timeout_ms) {
    wtimeout(stdscr, timeout_ms < 0 ? 0 : timeout_ms);
    return wgetch(stdscr);
  }
};

TerminalScreen::TerminalScreen() : state_(std::make_unique<State>()) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    throw KyError(kErrBadArgument, "Pas de terminal", "Terminal");
  }
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  set_escdelay(25);
  state_->screen = newterm(nullptr, stdout, stdin);
  if (state_->screen == nullptr) throw KyError(kErrBadArgument, "Terminal inconnu", "Terminal");
  g_taken = 1;
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);  // sequences are decoded by our own table
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  if (has_colors() && start_color() == OK) {
    state_->colours = true;
    if (COLORS >= 0x1000000) {
      state_->mode = ColourMode::kDirect;
    } else if (can_change_color() && COLORS >= 256) {
      state_->mode = ColourMode::kDefined;
    } else if (COLORS >= 256) {
      state_->mode = ColourMode::k256;
    } else {
      state_->mode = ColourMode::k8;
    }
  }
  const char* kmous = tigetstr(const_cast<char*>("kmous"));
  if (kmous != nullptr && kmous != reinterpret_cast<char*>(-1)) {
    refresh();
    WriteAll(kMouseOn);
    g_mouse = 1;
  }
}

TerminalScreen::~TerminalScreen() { RestoreTerminal(); }

int TerminalScreen::Columns() const { return COLS; }
int TerminalScreen::Rows() const { return LINES; }
ColourMode TerminalScreen::Colours() const { return state_->mode; }

void TerminalScreen::Show(const Frame& frame) {
  const CellBuffer& cells = frame.cells;
  const CellBuffer* before = nullptr;
  if (state_->last && state_->last->cells.Columns() == cells.Columns() &&
      state_->last->cells.Rows() == cells.Rows()) {
    before = &state_->last->cells;
  } else {
    clearok(stdscr, TRUE);
  }
  int rows = std::min(cells.Rows(), LINES);
  int width = std::min(cells.Columns(), COLS);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < width; ++c) {
      const Cell& cell = cells.At(c, r);
      if (before != nullptr && before->At(c, r) == cell) continue;
      wchar_t text[2] = {static_cast<wchar_t>(GlyphOf(cell)), 0};
      attr_t attr = A_NORMAL;
      if (cell.bold) attr |= A_BOLD;
      if (cell.italic) attr |= A_ITALIC;
      if (cell.underline) attr |= A_UNDERLINE;
      int pair = state_->PairOf(cell.fore, cell.back);
      cchar_t cc;
      setcchar(&cc, text, attr, 0, &pair);
      mvwadd_wch(stdscr, r, c, &cc);
    }
  }
  const CaretState& caret = frame.caret;
  if (caret.visible && caret.row < LINES && caret.column < COLS) {
    const int shape = caret.insert ? 1 : 2;
    const int before = curs_set(shape);
    if (before == ERR) {
      curs_set(1);
    } else if (before == 0 && shape == 2) {
      // Some terminals' "very visible" sequence (screen's, tmux's) changes the caret's look
      // without showing it: a hidden caret is shown as a normal one first.
      curs_set(1);
      curs_set(2);
    }
    wmove(stdscr, caret.row, caret.column);
  } else {
    curs_set(0);
  }
  wnoutrefresh(stdscr);
  doupdate();
  state_->last = frame;
}

void TerminalScreen::Beep() { ::beep(); }

std::optional<InputEvent> TerminalScreen::Poll(int timeout_ms) {
  long deadline = SteadyMs() + (timeout_ms < 0 ? 0 : timeout_ms);
  std::string& buf = state_->input;
  for (;;) {
    if (!buf.empty()) {
      DecodedInput d = DecodeInput(buf, false);
      if (d.used == 0) {
        // The start of a sequence: the rest comes within the escape delay, or it is complete.
        int c = state_->ReadByte(25);
        if (c >= 0 && c <= 0xFF) {
          buf.push_back(static_cast<char>(c));
          continue;
        }
        d = DecodeInput(buf, true);
        if (d.used == 0) d.used = 1;
      }
      buf.erase(0, d.used);
      if (d.event) {
        if (auto* mouse = std::get_if<MouseEvent>(&*d.event)) {
          state_->clicks.Track(*mouse, SteadyMs());
        }
        return d.event;
      }
      continue;
    }
    int c = state_->ReadByte(static_cast<int>(deadline - SteadyMs()));
    if (c == KEY_RESIZE) {
      state_->last.reset();
      return ResizeEvent{COLS, LINES};
    }
    if (c < 0 || c > 0xFF) {
      // The terminal hung up (its window closed, the connection lost): nobody will ever type
      // again. As a hang-up signal, and again at each wait, so that a question asked after the
      // close began (where the signal was already spent) is abandoned too and the run ends.
      if (c == ERR && TerminalGone()) {
        NoteEndingSignal(SIGHUP);
        Display::RequestClose(true);
      }
      return std::nullopt;
    }
    buf.push_back(static_cast<char>(c));
  }
}

void RestoreTerminal() {
  if (g_mouse != 0) {
    g_mouse = 0;
    WriteAll(kMouseOff);
  }
  if (g_taken != 0) {
    g_taken = 0;
    curs_set(1);
    endwin();
  }
}

void InstallExitAndSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  AddExitHook(RestoreTerminal);
  std::atexit(RestoreTerminal);
  struct sigaction close_action {};
  close_action.sa_handler = OnCloseSignal;
  sigemptyset(&close_action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &close_action, nullptr);
  // Fatal signals give the terminal back before the default action, unless someone (a
  // sanitizer) already handles them.
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_DFL) std::signal(sig, OnFatalSignal);
  }
}

void InstallTerminal() {
  InstallExitAndSignals();
  Display::Get().Install(std::make_unique<TerminalScreen>());
}

InstanceLock::~InstanceLock() { Release(); }

// The lock file lives only while its lock is held: its holder removes it before it lets go. A
// process that locked a file just removed (or replaced) by the holder before it tries again on
// the file now at the path, so that two processes never hold locks on two different files.
bool InstanceLock::TryAcquire(const std::string& path) {
  Release();
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = OpenRegular(path, O_RDWR | O_CREAT);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return false;
    }
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      fd_ = fd;
      path_ = path;
      return true;
    }
    ::close(fd);  // removed by the holder meanwhile: the file now at the path decides
  }
  return false;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
  path_.clear();
}

}  // namespace ky
