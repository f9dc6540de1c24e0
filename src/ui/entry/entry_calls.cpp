// The field entry calls of the entry programs: each edits one field of the laid-out screen (or
// one yes/no answer where the output position stands) and returns the key that ended it; the
// program walks from field to field itself.
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"
#include "ui/entry/entry_surface.h"

namespace ky {

void KySaisie::Sai(const std::string& I, std::string& C, std::int16_t& TR, bool ClavierKY,
                   const std::string& LRacAutoNb, const std::string& Coul) {
  if (ClavierKY) IntercepteClavierKY(true);
  // Interception is switched off on the way out, whatever ClavierKY was and however the entry
  // ended.
  struct Off {
    KySaisie& ks;
    ~Off() { ks.IntercepteClavierKY(false); }
  } off{*this};
  SaisDonnee("", I, C, TR, nullptr, LRacAutoNb, Coul);
}

void KySaisie::SaiD(const std::string& I, std::string& C, std::int16_t& TR, std::int32_t& O,
                    const std::string& Coul) {
  SaisDonnee("D", I, C, TR, &O, "[]", Coul);
}

void KySaisie::SaiF(const std::string& I, std::string& C, std::int16_t& TR,
                    const std::string& Coul) {
  SaisDonnee("F", I, C, TR, nullptr, "[]", Coul);
}

void KySaisie::SaiProp(const std::string& I, std::string& C, std::int16_t& TR,
                       const std::string& Coul) {
  SaisDonnee("R", I, C, TR, nullptr, "[]", Coul);
}

void KySaisie::SaisDonnee(const std::string& P, const std::string& I, std::string& C,
                          std::int16_t& TR, std::int32_t* O, const std::string& LRacAutoNb,
                          const std::string& Coul) {
  std::int32_t own = 0;
  if (P.empty()) {
    SaisDon(I, C, TR, "F", &own, LRacAutoNb, Coul);
  } else if (P == "D") {
    SaisDon(I, C, TR, "F", O != nullptr ? O : &own, LRacAutoNb, Coul);
  } else if (P == "F") {
    SaisDon(I, C, TR, "V", &own, LRacAutoNb, Coul);
  } else if (P == "R") {
    SaisDon(I, C, TR, "R", &own, LRacAutoNb, Coul);
  }
}

void KySaisie::SaisL(const std::string& I, bool& L, std::int16_t& TR, const std::string& Coul) {
  std::string t;
  TransLogS(L, t);
  SaisDonnee("", I, t, TR, nullptr, "[]", Coul);
  L = t == "O";
}

void KySaisie::SaiLON(bool& Logique, std::int16_t& TR, const std::string& Coul) {
  std::int32_t line = 0, column = 0;
  PosAff(line, column);
  ++column;  // one column right of the text just written
  // A question centred on a surface it made just as wide as itself leaves no room for the
  // answer: the surface grows to hold the answer's three letters, which would be cut otherwise.
  const float end = WinCol(static_cast<float>(column + 3));
  if (end > entry::ScaleWidth(entry::EntrySurface())) ElargitFeuille(end + KyDec().TPx());
  std::string v = TrLogS(Logique);
  std::int32_t order = 0;
  ModD(v, "B", static_cast<std::int16_t>(line), static_cast<std::int16_t>(column),
       WinCol(static_cast<float>(column)), 3, TR, 0, 0, "F", &order, "[]", Coul);
  Logique = v == "O";
}

}  // namespace ky
