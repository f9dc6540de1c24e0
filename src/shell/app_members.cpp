// The shell's state and services, its hooks, the menu choice, the screen stack around lists and
// reports, and the members of KyApplication reachable by name.
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "platform/records/RecordFileService.h"
#include "platform/screen/display.h"
#include "platform/sysfile/SystemFileService.h"
#include "platform/values/ValueStack.h"
#include "shared/anomaly/window/anomaly_window.h"
#include "shared/context/KyDec.h"
#include "shared/context/contexte_entreprise.h"
#include "shell/KyApplication.h"
#include "shell/backup/Sauvegardes.h"
#include "shell/menu/Menu.h"
#include "shell/params/ParamSysteme.h"
#include "shell/shell_state.h"
#include "ui/screen/message/KyMessage.h"

namespace ky {
namespace shell {

// Built on the first call, whoever makes it, so the default menu and anomaly hooks are in place
// before a setter can replace them.
State& TheState() {
  static State state = [] {
    State s;
    s.install_anomaly_window = InstallAnomalyWindow;
    s.menu = ky::GestMenu;
    s.menu_click = ClicArbreMenu;
    return s;
  }();
  return state;
}

// An empty pointer, at first use or after SetSystemFiles with none, makes the next call create our
// own service, which then serves later calls.
ObjectRef SystemFiles() {
  auto& st = TheState();
  if (!st.sysfile) st.sysfile = std::make_shared<SystemFileService>();
  return st.sysfile;
}

ObjectRef Dates() {
  auto& st = TheState();
  if (!st.dates) st.dates = std::make_shared<DateService>();
  return st.dates;
}

// This service is held in the shared context, not in State: one already placed there is used as it
// is, and ResetState leaves it alone.
ObjectRef Records() {
  KyDec kd;
  if (!kd.DllFic()) kd.DllFic() = std::make_shared<RecordFileService>(DossiersFichiersCourants);
  return kd.DllFic();
}

// The arguments are taken by value, so whatever the member writes into them is lost; the caller
// gets the returned value alone.
Value Call(const ObjectRef& target, std::string_view name, std::vector<Value> args) {
  return CallByNameV(target, name, std::move(args));
}

std::string Message(const std::string& type, const std::string& title, const std::string& text) {
  if (TheState().messenger) return TheState().messenger(type, title, text);
  std::string focus;
  return KyMessage().Message(type, title, text, focus, 0);
}

// The cast yields null when the context holds no window yet, or an object that is not a Control;
// the display's own window then answers.
ControlRef MainWindow() {
  KyDec kd;
  if (auto w = std::dynamic_pointer_cast<Control>(kd.FApp())) return w;
  return Display::Get().MainWindow();
}

ControlRef Surface() { return std::dynamic_pointer_cast<Control>(KyDec().KyF()); }

ControlRef WindowControl(std::string_view name) { return MainWindow()->Find(name); }

}  // namespace shell

// The reference follows the live state, and AppelProg empties it once the program returns: copy
// the text to keep it longer.
const std::string& KyApplication::ProgEnCours() { return shell::TheState().prog_en_cours; }
bool KyApplication::FermetureDemandee() { return shell::TheState().closing; }

// The qualified name matters: inside the class, a bare GestMenu would mean the member below, which
// itself calls this hook.
void KyApplication::SetMenu(MenuSource menu) {
  shell::TheState().menu = menu ? std::move(menu) : MenuSource(ky::GestMenu);
}
void KyApplication::SetMenuClick(MenuClick click) {
  shell::TheState().menu_click = click ? std::move(click) : MenuClick(ClicArbreMenu);
}
void KyApplication::SetEdition(ObjectRef edition) {
  shell::TheState().edition = std::move(edition);
}
void KyApplication::SetSystemFiles(ObjectRef service) {
  shell::TheState().sysfile = std::move(service);
}
void KyApplication::SetDates(ObjectRef service) { shell::TheState().dates = std::move(service); }
void KyApplication::SetMessenger(Messenger messenger) {
  shell::TheState().messenger = std::move(messenger);
}
// Unlike the menu hooks, an empty function is stored as it is, and Application then installs
// nothing. It must be set before Application, which calls it early.
void KyApplication::SetAnomalyWindowInstall(std::function<void()> install) {
  shell::TheState().install_anomaly_window = std::move(install);
}

void KyApplication::RequestUnattendedClose() { Display::RequestClose(true); }

// Clears the run's own marks only. Hooks and services installed by the setters stay, and so do the
// shared context's values, such as AbandonSaisie.
void KyApplication::ResetState() {
  auto& st = shell::TheState();
  st.prog_en_cours.clear();
  st.prog_reader.clear();
  st.closing = false;
  st.unattended = false;
  st.asking_close = false;
}

// "Menu" is recorded before the wait because Sortir and DemandeFermeture read it to decide what a
// close request does. Both arguments arrive with the previous turn's values: after a chained
// "#Schemor#X", ModApp still holds "Schemor", so the menu must set it anew.
void KyApplication::GestMenu(std::string& P, std::string& ModApp) {
  auto& st = shell::TheState();
  KyDec().AppEnCours() = "Menu";
  KyDec().FAide() = "MENU";
  if (st.menu) {
    st.menu(P, ModApp);
  } else {
    // No menu installed: nothing else can be chosen.
    P = "Sortir";
  }
}

const MemberTable& KyApplication::Members() const {
  static const MemberTable table = [] {
    using K = KyApplication;
    // Must run before any a[i], since a span does not check its index. The members capture it by
    // copy because they outlive this local.
    auto need = [](std::span<Value> a, std::size_t n, const char* who) {
      if (a.size() < n) {
        throw KyError(kErrBadArgument, "Argument manquant", std::string("KyApplication.") + who);
      }
    };
    MemberTable m;
    m.Method<K>("InstanceKyApplication",
                [](K& k, std::span<Value>) -> Value { return k.InstanceKyApplication(); });
    // Five arguments are required. The fallbacks repeat the header's defaults and must change with
    // them: with six, InitProg is taken from a[5] and LFichCom is "[]".
    m.Method<K>("Application", [need](K& k, std::span<Value> a) -> Value {
      need(a, 5, "Application");
      k.Application(AsObject(a[0]), AsText(a[1]), AsText(a[2]), AsObject(a[3]), AsObject(a[4]),
                    a.size() > 5 ? AsText(a[5]) : std::string(),
                    a.size() > 6 ? AsText(a[6]) : std::string("[]"));
      return {};
    });
    m.Method<K>("AppelProg", [need](K& k, std::span<Value> a) -> Value {
      need(a, 2, "AppelProg");
      k.AppelProg(AsObject(a[0]), AsText(a[1]));
      return {};
    });
    m.Method<K>("InitAppelProg", [](K& k, std::span<Value>) -> Value {
      k.InitAppelProg();
      return {};
    });
    m.Method<K>("CreatRepAppl", [](K& k, std::span<Value>) -> Value {
      k.CreatRepAppl();
      return {};
    });
    // References cannot pass through a Value, so the texts are copied out, changed, then written
    // back into the caller's arguments.
    m.Method<K>("GestMenu", [need](K& k, std::span<Value> a) -> Value {
      need(a, 2, "GestMenu");
      std::string p = AsText(a[0]), mod = AsText(a[1]);
      k.GestMenu(p, mod);
      a[0] = p;
      a[1] = mod;
      return {};
    });
    m.Method<K>("EmpileFeuilleAppl", [](K& k, std::span<Value>) -> Value {
      k.EmpileFeuilleAppl();
      return {};
    });
    m.Method<K>("DepileFeuilleAppl", [](K& k, std::span<Value>) -> Value {
      k.DepileFeuilleAppl();
      return {};
    });
    m.Method<K>("DemandeEdition", [need](K& k, std::span<Value> a) -> Value {
      need(a, 2, "DemandeEdition");
      bool e = AsBool(a[1]);
      const bool r = k.DemandeEdition(AsText(a[0]), e);
      a[1] = e;
      return r;
    });
    // The main loop passes this name and "GestionSauvInt" to AppelProg without the final mark, so
    // they must be registered exactly so, or the "not installed" message appears. No value is
    // returned, which holds only as long as EntPar does not come back.
    m.Method<K>("EntPar", [](K&, std::span<Value>) -> Value { EntPar(); });
    m.Method<K>("GestSauvInt", [](K&, std::span<Value>) -> Value { return GestSauvInt(); });
    m.Method<K>("GestionSauvInt", [](K&, std::span<Value>) -> Value {
      GestionSauvInt();
      return {};
    });
    // By this road only the decision is taken: closing, which stops the main loop, is set by
    // DemandeFermeture.
    m.Method<K>("Sortir", [](K& k, std::span<Value>) -> Value { return k.Sortir(); });
    // The file picker for the libraries: filter, folder, name proposed and, optionally, the
    // folder the choice never leaves; the path chosen or "".
    m.Method<K>("ExplorateurFichier", [need](K&, std::span<Value> a) -> Value {
      need(a, 3, "ExplorateurFichier");
      return ExplorateurFichier(AsText(a[0]), AsText(a[1]), AsText(a[2]),
                                a.size() > 3 ? AsText(a[3]) : std::string());
    });
    return m;
  }();
  return table;
}

}  // namespace ky
