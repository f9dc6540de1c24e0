// Waiting prompts (a boxed line near the bottom of the surface, or a message box, until the user
// presses a key) and the message zone under the entry surface.
#include <algorithm>
#include <memory>

#include "platform/base/cp1252.h"
#include "platform/screen/control.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"
#include "ui/entry/entry_round.h"
#include "ui/entry/entry_surface.h"
#include "ui/screen/message/KyMessage.h"

namespace ky {

void KySaisie::Attente() {
  KyDec kd;
  const std::int32_t l = NbLigne() - 2;
  MemEcr();
  // The screen comes back however the wait ends.
  struct Restore {
    KySaisie& ks;
    ~Restore() { ks.ResEcr(); }
  } restore{*this};
  AffPos(l - 1, 1);
  std::string prompt = "[Veuillez Taper sur Entrée pour Continuer]"_cp;
  // A surface narrower than the prompt (an empty choice list) grows to hold it, rather than cut
  // its first and last letters.
  if (LargeurTexte(prompt) > entry::ScaleWidth(entry::EntrySurface())) {
    ElargitFeuille(kd.TPx() + LargeurTexte(prompt));
  }
  // Line L is inside the surface: it is not grown for the prompt, which would make it taller
  // than the window and move the whole screen up while the prompt waits.
  AffBloc("Bleu", prompt, "D", false, false, false);
  const std::int32_t x = entry::RoundLong(kd.PosX() + WinCol(1));
  std::string v = " ";
  std::int16_t tr = 0;
  std::int32_t order = 0;
  ModD(v, "A", static_cast<std::int16_t>(l),
       static_cast<std::int16_t>(ColWin(static_cast<float>(x))), static_cast<float>(x), 1, tr,
       entry::RoundLong(WinCol(1)), 0, "F", &order, "[]", "B");
}

void KySaisie::MessageAttente() {
  static const std::shared_ptr<KyMessage> messages = std::make_shared<KyMessage>();
  std::string focus;
  messages->Message("Simple", "", "Veuillez Taper sur @Entrée@ pour Continuer"_cp, focus, 0);
}

void KySaisie::AfficheZoneMessage(const ObjectRef& P) {
  auto zone = std::dynamic_pointer_cast<Control>(entry::MainWindowControl("ZoneMessage"));
  if (!zone) return;
  const ObjectRef s = entry::EntrySurface();
  if (auto pic = std::dynamic_pointer_cast<Picture>(P)) {
    zone->SetPicture(pic.get());
  } else if (auto* c = dynamic_cast<Control*>(P.get())) {
    zone->SetPicture(c->Snapshot().get());
  }
  const double room = entry::WindowScaleHeight() - (entry::SurfaceTop(s) + entry::OuterHeight(s));
  if (room < 1.1 * zone->height) Centrage(s, entry::RoundLong(1.1 * zone->height));
  zone->top = entry::SurfaceTop(s) + entry::OuterHeight(s);
  zone->left = entry::SurfaceLeft(s) +
               (std::min(entry::OuterWidth(s), entry::ScreenWidth()) - zone->width) / 2;
  zone->visible = true;
}

void KySaisie::EffaceZoneMessage() {
  if (auto zone = std::dynamic_pointer_cast<Control>(entry::MainWindowControl("ZoneMessage"))) {
    zone->visible = false;
  }
}

}  // namespace ky
