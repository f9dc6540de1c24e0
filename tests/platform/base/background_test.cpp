// Work handed to a background thread is over, whole, before the process forks: a child is never
// born while such a thread holds a lock it would wait for.
#include "platform/base/background.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

namespace ky {
namespace {

TEST(Background, AForkWaitsForTheWorkStillRunningThenTheChildAllocatesFreely) {
  for (int round = 0; round < 20; ++round) {
    std::atomic<bool> finished{false};
    RunInBackground([&finished] {
      std::vector<std::string> held;
      for (int i = 0; i < 2000; ++i) held.emplace_back(100 + i % 50, 'x');
      finished.store(true);
    });
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::vector<std::string> mine;
      for (int i = 0; i < 1000; ++i) mine.emplace_back(64, 'y');
      ::_exit(mine.size() == 1000 ? 0 : 1);
    }
    EXPECT_TRUE(finished.load()) << "round " << round;
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

TEST(Background, JoinWaitsForEveryThread) {
  std::atomic<int> done{0};
  for (int i = 0; i < 8; ++i) RunInBackground([&done] { done.fetch_add(1); });
  JoinBackground();
  EXPECT_EQ(done.load(), 8);
}

}  // namespace
}  // namespace ky
