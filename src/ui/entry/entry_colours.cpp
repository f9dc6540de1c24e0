// Colour codes (a letter saying how a text is shown, or a colour name) and the vertical column
// rules drawn between text lines.
#include <utility>

#include "platform/base/cp1252.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"
#include "ui/entry/entry_surface.h"

namespace ky {

// Turns a code into a text colour by scanning a fixed table until an entry matches, and into a
// background colour by a shorter test on some of the same letters. A column rule is given in lines
// and columns, converted to surface coordinates, then drawn on the current entry surface.
std::int32_t KySaisie::Couleur(const std::string& C) {
  KyDec kd;
  // Compared exactly: case and accents count, nothing is trimmed.
  const std::pair<const std::string*, std::int32_t> table[] = {
      {&"N"_cp, kd.Noir()},
      {&"B"_cp, kd.Magenta()},
      {&"I"_cp, kd.Jaune()},
      {&"S"_cp, kd.Jaune()},
      {&"R"_cp, kd.Blanc()},
      {&"Blanc"_cp, kd.Blanc()},
      {&"GrisTresClair"_cp, kd.GrisTresClair()},
      {&"GrisClair"_cp, kd.GrisClair()},
      {&"Gris"_cp, kd.Gris()},
      {&"GrisFoncé"_cp, kd.GrisFonce()},
      {&"Bleu"_cp, kd.Bleu()},
      {&"Rouge"_cp, kd.Rouge()},
      {&"Marron"_cp, kd.Marron()},
      {&"Jaune"_cp, kd.Jaune()},
  };
  for (const auto& [code, colour] : table) {
    if (*code == C) return colour;
  }
  KyAno().AnoCom(C + " Code Couleur Inconnu", "Couleur");
}

std::int32_t KySaisie::CouleurFond(const std::string& C) {
  KyDec kd;
  if (C == "I" || C == "R") return kd.Bleu();
  if (C == "S") return kd.Magenta();
  return -1;
}

void KySaisie::TraceColonne(std::int16_t Ld, std::int16_t C, std::int16_t Lf,
                            const std::string& Mode) {
  KyDec kd;
  if (Mode != "D" && Mode != "S") {
    KyAno().AnoCom("Code de Tracé de Colonne <@"_cp + Mode + "@> Inconnu ", "TraceColonne");
  }
  ObjectRef s = entry::EntrySurface();
  const double x = WinCol(C);
  const double top = WinLigne(Ld);
  const double bottom = WinLigne(Lf);
  entry::LigneVerticale(s, x, top, bottom, kd.Noir());
  if (Mode == "D") {
    entry::LigneVerticale(s, x + kd.TPx(), top, bottom, kd.Noir());
    // Marking comes last: MarkDoubleRule changes just the cells that already carry a vertical
    // line.
    entry::MarkDoubleRule(s, x, top, bottom);
  }
}

}  // namespace ky
