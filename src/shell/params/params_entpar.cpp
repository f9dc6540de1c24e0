// KyApplication.EntPar: the system parameters form, then the end of the application, so that
// the next run starts with the new values.
#include "platform/base/object.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shell/params/ParamSysteme.h"

namespace ky {

void EntPar() {
  KyDec kd;
  // The company is released before the form: the run ends after it.
  if (kd.DllEnt()) CallByNameV(kd.DllEnt(), "Deblocage", {Value(kd.Cp())});
  FeuilleParametre();
  KyAno().FinApplication();
}

}  // namespace ky
