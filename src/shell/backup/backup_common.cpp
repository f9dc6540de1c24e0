// The outside services and replaceable screens of the backups.
#include <memory>

#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shell/backup/backup_internal.h"
#include "ui/entry/KySaisie.h"
#include "ui/screen/message/KyMessage.h"

namespace ky {
namespace backup {

Hooks& TheHooks() {
  static Hooks hooks;
  return hooks;
}

std::string Message(const std::string& type, const std::string& title, const std::string& text,
                    const std::string& focus) {
  KyDec kd;
  const ObjectRef box = kd.DllMessage() ? kd.DllMessage() : std::make_shared<KyMessage>();
  return AsText(
      CallByNameV(box, "Message",
                  {Value(type), Value(title), Value(text), Value(focus), Value(std::int64_t{0})}));
}

ObjectRef Records() {
  KyDec kd;
  if (kd.DllFic()) return kd.DllFic();
  static const ObjectRef own = std::make_shared<RecordFileService>();
  return own;
}

void BottomLine(const std::string& colour, const std::string& text) {
  if (!KyDec().KyF()) return;
  KySaisie().MesBasEcran(colour, text);
}

}  // namespace backup

void SetEcranNomSauvegarde(EcranNomSauvegarde screen) {
  backup::TheHooks().name_screen = std::move(screen);
}

}  // namespace ky
