// A piece of work run in a child process that stops before its k-th write to the disk, as a
// process killed there would: the fork-and-kill tests call it for k = 1, 2, ... until the work
// ends before its k-th write, or count the writes of a whole run first and call it at the points
// the shared sampler (kill_points.h) chooses among them. No test framework here.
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

// The writes a whole run of `work` makes, counted in a child process as RunStoppedAtWrite counts
// them: stopped at k from 1 to that count, the run is stopped; at one more, it ends.
inline int WritesOfAWholeRun(const std::function<void()>& work) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    int writes = 0;
    RecordFileService::SetWriteFault([&](const std::string&, std::int64_t, std::size_t size) {
      if (size > 0) ++writes;
      return false;
    });
    work();
    const bool told = ::write(fds[1], &writes, sizeof writes) == sizeof writes;
    ::_exit(told ? 0 : 1);
  }
  ::close(fds[1]);
  int writes = -1;
  const bool read = ::read(fds[0], &writes, sizeof writes) == sizeof writes;
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the whole run did not end");
  }
  return writes;
}

}  // namespace ky::testing
