// Program dispatch: the opening call of the application and the parameter reader before each of
// its programs, the routing of system programs to the system utilities, and the call of a program
// by name with the main window prepared before and restored after. A program that is not
// installed gives a message and the menu comes back; an error inside a program, or inside the
// calls that prepare it, ends the run through the anomaly road.
#include <filesystem>
#include <system_error>

#include "platform/base/cp1252.h"
#include "platform/base/file_names.h"
#include "platform/base/safe_files.h"
#include "platform/values/ValueStack.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shell/KyApplication.h"
#include "shell/shell_state.h"
#include "ui/screen/KYAffichage.h"
#include "ui/screen/treeview/KYTreeView.h"

namespace ky {
namespace {

constexpr char kProgramMark = '\xB7';  // "·", the end of a program's member name

[[noreturn]] void UnexpectedError(long number, const std::string& description,
                                  const std::string& source) {
  KyAno().AnoCom("Une Erreur Non Prévue Par le Système K-Y s'est Produite No Erreur@"_cp +
                     std::to_string(number) + description,
                 source);
}

// Runs `f`; any error it raises takes the road of an unexpected error, with `source` standing
// for errors that carry none.
template <class F>
void Guarded(const std::string& source, F f) {
  try {
    f();
  } catch (const KyError& e) {
    UnexpectedError(e.Number(), e.Description(), e.Source().empty() ? source : e.Source());
  } catch (const std::exception& e) {
    UnexpectedError(0, e.what(), source);
  }
}

}  // namespace

void KyApplication::InitAppelProg() {
  KyDec kd;
  KySaisie().VideClavierVirtuel();
  if (ControlRef menu = shell::WindowControl("Menu")) KYTreeView().SupTreeView(*menu);
  kd.AppEnCours() = "Prog";
  if (ControlRef toolbar = shell::WindowControl("BarreOutils")) toolbar->visible = false;
  if (ControlRef surface = shell::Surface()) KYAffichage().ReduireFeuille(*surface);
  kd.ProgAChainer().clear();
}

void KyApplication::EmpileFeuilleAppl() {
  KyDec kd;
  KySaisie().MemEcrSais();
  ValueStack::Shared().Empile(kd.AppEnCours());
  ValueStack::Shared().Empile(kd.KyF());
}

void KyApplication::DepileFeuilleAppl() {
  KyDec kd;
  ValueStack::Shared().Depile(kd.KyF());
  ValueStack::Shared().Depile(kd.AppEnCours());
  KySaisie ks;
  ks.ResEcrSais();
  ks.VideClavierVirtuel();
  ControlRef window = shell::MainWindow();
  if (ControlRef icon = window->Find("IconeAppl")) window->SetProperty("Icon", ObjectRef(icon));
}

bool KyApplication::DemandeEdition(const std::string& R, bool& E) {
  KyDec kd;
  KySaisie ks;
  ks.MesAD(R, "I", "EDITION");
  std::int16_t tr = 0;
  ks.SaiLON(E, tr, "B");
  E = E && tr == kd.CR();
  return E;
}

void KyApplication::CreatRepAppl() {
  KyDec kd;
  const std::string dir = WithoutTrailingSeparators(kd.DirEnt());
  // No folder named, or the root alone: nothing to make.
  if (dir.find_first_not_of("/\\") == std::string::npos) return;
  for (const std::string& d : {dir, dir + "/Sauv"}) {
    if (AsBool(shell::Call(shell::Records(), "ExisteRep", {d}))) continue;
    // Every missing level is made, not only the last one.
    std::error_code ec;
    if (!MakeDataFolders(kd.DirFich(), d, ec)) {
      throw KyError(kErrPathAccess,
                    "Impossible de créer le répertoire "_cp + d + " : " + ec.message(),
                    "CreatRepAppl");
    }
  }
}

void KyApplication::AppelProg(const ObjectRef& A, const std::string& P) {
  KyDec kd;
  auto& st = shell::TheState();
  InitAppelProg();
  st.prog_en_cours = P;
  KySaisie ks;
  ks.MemEcr();
  // A member missing on the object itself is a program that is not installed; the same error
  // raised inside a program is an unexpected error like any other.
  if (!A || !A->HasMember(P)) {
    // The program is named as the menu names it, without the mark of the registry's names.
    std::string nom = P;
    if (!nom.empty() && nom.back() == kProgramMark) nom.pop_back();
    shell::Message(
        "Information", "Programme Absent dans " + kd.NomApp(),
        "Le programme @" + nom + "@ n'est pas Installé, Veuillez contacter ~QUORVANE~"_cp);
  } else {
    std::string source = P;
    if (!source.empty() && source.back() == kProgramMark) source.pop_back();
    Guarded(source, [&] { ky::CallByName(A, P); });
  }
  ks.ResEcr();
  st.prog_en_cours.clear();
}

namespace shell {

void DispatchProgram(KyApplication& app, const std::string& choice, const std::string& mod_app) {
  KyDec kd;
  const std::string program = choice + kProgramMark;
  // A program of the system utilities may ask how the application's files are declared for it
  // (the index rebuild declares indexes without opening them).
  if (mod_app == "Schemor" && kd.DllS() && kd.DllS()->HasMember("AvantOuv")) {
    Guarded("Schemor", [&] { CallByNameV(kd.DllS(), "AvantOuv", {Value(choice)}); });
  }
  // 1. The company directory and the application's files, unless the application is the
  // system's own. An error here is as unexpected as one inside the program.
  if (kd.NomApp() != "S") {
    Guarded("Application", [&] {
      app.CreatRepAppl();
      CallByName(kd.DllApl(), "Ouv" + kd.NomApp());
    });
  }
  // 2. A program of another module: only the system utilities are known.
  if (!mod_app.empty()) {
    if (mod_app != "Schemor") {
      KyAno().AnoCom(
          "Module d'Appel @ " + mod_app + " @ Non Prévu pour le Programme @ "_cp + choice + " @",
          "Application");
    }
    // Without the system utilities the program is simply not installed.
    if (kd.DllS()) Guarded("Schemor", [&] { CallByName(kd.DllS(), "OuvS"); });
    app.AppelProg(kd.DllS(), program);
    return;
  }
  // 3. A program of the application, after its parameter reader.
  const std::string& reader = TheState().prog_reader;
  if (choice != "GestAncApl" && !reader.empty()) {
    Guarded("Application", [&] { CallByName(kd.DllApl(), reader); });
  }
  app.AppelProg(kd.DllApl(), program);
}

}  // namespace shell
}  // namespace ky
