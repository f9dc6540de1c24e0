// Saved screens: the caption, the window and surface geometry and the surface's picture are
// pushed and popped last in first out; an entry screen also keeps its field table and the table
// on screen, in one of five slots, so that nested screens each get their own back.
#include "platform/base/cp1252.h"
#include "platform/values/ValueStack.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"
#include "ui/entry/entry_state.h"
#include "ui/entry/entry_surface.h"

namespace ky {
namespace {

// The engine's own value stack, kept for the process.
ValueStack& Stack() {
  static ValueStack stack;
  return stack;
}

}  // namespace

void KySaisie::MemEcr() {
  ValueStack& v = Stack();
  const ObjectRef s = entry::EntrySurface();
  v.Empile(Value(entry::WindowCaption()));
  v.Empile(Value(entry::WindowTop()));
  v.Empile(Value(entry::WindowLeft()));
  v.Empile(Value(entry::WindowOuterWidth()));
  v.Empile(Value(entry::WindowOuterHeight()));
  entry::EmpileImage(s);
  v.Empile(Value(entry::SurfaceTop(s)));
  v.Empile(Value(entry::SurfaceLeft(s)));
  v.Empile(Value(entry::OuterWidth(s)));
  v.Empile(Value(entry::OuterHeight(s)));
}

void KySaisie::ResEcr() {
  ValueStack& v = Stack();
  const ObjectRef s = entry::EntrySurface();
  std::int32_t h = 0, w = 0, l = 0, t = 0;
  v.Depile(h);
  v.Depile(w);
  v.Depile(l);
  v.Depile(t);
  entry::SetOuterHeight(s, h);
  entry::SetOuterWidth(s, w);
  entry::SetLeft(s, l);
  entry::SetTop(s, t);
  entry::DepileImage(s);
  v.Depile(h);
  v.Depile(w);
  v.Depile(l);
  v.Depile(t);
  // A maximised window keeps its size; the values are popped all the same.
  if (entry::WindowState() == 0) {
    entry::SetWindowOuterHeight(h);
    entry::SetWindowOuterWidth(w);
    entry::SetWindowLeft(l);
    entry::SetWindowTop(t);
  }
  std::string caption;
  v.Depile(caption);
  entry::SetCaption(caption);
}

void KySaisie::MemEcrSais() {
  auto& st = entry::EntryState();
  // Checked before anything is pushed, so that the stacks stay balanced.
  if (st.NbEcransSauves >= entry::kMaxSavedScreens) {
    KyAno().AnoCom("Matrice de Sauvegarde @sES()@ des Ecrans de Saisie est @ Saturée @ - @"_cp +
                       std::to_string(st.NbEcransSauves) +
                       "  Mémorisations on déjà été Effectuées"_cp,
                   "MemEcrSais");
  }
  MemEcr();
  entry::SavedScreen& slot = st.EcransSaisieSauves[static_cast<std::size_t>(st.NbEcransSauves)];
  ++st.NbEcransSauves;
  slot.NbRub = st.NbRub;
  slot.Rubriques.assign(st.TableRubriques.begin() + 1, st.TableRubriques.begin() + 1 + st.NbRub);
  // Each slot keeps its own table state: nested saves give each screen its own table back.
  slot.Tab = st.EtatTab;
  slot.FenetreL = entry::WindowScaleWidth();
  slot.FenetreH = entry::WindowScaleHeight();
}

void KySaisie::ResEcrSais() {
  auto& st = entry::EntryState();
  // Checked before anything is popped: a restore with nothing saved changes nothing.
  if (st.NbEcransSauves == 0) {
    KyAno().AnoCom(
        "Matrice de Sauvegarde @sES()@ des Ecrans de Saisie est @Vide@ Aucune Restitution "
        "n'est Possible",
        "ResEcrSais");
  }
  ResEcr();
  entry::SavedScreen& slot = st.EcransSaisieSauves[static_cast<std::size_t>(st.NbEcransSauves - 1)];
  st.NbRub = slot.NbRub;
  for (std::size_t i = 0; i < slot.Rubriques.size(); ++i) {
    st.TableRubriques[i + 1] = slot.Rubriques[i];
  }
  slot.NbRub = 0;
  slot.Rubriques.clear();
  --st.NbEcransSauves;
  // The screen comes back where it stood; it is centred again only in a window whose size
  // changed meanwhile. A surface grown while in use keeps the place it grew at, and centred
  // again it would move a line up or a column left.
  if (entry::WindowScaleWidth() != slot.FenetreL || entry::WindowScaleHeight() != slot.FenetreH) {
    Centrage(entry::EntrySurface(), 0);
  }
  st.EtatTab = std::move(slot.Tab);
  slot.Tab = {};
}

}  // namespace ky
