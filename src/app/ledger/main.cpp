// The ledger's launcher: takes the terminal, guards against a second instance on the same program
// directory, and starts the ledger's public class with an application object and a form.
//
//   quorvane-cg [--data DIR] [--prog DIR]
#include <memory>

#include "app/launcher/launcher.h"
#include "ledger/app/KyCG.h"
#include "platform/base/cp1252.h"
#include "platform/base/process.h"

int main(int argc, char** argv) {
  using namespace ky::literals;
  ky::Lanceur l;
  l.programme = "quorvane-cg";
  l.titre = "Quorvane - Comptabilité Générale"_cp;
  l.aide = "The general ledger.";
  l.menus = {"Cg.Men", "Cg.txt"};
  l.demarre = [](const ky::ObjectRef& app_exe, const ky::ObjectRef& form) {
    std::make_shared<ky::KyCG>()->AppCg(app_exe, form);
  };
  ky::NormalExit(ky::Lance(l, argc, argv));
}
