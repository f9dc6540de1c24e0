// The terminal back end on a real pseudo-terminal: a tmux session runs the demo program, the test
// sends keys with send-keys and reads the screen back with capture-pane, polling with a bounded
// total wait. Each test has its own tmux server, killed at the end.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    static int serial = 0;
    name_ = "kyterm" + std::to_string(::getpid()) + "x" + std::to_string(++serial);
    config_ = std::filesystem::temp_directory_path() / (name_ + ".conf");
    std::ofstream(config_) << "set -g remain-on-exit on\nset -g status off\n"
                           << "set -g escape-time 0\nset -g default-terminal screen\n";
    output_ = std::filesystem::temp_directory_path() / (name_ + ".out");
    tmux_ = "LC_ALL=C.UTF-8 tmux -u -L " + name_ + " -f " + config_.string() + " ";
    Shell(tmux_ + "new-session -d -s " + name_ + " -x 100 -y 30 '" + std::string(KY_TERM_DEMO) +
          "' 2>&1");
    // Every byte the program writes to the terminal is kept too.
    Shell(tmux_ + "pipe-pane -t " + name_ + " -o 'cat >> " + output_.string() + "'");
  }
  void TearDown() override {
    if (tmux_.empty()) return;
    Shell(tmux_ + "kill-server 2>/dev/null");
    std::filesystem::remove(config_);
    std::filesystem::remove(output_);
  }

  std::string Capture() { return Shell(tmux_ + "capture-pane -p -t " + name_ + " 2>&1"); }
  void Send(const std::string& keys) { Shell(tmux_ + "send-keys -t " + name_ + " " + keys); }
  std::string Format(const std::string& format) {
    std::string out = Shell(tmux_ + "display-message -p -t " + name_ + " '" + format + "'");
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  // Polls `probe` until its answer holds `text`, for at most ten seconds.
  template <class Probe>
  bool Poll(Probe probe, const std::string& text) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < limit) {
      last_ = probe();
      if (last_.find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  bool WaitFor(const std::string& text) {
    return Poll([this] { return Capture(); }, text);
  }
  std::string Output() {
    std::ifstream in(output_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Waits for the program's last words: the terminal given back (the alternate screen left),
  // then, when `said` is given, what the exit hooks print after it.
  void ExpectTerminalGivenBack(const std::string& said) {
    const std::string rmcup = "\x1b[?1049l";
    ASSERT_TRUE(Poll([this] { return Output(); }, said.empty() ? rmcup : said))
        << "no " << said << " in the terminal output";
    std::size_t restored = last_.rfind(rmcup);
    ASSERT_NE(restored, std::string::npos) << "the alternate screen was never left";
    if (!said.empty()) {
      EXPECT_LT(restored, last_.rfind(said));
    }
    EXPECT_TRUE(Poll([this] { return Format("#{pane_dead}"); }, "1")) << "still running";
  }

  std::string name_;
  std::filesystem::path config_;
  std::filesystem::path output_;
  std::string tmux_;
  std::string last_;
};

TEST_F(TmuxTest, KeysGoInAndCellsComeOutOnARealTerminal) {
  ASSERT_TRUE(WaitFor("PRET")) << last_;
  EXPECT_NE(last_.find("Essai du terminal"), std::string::npos) << last_;
  // CP1252 bytes become their glyphs; control bytes show as placeholders, never raw.
  EXPECT_NE(last_.find("Euro:\u20AC Puce:\u2022 Esc:\uFFFD[31m SYN:\uFFFD|"), std::string::npos)
      << last_;
  // The caret is the terminal's cursor: surface row 3 is screen row 4, below the caption.
  EXPECT_TRUE(Poll([this] { return Format("#{cursor_flag} #{cursor_x},#{cursor_y}"); }, "1 5,4"))
      << last_;

  struct Step {
    std::string keys;
    std::string shown;
  } steps[] = {
      {"S-F5", "D1116"},
      {"C-Left", "D2037"},
      {"C-c", "D2067"},
      {"M-a", "D4065"},
      {"BTab", "D1009"},
      {"F1", "D112"},
      {"-l '\u00E9'", "D255 P233"},
      {"-l '\u20AC'", "D255 P128"},
      {"Enter", "D13"},
      {"-l \"$(printf '\\033[<0;3;5M')\"", "MKyP1"},  // a left press on screen row 4
  };
  for (const Step& s : steps) {
    Send(s.keys);
    EXPECT_TRUE(WaitFor(s.shown)) << s.keys << "\n" << last_;
  }
  Shell(tmux_ + "resize-window -t " + name_ + " -x 90 -y 25");
  EXPECT_TRUE(WaitFor("R90x25")) << last_;

  // A SIGTERM is a close request: the program ends and gives the terminal back first.
  std::string pid = Format("#{pane_pid}");
  ASSERT_FALSE(pid.empty());
  ::kill(std::stoi(pid), SIGTERM);
  ExpectTerminalGivenBack("terminal rendu");
  // No byte of data went raw to the terminal: ESC and SYN were shown as placeholders.
  std::string all = Output();
  EXPECT_EQ(all.find("\x1b[31m SYN"), std::string::npos);
  EXPECT_EQ(all.find('\x16'), std::string::npos);
}

TEST_F(TmuxTest, QuickExitOfTheAnomalyRoadGivesTheTerminalBack) {
  ASSERT_TRUE(WaitFor("PRET")) << last_;
  Send("F9");
  ExpectTerminalGivenBack("terminal rendu");
}

TEST_F(TmuxTest, FatalSignalGivesTheTerminalBack) {
  ASSERT_TRUE(WaitFor("PRET")) << last_;
  Send("F8");
  ExpectTerminalGivenBack("");
}

}  // namespace
