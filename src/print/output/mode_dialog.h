// The print-or-screen dialog "Feuille_ModeEdition": check boxes for the two outputs, the list
// of printers, and the printer options (grey header background, perforation margin, duplex),
// each with its shortcut letter.
#pragma once

#include <string>

#include "platform/screen/control.h"

namespace ky::edition {

// Shows the dialog for orientation O until it is confirmed (OK or Enter, with at least one
// output ticked) or cancelled (Esc or the close box: "[]", nothing to output); returns the
// ModeEdition list and keeps the choice in the device's state.
std::string ShowModeDialog(const std::string& O, bool PasMargePerf, bool PasImpRectoVerso);

// The dialog window while it exists (it is kept hidden between showings); nullptr otherwise.
ControlRef ModeDialogWindow();

// A check box of the dialog: ticked or not.
bool Ticked(const Control& box);

// Forgets the dialog (tests start from its first showing).
void DiscardModeDialog();

}  // namespace ky::edition
