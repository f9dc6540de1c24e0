// Exit hooks and the final exit.
#include "platform/base/process.h"

#include <csignal>
#include <cstdlib>
#include <vector>

namespace ky {
namespace {

// Ends the process in a fixed order: the status is settled by EndStatus, the hooks run, the
// override gets its chance, and only then comes the system exit.
std::vector<std::function<void()>>& Hooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}

ExitOverride& Override() {
  static ExitOverride override_fn;
  return override_fn;
}

void RunHooks() {
  // Iterates over a copy, so a hook that adds another cannot invalidate the iterators; the one
  // added is not run in this pass.
  auto hooks = Hooks();
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
    try {
      (*it)();
    } catch (...) {
    }
  }
}

volatile std::sig_atomic_t g_ending_signal = 0;

}  // namespace

void NoteEndingSignal(int sig) { g_ending_signal = sig; }

// With SIGTERM (15) noted, code 0 becomes 143, while a failure such as 3 stays 3.
int EndStatus(int code) { return code == 0 && g_ending_signal != 0 ? 128 + g_ending_signal : code; }

void AddExitHook(std::function<void()> hook) { Hooks().push_back(std::move(hook)); }

void SetExitOverride(ExitOverride override_fn) { Override() = std::move(override_fn); }

[[noreturn]] void QuickExit(int code) {
  code = EndStatus(code);
  RunHooks();
  if (Override()) Override()(code, true);
  std::_Exit(code);
}

[[noreturn]] void NormalExit(int code) {
  code = EndStatus(code);
  RunHooks();
  if (Override()) Override()(code, false);
  std::exit(code);
}

}  // namespace ky
