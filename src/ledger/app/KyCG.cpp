// The ledger's start: the shared objects, then the shell.
#include "ledger/app/KyCG.h"

#include "company/KyEnt.h"
#include "ledger/app/cg_hooks.h"
#include "ledger/core/chart/cg_chart.h"
#include "ledger/setup/cg_display_screen.h"
#include "shared/context/KyDec.h"
#include "shell/KyApplication.h"

namespace ky {
namespace {

// The library's own objects, made on first use and kept until the process ends.
template <class T>
std::shared_ptr<T> Own() {
  static const std::shared_ptr<T> object = std::make_shared<T>();
  return object;
}

}  // namespace

void KyCG::AppCg(const ObjectRef& AppExe, const ObjectRef& FApp) {
  KyDec kd;
  // 1. The company library stores the nine shared objects, the shell among them.
  Own<KyEnt>()->InstanceDllsKy();
  // The ledger's procedures show their lists, messages and fields on the entry engine.
  SetCgEcran(EcranCgAvecEntPC(&KyCG::Donnees));  // F5 of the account entry opens the chart
  // The programs that call one another across the ledger's libraries.
  InstalleCrochetsCg(&KyCG::Donnees);
  // 2. The shell stored there runs the application until the user leaves it.
  auto shell = std::dynamic_pointer_cast<KyApplication>(kd.DllApplication());
  if (!shell) shell = Own<KyApplication>();
  shell->Application(shared_from_this(), "Cg", "LectParamCG", AppExe, FApp, "", "[]");
}

}  // namespace ky
