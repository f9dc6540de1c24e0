// A piece of work run in a child process that stops before its k-th write to the disk, as a
// process killed there would: the fork-and-kill tests call it for k = 1, 2, ... until the work
// ends before its k-th write. No test framework here.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/records/RecordFileService.h"

namespace ky::testing {

// True when the work ended before its k-th write, false when it was stopped there. The child's
// writes of size 0 (flushes to the disk, renames) are not counted.
inline bool RunStoppedAtWrite(int k, const std::function<void()>& work) {
  constexpr int kStopped = 20, kEnded = 21;
  const pid_t pid = ::fork();
  if (pid == 0) {
    int writes = 0;
    RecordFileService::SetWriteFault([&](const std::string&, std::int64_t, std::size_t size) {
      if (size > 0 && ++writes == k) ::_exit(kStopped);
      return false;
    });
    work();
    ::_exit(kEnded);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || (WEXITSTATUS(status) != kStopped && WEXITSTATUS(status) != kEnded)) {
    throw std::runtime_error("the child process died at write " + std::to_string(k));
  }
  return WEXITSTATUS(status) == kEnded;
}

}  // namespace ky::testing
