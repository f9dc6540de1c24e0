// A program driven on a real pseudo-terminal: a tmux server of its own, keys sent with send-keys,
// the screen read back with capture-pane, every wait a polling loop with a bounded total time.
// A test fixture derives from ::testing::Test and from TmuxSession. When the server is killed,
// every program that ran in its panes must end: one still running once the wait is over has
// outlived its terminal, which fails the test (and it is killed).
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ky::testing {

// What a shell command writes on its standard output.
inline std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

inline bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// Where a test run on a terminal puts the program's folders: the temporary folder, or /tmp when
// the temporary folder's path is long. The programs show their folders' paths in titles cut at
// the terminal's width and in messages wrapped at their box's; under a long folder, the part a
// test looks for would fall past the cut.
inline std::filesystem::path ProgramTempDirectory() {
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  return temp.string().size() <= 32 ? temp : std::filesystem::path("/tmp");
}

// `text` without its blanks.
inline std::string WithoutBlanks(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\n') out += c;
  }
  return out;
}

// What the framed boxes of `screen` hold, read whole again: on each line framed twice by "║" (or
// "│"), what lies between its first and its last frame, without blanks, the lines joined. A
// message box wraps its text at its own width, so that a file name under a long temporary
// folder is cut anywhere, at a place that moves with the folder's length; joined, it reads as
// one word again.
inline std::string BoxedText(const std::string& screen) {
  std::string out;
  std::size_t from = 0;
  while (from < screen.size()) {
    std::size_t end = screen.find('\n', from);
    if (end == std::string::npos) end = screen.size();
    const std::string line = screen.substr(from, end - from);
    from = end + 1;
    for (const char* frame : {"\u2551", "\u2502"}) {
      const std::size_t first = line.find(frame);
      const std::size_t last = line.rfind(frame);
      if (first == std::string::npos || first == last) continue;
      const std::size_t inside = first + std::string(frame).size();
      out += WithoutBlanks(line.substr(inside, last - inside));
      break;
    }
  }
  return out;
}

class TmuxSession {
 public:
  struct Options {
    // How long WaitFor and Poll wait at most, and how often they look.
    std::chrono::milliseconds wait{std::chrono::seconds(30)};
    std::chrono::milliseconds step{25};
    // Lines of history read above the screen: what a shell writes once the program has given
    // the terminal back may have scrolled out of sight.
    int history = 0;
    // Lines added to the server's configuration.
    std::string config;
  };

 protected:
  // A tmux server of its own, named `prefix`, the process id and a serial number, so that no
  // two tests (nor two runs) share one. Nothing runs in it yet.
  void OpenTmux(const std::string& prefix, Options options) {
    static int serial = 0;
    options_ = std::move(options);
    name_ = prefix + std::to_string(::getpid()) + "x" + std::to_string(++serial);
    config_ = std::filesystem::temp_directory_path() / (name_ + ".conf");
    std::ofstream(config_) << "set -g remain-on-exit on\nset -g status off\n"
                           << "set -g escape-time 0\n"
                           << options_.config;
    tmux_ = "LC_ALL=C.UTF-8 tmux -u -L " + name_ + " -f " + config_.string() + " ";
  }
  // Kills the server, which hangs up every pane's terminal, and waits for every program that
  // ran in a pane (each pane's process and all its descendants) to end. False when no server was
  // opened.
  bool CloseTmux() {
    if (tmux_.empty()) return false;
    std::vector<Process> programs;
    std::istringstream panes(Tmux("list-panes -a -F '#{pane_pid}' 2>/dev/null"));
    for (long pid = 0; panes >> pid;) Descendants(static_cast<pid_t>(pid), programs);
    Tmux("kill-server 2>/dev/null");
    std::filesystem::remove(config_);
    const auto limit = std::chrono::steady_clock::now() + options_.wait;
    for (Process& p : programs) {
      pollfd ended{p.fd, POLLIN, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          limit - std::chrono::steady_clock::now());
      if (::poll(&ended, 1, static_cast<int>(std::max<long>(0, left.count()))) <= 0) {
        ADD_FAILURE() << "process " << p.pid << " (" << p.name
                      << ") still runs once its terminal is gone: killed";
        ::syscall(SYS_pidfd_send_signal, p.fd, SIGKILL, nullptr, 0);
      }
      ::close(p.fd);
    }
    return true;
  }

  // A tmux command on this server; what it writes.
  std::string Tmux(const std::string& args) { return Shell(tmux_ + args); }
  std::string Target(const std::string& window) const { return name_ + ":" + window; }

  // The session, its window 0 running `command` on a terminal of `columns` × `rows` cells.
  void NewSession(const std::string& command, int columns, int rows) {
    Tmux("new-session -d -s " + name_ + " -x " + std::to_string(columns) + " -y " +
         std::to_string(rows) + " '" + command + "' 2>&1");
  }
  // Another window of the session running `command`.
  void NewWindow(const std::string& window, const std::string& command) {
    Tmux("new-window -t " + Target(window) + " '" + command + "' 2>&1");
  }
  void KillSession() { Tmux("kill-session -t " + name_ + " 2>/dev/null"); }

  std::string Capture(const std::string& window = "0") {
    const std::string history =
        options_.history > 0 ? "-S -" + std::to_string(options_.history) + " " : "";
    return Tmux("capture-pane -p " + history + "-t " + Target(window) + " 2>&1");
  }
  void Send(const std::string& keys, const std::string& window = "0") {
    Tmux("send-keys -t " + Target(window) + " " + keys);
  }
  // A tmux format (#{pane_pid}, #{cursor_x} …) expanded for the window's pane.
  std::string Format(const std::string& format, const std::string& window = "0") {
    std::string out = Tmux("display-message -p -t " + Target(window) + " '" + format + "'");
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // Whether the window's program has ended (the pane stays, dead, on remain-on-exit).
  bool PaneDead(const std::string& window = "0") { return Format("#{pane_dead}", window) == "1"; }

  // Calls `done` until it says yes, for at most the wait of the options.
  template <class Done>
  bool WaitUntil(Done done) {
    auto limit = std::chrono::steady_clock::now() + options_.wait;
    while (std::chrono::steady_clock::now() < limit) {
      if (done()) return true;
      std::this_thread::sleep_for(options_.step);
    }
    return false;
  }
  // Polls `probe` until its answer, kept in last_, holds `text`.
  template <class Probe>
  bool Poll(Probe probe, const std::string& text) {
    return WaitUntil([&] {
      last_ = probe();
      return last_.find(text) != std::string::npos;
    });
  }
  // Polls the window's screen until it holds `text`.
  bool WaitFor(const std::string& text, const std::string& window = "0") {
    return Poll([&] { return Capture(window); }, text);
  }

  // Polls the window's screen until it no longer holds `text`: what a screen erases may be
  // drawn after the caret has landed in the next field.
  bool WaitGone(const std::string& text, const std::string& window = "0") {
    return WaitUntil([&] {
      last_ = Capture(window);
      return last_.find(text) == std::string::npos;
    });
  }
  // Polls the window's screen until `holds` says yes of it (kept in last_).
  template <class Holds>
  bool WaitScreen(Holds holds, const std::string& window = "0") {
    return WaitUntil([&] {
      last_ = Capture(window);
      return holds(last_);
    });
  }

  // Polls the window's screen until its framed boxes hold `text`, wherever the box wrapped it
  // (blanks do not count); last_ keeps the screen.
  bool WaitForBoxed(const std::string& text, const std::string& window = "0") {
    const std::string wanted = WithoutBlanks(text);
    return WaitUntil([&] {
      last_ = Capture(window);
      return BoxedText(last_).find(wanted) != std::string::npos;
    });
  }

  // Sends `keys`, then looks for five seconds whether `done` says yes; six times at most. A key
  // that reaches a screen before it waits for one may be dropped, as the entry engine drops
  // keys typed before a field waits.
  template <class Done>
  bool SendUntilDone(const std::string& keys, Done done, const std::string& window = "0") {
    for (int attempt = 0; attempt < 6; ++attempt) {
      Send(keys, window);
      auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (std::chrono::steady_clock::now() < limit) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
      }
    }
    return false;
  }
  // Sends `keys` until the window shows `text`.
  bool SendUntil(const std::string& keys, const std::string& text,
                 const std::string& window = "0") {
    return SendUntilDone(
        keys,
        [&] {
          last_ = Capture(window);
          return last_.find(text) != std::string::npos;
        },
        window);
  }

  std::string name_;  // the server's and the session's name
  std::string last_;  // the last answer polled: the screen, mostly

 private:
  // A process held by a descriptor of its own (a pidfd), which cannot name another process
  // once it has ended, and which polls readable when it ends.
  struct Process {
    pid_t pid = 0;
    int fd = -1;
    std::string name;
  };
  // `pid` and every process under it, each held by its descriptor.
  static void Descendants(pid_t pid, std::vector<Process>& out) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return;  // already gone
    std::string name;
    std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), name);
    out.push_back({pid, fd, name});
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
      std::ifstream children(task.path() / "children");
      for (long child = 0; children >> child;) Descendants(static_cast<pid_t>(child), out);
    }
  }

  Options options_;
  std::filesystem::path config_;
  std::string tmux_;  // the command line that reaches this server
};

}  // namespace ky::testing
