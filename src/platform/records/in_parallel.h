// Work spread over a few threads: the end of an update writes and syncs several files at once,
// the disk and the processors taking them together rather than one after the other.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace ky::records {

// Runs work(i) for every i below n on at most `threads` threads, the caller's among them, each
// thread taking the next i not yet taken, and returns once every call has ended. A call that
// raises does not stop the others (each works on a file of its own); the first exception raised
// is raised again here, once all have ended. A thread that cannot be started leaves its share to
// the others.
template <class Work>
void InParallel(std::size_t n, std::size_t threads, Work&& work) {
  if (n == 0) return;
  std::atomic<std::size_t> next{0};
  std::exception_ptr first;
  std::mutex firstMutex;
  const auto run = [&] {
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < n;) {
      try {
        work(i);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(firstMutex);
        if (!first) first = std::current_exception();
      }
    }
  };
  std::vector<std::thread> pool;
  const std::size_t extra = std::min(n, std::max<std::size_t>(threads, 1)) - 1;
  pool.reserve(extra);
  for (std::size_t t = 0; t < extra; ++t) {
    try {
      pool.emplace_back(run);
    } catch (const std::system_error&) {
      break;
    }
  }
  run();
  for (std::thread& t : pool) t.join();
  if (first) std::rethrow_exception(first);
}

}  // namespace ky::records
