// The main loop: each turn closes what the last program left open, refreshes the company
// context, takes the next choice (a chained program, the company choice, or the menu) and runs it.
// The loop ends on the choice "Sortir" or once a close request of the main window was accepted;
// then the company is released and the record-file service makes its end-of-run call.
#include "platform/base/cp1252.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shell/KyApplication.h"
#include "shell/backup/Sauvegardes.h"
#include "shell/shell_state.h"

namespace ky {
namespace {

bool IsCompanyProgram(const std::string& choix) {
  for (const char* name : {"EntEnt", "ChoixEnt", "ConsEnt", "ListEnt", "DupEnt"}) {
    if (choix == name) return true;
  }
  return false;
}

// The question after the company choice was left upwards from the menu: true to stay.
bool StayAfterCompanyChoice() {
  const std::string answer =
      shell::Message("Avertissement", "Fin de l'Application",
                     "Vous avez quitté le Choix de l'Entreprise : l'Application va être "
                     "@ Fermée@. Pour revenir au Menu cliquez sur @ Annuler@"_cp);
  return answer == "Annuler";
}

}  // namespace

void RunMainLoop(KyApplication& app, std::string choix) {
  KyDec kd;
  KySaisie ks;
  auto& st = shell::TheState();
  std::string mod_app;
  bool first_turn = true;
  while (choix != "Sortir" && !st.closing) {
    bool from_menu = false;  // the choice was made in the menu
    // 1. A clean start for the turn.
    shell::Call(shell::Records(), "FermeCanaux");
    shell::Call(shell::SystemFiles(), "ActualiseEnt");
    shell::Call(shell::SystemFiles(), "SynchroSysteme");
    const bool company = AsBool(shell::Call(shell::SystemFiles(), "EntCourante", {false}));
    ks.InitKyF();
    // 2. The next choice.
    if (!kd.ProgAChainer().empty()) {
      choix = kd.ProgAChainer();
      // A chained program of another module is written "#Module#program", as in the menus.
      mod_app.clear();
      if (choix.size() > 1 && choix[0] == '#' && choix.find('#', 1) != std::string::npos) {
        const std::size_t k = choix.find('#', 1);
        mod_app = choix.substr(1, k - 1);
        choix = choix.substr(k + 1);
      }
      if (!company) {
        KyAno().AnoCom(
            "Entreprise <" + kd.Cp() + "> N'existe Pas Lors du Chainage de <" + choix + ">",
            "Application");
      }
    } else if (!company) {
      choix = "ChoixEnt";
      first_turn = false;
    } else if (!first_turn) {
      app.GestMenu(choix, mod_app);
      from_menu = true;
    } else {
      // The first turn takes the company choice, as the start-up screen asked, even after a
      // program chained before the loop.
      first_turn = false;
      choix = "ChoixEnt";
    }
    // 3. The dispatch.
    if (IsCompanyProgram(choix)) {
      app.AppelProg(kd.DllEnt(), choix);
      if (kd.AbandonSaisie()) {
        choix = "Sortir";
        // The company choice asked for in the menu and left upwards ends the run only once the
        // user confirms, as a close request does; otherwise the menu comes back.
        if (from_menu && !st.closing && StayAfterCompanyChoice()) {
          kd.AbandonSaisie() = false;
          choix.clear();
        }
      }
    } else if (choix == "EntPar" || choix == "GestSauvInt") {
      // The system parameters form (it ends the application) and the list of backups, which
      // says what it did with the backup chosen.
      ObjectRef self = app.weak_from_this().lock();
      app.AppelProg(self ? self : kd.DllApplication(),
                    choix == "GestSauvInt" ? "GestionSauvInt" : choix);
    } else if (choix == "SauvDisq") {
      SauvDisq();
    } else if (choix == "SauvInt") {
      SauvInt([&app] { app.InitAppelProg(); });
    } else if (choix == "RecSauvInt") {
      // The menu's tree leaves the surface before the list of backups takes it.
      app.InitAppelProg();
      RecSauv(false);
    } else if (!choix.empty() && choix != "Sortir") {
      shell::DispatchProgram(app, choix, mod_app);
    }
  }
  // The end of the run: the company released, the files closed.
  if (kd.DllEnt()) shell::Call(kd.DllEnt(), "Deblocage", {kd.Cp()});
  shell::Call(shell::Records(), "FinCanaux", {st.closing});
}

}  // namespace ky
