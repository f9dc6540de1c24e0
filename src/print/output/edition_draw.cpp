// What is drawn on the current line: texts with their font, pictures, rules and bands; and the
// widening of the output when something reaches past its width.
#include <cmath>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "print/output/edition_state.h"
#include "shared/context/KyDec.h"

namespace ky {
namespace {

using edition::State;

// The surface of the output in progress; drawing before the first line of an output is a
// fault of the caller (no surface yet).
print::DrawingSurface& Surf() {
  auto& st = State();
  if (!st.SurfaceEdt) {
    throw KyError(kErrNoObject, "Aucune page d'édition ouverte"_cp, "KyEdition");
  }
  return *st.SurfaceEdt;
}

// The output widens by 5 % past anything that ends beyond it.
void EtendLargeur(double x) {
  auto& st = State();
  if (x <= st.LargeurMax) return;
  st.LargeurMax = static_cast<std::int32_t>(std::nearbyint(x * 1.05));  // halves to even
  if (st.ModeEnCours == "Ecran" && st.preview.adjust_frame) st.preview.adjust_frame();
}

std::int32_t Margin() {
  auto& st = State();
  return st.MargeGauche ? st.MargeGaucheTwips : 0;
}

// Font of the entry surface (the main window's drawing surface).
Font EntryFont() {
  if (auto* c = dynamic_cast<Control*>(KyDec().KyF().get())) return c->font;
  return Font{};
}

}  // namespace

void KyEdition::PoliceEdition(const std::string& NPol, float TPol, bool IPol) {
  if (edition::Journal())
    edition::Note("PoliceEdition " + NPol + " " + edition::Num(TPol) + " " + edition::Flag(IPol));
  print::DrawingSurface& s = Surf();
  if (!NPol.empty()) s.SetFontName(NPol);  // an empty name keeps the font
  s.SetFontSize(TPol);
  s.SetItalic(IPol);
}

void KyEdition::EditionGras(bool GPol) {
  if (edition::Journal()) edition::Note("EditionGras " + edition::Flag(GPol));
  Surf().SetBold(GPol);
}
void KyEdition::EditionCouleur(std::int32_t C) {
  if (edition::Journal()) edition::Note("EditionCouleur " + edition::Num(C));
  Surf().SetTextColour(C);
}
std::int32_t KyEdition::CouleurEdition() { return Surf().TextColour(); }
void KyEdition::EditionSouligne(bool Soul) {
  if (edition::Journal()) edition::Note("EditionSouligné "_cp + edition::Flag(Soul));
  Surf().SetUnderline(Soul);
}
void KyEdition::EditionItalique(bool Italique) {
  if (edition::Journal()) edition::Note("EditionItalique " + edition::Flag(Italique));
  Surf().SetItalic(Italique);
}

std::int32_t KyEdition::LargeurEdition(const std::string& C) {
  return static_cast<std::int32_t>(std::nearbyint(Surf().TextWidth(C)));
}

void KyEdition::EditionChaine(std::string& C, float P, bool MG, std::int32_t Coul, bool Soul,
                              bool Italique) {
  auto& st = State();
  if (edition::Journal())
    edition::Note("EditionChaine " + C + " " + edition::Num(P) + " " + edition::Flag(MG) + " " +
                  edition::Num(Coul) + " " + edition::Flag(Soul) + " " + edition::Flag(Italique));
  print::DrawingSurface& s = Surf();
  const double x = P == -1.0f ? st.XCourant : P + Margin();
  EditionGras(MG);
  EditionCouleur(Coul);
  EditionSouligne(Soul);
  EditionItalique(Italique);
  s.SetPosition(x, st.YCourant);
  const double w = std::nearbyint(s.TextWidth(C));
  EtendLargeur(x + w - 1);
  s.Print(C);
  st.XCourant = static_cast<std::int32_t>(std::nearbyint(s.CurrentX()));
}

void KyEdition::EditionLigneTexte(const std::string& C) {
  auto& st = State();
  if (edition::Journal()) edition::Note("EditionLigneTexte " + C);
  bool page = false;
  std::int32_t n = 0;
  NouvelleLigne(page, n);
  const Font entry = EntryFont();
  const float size = st.ModeEnCours == "Imprimante" ? Surf().CurrentFont().size : entry.size;
  PoliceEdition("Arial", size, false);
  std::string text = C;
  EditionChaine(text, 1.0f, entry.bold, 0, false, false);
}

void KyEdition::EditionImage(const ObjectRef& I, std::int32_t P) {
  auto& st = State();
  if (edition::Journal()) edition::Note("EditionImage " + edition::Num(P));
  print::DrawingSurface& s = Surf();
  PictureRef snapshot;
  const Picture* picture = dynamic_cast<const Picture*>(I.get());
  if (picture == nullptr) {
    if (auto* c = dynamic_cast<Control*>(I.get())) {
      snapshot = c->Snapshot();
      picture = snapshot.get();
    }
  }
  if (picture == nullptr) return;  // no picture: nothing to draw
  const double x = static_cast<double>(P) + Margin();
  // The picture's width is in twips, like every position here.
  EtendLargeur(x + picture->Width());
  s.DrawPicture(picture->cells, x, st.YCourant);
}

void KyEdition::EditionTrace(const std::string& C, float P, float Ps, std::int32_t CoulFd,
                             const std::string& Pl, std::int32_t Coul) {
  auto& st = State();
  if (edition::Journal())
    edition::Note("EditionTracé "_cp + C + " " + edition::Num(P) + " " + edition::Num(Ps) + " " +
                  edition::Num(CoulFd) + " " + Pl + " " + edition::Num(Coul));
  print::DrawingSurface& s = Surf();
  const double t = KyDec().TPy();
  const bool printer = st.ModeEnCours == "Imprimante";
  const double E = printer ? 1.2 * t : 1.6 * t;  // gap between the rules of a double line
  const double D = printer ? 3 * t : 0;          // lift of every rule and band
  const double B = printer ? t / 2 : 0;          // overhang of bands
  double p = static_cast<double>(P) + Margin();
  double ps = Ps;
  const double y = st.YCourant;
  const double h = st.HauteurLigne;
  if (C == "LigneSimple" || C == "LigneDouble") {
    const bool dbl = C == "LigneDouble";
    ps += Margin();
    EtendLargeur(ps);
    double v = 0;
    if (Pl == "M") {
      v = h / 2;
    } else if (Pl == "B") {
      v = h - t * s.DrawWidth() - (dbl ? E : 0);
    }
    v -= D;
    s.Line(p, y + v, ps + t, y + v, Coul);
    if (dbl) {
      if (printer) {
        s.Line(p - t / 2, y + v + E, ps + t / 2, y + v + E, Coul);
      } else {
        s.Line(p, y + v + E, ps + t, y + v + E, Coul);
      }
    }
  } else if (C == "ColonneSimple" || C == "ColonneDouble") {
    s.SetDrawWidth(C == "ColonneSimple" ? 1 : 3);
    EtendLargeur(p + s.DrawWidth() * t - 1);
    s.Line(p, y - D, p, y + h * ps - D, Coul);
  } else if (C == "CoulFond") {
    ps += Margin();
    EtendLargeur(ps);
    if (CoulFd == -1) return;  // no colour: no band
    if (printer) s.SetDrawStyle(5);
    s.FillRect(p, y - B - D, ps, y + h + B - D, CoulFd);
    if (printer) s.SetDrawStyle(0);
  }
}

}  // namespace ky
