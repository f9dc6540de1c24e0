// The anomaly road caught in tests: a presenter that keeps the text shown, and the types that a
// replaced process end throws (not std::exception, so that nothing on the road catches them).
#pragma once

#include <string>

#include "shared/anomaly/KyAno.h"

namespace ky::testing {

// The end of the process, caught so that the test gets control back: its exit code.
struct Ended {
  int code;
};
// The same when what matters is the message the anomaly road showed before it.
struct RunEnded {
  std::string message;
};

// Keeps the last text the anomaly road showed.
class CapturedAnomaly : public AnomalyPresenter {
 public:
  bool Show(const std::string& m, const std::string&) override {
    message = m;
    return true;
  }
  std::string message;
};

}  // namespace ky::testing
