#include <string>

#include "shared/context/KyDec.h"

void LibAWriteCp(const std::string& cp) {
  static ky::KyDec kd;  // this library's own object
  kd.Cp() = cp;
}
