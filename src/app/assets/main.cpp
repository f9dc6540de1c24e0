// The fixed-assets register's launcher: takes the terminal, guards against a second instance on
// the same program directory, and starts the register's public class with an application object
// and a form. It works on the same program and data directories, and the same companies, as the
// ledger's.
//
//   quorvane-immo [--data DIR] [--prog DIR]
#include <memory>

#include "app/launcher/launcher.h"
#include "assets/app/KyImmo.h"
#include "platform/base/process.h"

int main(int argc, char** argv) {
  ky::Lanceur l;
  l.programme = "quorvane-immo";
  l.titre = "Quorvane - Immobilisations";
  l.aide = "The fixed-assets register.";
  l.menus = {"Immo.Men", "Immo.txt"};
  l.demarre = [](const ky::ObjectRef& app_exe, const ky::ObjectRef& form) {
    std::make_shared<ky::KyImmo>()->AppImmo(app_exe, form);
  };
  ky::NormalExit(ky::Lance(l, argc, argv));
}
