// The terminal back end on a real pseudo-terminal: a tmux session runs the demo program, the test
// sends keys with send-keys and reads the screen back with capture-pane, polling with a bounded
// total wait.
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
    name_ = "kyterm" + std::to_string(::getpid());
    config_ = std::filesystem::temp_directory_path() / (name_ + ".conf");
    std::ofstream(config_) << "set -g remain-on-exit on\nset -g status off\n"
                           << "set -g escape-time 0\n";
    tmux_ = "LC_ALL=C.UTF-8 tmux -u -L " + name_ + " -f " + config_.string() + " ";
    std::string start = tmux_ + "new-session -d -s " + name_ + " -x 100 -y 30 '" +
                        std::string(KY_TERM_DEMO) + "' 2>&1";
    Shell(start);
  }
  void TearDown() override {
    if (tmux_.empty()) return;
    Shell(tmux_ + "kill-server 2>/dev/null");
    std::filesystem::remove(config_);
  }

  std::string Capture() { return Shell(tmux_ + "capture-pane -p -t " + name_ + " 2>&1"); }
  void Send(const std::string& keys) { Shell(tmux_ + "send-keys -t " + name_ + " " + keys); }

  // Polls the screen until it holds `text`, for at most ten seconds.
  bool WaitFor(const std::string& text) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < limit) {
      last_ = Capture();
      if (last_.find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  std::string name_;
  std::filesystem::path config_;
  std::string tmux_;
  std::string last_;
};

TEST_F(TmuxTest, KeysGoInAndCellsComeOutOnARealTerminal) {
  ASSERT_TRUE(WaitFor("PRET")) << last_;
  EXPECT_NE(last_.find("Essai du terminal"), std::string::npos) << last_;
  // CP1252 bytes become their glyphs; control bytes show as placeholders, never raw.
  EXPECT_NE(last_.find("Euro:\u20AC Puce:\u2022 Esc:\uFFFD[31m SYN:\uFFFD|"), std::string::npos)
      << last_;

  struct Step {
    std::string keys;
    std::string shown;
  } steps[] = {
      {"S-F5", "D1116"},  {"C-Left", "D2037"}, {"C-c", "D2067"},       {"M-a", "D4065"},
      {"BTab", "D1009"},  {"F1", "D112"},      {"-l '\u00E9'", "D255 P233"},
      {"-l '\u20AC'", "D255 P128"},             {"Enter", "D13"},
  };
  for (const Step& s : steps) {
    Send(s.keys);
    EXPECT_TRUE(WaitFor(s.shown))
        << s.keys << "\n" << last_;
  }

  // A SIGTERM is a close request: the program ends and gives the terminal back first.
  std::string pid = Shell(tmux_ + "display-message -p -t " + name_ + " '#{pane_pid}'");
  ASSERT_FALSE(pid.empty());
  ::kill(std::stoi(pid), SIGTERM);
  EXPECT_TRUE(WaitFor("terminal rendu")) << last_;
  EXPECT_EQ(last_.find("PRET"), std::string::npos) << last_;  // the full screen is gone
}

}  // namespace
