// The message box of the shared context, asked by name from the programs that have no screen
// of their own to show a message on.
#pragma once

#include <string>

namespace ky {

// A message box of type `type` ("Information", "Avertissement", "Critique"...) from the
// message library of the shared context (KyDec.DllMessage), the button `focus` first: the button
// answered ("Ok", "Annuler"...), or "" when the context holds no message library (nobody is
// asked, and nothing is confirmed).
std::string BoiteMessage(const std::string& type, const std::string& titre,
                         const std::string& texte, const std::string& focus);

}  // namespace ky
