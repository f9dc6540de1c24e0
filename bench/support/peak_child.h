// A part of a benchmark run in a forked child, so that the peak resident memory it reports is
// that part's own (one size, one child): the child's figures and its peak (VmHWM of
// /proc/self/status, in MB) come back through a pipe, and when it fails, why.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/cp1252.h"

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
  std::string error;            // why the run failed, when it did
};

// Why the work of this process failed: the first reason given to Failed.
inline std::string& FailureText() {
  static std::string text;
  return text;
}

// What a part of a benchmark returns when it fails: no figures, `why` kept (the first reason
// only) for the benchmark's error message, and printed at once.
inline std::vector<double> Failed(const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  if (FailureText().empty()) FailureText() = why;
  return {};
}

// The reason of a run of `work` that gave no figures: the one it gave, else a plain one.
inline std::string FailureOr(const char* fallback) {
  return FailureText().empty() ? std::string(fallback) : FailureText();
}

// Runs `work` in a child process; `work` returns its figures, or nothing when it failed (through
// Failed, which says why). The child sends {ok, peak, start, figure count}, the figures, then the
// reason of its failure.
inline ChildRun RunInChild(const std::function<std::vector<double>()>& work) {
  ChildRun r;
  int fds[2];
  if (::pipe(fds) != 0) {
    r.error = std::string("pipe: ") + std::strerror(errno);
    return r;
  }
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    r.error = std::string("fork: ") + std::strerror(errno);
    ::close(fds[0]);
    ::close(fds[1]);
    return r;
  }
  if (pid == 0) {
    ::close(fds[0]);
    std::vector<double> out;
    FailureText().clear();
    const double start = StatusMb("VmRSS");
    try {
      out = work();
    } catch (const std::exception& e) {
      // The system's messages are in its own character set; the bench prints UTF-8.
      out = Failed("exception: " + Cp1252ToUtf8(e.what()));
    }
    const double peak = StatusMb("VmHWM");
    std::vector<double> all{out.empty() ? 0.0 : 1.0, peak, start, static_cast<double>(out.size())};
    all.insert(all.end(), out.begin(), out.end());
    std::string bytes(reinterpret_cast<const char*>(all.data()), all.size() * sizeof(double));
    if (out.empty()) bytes += FailureOr("the run gave no figures");
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::write(fds[1], bytes.data() + done, bytes.size() - done);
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
  if (WIFSIGNALED(status)) {
    r.error = "the child process was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
              strsignal(WTERMSIG(status)) + ")";
    return r;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    r.error = "the child process exited with status " + std::to_string(WEXITSTATUS(status));
    return r;
  }
  constexpr std::size_t kHead = 4 * sizeof(double);
  if (got.size() < kHead) {
    r.error = "the child process sent no figures";
    return r;
  }
  double head[4];
  std::memcpy(head, got.data(), kHead);
  const auto count = static_cast<std::size_t>(head[3]);
  if (got.size() < kHead + count * sizeof(double)) {
    r.error = "the child process sent part of its figures";
    return r;
  }
  r.ok = head[0] != 0;
  r.peak_mb = head[1];
  r.start_mb = head[2];
  r.figures.resize(count);
  if (count > 0) std::memcpy(r.figures.data(), got.data() + kHead, count * sizeof(double));
  if (!r.ok) r.error = got.substr(kHead + count * sizeof(double));
  return r;
}

}  // namespace ky::bench
