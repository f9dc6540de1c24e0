// Erasing entry zones: the inside of a value box, the rest of a text line, a range of lines.
// Only filled rectangles are drawn; colour -1 takes the colour found just inside the corner.
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"
#include "ui/entry/entry_surface.h"

namespace ky {

void KySaisie::EffaceZoneSaisie(float LT, float CzT, float LzT, std::int32_t Coul,
                                const ObjectRef& A) {
  KyDec kd;
  const ObjectRef s = A ? A : entry::EntrySurface();
  // Two pixels inside the left frame, three inside the right one, one text height less a pixel.
  entry::Efface(s, CzT + 2.0 * kd.TPx(), LT, CzT + LzT - 3.0 * kd.TPx(),
                static_cast<double>(LT) + HauteurTexte() - kd.TPy(), Coul);
}

void KySaisie::EffaceLigneColT(std::int16_t L, float CT) {
  ObjectRef s = entry::EntrySurface();
  const double top = WinLigne(L);
  std::int32_t coul = -1;
  entry::Efface(s, CT, top, entry::ScaleWidth(s), top + HauteurTexte(), coul);
}

void KySaisie::EffaceLigne(std::int16_t L, std::int16_t C) { EffaceLigneColT(L, WinCol(C)); }

void KySaisie::EffaceLignes(std::int16_t Ld, std::int16_t Lf) {
  for (int l = Ld; l <= Lf; ++l) EffaceLigne(static_cast<std::int16_t>(l), 1);
}

}  // namespace ky
