// The main window's events: mouse clicks sent by name to the libraries that own the controls, the
// on-screen keyboard's keys, and the close request with its decision (Sortir) and final question.
// The company is released and the files closed only when the close really goes on: the main loop
// does both at its end, so that a close answered "Annuler" leaves the run as it was.
#include <algorithm>
#include <cmath>

#include "platform/base/cp1252.h"
#include "platform/screen/display.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shell/KyApplication.h"
#include "shell/shell_state.h"

namespace ky {
namespace {

bool Inside(const Control& target, std::string_view name) {
  for (const Control* c = &target; c != nullptr; c = c->Parent()) {
    if (FoldName(c->Name()) == FoldName(name)) return true;
  }
  return false;
}

// A click on a scroll bar moves its value to the place clicked, between Min and Max.
void MoveScrollBar(Control& bar, double y) {
  const std::int64_t low = AsLong(bar.Property("Min"));
  const std::int64_t high = AsLong(bar.Property("Max"));
  const double room = bar.ScaleHeight() > 0 ? bar.ScaleHeight() : bar.height;
  double part = room > 0 ? y / room : 0;
  part = std::clamp(part, 0.0, 1.0);
  const std::int64_t value =
      low + static_cast<std::int64_t>(std::floor(part * static_cast<double>(high - low) + 0.5));
  bar.SetProperty("Valeur", std::clamp(value, std::min(low, high), std::max(low, high)));
}

// True while a dialog waits for an answer above the main window (a message, the anomaly window):
// the message window is one window, so a close question asked now would take its place. A
// dialog hidden and kept for later (a progress bar at its end) waits for nothing.
bool DialogWaiting() {
  const std::vector<ControlRef> windows = Display::Get().Windows();
  return std::any_of(windows.begin() + 1, windows.end(),
                     [](const ControlRef& w) { return w->visible; });
}

// A close request with nobody to answer (a signal) while an update runs or a dialog waits: the
// run ends at once. An update cut short keeps its rebuild mark for the next start, since no end
// notice is sent; the anomaly is recorded for whoever comes next.
[[noreturn]] void EndUnattended() {
  KyDec kd;
  auto& st = shell::TheState();
  const bool update = kd.MajEnCours() > 0;
  try {
    if (kd.DllEnt()) shell::Call(kd.DllEnt(), "Deblocage", {kd.Cp()});
    if (update) {
      SystemFileService().Anomalie(
          "Une Demande de Fermeture sans Opérateur a Interrompu les mises à jour des données"_cp,
          st.prog_en_cours, false);
    } else {
      shell::Call(shell::Records(), "FinCanaux", {true});
    }
  } catch (...) {
    // The run ends whatever fails on the way out.
  }
  KyAno().FinApplication();
}

// The company programs, for which an abandon ends the run.
bool IsCompanyProgram(const std::string& p) {
  for (const char* name : {"EntEnt", "ChoixEnt", "ConsEnt", "ListEnt", "DupEnt"}) {
    if (p == name) return true;
  }
  return false;
}

}  // namespace

void MainWindowEvents::MouseDown(Control& target, double x, double y, int button,
                                 bool double_click) {
  KyDec kd;
  const std::string name = FoldName(target.Name());
  const bool list_control =
      name == "choix" || name == "okchx" || name == "abandonchx" || name == "choixb";
  // Without the choice library there is no list to send the click to.
  if (list_control && !kd.DllChoix()) return;
  if (name == "choix") {
    std::vector<Value> args{std::int64_t{target.Index() < 0 ? 0 : target.Index()}, y};
    shell::Call(kd.DllChoix(), "ChoixSouris", args);
    if (double_click) shell::Call(kd.DllChoix(), "BoutonChoix", {std::string("Ok"), true});
  } else if (name == "okchx") {
    shell::Call(kd.DllChoix(), "BoutonChoix", {std::string("Ok"), false});
  } else if (name == "abandonchx") {
    shell::Call(kd.DllChoix(), "BoutonChoix", {std::string("Abandon"), false});
  } else if (name == "choixb") {
    MoveScrollBar(target, y);
    shell::Call(kd.DllChoix(), "DefilementChoix");
  } else if (name == "bimp") {
    MoveScrollBar(target, y);
    if (shell::TheState().edition) shell::Call(shell::TheState().edition, "Defilement");
  } else {
    auto& click = shell::TheState().menu_click;
    if (click && click(target, x, y, button, double_click)) return;
    // Without a menu to ask, a double click in the tree still chooses what is proposed.
    if (double_click && Inside(target, "Menu")) KySaisie().ClavierVirtuel("", kd.CR(), false);
  }
}

void MainWindowEvents::ClavierKey(int key_code) {
  KyDec kd;
  for (int k : {kd.CR(), kd.FH(), kd.PH(), kd.FB(), kd.PB(), kd.FG(), kd.FD()}) {
    if (key_code == k) {
      int vk = key_code, shift = 0;
      KeyDown(vk, shift);
      return;
    }
  }
}

void MainWindowEvents::CloseRequest() { KyApplication().DemandeFermeture(); }

bool KyApplication::Sortir() {
  KyDec kd;
  auto& st = shell::TheState();
  bool result = false;
  // Only an updating program running now makes a close dangerous; a rebuild mark left on disk by
  // an earlier run is offered when the company is taken and changes nothing here.
  if (kd.MajEnCours() > 0) {
    const std::string answer =
        st.unattended
            ? std::string("Ok")
            : shell::Message(
                  "Probleme", "Demande de Fermeture du Programme en Cours",
                  "Ce Programme effectue des mises à jour sur les fichiers de données. Vous ne "
                  "pouvez pas fermer le programme en cours, utilisez les flèches ou les "
                  "manipulations mentionnées à l'écran pour sortir normalement du programme. Si "
                  "vous ~Persistez~ à demander la fermeture ~@vous risquez de perdre toutes vos "
                  "données~@. Pour Rester dans ce Programme Tapez sur la Touche@  Annuler@"_cp);
    result = answer != "Annuler";
    if (result) {
      if (kd.DllEnt()) shell::Call(kd.DllEnt(), "Deblocage", {kd.Cp()});
      KyAno().AnoCom(
          "Une Demande @volontaire d'Abandon@ a provoqué une Interruption d'Exécution et des "
          "mises à jour des données"_cp,
          st.prog_en_cours);
    }
    return result;
  }
  const std::string& state = kd.AppEnCours();
  if (state == "Menu" || state == "Logo" || state == "Prog") {
    kd.AbandonSaisie() = true;
  } else if (state == "Choix") {
    if (!kd.DllChoix() || AsBool(shell::Call(kd.DllChoix(), "AutoriseFermeture"))) {
      kd.AbandonSaisie() = true;
    }
  } else if (state == "Imp") {
    if (kd.EditionEnCours()) {
      kd.Abandon() = true;
    } else {
      kd.AbandonSaisie() = true;
    }
  }
  return result;
}

bool KyApplication::DemandeFermeture() {
  auto& st = shell::TheState();
  // A second request while the questions are asked adds nothing (a signal taken as "Ok" for a
  // question already on the screen would leave that window waiting).
  if (st.asking_close) return false;
  st.asking_close = true;
  struct Done {
    shell::State& st;
    ~Done() {
      st.asking_close = false;
      st.unattended = false;
    }
  } done{st};
  st.unattended = Display::UnattendedClose();
  // A close asked at the keyboard (Ctrl+C) while a dialog waits is dropped: the dialog's own
  // answer comes first, and the user can ask again.
  if (!st.unattended && DialogWaiting()) return false;
  KyDec kd;
  // A signal has nobody to answer a window: a dialog waiting, or the update question, would wait
  // for ever.
  if (st.unattended && (kd.MajEnCours() > 0 || DialogWaiting())) EndUnattended();
  const std::string state = kd.AppEnCours();
  const bool abandon_before = kd.AbandonSaisie();
  const bool updating = kd.MajEnCours() > 0;
  if (!Sortir()) {
    // An updating program asked its own question: "Annuler" there keeps the user in the program,
    // at the field that waited, with no second question.
    if (updating) return false;
    const std::string answer =
        st.unattended
            ? std::string("Ok")
            : shell::Message(
                  "Probleme", "Demande de Fermeture de l'Application en Cours",
                  "L'Application ne Peut Pas être Interrompue. Si vous Persistez le Traitement "
                  "en Cours va être Arrêté de manière Intempestive et l'Application va être "
                  "Fermée. Nous vous conseillons de Cliquer sur @ Annuler @."_cp);
    if (answer == "Annuler") {
      // Abandoned, the menu or the start-up screen would end the run: the user who chose to
      // stay goes on where he was. A waiting program still returns as abandoned.
      // A company program abandoned ends the run too: the same holds there.
      if (state == "Menu" || state == "Logo" || IsCompanyProgram(st.prog_en_cours)) {
        kd.AbandonSaisie() = abandon_before;
      }
      return false;
    }
  }
  // The close goes on: whatever waits returns as abandoned, and the main loop ends at its next
  // test, releasing the company and closing the files there.
  st.closing = true;
  KyDec().AbandonSaisie() = true;
  return true;
}

}  // namespace ky
