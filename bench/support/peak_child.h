// A part of a benchmark run in a forked child, so that the peak resident memory it reports is
// that part's own (one size, one child): the child's figures and its peak (VmHWM of
// /proc/self/status, in MB) come back through a pipe.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace ky::bench {

// A line "Name:   1234 kB" of /proc/self/status, in MB; 0 when absent.
inline double StatusMb(const char* name) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(name) + ":";
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) == 0) {
      return std::strtod(line.c_str() + key.size(), nullptr) / 1024.0;
    }
  }
  return 0;
}

struct ChildRun {
  bool ok = false;
  std::vector<double> figures;  // as `work` gave them
  double peak_mb = 0;           // the child's peak resident memory
  double start_mb = 0;          // its resident memory when `work` began
};

// Runs `work` in a child process; `work` returns its figures, or nothing when it failed.
inline ChildRun RunInChild(const std::function<std::vector<double>()>& work) {
  ChildRun r;
  int fds[2];
  if (::pipe(fds) != 0) return r;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return r;
  if (pid == 0) {
    ::close(fds[0]);
    std::vector<double> out;
    const double start = StatusMb("VmRSS");
    try {
      out = work();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child: %s\n", e.what());
      out.clear();
    }
    const double peak = StatusMb("VmHWM");
    std::vector<double> all{out.empty() ? 0.0 : 1.0, peak, start};
    all.insert(all.end(), out.begin(), out.end());
    const std::size_t bytes = all.size() * sizeof(double);
    const char* p = reinterpret_cast<const char*>(all.data());
    for (std::size_t done = 0; done < bytes;) {
      const ssize_t n = ::write(fds[1], p + done, bytes - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    std::fflush(nullptr);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string got;
  char b[4096];
  for (;;) {
    const ssize_t n = ::read(fds[0], b, sizeof b);
    if (n <= 0) break;
    got.append(b, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (got.size() < 3 * sizeof(double) || !WIFEXITED(status)) return r;
  std::vector<double> all(got.size() / sizeof(double));
  std::memcpy(all.data(), got.data(), all.size() * sizeof(double));
  r.ok = all[0] != 0;
  r.peak_mb = all[1];
  r.start_mb = all[2];
  r.figures.assign(all.begin() + 3, all.end());
  return r;
}

}  // namespace ky::bench
