// Placed text: at the output position, at a line and column, at a point in twips, centred on a
// line, on the bottom line of the screen, or line after line like a terminal.
#include <algorithm>
#include <cstdint>

#include "platform/base/metrics.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"
#include "ui/entry/entry_round.h"
#include "ui/entry/entry_state.h"
#include "ui/entry/entry_surface.h"

namespace ky {

void KySaisie::Aff(const std::string& C, const std::string& Mes) {
  KyDec kd;
  ObjectRef s = entry::EntrySurface();
  const std::int32_t ht = HauteurTexte();
  const std::int32_t w = entry::RoundLong(LargeurTexte(Mes));
  const double x = kd.PosX();
  const double y = kd.PosY();
  // The box of the text takes the colour of what surrounds it.
  std::int32_t around = -1;
  entry::Efface(s, x, y, x + w, y + ht - kd.TPy(), around);
  // A text that does not fit widens the surface, keeping its number of lines; a text whose
  // last character stands in the last cell fits.
  if (x + w > entry::ScaleWidth(s)) ElargitFeuille(static_cast<float>(x + w + kd.TPx()));
  entry::RectangleCouleur(s, x, y, x + w, y + ht - 2.0 * kd.TPy(), CouleurFond(C));
  entry::AffMes(s, x, y, Mes, Couleur(C));
}

void KySaisie::AfficheT(std::int32_t LT, float CT, const std::string& C, const std::string& Mes) {
  KyDec kd;
  kd.PosY() = static_cast<float>(LT);
  kd.PosX() = CT;
  Aff(C, Mes);
}

void KySaisie::AfficheColT(std::int32_t L, float CT, const std::string& C, const std::string& Mes) {
  AfficheT(entry::RoundLong(WinLigne(static_cast<float>(L))), CT, C, Mes);
}

void KySaisie::Affiche(std::int32_t L, std::int16_t C, const std::string& Coul,
                       const std::string& Mes) {
  AfficheColT(L, WinCol(C), Coul, Mes);
}

void KySaisie::AfficheCentre(std::int32_t L, const std::string& C, std::string Mes, bool EffAv,
                             std::int32_t* ColFin, bool CelluleEntiere) {
  KyDec kd;
  ObjectRef s = entry::EntrySurface();
  if (EffAv) EffaceLigne(static_cast<std::int16_t>(L), 1);
  if (Mes.empty()) return;
  if (LargeurTexte(Mes) > entry::ScaleWidth(s)) ElargitFeuille(kd.TPx() + LargeurTexte(Mes));
  // Only a surface that cannot grow any more cuts the text (our own copy of it).
  if (entry::ScaleWidth(s) >= 0.9 * entry::ScreenWidth()) {
    while (!Mes.empty() && LargeurTexte(Mes) > entry::ScaleWidth(s)) Mes.pop_back();
  }
  std::int64_t ct =
      std::max<std::int64_t>(entry::IntDiv(entry::ShownWidth(s) - LargeurTexte(Mes), 2), 0);
  if (CelluleEntiere) ct -= ct % metrics::kTwipsPerColumn;
  AfficheColT(L, static_cast<float>(ct), C, Mes);
  if (ColFin != nullptr) *ColFin = entry::RoundLong(kd.PosX());
}

void KySaisie::MesBasEcran(const std::string& C, const std::string& Mes) {
  std::int32_t l0 = 0, c0 = 0, scratch = 0;
  PosAff(l0, c0);
  AfficheCentre(NbLigne() - 2, C, Mes, true, &scratch);
  AffPos(l0, c0);
}

void KySaisie::MotifRefus(const std::string& Motif) { entry::EntryState().RefusSaisie = Motif; }

void KySaisie::AffLig(const std::string& C, const std::string& Mes, std::int32_t& L) {
  std::int32_t col = 0;
  PosAff(L, col);
  // In the middle of a line, the text continues where the position stands and the next line
  // is the one erased.
  if (col != 1) ++L;
  if (L > NbLigne() - 1) {
    EffaceEcran(false);
    L = 1;
    AffPos(1, 1);
  }
  EffaceLigne(static_cast<std::int16_t>(L), 1);
  Aff(C, Mes);
  PosAff(L);
  ++L;
  AffPos(L, 1);
}

void KySaisie::AffLig(const std::string& C, const std::string& Mes) {
  std::int32_t l = 0;
  AffLig(C, Mes, l);
}

void KySaisie::AffL(const std::string& M) { AffLig("N", M, entry::EntryState().AffLLigne); }

void KySaisie::AffSL(std::int16_t N) {
  for (int i = 0; i < N; ++i) AffL("");
}

}  // namespace ky
