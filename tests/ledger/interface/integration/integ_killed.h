// An integration killed inside its run: the buffer's lines integrated whole once, then from the
// same start (the company folder as it was, the buffer written again) in a child killed after
// the changes of the disk that the shared sampler chooses. After each kill, the test checks and
// finishes what the kill left.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ledger/interface/integration/integ_fixture.h"
#include "support/faulty_files.h"
#include "support/kill_points.h"

namespace ky::testing {

class IntegKilledRuns : public IntegTest {
 protected:
  // A run inside its update, as a program runs it.
  IntegResultat Integrate(const std::string& path, IntegParams p = {}) {
    UpdateNotices notices;
    IntegSuivi none;
    return IntegreTamp(D(), path, p, none);
  }

  struct Kills {
    int changes = 0;  // of a whole run
    int points = 0;   // chosen
    int killed = 0;   // of them, the runs killed (the others ended a change or two early)
  };
  // `lines` integrated whole (then `whole` runs, in this process), then killed at up to `most`
  // points of the run: at both sides of the last change of each series of changes to a file
  // whose path holds one of `marks`, and at others drawn from `seed`. After each kill, with the
  // rebuild mark and the update's journal as the kill left them, `killed` runs in this process.
  // Syncs wait for no disk: a process killed leaves what it wrote in the system's cache; the
  // checks and the resumption here wait for none either.
  Kills KilledAtPoints(const std::vector<std::string>& lines, const std::vector<std::string>& marks,
                       int most, std::uint32_t seed, const std::function<void()>& whole,
                       const std::function<void(int k, int changes)>& killed) {
    namespace fs = std::filesystem;
    Kills r;
    const std::string path = Buffer(lines);
    rf_.FermeTout();
    const std::string company = dir_ + "/01", copy = dir_ + "/template";
    fs::remove_all(copy);
    fs::copy(company, copy, fs::copy_options::recursive);
    auto fresh = [&] {
      rf_.FermeTout();
      fs::remove_all(company);
      fs::copy(copy, company, fs::copy_options::recursive);
      fs::remove(dir_ + "/01Recons.txt");
      fs::remove(CheminTraceInteg());
      ResetSystemFileState();
      KyDec().MarqueRecons().clear();
    };
    ScopedFiles parent;
    parent->SkipSyncs(true);
    std::vector<std::string> changed;
    {
      D().DeclareFichiersCg();
      ScopedFiles files;
      files->SkipSyncs(true);
      files->CutAfter(1 << 30, FaultyFiles::Cut::Fail);  // counts, never cuts
      const IntegResultat i = Integrate(path);
      EXPECT_EQ(i.etat, IntegResultat::Integre) << i.message << " " << i.detail;
      changed = files->seen().changed;
    }
    r.changes = static_cast<int>(changed.size());
    whole();
    if (::testing::Test::HasFatalFailure()) return r;
    const std::vector<int> points = KillPoints(r.changes, seed, StepEnds(changed, marks), most);
    r.points = static_cast<int>(points.size());
    for (const int k : points) {
      SCOPED_TRACE("killed after " + std::to_string(k) + " of " + std::to_string(r.changes) +
                   " changes");
      fresh();
      Buffer(lines);
      const pid_t pid = ::fork();
      EXPECT_GE(pid, 0);
      if (pid < 0) return r;
      if (pid == 0) {
        D().DeclareFichiersCg();
        ScopedFiles files;
        files->SkipSyncs(true);
        files->CutAfter(k, FaultyFiles::Cut::Kill);
        try {
          Integrate(path);
        } catch (...) {
          ::_exit(3);
        }
        ::_exit(0);
      }
      int status = 0;
      EXPECT_EQ(::waitpid(pid, &status, 0), pid);
      // Near its end the run may make a change or two fewer than counted: then it ended.
      if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0);
        continue;
      }
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      ++r.killed;
      killed(k, r.changes);
      if (::testing::Test::HasFatalFailure()) return r;
    }
    return r;
  }
};

}  // namespace ky::testing
