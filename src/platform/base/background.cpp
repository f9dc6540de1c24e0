#include "platform/base/background.h"

#include <pthread.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace ky {
namespace {

struct Running {
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> done;
};

struct Registry {
  std::mutex mutex;
  std::vector<Running> threads;
  // The process's end waits for what is still running (a close, a sync).
  ~Registry() { JoinBackground(); }
};

Registry& Threads() {
  static Registry registry;
  return registry;
}

void BeforeFork() { JoinBackground(); }

}  // namespace

void RunInBackground(std::function<void()> work) {
  static std::once_flag installed;
  std::call_once(installed, [] { ::pthread_atfork(&BeforeFork, nullptr, nullptr); });
  Registry& r = Threads();
  std::vector<Running> ended;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    // Those whose work is over are joined here, out of the lock, so that the list stays short.
    for (auto it = r.threads.begin(); it != r.threads.end();) {
      if (it->done->load()) {
        ended.push_back(std::move(*it));
        it = r.threads.erase(it);
      } else {
        ++it;
      }
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread t([work = std::move(work), done]() mutable {
      work();
      done->store(true);
    });
    r.threads.push_back({std::move(t), std::move(done)});
  }
  for (Running& e : ended) e.thread.join();
}

void JoinBackground() {
  Registry& r = Threads();
  std::vector<Running> all;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    all.swap(r.threads);
  }
  for (Running& e : all) {
    if (e.thread.joinable()) e.thread.join();
  }
}

}  // namespace ky
