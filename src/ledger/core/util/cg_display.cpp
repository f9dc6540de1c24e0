// The current display of the chart-of-accounts procedures.
#include "ledger/core/util/cg_display.h"

#include <utility>

namespace ky {
namespace {

// Keeps one display for the process, built on first use and never null, since SetCgEcran replaces
// nullptr by a fresh default. A reference from CgEcran stays valid only while some shared pointer
// holds that display.
std::shared_ptr<CgDisplay>& Current() {
  static std::shared_ptr<CgDisplay> current = std::make_shared<CgDisplay>();
  return current;
}

}  // namespace

CgDisplay& CgEcran() { return *Current(); }

std::shared_ptr<CgDisplay> SetCgEcran(std::shared_ptr<CgDisplay> display) {
  std::shared_ptr<CgDisplay> previous = Current();
  Current() = display ? std::move(display) : std::make_shared<CgDisplay>();
  return previous;
}

}  // namespace ky
