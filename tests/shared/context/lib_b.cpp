#include <string>

#include "shared/context/KyDec.h"

std::string LibBReadCp() {
  static ky::KyDec kd;  // this library's own object
  return kd.Cp();
}
