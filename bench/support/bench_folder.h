// The folder a benchmark keeps its data in, removed when the benchmark ends, however it ends:
// returned normally, stopped by Ctrl+C or a signal, or killed. A small guard process, left out
// of the terminal's signals, waits for the benchmark's end (its pipe closes) and removes the
// folder. Call it before the benchmark starts threads of its own.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace ky::bench {

inline std::string BenchFolder(const std::string& prefix) {
  std::string path = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (::mkdtemp(path.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    std::perror("pipe2");
    std::abort();
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("fork");
    std::abort();
  }
  if (pid == 0) {
    ::close(fds[1]);
    ::setsid();  // a Ctrl+C sent to the benchmark's group does not stop the guard first
    char c;
    while (::read(fds[0], &c, 1) < 0 && errno == EINTR) {
    }
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    ::_exit(0);
  }
  ::close(fds[0]);  // the write end stays open in the benchmark until it ends
  return path;
}

}  // namespace ky::bench
