// Exit hooks and the final exit.
#include "platform/base/process.h"

#include <cstdlib>
#include <vector>

namespace ky {
namespace {

std::vector<std::function<void()>>& Hooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}

ExitOverride& Override() {
  static ExitOverride override_fn;
  return override_fn;
}

void RunHooks() {
  auto hooks = Hooks();
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
    try {
      (*it)();
    } catch (...) {
    }
  }
}

}  // namespace

void AddExitHook(std::function<void()> hook) { Hooks().push_back(std::move(hook)); }

void SetExitOverride(ExitOverride override_fn) { Override() = std::move(override_fn); }

[[noreturn]] void QuickExit(int code) {
  RunHooks();
  if (Override()) Override()(code, true);
  std::_Exit(code);
}

[[noreturn]] void NormalExit(int code) {
  RunHooks();
  if (Override()) Override()(code, false);
  std::exit(code);
}

}  // namespace ky
