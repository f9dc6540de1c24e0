// The anomaly window: shows the anomaly with its markup and the rebuild notice, lets the user
// print the screen as it was at the fault and the window itself, and is closed by "Quitter".
// A click on the critical sign (or Alt+C) asks for the process to stop at once when the window
// is closed, without the normal end of the application.
#pragma once

#include <functional>
#include <string>

#include "platform/screen/control.h"
#include "shared/anomaly/KyAno.h"

namespace ky {

class AnomalyWindow : public AnomalyPresenter {
 public:
  // Shows the window modally until it is closed; false when the process must stop at once
  // (the critical sign was clicked, or the window is still there once closed).
  bool Show(const std::string& message, const std::string& notice) override;

  // The window while it is shown (tests), else nullptr.
  static ControlRef Current();
  // One pass of the message loop while the window waits (tests); empty restores the real one.
  using Pass = std::function<void()>;
  static void SetPass(Pass pass);
};

// Makes the anomaly road show its anomalies in the anomaly window.
void InstallAnomalyWindow();

}  // namespace ky
