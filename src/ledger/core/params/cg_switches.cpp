// The ledger's switches of the current company, set when its parameters are read.
#include "ledger/core/params/cg_params.h"

namespace ky {

CgSwitches& CgInterrupteurs() {
  static CgSwitches switches;
  return switches;
}

}  // namespace ky
