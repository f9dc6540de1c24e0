// How the process ends. The terminal back end registers its restore here so that every way out
// (normal end, anomaly, signal) gives the terminal back; tests replace the final exit so that they
// can observe it.
#pragma once

#include <functional>

namespace ky {

// Adds a hook run, last added first, before the process ends through QuickExit or NormalExit.
// Hooks must not throw; one that does is skipped.
void AddExitHook(std::function<void()> hook);

// Ends the process at once with `code`: runs the exit hooks, then _Exit (no destructors, no
// buffered writes of the libraries).
[[noreturn]] void QuickExit(int code);

// Ends the process normally: runs the exit hooks, then exit.
[[noreturn]] void NormalExit(int code);

// A signal that ends the run (SIGTERM, SIGHUP): noted from the signal handler (async-signal-safe),
// so that the run, however it goes out afterwards, exits with 128 + the signal's number instead
// of a success.
void NoteEndingSignal(int sig);
// The exit status of a run that would end with `code`: 128 + the signal noted, when the run ends
// by a signal and `code` says success.
int EndStatus(int code);

// Replaces the final exit of QuickExit and NormalExit (tests: throw to get back control). The
// replacement must not return; if it does, the process is ended anyway. Pass nullptr to restore.
using ExitOverride = std::function<void(int code, bool quick)>;
void SetExitOverride(ExitOverride override_fn);

}  // namespace ky
