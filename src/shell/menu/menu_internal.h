// What the menu's own files share: the hidden picture the small pictures are drawn in, list
// appends, and the number last put in the prompt.
#pragma once

#include <string>

#include "platform/screen/control.h"
#include "ui/screen/treeview/KYTreeView.h"

namespace ky::menu {

// The main window's hidden picture "UneImage"; made when the window has none.
ControlRef UneImage();

// Puts a number in the prompt: the virtual keyboard is emptied and the number queued, without
// Enter, so that the pending or next edit of the prompt receives it as typed text.
void Propose(const std::string& number);
// Appends x to list l as its last element: the menu's lists only grow while the tree is built.
void Ajoute(std::string& l, const std::string& x);
// The number last put in the prompt.
std::string& DernierPropose();

}  // namespace ky::menu
