// The terminal back end on a real pseudo-terminal: a tmux session runs the demo program, the test
// sends keys with send-keys and reads the screen back with capture-pane, polling with a bounded
// total wait. Each test has its own tmux server, killed at the end.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/tmux_session.h"

namespace {

class TmuxTest : public ::testing::Test, protected ky::testing::TmuxSession {
 protected:
  void SetUp() override {
    if (!ky::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    OpenTmux("kyterm", {.wait = std::chrono::seconds(10),
                        .step = std::chrono::milliseconds(20),
                        .config = "set -g default-terminal screen\n"});
    output_ = std::filesystem::temp_directory_path() / (name_ + ".out");
    NewSession(KY_TERM_DEMO, 100, 30);
    // Every byte the program writes to the terminal is kept too.
    Tmux("pipe-pane -t " + Target("0") + " -o 'cat >> " + output_.string() + "'");
  }
  void TearDown() override {
    if (!CloseTmux()) return;
    std::filesystem::remove(output_);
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
    EXPECT_TRUE(WaitUntil([this] { return PaneDead(); })) << "still running";
  }

  std::filesystem::path output_;
};

TEST_F(TmuxTest, KeysGoInAndCellsComeOutOnARealTerminal) {
  ASSERT_TRUE(WaitFor("PRET")) << last_;
  EXPECT_TRUE(WaitFor("Essai du terminal")) << last_;
  // CP1252 bytes become their glyphs; control bytes show as placeholders, never raw.
  EXPECT_TRUE(WaitFor("Euro:\u20AC Puce:\u2022 Esc:\uFFFD[31m SYN:\uFFFD|")) << last_;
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
  Tmux("resize-window -t " + Target("0") + " -x 90 -y 25");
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

TEST_F(TmuxTest, TheCaretHiddenThenShownAgainIsOnTheTerminal) {
  // The overwrite caret is the terminal's "very visible" cursor; under screen's description
  // that sequence alone does not show a cursor hidden before.
  ASSERT_TRUE(WaitFor("PRET")) << last_;
  ASSERT_TRUE(Poll([this] { return Format("#{cursor_flag} #{cursor_x},#{cursor_y}"); }, "1 5,4"))
      << last_;
  // The keys' row logs each F6 as "D117": the n-th press has reached the program once n show.
  const auto pressed = [this](int n) {
    return WaitUntil([&] {
      last_ = Capture();
      int seen = 0;
      for (std::size_t at = last_.find("D117"); at != std::string::npos;
           at = last_.find("D117", at + 1)) {
        ++seen;
      }
      return seen == n;
    });
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Send("F6");
    ASSERT_TRUE(pressed(2 * round + 1)) << last_;
    EXPECT_TRUE(Poll([this] { return Format("#{cursor_flag}"); }, "0")) << last_;
    Send("F6");
    ASSERT_TRUE(pressed(2 * round + 2)) << last_;
    EXPECT_TRUE(Poll([this] { return Format("#{cursor_flag} #{cursor_x},#{cursor_y}"); }, "1 5,4"))
        << last_;
  }
}

TEST_F(TmuxTest, TheLastCellOfEveryRowNeitherWrapsNorScrolls) {
  // A character in the last column of each of the 30 rows, the bottom-right cell included: the
  // terminal shows every row where it was drawn, before and after more output, and the caret
  // stays in its cell.
  ASSERT_TRUE(WaitFor("PRET")) << last_;
  const auto expect_in_place = [this](const std::string& when) {
    SCOPED_TRACE(when);
    ASSERT_TRUE(Poll([this] { return Format("#{cursor_x},#{cursor_y}"); }, "5,4")) << last_;
    const auto rows_of = [](const std::string& screen) {
      std::vector<std::string> rows;
      for (std::size_t at = 0; at < screen.size();) {
        const std::size_t end = screen.find('\n', at);
        rows.push_back(screen.substr(at, end == std::string::npos ? end : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
      }
      return rows;
    };
    // The rows may still be coming as the caret lands: wait for the last one drawn in full.
    EXPECT_TRUE(WaitScreen([&](const std::string& screen) {
      const std::vector<std::string> rows = rows_of(screen);
      return rows.size() >= 30u &&
             rows[29] == std::string(99, '=') + static_cast<char>('a' + 29 % 26) &&
             !rows[0].empty() && rows[0].back() == '#';
    })) << last_;
    const std::string screen = last_;
    const std::vector<std::string> rows = rows_of(screen);
    ASSERT_GE(rows.size(), 30u) << screen;
    EXPECT_EQ(rows[0].rfind(" Essai du terminal", 0), 0u) << screen;
    EXPECT_EQ(rows[0].back(), '#') << screen;
    for (int r = 1; r < 30; ++r) {
      if (r == 3) continue;  // the keys' row, written anew at each key
      const std::string& row = rows[static_cast<std::size_t>(r)];
      ASSERT_FALSE(row.empty()) << "row " << r << "\n" << screen;
      EXPECT_EQ(row.back(), static_cast<char>('a' + r % 26)) << "row " << r << "\n" << screen;
    }
    EXPECT_EQ(rows[3].rfind("Touches:", 0), 0u) << screen;
    EXPECT_EQ(rows[1].rfind("Euro:", 0), 0u) << screen;
    EXPECT_EQ(rows[5].rfind("PRET", 0), 0u) << screen;
    EXPECT_EQ(rows[29], std::string(99, '=') + static_cast<char>('a' + 29 % 26)) << screen;
  };
  Send("F7");
  ASSERT_TRUE(WaitFor("#")) << last_;
  expect_in_place("after the last cells");
  for (const char* key : {"x", "y", "Enter"}) Send(key);
  ASSERT_TRUE(WaitFor("D13")) << last_;
  expect_in_place("after more output");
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

// The harness itself: a program that goes on once its terminal is gone (here a shell that ignores
// the hang-up) fails the test that ran it, and is killed.
TEST(TmuxHarnessTest, AProgramThatOutlivesItsTerminalFailsTheTest) {
  if (!ky::testing::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  struct Session : ky::testing::TmuxSession {
    using TmuxSession::CloseTmux;
    using TmuxSession::Format;
    using TmuxSession::NewSession;
    using TmuxSession::OpenTmux;
    using TmuxSession::WaitUntil;
  } session;
  session.OpenTmux("kyharness", {.wait = std::chrono::seconds(2),
                                 .step = std::chrono::milliseconds(25),
                                 .history = 0,
                                 .config = ""});
  session.NewSession("trap \"\" HUP; while :; do sleep 1; done", 80, 24);
  const std::string shell = session.Format("#{pane_pid}");
  ASSERT_FALSE(shell.empty());
  EXPECT_NONFATAL_FAILURE(session.CloseTmux(), "still runs once its terminal is gone");
  // Killed: gone (reaped by whoever took it in) within the wait.
  EXPECT_TRUE(session.WaitUntil([&] {
    std::ifstream stat("/proc/" + shell + "/stat");
    std::string pid, name, state;
    return !(stat >> pid >> name >> state) || state == "Z";
  }));
}

}  // namespace
