// Inside of the backups: the outside services they call and the screens tests replace.
#pragma once

#include <optional>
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
// The path of the company's backup folder ("<DirEnt>Sauv/"), or, after a "Probleme" message
// titled `title`, nothing when that folder is a link.
std::optional<std::string> BackupFolder(const std::string& title);
// The company's files (and the common files) made whole before they are read whole: an update
// of them cut short is finished. False, after a "Probleme" message titled `title` that starts
// with `refused` and names the fault, when it cannot be.
bool FilesWhole(const std::string& title, const std::string& refused);

}  // namespace ky::backup
