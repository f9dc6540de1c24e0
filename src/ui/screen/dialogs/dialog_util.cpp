// Placing, centring and opening the small dialogs.
#include "ui/screen/dialogs/dialog_util.h"

#include <algorithm>

#include "platform/screen/main_window.h"
#include "shared/context/KyDec.h"

namespace ky::dialogs {

void CentreWindow(Control& window) { ky::CentreWindow(window, KyDec().DllEcran()); }

ControlRef NewDialog(const std::string& name, const std::string& caption, double width,
                     double height) {
  Display& d = Display::Get();
  // The two extra columns and rows come on top of the inner size, and the clip follows: on a small
  // screen the inner area ends up smaller than asked, so callers place children from ScaleWidth
  // and ScaleHeight.
  const double w = std::min(width + metrics::kTwipsPerColumn * 2.0, d.ScreenWidth());
  const double h = std::min(height + metrics::kTwipsPerRow * 2.0, d.ScreenHeight());
  ControlRef window = BuildDialog(name, caption, w, h, d.ScreenWidth(), d.ScreenHeight());
  // Stays hidden until the caller has placed its controls, shown it and passed it to
  // Display::Open.
  window->visible = false;
  return window;
}

// The key goes by reference, so a change made by the main window's sink reaches the caller;
// without a main window or sink it stays as typed.
void PassKeysOn::KeyDown(int& vk, int& shift) {
  ControlRef main = Display::Get().MainWindow();
  if (main && main->sink) main->sink->KeyDown(vk, shift);
}

void PassKeysOn::KeyPress(int& ch) {
  ControlRef main = Display::Get().MainWindow();
  if (main && main->sink) main->sink->KeyPress(ch);
}

}  // namespace ky::dialogs
