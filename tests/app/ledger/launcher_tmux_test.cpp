// The ledger's launcher on a real pseudo-terminal: a tmux server of its own runs the program on
// a fresh program directory and data directory; the test sends keys with send-keys and reads the
// screen back with capture-pane, polling with a bounded total wait.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kEnd = "fin du programme : ";

class LauncherTest : public ::testing::Test, protected ky::testing::TmuxSession {
 protected:
  void SetUp() override {
    if (!ky::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    // Waits of thirty seconds at most: the program is built with the sanitizers and the machine
    // may be busy. The screen is read with its history.
    ky::testing::TmuxSession::Options options;
    options.history = 200;
    OpenTmux("kycg", options);
    root_ = ky::testing::ProgramTempDirectory() / name_;
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    if (root_.empty()) return;  // skipped: no server was opened
    // A program still running is asked to end (a signal), and its end is waited for: it removes
    // its company marker as it goes, which must not meet the removal of its folders.
    std::istringstream windows(Tmux("list-windows -t " + name_ + " -F '#{window_index}'"));
    for (std::string window; std::getline(windows, window);) {
      if (!Ended(window).empty() || PaneDead(window)) continue;
      Terminate(window);
      EXPECT_TRUE(WaitForEnd(window)) << last_;
    }
    CloseTmux();
    fs::remove_all(root_);
  }

  // Sends SIGTERM to the program of the window (the child of the shell that runs it).
  void Terminate(const std::string& window = "0") {
    const std::string shell = Format("#{pane_pid}", window);
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    for (long pid = 0; children >> pid;) ::kill(static_cast<pid_t>(pid), SIGTERM);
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
  void Start() { NewSession(Command(), 100, 30); }
  // A second program in a window of its own, on the same program directory.
  void StartSecond() { NewWindow("1", Command()); }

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
    std::string ended;
    SendUntilDone(
        keys,
        [&] {
          ended = Ended(window);
          return !ended.empty();
        },
        window);
    return ended;
  }
  bool WaitForEnd(const std::string& window = "0") {
    return WaitUntil([&] {
      ended_ = Ended(window);
      return !ended_.empty();
    });
  }

  // One company, 01, without a password in the data directory; the program started, the date
  // confirmed and the company chosen: the menu waits.
  void StartOnCompany01() {
    const fs::path data = root_ / "data";
    fs::create_directories(data);
    ky::KyDec().DirFich() = data.string() + "/";
    ky::SystemFileService().EcrireEnt("01", "ESSAI", "", "01/01/2026", "31/12/2026", "31/12/2025",
                                      "", "", "");
    Start();
    ASSERT_TRUE(WaitFor("Confirmez la Date du ")) << last_;
    ASSERT_TRUE(SendUntil("Enter", "CHOIX DE L'ENTREPRISE")) << last_;
    ASSERT_TRUE(WaitFor("Curseur 001")) << last_;  // the code field waits
    Send("-l 01");
    ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  }

  fs::path root_;
  std::string ended_;
};

TEST_F(LauncherTest, DateThenCompanyChoiceThenLeavingUpwardsGivesTheTerminalBack) {
  Start();
  ASSERT_TRUE(WaitFor("Confirmez la Date du ")) << last_;
  EXPECT_TRUE(WaitFor("Logiciel Cg - Quorvane")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "CHOIX DE L'ENTREPRISE")) << last_;
  // Leaving the company choice upwards ends the run.
  EXPECT_EQ(SendUntilEnded("Up"), "dead 0") << last_;
  EXPECT_TRUE(WaitGone("CHOIX DE L'ENTREPRISE")) << last_;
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
  ASSERT_NO_FATAL_FAILURE(StartOnCompany01());
  const fs::path data = root_ / "data";
  ASSERT_TRUE(WaitFor("Plan Comptable")) << last_;
  EXPECT_TRUE(fs::exists(data / "@01.txt"));  // the company is taken
  EXPECT_EQ(SendUntilEnded("F2"), "dead 0") << last_;
  EXPECT_TRUE(WaitGone("F2 Quitter")) << last_;
  EXPECT_FALSE(fs::exists(data / "@01.txt"));                             // and released
  EXPECT_FALSE(fs::exists(root_ / "prog" / "Fich" / "quorvane-cg.lck"));  // no lock left
}

TEST_F(LauncherTest, CloseRequestAnsweredAnnulerInTheMenuGoesOnInTheMenu) {
  ASSERT_NO_FATAL_FAILURE(StartOnCompany01());
  ASSERT_TRUE(SendUntil("C-q", "Demande de Fermeture de l'Application en Cours")) << last_;
  // "Annuler", which has the focus; then the menu is back, waiting, with no dialog over it.
  ASSERT_TRUE(SendUntilDone("Enter", [&] {
    last_ = Capture();
    return last_.find("Demande de Fermeture") == std::string::npos &&
           last_.find("F2 Quitter") != std::string::npos;
  })) << last_;
  // Still in the menu: a program chosen there starts (a new company's ledger asks for its
  // parameters first).
  ASSERT_TRUE(SendUntil("P C Enter", "Param\u00e8tres CG")) << last_;
  EXPECT_EQ(Ended(), "") << last_;
}

TEST_F(LauncherTest, ASignalDuringAnUpdateEndsTheRunAtOnceKeepingTheRebuildMark) {
  ASSERT_NO_FATAL_FAILURE(StartOnCompany01());
  // The ledger's parameter screen of a new company: an updating program, waiting for a key.
  ASSERT_TRUE(SendUntil("P C Enter", "Param\u00e8tres CG")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "ENTREE DES PARAMETRES")) << last_;
  ASSERT_TRUE(fs::exists(root_ / "data" / "01Recons.txt"));
  Terminate();
  ASSERT_TRUE(WaitForEnd()) << last_;
  EXPECT_EQ(ended_, "dead 143");  // 128 + SIGTERM: the run did not end by itself
  EXPECT_TRUE(fs::exists(root_ / "data" / "01Recons.txt"));  // the next start offers the rebuild
  EXPECT_FALSE(fs::exists(root_ / "data" / "@01.txt"));      // the company is released
  EXPECT_FALSE(fs::exists(root_ / "prog" / "Fich" / "quorvane-cg.lck"));
}

// A signal in the menu (nothing being updated): the run ends as ended by that signal, its
// company released and its instance lock removed.
TEST_F(LauncherTest, ASignalInTheMenuExitsNonZeroAndRemovesTheLock) {
  const fs::path lock = root_ / "prog" / "Fich" / "quorvane-cg.lck";
  ASSERT_NO_FATAL_FAILURE(StartOnCompany01());
  EXPECT_TRUE(fs::exists(lock));
  Terminate();
  ASSERT_TRUE(WaitForEnd()) << last_;
  EXPECT_EQ(ended_, "dead 143");
  EXPECT_FALSE(fs::exists(lock));
  EXPECT_FALSE(fs::exists(root_ / "data" / "@01.txt"));
}

TEST_F(LauncherTest, CloseRequestAnsweredOkEndsTheRun) {
  Start();
  ASSERT_TRUE(WaitFor("Confirmez la Date du ")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "CHOIX DE L'ENTREPRISE")) << last_;
  ASSERT_TRUE(SendUntil("C-q", "Demande de Fermeture de l'Application en Cours")) << last_;
  Send("Up");  // from "Annuler", which has the focus, to the other button
  Send("Enter");
  ASSERT_TRUE(WaitForEnd()) << last_;
  EXPECT_EQ(ended_, "dead 0");
  EXPECT_TRUE(WaitGone("CHOIX DE L'ENTREPRISE")) << last_;
}

// From the menu, the restore's list of backups takes the whole surface on the smallest
// terminal: its column header and its prompt show, nothing of the menu stays, and the cursor
// waits on the prompt; the warning then names the backup chosen.
TEST_F(LauncherTest, RestoreListFromTheMenuShowsItsHeaderAndPrompt) {
  fs::create_directories(root_ / "data" / "01" / "Sauv");
  ASSERT_NO_FATAL_FAILURE(StartOnCompany01());
  ASSERT_TRUE(SendUntil("F9", "Nom de la Sauvegarde Interne")) << last_;
  // The backup says where it went; Enter closes its box and the menu waits again.
  Send("Enter");
  ASSERT_TRUE(WaitFor("Sauvegarde Interne Effectu\u00e9e")) << last_;
  ASSERT_TRUE(SendUntilDone("Enter", [&] {
    last_ = Capture();
    return last_.find("Effectu\u00e9e") == std::string::npos &&
           last_.find("F2 Quitter") != std::string::npos;
  })) << last_;
  ASSERT_TRUE(SendUntil("R S I Enter", "Sauvegardes (*.zip)")) << last_;
  ASSERT_TRUE(WaitFor("No Choisi")) << last_;
  EXPECT_TRUE(WaitFor("Modifi\u00e9 le")) << last_;
  // The cursor waits on the prompt's row.
  const auto on_prompt = [&](const std::string& screen) {
    const int y = std::atoi(Format("#{cursor_y}").c_str());
    std::size_t at = 0;
    for (int r = 0; r < y; ++r) {
      at = screen.find('\n', at);
      if (at == std::string::npos) return false;
      ++at;
    }
    return screen.substr(at, screen.find('\n', at) - at).find("No Choisi") != std::string::npos;
  };
  EXPECT_TRUE(WaitScreen(on_prompt)) << Format("#{cursor_y}") << "\n" << last_;
  // The list starts in the company's backup folder, which it never leaves: no parent line.
  EXPECT_TRUE(WaitGone("dossier parent")) << last_;
  EXPECT_TRUE(WaitGone("Menu 0")) << last_;
  ASSERT_TRUE(SendUntil("1 Enter", "Reconstruction d'une Sauvegarde Interne")) << last_;
  EXPECT_TRUE(WaitFor(".Zip")) << last_;
}

TEST_F(LauncherTest, ASecondInstanceSaysSoAndEnds) {
  Start();
  ASSERT_TRUE(WaitFor("Confirmez la Date du ")) << last_;
  StartSecond();
  ASSERT_TRUE(WaitFor("est d\u00E9j\u00E0", "1")) << last_;
  EXPECT_TRUE(WaitGone("Confirmez la Date", "1")) << last_;
  // Refused, it says so by its status too: whoever started it sees no normal run.
  EXPECT_EQ(SendUntilEnded("Enter", "1"), "dead 3") << last_;
  // The first one still runs.
  EXPECT_TRUE(WaitFor("Confirmez la Date du ")) << last_;
}

}  // namespace
