// What the menu's own files share: the number last put in the prompt.
#pragma once

#include <string>

#include "ui/screen/treeview/KYTreeView.h"

namespace ky::menu {

// Puts a number in the prompt: the virtual keyboard is emptied and the number queued, without
// Enter, so that the pending or next edit of the prompt receives it as typed text.
void Propose(const std::string& number);
// Appends x to list l as its last element: the menu's lists only grow while the tree is built.
void Ajoute(std::string& l, const std::string& x);
// The number last put in the prompt.
std::string& DernierPropose();

}  // namespace ky::menu
