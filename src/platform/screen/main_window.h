// The main window "Feuille_Application" and its controls: the entry surface KyP with its caret,
// the message zone, the list frame CChoix with its two page pictures, highlight bars, current-line
// images, selection marks and scroll bar, the list buttons, and the controls kept for their
// properties (menu tree, toolbar, on-screen keyboard, icons). The window is the whole terminal,
// always maximised (WindowState 2); its top row shows the caption.
#pragma once

#include "platform/screen/control.h"

namespace ky {

// Builds the main window for a terminal of that size.
ControlRef BuildMainWindow(int columns, int rows);

// Gives the main window the terminal's size (outer size: every cell; inner: all rows but the
// caption row).
void FitMainWindow(Control& window, int columns, int rows);

// Builds a dialog window: framed, caption in the top border, its inner area one cell inside.
// Sizes are outer sizes in twips; the window is centred on a screen of the given size in twips.
ControlRef BuildDialog(std::string name, std::string caption, double width, double height,
                       double screen_width, double screen_height);

}  // namespace ky
