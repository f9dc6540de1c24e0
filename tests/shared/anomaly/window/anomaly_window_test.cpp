/*
 * Runs the anomaly window on a screen held in memory, from the call of KyAno to the end of the
 * process. The fixture takes a company in a fresh folder, so its marker is a real file, and puts a
 * launcher and a printer of its own in the shared context. The window's wait is replaced by a pass
 * that draws, keeps the frame, lets the test's script queue a click or a key, and handles input
 * once. Scripts therefore count in frames: what is queued in frame 1 shows its effect in frame 2.
 * Run turns the thrown end, or a script that ran dry, into a result to check.
 */
#include "shared/anomaly/window/anomaly_window.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "company/KyEnt.h"
#include "platform/base/cp1252.h"
#include "platform/base/process.h"
#include "platform/print/printers.h"
#include "platform/screen/display.h"
#include "platform/screen/memory_screen.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/report/KyImp.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "support/temp_tree.h"
#include "ui/screen/message/KyMessage.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

struct Ended {
  int code;
  bool quick;
};
// Thrown by the pass when no input is left, since the window would otherwise wait for ever.
struct ScriptExhausted {};

class Launcher : public Object {
 public:
  std::string_view ClassName() const override { return "Launcher"; }
  int fin_appl = 0;
  // Lets a test end the process inside FinAppl, as a real launcher would; when unset, FinAppl
  // returns and the road goes on to the exit override.
  std::function<void()> on_fin_appl;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable t = [] {
      MemberTable m;
      m.Method<Launcher>("FinAppl", [](Launcher& l, std::span<Value>) {
        ++l.fin_appl;
        if (l.on_fin_appl) l.on_fin_appl();
        return Value{};
      });
      return m;
    }();
    return t;
  }
};

// A printer that keeps the pictures it is given, or fails.
class FakePrinter : public Object {
 public:
  std::string_view ClassName() const override { return "KyImp"; }
  std::vector<CellBuffer> pictures;
  // Makes ImpImage raise a KyError, whose description the window is expected to show.
  bool fail = false;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable t = [] {
      MemberTable m;
      m.Method<FakePrinter>("ImpImage", [](FakePrinter& p, std::span<Value> a) -> Value {
        if (p.fail) throw KyError(482, "Erreur d'imprimante", "ImpImage");
        // The cast to a reference throws if the argument is not a Picture. The cells are copied
        // into the list, so they can still be read once the window is gone.
        p.pictures.push_back(dynamic_cast<Picture&>(*AsObject(a[0])).cells);
        return Value{};
      });
      return m;
    }();
    return t;
  }
};

class AnomalyWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = &Display::Get().InstallMemoryScreen(100, 40);
    dir = ky::testing::FreshTestDir("ky_anowin");
    // Company 01, taken by this process: its in-use marker is ours to release.
    ResetSystemFileState();
    kd.Cp().clear();
    kd.DirProg() = dir.string() + "/";
    SystemFileService().ChargeParSyst();
    kd.DirFich() = dir.string() + "/";
    SystemFileService().EcrireEnt("01", "ACME", "N", "01/01/2025", "31/12/2025", "31/12/2024", "",
                                  "F", "1");
    // Taking the company creates the marker file checked on the next line; without that check, a
    // marker never made would look like one released.
    ASSERT_TRUE(KyEnt().Blocage("01", false));
    ASSERT_TRUE(fs::exists(dir / "@01.txt"));
    kd.DirEnt() = dir.string() + "/";
    kd.MarqueRecons() = "";
    launcher = std::make_shared<Launcher>();
    printer = std::make_shared<FakePrinter>();
    kd.FLancApp() = launcher;
    kd.DllEnt() = std::make_shared<KyEnt>();
    kd.DllMessage() = std::make_shared<KyMessage>();
    kd.DllImp() = printer;
    kd.DllEcran() = nullptr;
    InstallAnomalyWindow();
    SetExitOverride([](int code, bool quick) { throw Ended{code, quick}; });
    // The screen of the program at the time of the fault.
    Display::Get().MainWindow()->Find("KyP")->Image().PutText(2, 3, "ECRAN DU PROGRAMME", {});
    // The order matters: the refresh comes first so that the frame shows the result of the
    // previous input, and the script runs before the Pending test so that what it queues counts.
    // With ClickOn("Quitter") in frame 1, Pending is no longer 0 and PumpOnce delivers the click.
    AnomalyWindow::SetPass([this] {
      Display::Get().Refresh();
      frames.push_back(screen->Shown());
      if (frames.size() == 1) marker_at_first_pass = fs::exists(dir / "@01.txt");
      if (on_pass) on_pass(frames.size());
      if (screen->Pending() == 0) throw ScriptExhausted{};
      Display::Get().PumpOnce();
    });
  }
  void TearDown() override {
    SetExitOverride(nullptr);
    KyAno::SetPresenter(nullptr);
    AnomalyWindow::SetPass(nullptr);
    for (ObjectRef* o : {&kd.FLancApp(), &kd.DllEnt(), &kd.DllMessage(), &kd.DllImp()}) {
      *o = nullptr;
    }
    // Reads the company from Cp, so it has to come before Cp and the folders are cleared below. It
    // covers a test that failed before the road released the marker.
    KyEnt().DeBlocage(kd.Cp());
    kd.DirFich().clear();
    kd.DirEnt().clear();
    kd.DirProg().clear();
    kd.Cp().clear();
    ResetSystemFileState();
    fs::remove_all(dir);
  }

  // Three ways out: the thrown end is returned, while a window still waiting and a road that
  // returns both fail the test and give code -1.
  Ended Run(const std::function<void()>& f) {
    try {
      f();
    } catch (const Ended& e) {
      return e;
    } catch (const ScriptExhausted&) {
      ADD_FAILURE() << "the anomaly window still waits";
      return {-1, false};
    }
    ADD_FAILURE() << "the road returned";
    return {-1, false};
  }

  // Where a text (UTF-8) stands in the last frame: row and cell column, or row -1.
  std::pair<int, int> Find(const std::string& text) const {
    // Needs at least one frame, so it is for use from on_pass or after a Run in which the window
    // showed.
    const CellBuffer& cells = frames.back().cells;
    for (int r = 0; r < cells.Rows(); ++r) {
      std::string row = cells.RowText(r);
      std::size_t k = row.find(text);
      if (k == std::string::npos) continue;
      int column = 0;
      for (std::size_t i = 0; i < k; ++i) {
        // Counts characters, not bytes: a UTF-8 continuation byte has 10 as its top bits and is
        // skipped. The "è" of "Système" is two bytes, C3 and A8; only C3 adds a column.
        if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++column;
      }
      return {r, column};
    }
    return {-1, -1};
  }
  void ClickOn(const std::string& text) {
    // The position comes from the last frame kept. If the text is missing, the assertion leaves
    // this method without a click, and with nothing else queued the pass then ends the script.
    auto [row, column] = Find(text);
    ASSERT_GE(row, 0) << text << "\n" << screen->Dump();
    screen->Click(column + 1, row);
  }
  std::string Shown() const {
    std::string all;
    for (int r = 0; r < frames.back().cells.Rows(); ++r)
      all += frames.back().cells.RowText(r) + "\n";
    return all;
  }

  MemoryScreen* screen = nullptr;
  fs::path dir;
  KyDec kd;
  KyAno ano;
  std::shared_ptr<Launcher> launcher;
  std::shared_ptr<FakePrinter> printer;
  std::vector<Frame> frames;
  std::function<void(std::size_t)> on_pass;
  // Starts as true, so a window that never showed cannot pass for a company released in time.
  bool marker_at_first_pass = true;
};

TEST_F(AnomalyWindowTest, QuitterEndsThroughTheLauncherAfterTheCompanyIsReleased) {
  on_pass = [&](std::size_t n) {
    if (n == 1) ClickOn("Quitter");
  };
  Ended e = Run([&] { ano.Ano(7); });
  EXPECT_FALSE(e.quick);
  EXPECT_EQ(launcher->fin_appl, 1);
  EXPECT_FALSE(marker_at_first_pass);  // released before the window showed
  // The text is in code page 1252 and the screen in UTF-8, hence the conversion. The first 40
  // bytes end just after "Constatée ", the four accented letters taking two bytes each, so the cut
  // splits no character and a line break later in the message does not matter.
  std::string shown = Cp1252ToUtf8(KyAno::TexteAno(7));
  EXPECT_NE(Shown().find(shown.substr(0, 40)), std::string::npos) << Shown();
  EXPECT_NE(Shown().find("Vous n'avez Pas à Reconstruire"), std::string::npos);
  EXPECT_NE(Shown().find("Anomalie sur Système K-Y"), std::string::npos);
  EXPECT_EQ(AnomalyWindow::Current(), nullptr);  // gone with the road
}

TEST_F(AnomalyWindowTest, CloseBoxUnloadsAsQuitterAndNoticeFollowsTheRebuildMark) {
  kd.MarqueRecons() = "O";
  // Queued before the window exists and read at its first pass, so no on_pass script is needed.
  screen->Key(115, kAlt);
  Ended e = Run([&] { ano.AnoCom("Fichier absent", "OuvT"); });
  EXPECT_FALSE(e.quick);
  EXPECT_EQ(launcher->fin_appl, 1);
  EXPECT_NE(Shown().find("Vous Allez Devoir Reconstruire"), std::string::npos);
  // " Dans " in italics, the procedure in bold.
  auto [row, column] = Find("Fichier absent Dans OuvT.");
  ASSERT_GE(row, 0) << Shown();
  // The marks of the message take no cells: "Fichier absent" fills offsets 0 to 13, "Dans" 15 to
  // 18 and "OuvT" 20 to 23. Offsets 16 and 21 are thus the second letter of each word.
  const CellBuffer& cells = frames.back().cells;
  EXPECT_FALSE(cells.At(column, row).italic);
  EXPECT_TRUE(cells.At(column + 16, row).italic);  // "Dans"
  EXPECT_FALSE(cells.At(column + 16, row).bold);
  EXPECT_TRUE(cells.At(column + 21, row).bold);  // "OuvT"
  EXPECT_FALSE(cells.At(column + 21, row).italic);
}

// The sign by itself ends nothing; it changes what Quitter does next, from the launcher's end to a
// quick exit with code 2.
TEST_F(AnomalyWindowTest, CriticalSignThenQuitterStopsWithoutTheLauncher) {
  on_pass = [&](std::size_t n) {
    if (n == 1) {
      auto [row, column] = Find("!");
      screen->Click(column, row);
    }
    if (n == 2) ClickOn("Quitter");
  };
  Ended e = Run([&] { ano.Ano(2); });
  EXPECT_TRUE(e.quick);
  EXPECT_EQ(e.code, 2);
  EXPECT_EQ(launcher->fin_appl, 0);
  EXPECT_EQ(frames.size(), 2u);  // the click on the sign leaves the window open
}

// The process itself ends: status 2 at once after the critical sign, or the launcher's own end.
TEST_F(AnomalyWindowTest, ExitStatusOfTheProcess) {
  struct Case {
    bool critical;
    int status;
  } cases[] = {{true, 2}, {false, 7}};
  for (const auto& c : cases) {
    // Empties the output buffers before the fork, so that the child holds no copy of pending text
    // that could be written twice.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child must really exit: a throw would unwind into the test runner, and two processes
      // would go on with the tests. For the same reason its other ways out use _exit, with 90 and
      // 91 telling a window still waiting from a road that returned.
      SetExitOverride(nullptr);
      launcher->on_fin_appl = [] { ::_exit(7); };
      if (c.critical) screen->Key('C', kAlt);
      screen->Key(13);  // Quitter has the focus
      AnomalyWindow::SetPass([] {
        if (!Display::Get().PumpOnce()) ::_exit(90);  // nothing left to read: still waiting
      });
      KyAno().Ano(5);
      ::_exit(91);  // the road never returns
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Rules out a child killed by a signal, for which WEXITSTATUS means nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.critical;
  }
}

TEST_F(AnomalyWindowTest, PrintSendsTheScreenAtTheFaultThenTheWindowOnWhite) {
  Rgb back_before = 0;
  on_pass = [&](std::size_t n) {
    if (n == 1) ClickOn("Edition du Message sur Imprimante");
    if (n == 2) {
      // The focus is back on Quitter: Enter closes.
      auto [row, column] = Find("Quitter");
      EXPECT_EQ(frames.back().caret, (CaretState{row, column, true, false}));
      // Read in the second frame, once the print is done, so it is the colour put back after the
      // white one.
      back_before = AnomalyWindow::Current()->back_color;
      screen->Key(13);
    }
  };
  Ended e = Run([&] { ano.Ano(3); });
  EXPECT_FALSE(e.quick);
  EXPECT_EQ(launcher->fin_appl, 1);
  ASSERT_EQ(printer->pictures.size(), 2u);
  const CellBuffer& fault = printer->pictures[0];
  const CellBuffer& window = printer->pictures[1];
  EXPECT_EQ(fault.Columns(), 100);  // the main window: the whole screen
  EXPECT_NE(fault.RowText(4).find("ECRAN DU PROGRAMME"), std::string::npos);
  EXPECT_NE(window.RowText(0).find("Anomalie sur Système"), std::string::npos);
  EXPECT_LT(window.Columns(), 100);
  // Inside the frame, above the message, the window's own background: white when printed, its
  // grey again afterwards.
  EXPECT_EQ(window.At(5, 1).back, KyDec().Blanc());
  EXPECT_EQ(back_before, KyDec::Rgb(192, 192, 192));
}

TEST_F(AnomalyWindowTest, PrintedImagesAreSaidOnScreenAndFailuresKeepTheWindow) {
  // The printers: the PDF pseudo-printer only, whose documents stay in the company's folder.
  print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
  // Replaces the fake printer, so that this print writes real documents whose names the window can
  // show.
  kd.DllImp() = std::make_shared<KyImp>();
  on_pass = [&](std::size_t n) {
    if (n == 1) ClickOn("Edition du Message sur Imprimante");
    if (n == 2) {
      EXPECT_NE(Shown().find("Images écrites : Image_"), std::string::npos) << Shown();
      EXPECT_NE(Shown().find(".pdf, Image_"), std::string::npos) << Shown();
      std::string folder = dir.string() + "/Editions/";
      EXPECT_NE(Shown().find(folder.substr(folder.size() - 40)), std::string::npos);
      // Changes the printer while the window is open; the second print finds the failing one, and
      // the window must stay usable for Quitter in frame 3.
      kd.DllImp() = printer;
      printer->fail = true;
      ClickOn("Edition du Message sur Imprimante");
    }
    if (n == 3) {
      EXPECT_NE(Shown().find("Impression impossible : Erreur d'imprimante"), std::string::npos)
          << Shown();
      ClickOn("Quitter");
    }
  };
  Ended e = Run([&] { ano.Ano(4); });
  EXPECT_FALSE(e.quick);
  EXPECT_EQ(launcher->fin_appl, 1);
  // TearDown does not restore the printer source, so it is done here for the tests that follow.
  print::PrinterService::Get().SetSource(nullptr);
  // The screen at the fault and the window, each a PDF document of its own.
  std::vector<fs::path> documents;
  for (const auto& e : fs::directory_iterator(dir / "Editions")) documents.push_back(e.path());
  // Both come from the first print; the failed one adds none.
  ASSERT_EQ(documents.size(), 2u);
  for (const fs::path& d : documents) EXPECT_EQ(d.extension(), ".pdf");
}

TEST_F(AnomalyWindowTest, OnALowScreenTheNoticeAndButtonsStayVisible) {
  // Replaces the 100 by 40 screen of SetUp. The member has to follow, because the pass and ClickOn
  // work through it.
  screen = &Display::Get().InstallMemoryScreen(90, 30);
  on_pass = [&](std::size_t n) {
    if (n == 1) {
      auto [row, column] = Find("Vous n'avez Pas");
      // A text cut off by the low screen is not in the frame's rows, and Find then gives row -1.
      EXPECT_GE(row, 0) << Shown();
      EXPECT_GE(Find("Anomalie sur Système").first, 0);
      ClickOn("Quitter");
    }
  };
  Ended e = Run([&] { ano.Ano(6); });
  EXPECT_FALSE(e.quick);
  EXPECT_EQ(launcher->fin_appl, 1);
}

TEST_F(AnomalyWindowTest, WithoutTheMessageLibraryTheTextIsStillShown) {
  kd.DllMessage() = nullptr;
  screen->Key(13);
  // AnoCom adds the procedure between marks, and here the window has to drop them itself: "Cle@
  // inconnue@" followed by "#~ Dans ~@LireX@." must read "Cle inconnue Dans LireX.", including the
  // marks that were in the caller's text.
  Run([&] { ano.AnoCom("Cle@ inconnue@", "LireX"); });
  EXPECT_NE(Shown().find("Cle inconnue Dans LireX."), std::string::npos) << Shown();
}

}  // namespace
}  // namespace ky
