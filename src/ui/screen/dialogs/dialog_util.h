// What the small dialogs share: centring a window through the drawing services, opening it
// without making it modal, and handing keys typed while it is in front to the main window.
#pragma once

#include <string>

#include "platform/screen/control.h"
#include "platform/screen/display.h"

namespace ky::dialogs {

// Centres through KyDec.DllEcran's "CentrageFeuille" by name; without it, on the screen.
void CentreWindow(Control& window);

// A dialog of inner size width × height twips (clipped to the screen), built hidden.
ControlRef NewDialog(const std::string& name, const std::string& caption, double width,
                     double height);

// Events of a window that keeps nothing for itself: keys go on to the main window (type-ahead
// is kept), a close request is refused.
class PassKeysOn : public EventSink {
 public:
  void KeyDown(int& vk, int& shift) override;
  void KeyPress(int& ch) override;
  void CloseRequest() override {}
};

}  // namespace ky::dialogs
