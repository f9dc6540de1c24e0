// A piece of work run in a child process whose file layer refuses one read, or one change of the
// disk, or every change from one on (the disk gone), at a chosen point, and that then ends as the
// program would: by its own end, on the anomaly road, or by an exception. The fault-injection
// tests call it at many points of a run, each time from the same start, then check in this
// process what the files hold and resume the work. No test framework here.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/process.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "support/faulty_files.h"

namespace ky::testing {

enum class Faute {
  Lecture,   // the k-th read fails
  Ecriture,  // the k-th change fails, the disk takes the others
  Disque,    // the k-th change and every one after it fail
};

inline const char* NomFaute(Faute f) {
  switch (f) {
    case Faute::Lecture:
      return "read refused";
    case Faute::Ecriture:
      return "write refused once";
    case Faute::Disque:
      return "disk gone";
  }
  return "";
}

// How the child ended.
enum class FinFaute { Terminee, Route, Exception };

// Runs `work` in a child with the fault at point k (from 1). `work` returns normally, or leaves
// by an exception (caught here), or ends on the anomaly road (its final exit caught here).
inline FinFaute AvecFaute(Faute f, int k, const std::function<void()>& work) {
  constexpr int kEnded = 20, kRoad = 21, kThrown = 22;
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    SetExitOverride([](int, bool) { ::_exit(kRoad); });
    // The anomaly road reaches the record service by name, as in the program.
    if (!KyDec().DllFic()) KyDec().DllFic() = std::make_shared<RecordFileService>();
    ScopedFiles files;
    files->SkipSyncs(true);
    if (f == Faute::Lecture) {
      files->FailRead(k);
    } else {
      files->CutAfter(k - 1,
                      f == Faute::Disque ? FaultyFiles::Cut::Fail : FaultyFiles::Cut::FailOnce);
    }
    try {
      work();
    } catch (...) {
      ::_exit(kThrown);
    }
    ::_exit(kEnded);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) throw std::runtime_error("the child died at point " + std::to_string(k));
  switch (WEXITSTATUS(status)) {
    case kEnded:
      return FinFaute::Terminee;
    case kRoad:
      return FinFaute::Route;
    case kThrown:
      return FinFaute::Exception;
  }
  throw std::runtime_error("the child ended with " + std::to_string(WEXITSTATUS(status)));
}

// Up to `most` points from 1 to `count`, evenly spread, the first and the last included.
inline std::vector<int> PointsFaute(int count, int most) {
  std::vector<int> r;
  if (count <= 0) return r;
  const int stride = std::max(1, (count + most - 1) / most);
  for (int k = 1; k <= count; k += stride) r.push_back(k);
  if (r.back() != count) r.push_back(count);
  return r;
}

// The reads and changes of the disk a whole run of `work` makes, in this process.
struct LecturesEtChangements {
  int lectures = 0, changements = 0;
};
inline LecturesEtChangements CompteFaute(const std::function<void()>& work) {
  ScopedFiles files;
  files->SkipSyncs(true);
  files->CutAfter(1 << 30, FaultyFiles::Cut::Fail);  // counts, never cuts
  work();
  return {files->seen().reads, static_cast<int>(files->seen().changed.size())};
}

}  // namespace ky::testing
