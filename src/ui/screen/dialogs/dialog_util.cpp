// Placing, centring and opening the small dialogs.
#include "ui/screen/dialogs/dialog_util.h"

#include <algorithm>

#include "platform/screen/main_window.h"
#include "shared/context/KyDec.h"

namespace ky::dialogs {

void CentreWindow(Control& window) {
  KyDec kd;
  if (kd.DllEcran()) {
    ObjectRef self = window.shared_from_this();
    CallByNameV(kd.DllEcran(), "CentrageFeuille", {Value(self)});
    return;
  }
  if (window.window_state != 0) return;
  Display& d = Display::Get();
  window.left = std::max(0.0, (d.ScreenWidth() - window.width) / 2);
  window.top = std::max(0.0, (d.ScreenHeight() - window.height) / 2);
}

ControlRef NewDialog(const std::string& name, const std::string& caption, double width,
                     double height) {
  Display& d = Display::Get();
  const double w = std::min(width + metrics::kTwipsPerColumn * 2.0, d.ScreenWidth());
  const double h = std::min(height + metrics::kTwipsPerRow * 2.0, d.ScreenHeight());
  ControlRef window = BuildDialog(name, caption, w, h, d.ScreenWidth(), d.ScreenHeight());
  window->visible = false;
  return window;
}

void PassKeysOn::KeyDown(int& vk, int& shift) {
  ControlRef main = Display::Get().MainWindow();
  if (main && main->sink) main->sink->KeyDown(vk, shift);
}

void PassKeysOn::KeyPress(int& ch) {
  ControlRef main = Display::Get().MainWindow();
  if (main && main->sink) main->sink->KeyPress(ch);
}

}  // namespace ky::dialogs
