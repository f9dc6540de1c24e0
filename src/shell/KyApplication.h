// The application shell: the start-up screen, the main loop that takes the next choice (a chained
// program, the company choice or a menu choice) and runs it by name on the object that owns it,
// the members that surround a program call, and the main window's events with its close request.
// The shell never links against the programs it runs: applications, companies and system
// utilities are reached by name through the shared context.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/object.h"
#include "platform/screen/control.h"
#include "ui/entry/KySaisie.h"

namespace ky {

class KyApplication : public Object, public std::enable_shared_from_this<KyApplication> {
 public:
  std::string_view ClassName() const override { return "KyApplication"; }

  // ---- Start-up and main loop -------------------------------------------------------------
  ObjectRef InstanceKyApplication();
  // Runs the application until the user leaves it: records it in the shared context, builds the
  // main window, refuses a second instance of the launcher, shows the start-up screen and turns
  // the main loop. `AplExe` answers PrevInstance, Path, Title and EXEName by name; `FOrig`
  // answers FinAppl. Returns when the loop ends (at once for a second instance).
  void Application(const ObjectRef& Apl, const std::string& A, const std::string& PrProg,
                   const ObjectRef& AplExe, const ObjectRef& FOrig,
                   const std::string& InitProg = {}, const std::string& LFichCom = "[]");
  // The start-up screen: the logo and the confirmation of the working date. `choix` receives
  // "ChoixEnt", or "Sortir" when the date was left with the up arrow or page up.
  void EcranLogo(const std::string& NomApp, const std::string& Path, std::string& choix);

  // ---- Program dispatch ---------------------------------------------------------------------
  // Runs program `P` (a member name, with its final "\xB7") on object `A`, with the main window
  // prepared before and restored after. A missing member gives the "not installed" message;
  // any error inside the program goes to the anomaly road.
  void AppelProg(const ObjectRef& A, const std::string& P);
  void InitAppelProg();
  // Makes sure the company directory (DirEnt) and its "Sauv" folder exist.
  void CreatRepAppl();
  // The menu choice: `P` receives the program code (or "Sortir", "EntEnt", "ChoixEnt", "SauvInt",
  // "SauvDisq"), `ModApp` the module that runs it.
  void GestMenu(std::string& P, std::string& ModApp);

  // ---- Screen stack around lists and reports --------------------------------------------------
  // Saves the entry screen, then pushes AppEnCours and KyF on the shared value stack; the pop
  // restores them in reverse order. Always in pairs.
  void EmpileFeuilleAppl();
  void DepileFeuilleAppl();
  // "EDITION" right of field R's value, then a yes/no answer from E; true only for a yes ended
  // with Enter (E receives the result).
  bool DemandeEdition(const std::string& R, bool& E);

  // ---- Main window ------------------------------------------------------------------------------
  // The close decision: true only when the user confirms the interruption of an updating program
  // (which then ends through the anomaly road); otherwise it sets the abandon flags.
  bool Sortir();
  // The window's close request: Sortir, then, unless it ended the run, the final question. True
  // when the close goes on: the main loop then ends at its next test.
  bool DemandeFermeture();

  // The member that AppelProg is running (with its "\xB7"), empty otherwise.
  static const std::string& ProgEnCours();
  // True once a close request of the main window was accepted.
  static bool FermetureDemandee();

  // ---- Hooks (the menu library, the output device, the launcher, tests) ------------------------
  // The menu choice of a turn (the menu files and tree by default; tests script it); nullptr
  // restores the default.
  using MenuSource = std::function<void(std::string& P, std::string& ModApp)>;
  static void SetMenu(MenuSource menu);
  // A mouse click the window's own controls do not take: the menu library finds the node of the
  // menu tree under it and activates it; false when the click is not for the menu. nullptr
  // restores the default.
  using MenuClick =
      std::function<bool(Control& target, double x, double y, int button, bool double_click)>;
  static void SetMenuClick(MenuClick click);
  // The output device whose "Defilement" follows the preview's scroll bar.
  static void SetEdition(ObjectRef edition);
  // The outside services the shell calls by name: system files, dates. Empty restores ours.
  static void SetSystemFiles(ObjectRef service);
  static void SetDates(ObjectRef service);
  // Where the shell's messages go (type, title, marked-up text; returns the answer). Empty
  // restores the message box of the screen library.
  using Messenger = std::function<std::string(const std::string& type, const std::string& title,
                                              const std::string& text)>;
  static void SetMessenger(Messenger messenger);
  // What the start of a run installs to show anomalies (the anomaly window; tests keep theirs).
  static void SetAnomalyWindowInstall(std::function<void()> install);
  // Asks for a close request that nobody can answer (the terminal hung up, the process was told
  // to stop): both questions are taken as "Ok". Safe inside a signal handler.
  static void RequestUnattendedClose();
  // Forgets the state of a run (tests run the shell several times in one process).
  static void ResetState();

 protected:
  const MemberTable& Members() const override;
};

// The main window's events as the shell serves them: keys to the entry engine (behind the
// window's re-entry guard), resize re-centres the entry surface, mouse clicks on the list lines,
// list buttons, scroll bars and menu tree are sent by name, and a close request asks the shell.
class MainWindowEvents : public KySaisieEvents {
 public:
  void MouseDown(Control& target, double x, double y, int button, bool double_click) override;
  void CloseRequest() override;
  // The on-screen keyboard's key event: Enter and the arrow and page keys reach the key-down
  // handler with no shift state; other keys are ignored here.
  void ClavierKey(int key_code);
};

}  // namespace ky
