// Data of a benchmark removed when the program ends, however it ends: a watcher process, out of
// the terminal's process group (Ctrl+C does not reach it), waits on a pipe whose write end only
// the benchmark holds, and removes the folder once the pipe closes: at a normal end, at a
// signal, at a kill. The benchmark's own clean-up may run first; the watcher then finds nothing.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace ky::bench {

inline void RemoveWhenDone(const std::string& folder) {
  int fds[2];
  if (::pipe(fds) != 0) return;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[1]);
    ::setsid();
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGHUP, SIG_IGN);
    char c;
    while (::read(fds[0], &c, 1) != 0) {
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    ::_exit(0);
  }
  ::close(fds[0]);
  // Children started later (other processes of the benchmark) must not keep the pipe open.
  ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
}

}  // namespace ky::bench
