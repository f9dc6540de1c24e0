// The makers of the shell's and the system utilities' objects, given to the company library.
#include "app/launcher/shared_classes.h"

#include <memory>

#include "company/KyEnt.h"
#include "shell/KyApplication.h"
#include "system/kys/KyS.h"

namespace ky {
namespace {

template <class T>
ObjectRef Propre() {
  static const ObjectRef objet = std::make_shared<T>();
  return objet;
}

}  // namespace

void InstalleClassesPartagees() {
  KyEnt::InstalleClassesLanceur({Propre<KyApplication>, Propre<KyS>});
}

}  // namespace ky
