// The ledger's launcher on a real pseudo-terminal: a tmux server of its own runs the program on
// a fresh program directory and data directory; the test sends keys with send-keys and reads the
// screen back with capture-pane, polling with a bounded total wait.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"

namespace {

namespace fs = std::filesystem;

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

constexpr const char* kEnd = "fin du programme : ";

bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    static int serial = 0;
    name_ = "kycg" + std::to_string(::getpid()) + "x" + std::to_string(++serial);
    root_ = fs::temp_directory_path() / name_;
    fs::remove_all(root_);
    fs::create_directories(root_);
    config_ = root_ / "tmux.conf";
    std::ofstream(config_) << "set -g remain-on-exit on\nset -g status off\n"
                           << "set -g escape-time 0\n";
    tmux_ = "LC_ALL=C.UTF-8 tmux -u -L " + name_ + " -f " + config_.string() + " ";
  }
  void TearDown() override {
    if (tmux_.empty()) return;
    Shell(tmux_ + "kill-server 2>/dev/null");
    fs::remove_all(root_);
  }

  // The program in a shell that writes its exit status when it ends. Leak checks belong to the
  // unit tests; here they would only slow the end of the run.
  std::string Command() const {
    const fs::path script = root_ / "run.sh";
    if (!fs::exists(script)) {
      std::ofstream(script) << "ASAN_OPTIONS=detect_leaks=0 " << KY_LEDGER_EXE << " --prog "
                            << (root_ / "prog").string() << " --data " << (root_ / "data").string()
                            << "\necho \"" << kEnd << "$?\"\n";
    }
    return "sh " + script.string();
  }
  void Start() {
    Shell(tmux_ + "new-session -d -s " + name_ + " -x 100 -y 30 '" + Command() + "' 2>&1");
  }
  // A second program in a window of its own, on the same program directory.
  void StartSecond() { Shell(tmux_ + "new-window -t " + name_ + ":1 '" + Command() + "' 2>&1"); }

  // The window's screen with its history: what a shell writes once the program has given the
  // terminal back may have scrolled out of sight.
  std::string Capture(const std::string& window) {
    return Shell(tmux_ + "capture-pane -p -S -200 -t " + name_ + ":" + window + " 2>&1");
  }
  void Send(const std::string& keys, const std::string& window = "0") {
    Shell(tmux_ + "send-keys -t " + name_ + ":" + window + " " + keys);
  }

  // Polls the window's screen until it holds `text`, for at most thirty seconds (the program
  // is built with the sanitizers and the machine may be busy).
  bool WaitFor(const std::string& text, const std::string& window = "0") {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < limit) {
      last_ = Capture(window);
      if (last_.find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }

  // The window's program once it has ended: "dead <status>"; "" while it runs. A shell around
  // the program writes its status once the program has given the terminal back.
  std::string Ended(const std::string& window = "0") {
    last_ = Capture(window);
    const std::size_t at = last_.find(kEnd);
    if (at == std::string::npos) return {};
    const std::size_t from = at + std::string(kEnd).size();
    return "dead " + last_.substr(from, last_.find('\n', from) - from);
  }
  // Sends `keys` until the window's program has ended; its exit status, or "" when it runs on.
  std::string SendUntilEnded(const std::string& keys, const std::string& window = "0") {
    for (int attempt = 0; attempt < 6; ++attempt) {
      Send(keys, window);
      auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (std::chrono::steady_clock::now() < limit) {
        std::string ended = Ended(window);
        if (!ended.empty()) return ended;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
      }
    }
    return {};
  }
  bool WaitForEnd(const std::string& window = "0") {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < limit) {
      ended_ = Ended(window);
      if (!ended_.empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return !ended_.empty();
  }

  // Sends `keys` until the window shows `text`: a key that reaches a screen before it waits for
  // one may be dropped, as the entry engine drops keys typed before a field waits.
  bool SendUntil(const std::string& keys, const std::string& text,
                 const std::string& window = "0") {
    for (int attempt = 0; attempt < 6; ++attempt) {
      Send(keys, window);
      auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (std::chrono::steady_clock::now() < limit) {
        last_ = Capture(window);
        if (last_.find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
      }
    }
    return false;
  }

  std::string name_;
  fs::path root_;
  fs::path config_;
  std::string tmux_;
  std::string last_;
  std::string ended_;
};

TEST_F(LauncherTest, DateThenCompanyChoiceThenLeavingUpwardsGivesTheTerminalBack) {
  Start();
  ASSERT_TRUE(WaitFor("Confirmez la Date du ")) << last_;
  EXPECT_NE(last_.find("Logiciel Cg - Quorvane"), std::string::npos) << last_;
  ASSERT_TRUE(SendUntil("Enter", "CHOIX DE L'ENTREPRISE")) << last_;
  // Leaving the company choice upwards ends the run.
  EXPECT_EQ(SendUntilEnded("Up"), "dead 0") << last_;
  EXPECT_EQ(last_.find("CHOIX DE L'ENTREPRISE"), std::string::npos) << last_;
  // What the run left: the folders of the program directory, the system parameters naming the
  // data directory, no company marker.
  EXPECT_TRUE(fs::is_directory(root_ / "prog" / "Aide"));
  EXPECT_TRUE(fs::exists(root_ / "prog" / "Menu" / "Cg.Men"));
  std::ifstream params(root_ / "prog" / "Fich" / "KYWin.dat");
  std::string ra, rf;
  std::getline(params, ra);
  std::getline(params, rf);
  EXPECT_EQ(rf, (root_ / "data").string() + "/");
}

TEST_F(LauncherTest, WithACompanyTheMenuComesAndF2LeavesReleasingTheCompany) {
  // One company without a password in the data directory.
  const fs::path data = root_ / "data";
  fs::create_directories(data);
  ky::KyDec().DirFich() = data.string() + "/";
  ky::SystemFileService().EcrireEnt("01", "ESSAI", "", "01/01/2026", "31/12/2026", "31/12/2025", "",
                                    "", "");
  Start();
  ASSERT_TRUE(WaitFor("Confirmez la Date du ")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "CHOIX DE L'ENTREPRISE")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;  // the code field waits
  Send("-l 01");
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(WaitFor("Plan Comptable")) << last_;
  EXPECT_TRUE(fs::exists(data / "@01.txt"));  // the company is taken
  EXPECT_EQ(SendUntilEnded("F2"), "dead 0") << last_;
  EXPECT_EQ(last_.find("F2 Quitter"), std::string::npos) << last_;
  EXPECT_FALSE(fs::exists(data / "@01.txt"));  // and released
}

TEST_F(LauncherTest, CloseRequestAnsweredOkEndsTheRun) {
  Start();
  ASSERT_TRUE(WaitFor("Confirmez la Date du ")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "CHOIX DE L'ENTREPRISE")) << last_;
  ASSERT_TRUE(SendUntil("C-q", "Demande de Fermeture de l'Appplication en Cours")) << last_;
  Send("Up");  // from "Annuler", which has the focus, to the other button
  Send("Enter");
  ASSERT_TRUE(WaitForEnd()) << last_;
  EXPECT_EQ(ended_, "dead 0");
  EXPECT_EQ(last_.find("CHOIX DE L'ENTREPRISE"), std::string::npos) << last_;
}

TEST_F(LauncherTest, ASecondInstanceSaysSoAndEnds) {
  Start();
  ASSERT_TRUE(WaitFor("Confirmez la Date du ")) << last_;
  StartSecond();
  ASSERT_TRUE(WaitFor("est d\u00E9j\u00E0", "1")) << last_;
  EXPECT_EQ(last_.find("Confirmez la Date"), std::string::npos) << last_;
  EXPECT_EQ(SendUntilEnded("Enter", "1"), "dead 0") << last_;
  // The first one still runs.
  EXPECT_TRUE(WaitFor("Confirmez la Date du ")) << last_;
}

}  // namespace
