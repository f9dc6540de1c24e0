// The message window and its state, shared by the files of the message box.
#pragma once

#include <string>

#include "platform/screen/control.h"

namespace ky::message {

// The window "Feuille_Message" with its controls, built on first use and kept for the run.
struct MessageWindow {
  ControlRef window;
  ControlRef logo, text, icon, countdown, ok, cancel;
  ControlRef critical, warning, information;  // hidden pictures of the three icons
  Control* focus = nullptr;                   // the button that has the focus, if any
  std::string answer;                         // "" while no button has been pressed
};

// The message window, built at the first call.
MessageWindow& TheWindow();
// The window if it was built, else nullptr.
MessageWindow* BuiltWindow();

// Gives the focus to a button (when it is enabled) and shows it there.
void Focus(MessageWindow& w, Control* button);

// Centres a window through the drawing services of the shared context (CentrageFeuille by
// name); without them, on the screen by the same rule.
void CentreWindow(Control& window);

}  // namespace ky::message
