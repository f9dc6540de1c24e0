// The text grid laid over the entry surface: line L begins at L × 1.6 text heights, column C at
// C widths of "T". Nothing is cached: every call measures the surface anew, so a change of its
// font changes the whole grid at once.
#include <cmath>

#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"
#include "ui/entry/entry_round.h"
#include "ui/entry/entry_surface.h"

namespace ky {

using entry::EntrySurface;

std::int32_t KySaisie::HauteurTexte() {
  return static_cast<std::int32_t>(entry::RoundEven(entry::TextHeight(EntrySurface(), " ")));
}

float KySaisie::WinLigne(float L) {
  return static_cast<float>(static_cast<double>(L) * 1.6 * HauteurTexte());
}

std::int32_t KySaisie::LigneWin(float Y) {
  return static_cast<std::int32_t>(std::floor(static_cast<double>(Y) / WinLigne(1) + 0.5));
}

float KySaisie::LargeurTexte(const std::string& T) {
  return static_cast<float>(entry::TextWidth(EntrySurface(), T));
}

float KySaisie::WinCol(float C) {
  return static_cast<float>(static_cast<double>(C) * entry::TextWidth(EntrySurface(), "T"));
}

std::int32_t KySaisie::ColWin(float X) {
  return static_cast<std::int32_t>(entry::RoundEven(static_cast<double>(X) / WinCol(1)));
}

std::int16_t KySaisie::NbLigne() {
  return static_cast<std::int16_t>(
      LigneWin(static_cast<float>(entry::ScaleHeight(EntrySurface()))));
}

std::int16_t KySaisie::NbCol() {
  return static_cast<std::int16_t>(ColWin(static_cast<float>(entry::ScaleWidth(EntrySurface()))));
}

void KySaisie::PosAff(std::int32_t& L, std::int32_t& C) {
  KyDec kd;
  L = LigneWin(kd.PosY());
  C = ColWin(kd.PosX());
}

void KySaisie::PosAff(std::int32_t& L) {
  std::int32_t c = 0;
  PosAff(L, c);
}

void KySaisie::AffPos(std::int32_t L, std::int32_t C) {
  AffPosT(static_cast<std::int32_t>(entry::RoundEven(WinLigne(static_cast<float>(L)))),
          static_cast<std::int32_t>(entry::RoundEven(WinCol(static_cast<float>(C)))));
}

void KySaisie::AffPosT(std::int32_t L, std::int32_t C) {
  KyDec kd;
  ObjectRef s = EntrySurface();
  entry::SetCurrentY(s, L);
  entry::SetCurrentX(s, C);
  kd.PosY() = static_cast<float>(entry::CurrentY(s));
  kd.PosX() = static_cast<float>(entry::CurrentX(s));
}

}  // namespace ky
