// The run of a launcher: the program directory and the system parameters, the instance lock, the
// terminal with its signals, the screen preview and the output device, then the application.
#include "app/launcher/launcher.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/launcher/shared_classes.h"
#include "platform/base/cp1252.h"
#include "platform/base/process.h"
#include "platform/base/safe_files.h"
#include "platform/screen/display.h"
#include "platform/sysfile/SystemFileService.h"
#include "platform/term/terminal.h"
#include "print/output/KyEdition.h"
#include "print/preview/screen_preview.h"
#include "shared/anomaly/window/anomaly_window.h"
#include "shared/context/KyDec.h"
#include "shell/KyApplication.h"
#include "ui/screen/message/KyMessage.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

// The launcher's application object: what the shell asks of the program that started it.
class LauncherApp : public Object {
 public:
  LauncherApp(bool previous, std::string path, std::string title, std::string exe)
      : previous_(previous),
        path_(std::move(path)),
        title_(std::move(title)),
        exe_(std::move(exe)) {}
  std::string_view ClassName() const override { return "App"; }

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable m;
      m.Method<LauncherApp>("PrevInstance",
                            [](LauncherApp& a, std::span<Value>) { return Value(a.previous_); });
      m.Method<LauncherApp>("Path",
                            [](LauncherApp& a, std::span<Value>) { return Value(a.path_); });
      m.Method<LauncherApp>("Title",
                            [](LauncherApp& a, std::span<Value>) { return Value(a.title_); });
      m.Method<LauncherApp>("EXEName",
                            [](LauncherApp& a, std::span<Value>) { return Value(a.exe_); });
      return m;
    }();
    return table;
  }

 private:
  bool previous_;
  std::string path_, title_, exe_;
};

// The launcher's form: FinAppl gives the instance lock back; the caller then ends the process.
class LauncherForm : public Object {
 public:
  explicit LauncherForm(InstanceLock& lock) : lock_(lock) {}
  std::string_view ClassName() const override { return "Form"; }

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable m;
      m.Method<LauncherForm>("FinAppl", [](LauncherForm& f, std::span<Value>) {
        f.lock_.Release();
        return Value{};
      });
      return m;
    }();
    return table;
  }

 private:
  InstanceLock& lock_;
};

volatile std::sig_atomic_t g_hung_up = 0;

// The terminal hung up: the close request nobody can answer, and no window may wait any more.
void OnHangUp(int) {
  g_hung_up = 1;
  NoteEndingSignal(SIGHUP);
  KyApplication::RequestUnattendedClose();
}

// One pass of the message loop while a message or the anomaly window waits. Once the terminal
// has hung up nobody can answer them: the company is released and the run ends there (every
// record is already written through).
void PassWhileWaiting() {
  Display::Get().PumpOnce();
  if (g_hung_up == 0) return;
  KyDec kd;
  try {
    if (kd.DllEnt()) CallByNameV(kd.DllEnt(), "Deblocage", {kd.Cp()});
    if (kd.DllFic()) CallByNameV(kd.DllFic(), "FermeTout", {});
  } catch (const std::exception&) {
  }
  NormalExit(129);
}

std::string WithSlash(const fs::path& p) {
  std::string s = p.string();
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

int Usage(const Lanceur& l, const std::string& message) {
  std::fprintf(stderr, "%s\nusage: %s [--data DIR] [--prog DIR]\n", message.c_str(),
               l.programme.c_str());
  return 2;
}

// The folders the program directory needs, and the menu files the application ships when the
// program directory is not the source tree that holds them.
void PrepareProgramDirectory(const Lanceur& l, const fs::path& prog) {
  for (const char* dir : {"Fich", "Menu", "Aide"}) fs::create_directories(prog / dir);
  const fs::path shipped = fs::path(KY_SOURCE_DIR) / "Menu";
  if (fs::equivalent(prog / "Menu", shipped)) return;
  for (const std::string& file : l.menus) {
    if (fs::exists(shipped / file) && !fs::exists(prog / "Menu" / file)) {
      fs::copy_file(shipped / file, prog / "Menu" / file);
    }
  }
}

int Run(const Lanceur& l, int argc, char** argv) {
  fs::path prog = KY_SOURCE_DIR;
  fs::path data;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--data" || arg == "--prog") && i + 1 < argc) {
      (arg == "--data" ? data : prog) = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      return Usage(l, l.aide);
    } else {
      return Usage(l, "unknown argument: " + arg);
    }
  }
  prog = fs::weakly_canonical(fs::absolute(prog));
  PrepareProgramDirectory(l, prog);
  KyDec kd;
  kd.DirProg() = WithSlash(prog);
  if (!data.empty()) {
    data = fs::weakly_canonical(fs::absolute(data));
    std::error_code ec;
    if (!MakeDataFolders(kd.DirFich(), data.string(), ec))
      throw fs::filesystem_error("--data", data, ec);
    // The files directory of the system parameters follows --data.
    SystemFileService sys;
    const std::string params = kd.DirProg() + "Fich/KYWin.dat";
    SystemParameters p = sys.LireParSyst(params);
    if (p.rf != WithSlash(data)) {
      p.ra = kd.DirProg();
      p.rf = WithSlash(data);
      sys.EcrireParSyst(params, p);
    }
  }
  // A second instance on the same program directory is told so by the shell, then ends.
  static InstanceLock lock;
  const bool previous = !lock.TryAcquire(kd.DirProg() + "Fich/" + l.programme + ".lck");
  // However the run ends, its lock and the lock's file go with it.
  AddExitHook([] { lock.Release(); });

  InstallTerminal();
  // SIGINT, SIGTERM and SIGHUP are close requests of the main window (the last two with nobody
  // to ask); after a hang-up no message can be answered either.
  struct sigaction action {};
  action.sa_handler = OnHangUp;
  sigemptyset(&action.sa_mask);
  sigaction(SIGHUP, &action, nullptr);
  KyMessage::SetPass(PassWhileWaiting);
  AnomalyWindow::SetPass(PassWhileWaiting);
  // Reports computed on the screen are browsed in the preview; its scroll bar moves the device's
  // view.
  preview::InstallScreenPreview();
  KyApplication::SetEdition(std::make_shared<KyEdition>());

  Display& display = Display::Get();
  if (!previous && display.TooSmall()) {
    std::string focus;
    KyMessage().Message("Information", "Taille du Terminal",
                        "Le terminal n'a que @" + std::to_string(display.Columns()) +
                            " colonnes sur " + std::to_string(display.Rows()) +
                            " lignes@ : les écrans demandent au moins "_cp +
                            std::to_string(Display::kMinColumns) + " colonnes sur " +
                            std::to_string(Display::kMinRows) + " lignes et seront coupés."_cp,
                        focus, 0);
  }

  // The application's start stores the shared objects; the shell's and the system utilities'
  // are made from here.
  InstalleClassesPartagees();
  l.demarre(std::make_shared<LauncherApp>(previous, kd.DirProg() + "bin", l.titre, l.programme),
            std::make_shared<LauncherForm>(lock));
  lock.Release();
  // A second instance refused is no normal run: whoever started it (a script, a menu of the
  // desktop) learns it from the status. A run ended by a signal says so too.
  return EndStatus(previous ? kSecondInstanceStatus : 0);
}

}  // namespace

int Lance(const Lanceur& l, int argc, char** argv) {
  int code = 1;
  try {
    code = Run(l, argc, argv);
  } catch (const KyError& e) {
    RestoreTerminal();
    std::fprintf(stderr, "%s: %s\n", l.programme.c_str(), Cp1252ToUtf8(e.Description()).c_str());
  } catch (const std::exception& e) {
    RestoreTerminal();
    std::fprintf(stderr, "%s: %s\n", l.programme.c_str(), e.what());
  }
  return code;
}

}  // namespace ky
