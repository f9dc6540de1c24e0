// Inside of the backups: the outside services they call and the screens tests replace.
#pragma once

#include <string>

#include "platform/base/object.h"
#include "shell/backup/Sauvegardes.h"

namespace ky::backup {

struct Hooks {
  EcranNomSauvegarde name_screen;
};
Hooks& TheHooks();

// The message box of the shared context (KyDec.DllMessage), else the screen library's; the answer
// "Ok" or "Annuler".
std::string Message(const std::string& type, const std::string& title, const std::string& text,
                    const std::string& focus = {});
// The record-file service of the shared context, else ours.
ObjectRef Records();
// A line on the bottom of the entry surface, when there is one.
void BottomLine(const std::string& colour, const std::string& text);

}  // namespace ky::backup
