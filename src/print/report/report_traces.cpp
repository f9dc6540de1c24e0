// Building trace records and drawing them on the output device.
#include "print/report/report_traces.h"

#include <cmath>

#include "platform/lists/BracketListService.h"
#include "print/output/KyEdition.h"
#include "print/report/print_modes.h"
#include "print/report/report_frame.h"
#include "print/report/report_lines.h"
#include "shared/context/KyDec.h"

namespace ky::report {
namespace {

// Stands in front of a cell text only in the written record; the drawing tests `cellule` instead.
const char kCelluleMarque = '\x01';

std::string Num(long n) { return std::to_string(n); }

// The names serve twice, as the first field of a written rule and as the kind handed to
// EditionTrace, so renaming one changes both.
const char* NomRegle(Traces::Genre g) {
  switch (g) {
    case Traces::Genre::LigneSimple:
      return "LigneSimple";
    case Traces::Genre::LigneDouble:
      return "LigneDouble";
    case Traces::Genre::ColonneSimple:
      return "ColonneSimple";
    case Traces::Genre::ColonneDouble:
      return "ColonneDouble";
  }
  return "";
}

// Decides how `a` is read: a height in lines for a vertical rule, a last cell for a horizontal
// one.
bool Verticale(Traces::Genre g) {
  return g == Traces::Genre::ColonneSimple || g == Traces::Genre::ColonneDouble;
}

}  // namespace

std::string TexteTraces(const Traces& S) {
  BracketListService bl;
  auto liste = [](const std::vector<std::string>& elements) {
    std::string out = "[";
    for (const std::string& e : elements) {
      // `out` starts as "[", so a size of 1 means that nothing has been added yet and no comma is
      // due.
      if (out.size() > 1) out += ',';
      out += e;
    }
    return out + "]";
  };
  std::vector<std::string> bandes, regles, textes;
  for (const Traces::Bande& b : S.bandes) {
    bandes.push_back(bl.Crelist({"CoulFond", Num(b.de), Num(b.a), Num(b.coul)}));
  }
  for (const Traces::Regle& r : S.regles) {
    if (Verticale(r.genre)) {
      regles.push_back(bl.Crelist({NomRegle(r.genre), Num(r.de), Num(r.a)}));
    } else {
      // The place is written for horizontal rules only; the 'H' that TraceColonne stores never
      // shows in the text.
      regles.push_back(
          bl.Crelist({NomRegle(r.genre), Num(r.de), Num(r.a), std::string(1, r.place)}));
    }
  }
  for (const Traces::Texte& t : S.textes) {
    const std::string gras = t.gras ? "G" : "M";
    if (t.cellule) {
      textes.push_back(
          bl.Crelist({std::string(1, kCelluleMarque) + t.texte, std::string(1, t.cadrage),
                      Num(t.de), Num(t.a), gras, Num(t.coul)}));
    } else {
      textes.push_back(bl.Crelist({t.texte, Num(t.de), gras, Num(t.coul)}));
    }
  }
  return "[" + liste(bandes) + "," + liste(regles) + "," + liste(textes) + "]";
}

// The frame is tested while the record is built, not when it is drawn, so a replay draws the same
// rules even if the frame has changed since.
void TraceLigne(Traces& S, std::int16_t De, std::int16_t A, char Place, bool Double, bool Force) {
  if (Cadre().SansCadre && !Force) return;
  S.regles.push_back(
      {Double ? Traces::Genre::LigneDouble : Traces::Genre::LigneSimple, De, A, Place});
}

void TraceColonne(Traces& S, std::int16_t Pos, std::int16_t N, bool Double) {
  if (Cadre().SansCadre) return;
  S.regles.push_back(
      {Double ? Traces::Genre::ColonneDouble : Traces::Genre::ColonneSimple, Pos, N, 'H'});
}

void TraceCoulFond(Traces& S, std::int16_t De, std::int16_t A, std::int32_t Coul) {
  if (Cadre().SansCadre) return;
  S.bandes.push_back({De, A, Coul});
}

// Texts do not depend on SansCadre: a frame without rules keeps its headers.
void TexteTrace(Traces& S, const std::string& T, std::int16_t Cellule, bool MG, std::int32_t Coul) {
  Traces::Texte t;
  t.texte = T;
  t.de = Cellule;
  t.gras = MG;
  t.coul = Coul;
  S.textes.push_back(std::move(t));
}

// A is stored as given; 0 is turned into the output width only at drawing, when the device can be
// asked.
void TexteCellule(Traces& S, const std::string& T, char Cadrage, std::int16_t De, std::int16_t A,
                  bool MG, std::int32_t Coul) {
  Traces::Texte t;
  t.texte = T;
  t.cellule = true;
  t.cadrage = Cadrage;
  t.de = De;
  t.a = A;
  t.gras = MG;
  t.coul = Coul;
  S.textes.push_back(std::move(t));
}

void DessineTraces(const Traces& traces, const ElemEd& item) {
  static const std::string kCoulFond = "CoulFond";
  static const std::string kAucune;
  static const std::string kPlaces[3] = {"H", "M", "B"};
  KyEdition ed;
  // Positions stay in cells until here, so the same record follows the cell width in force at each
  // output.
  const double cw = Polices().LargeurCellule;
  for (const Traces::Bande& band : traces.bandes) {
    ed.EditionTrace(kCoulFond, static_cast<float>(band.de * cw), static_cast<float>(band.a * cw),
                    band.coul, kAucune, 0);
  }
  const std::int32_t noir = KyDec().Noir();
  for (const Traces::Regle& rule : traces.regles) {
    const std::string kind = NomRegle(rule.genre);
    const double p = rule.de * cw;
    if (Verticale(rule.genre)) {
      // The height goes out unscaled because it counts lines, not cells. Vertical rules are black,
      // whereas horizontal ones take the item's colour.
      ed.EditionTrace(kind, static_cast<float>(p), static_cast<float>(rule.a), 0, kAucune, noir);
    } else {
      // Any place other than 'M' or 'B' counts as the top.
      const std::string& place = rule.place == 'M'   ? kPlaces[1]
                                 : rule.place == 'B' ? kPlaces[2]
                                                     : kPlaces[0];
      ed.EditionTrace(kind, static_cast<float>(p), static_cast<float>(rule.a * cw), 0, place,
                      item.Coul);
    }
  }
  for (const Traces::Texte& t : traces.textes) {
    std::string text = t.texte;
    double x = t.de * cw;
    if (t.cellule) {
      const double x1 = t.de * cw;
      const double x2 = t.a == 0 ? ed.LargeurMaxEdition() : t.a * cw;
      const double w = ed.LargeurEdition(text);
      if (t.cadrage == 'C') {
        // The free room is rounded first, then its half is cut toward zero: from 1000 to 2000 with
        // a text 345 wide, 655 / 2 gives 327 and x is 1327. A text wider than the cell gives a
        // negative half and starts left of x1.
        x = x1 + std::trunc(std::nearbyint(x2 - x1 - w) / 2);
      } else if (t.cadrage == 'D') {
        // Keeps two cells free before the right boundary: with cw 120, x2 3600 and a width of 600,
        // x is 2760.
        x = x2 - 2 * cw - w;
      } else if (t.cadrage == 'G') {
        x = x1 + 2 * cw;
      }  // an unknown alignment starts at the first cell
    }
    // x is the left edge whatever the alignment, the text's width having already been taken off
    // above.
    ed.EditionChaine(text, static_cast<float>(x), t.gras, t.coul, false, false);
  }
}

}  // namespace ky::report
