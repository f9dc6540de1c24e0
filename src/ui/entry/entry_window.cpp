// Window layout, title and clearing: the surface's size in lines and columns, room for a block,
// centring the surface under the toolbar, clearing before a new screen, the caption.
#include <algorithm>
#include <cmath>

#include "platform/base/text_fit.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"
#include "ui/entry/entry_round.h"
#include "ui/entry/entry_state.h"
#include "ui/entry/entry_surface.h"

namespace ky {
namespace {

// A surface that grows once its screen has been seen keeps its place: what is drawn on it stays
// under the user's eyes (re-centring it would shift the whole screen by a line or a column in the
// middle of the work). It moves left or up only as far as it must to stay inside the window.
// A surface not yet seen, or in a window of normal state, is centred as usual.
void PlaceAfterGrowth(KySaisie& ks, const ObjectRef& P) {
  if (!P) return;
  if (!entry::SurfaceSeen(P) || entry::WindowState() == 0) {
    ks.Centrage(P, 0);
    return;
  }
  const double hb = entry::ToolbarVisible() ? entry::ToolbarHeight() : 0.0;
  const double left =
      std::min(entry::SurfaceLeft(P), entry::WindowScaleWidth() - entry::OuterWidth(P));
  const double top =
      std::min(entry::SurfaceTop(P), entry::WindowScaleHeight() - entry::OuterHeight(P));
  entry::SetLeft(P, std::max(left, 0.0));
  entry::SetTop(P, std::max(top, hb));
}

// A text or a block drawn past the surface's right edge widens it, as far as the screen's width;
// a surface already wider (a form with fields past the screen's edge, whose view moves sideways)
// is never narrowed, and grows as far as the text goes.
void Widen(const ObjectRef& s, double t) {
  const double before = entry::OuterWidth(s);
  if (before > entry::ScreenWidth()) {
    entry::Largeur(s, t, true);
    return;
  }
  entry::Largeur(s, t, false);
}

}  // namespace

void KySaisie::InitKyF() {
  KyDec kd;
  ObjectRef s = entry::EntrySurface();
  entry::SetKeyPreview(true);
  entry::SetBorderStyle(2);
  entry::SetFontBold(s, true);
  entry::SetFontSize(s,
                     kd.TaillePolice() == 0 ? entry::TaillePoliceImplicite() : kd.TaillePolice());
}

void KySaisie::DimensionFeuille(std::int16_t H, std::int16_t L) {
  DimensionFeuilleLT(H, L == -1 ? -1.0f : WinCol(L), false);
}

void KySaisie::DimensionFeuilleLT(std::int16_t H, float L, bool QueSiInf) {
  ObjectRef s = entry::EntrySurface();
  entry::Hauteur(s, WinLigne(H), QueSiInf);
  if (L != -1) {
    const double wanted = static_cast<double>(WinCol(2)) + L + WinCol(2);
    entry::Largeur(s, wanted, QueSiInf);
    // Fields laid out past the screen's right edge widen the surface past it: the screen's view
    // moves sideways to the field typed into, the function-key and status lines staying.
    if (entry::ScaleWidth(s) < wanted) {
      entry::SetOuterWidth(s, entry::OuterWidth(s) - entry::ScaleWidth(s) + wanted);
    }
  }
  entry::SetStillRows(s, 2);
  Centrage(s, 0);
}

std::int32_t KySaisie::EspaceFeuille(std::int32_t L, std::int32_t H) {
  ObjectRef s = entry::EntrySurface();
  bool grew = false;
  if (L > entry::ScaleWidth(s)) {
    Widen(s, L);
    grew = true;
  }
  std::int32_t lg = 0;
  PosAff(lg);
  if (static_cast<double>(WinLigne(static_cast<float>(lg))) + H > entry::ScaleHeight(s)) {
    entry::Hauteur(s, static_cast<double>(WinLigne(static_cast<float>(lg))) + H, false);
    grew = true;
  }
  if (grew) PlaceAfterGrowth(*this, s);
  return lg;
}

void KySaisie::ElargitFeuille(float L) {
  ObjectRef s = entry::EntrySurface();
  Widen(s, static_cast<double>(WinCol(2)) + L + WinCol(2));
  PlaceAfterGrowth(*this, s);
}

void KySaisie::Centrage(const ObjectRef& P, std::int32_t MargeBasse) {
  auto& st = entry::EntryState();
  // A resize raised by the steps below, or any nested call, does nothing.
  if (st.CentrageEnCours || !P) return;
  st.CentrageEnCours = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{st.CentrageEnCours};

  KyDec kd;
  const double hb = entry::ToolbarVisible() ? entry::ToolbarHeight() : 0.0;
  double hdispo = entry::WindowScaleHeight() - hb;
  if (entry::WindowState() == 0) {
    bool changed = false;
    if (hdispo < entry::ScaleHeight(P) + MargeBasse + 15.0 * kd.TPy()) {
      entry::SetWindowOuterHeight(entry::WindowOuterHeight() - entry::WindowScaleHeight() + hb +
                                  entry::OuterHeight(P) + MargeBasse + 15.0 * kd.TPy());
      hdispo = entry::WindowScaleHeight() - hb;
      changed = true;
    }
    if (entry::WindowScaleWidth() < entry::OuterWidth(P)) {
      entry::SetWindowOuterWidth(entry::WindowOuterWidth() - entry::WindowScaleWidth() +
                                 entry::OuterWidth(P));
      changed = true;
    }
    if (changed) entry::CentrageFeuille(entry::MainWindow());
  }
  // A surface larger than the client area keeps its first line and column on screen: it is
  // clipped at its right and bottom instead of being pushed off at the top and left. The
  // surface starts on a whole cell, where the screen shows it (the half cell of an odd margin
  // goes to its right and bottom): a surface one column narrower than the window stands at the
  // first column and keeps its place when a text widens it to the window's width.
  const double column = WinCol(1), line = WinLigne(1);
  double left = (entry::WindowScaleWidth() - entry::OuterWidth(P)) / 2;
  double top = hb + (hdispo - entry::OuterHeight(P)) / 2;
  if (column > 0) left = std::floor(left / column) * column;
  if (line > 0) top = hb + std::floor((top - hb) / line) * line;
  entry::SetLeft(P, left < 0 ? 0 : left);
  entry::SetTop(P, top < hb ? hb : top);
}

void KySaisie::EffaceEcran(bool ReductionFeuille) {
  ObjectRef s = entry::EntrySurface();
  entry::EffaceImage(s);
  // A new screen is shown from its top: a screen taller than the terminal does not keep the
  // view of the one before, scrolled down to its last field.
  entry::SetScrolledView({0, 0});
  auto& st = entry::EntryState();
  if (st.CurseurSurface == s.get()) st.CurseurSurface = nullptr;
  if (st.StatutSurface == s.get()) {
    st.StatutSurface = nullptr;
    st.StatutLignes.clear();
  }
  std::erase_if(st.MessagesSous, [&](const auto& m) { return m.surface == s.get(); });
  if (ReductionFeuille) entry::ReduireFeuille(s);
  const double x = entry::RoundEven(WinCol(1));
  const double d = entry::ToolbarVisible() ? entry::ToolbarHeight() + HauteurTexte() / 2.0
                                           : static_cast<double>(WinLigne(1));
  const double y = entry::RoundEven(entry::ScaleTop(s) + d);
  AffPosT(static_cast<std::int32_t>(y), static_cast<std::int32_t>(x));
}

namespace {
std::function<std::string(const std::string&)>& NomEntreprise() {
  static std::function<std::string(const std::string&)> lookup;
  return lookup;
}
}  // namespace

void KySaisie::SetNomEntreprise(std::function<std::string(const std::string& code)> lookup) {
  NomEntreprise() = std::move(lookup);
}

// The caption names the company this workstation works on. The company values held may be those
// of another company just read (the company screens read others, or hold "Entreprise à Créer"):
// the name of the current company is the one held while its own values were, and without a
// current company the caption says so.
void KySaisie::Titre(std::string T) {
  KyDec kd;
  static std::string code_courant, nom_courant;
  const std::string cp = TrimBlanksEnd(kd.Cp());
  if (!cp.empty() && TrimBlanksEnd(kd.CodeEnt()) == cp) {
    code_courant = cp;
    nom_courant = TrimBlanksEnd(kd.NomEnt());
  } else if (!cp.empty() && code_courant != cp && NomEntreprise()) {
    // The current company's own values are not read yet: its name from the register.
    if (const std::string nom = TrimBlanksEnd(NomEntreprise()(cp)); !nom.empty()) {
      code_courant = cp;
      nom_courant = nom;
    }
  }
  std::string entreprise = "Aucune Entreprise en Cours";
  if (!cp.empty()) {
    entreprise = "Code Ent " + cp;
    if (code_courant == cp) entreprise += " : " + nom_courant;
  }
  entry::SetCaption(T + " au " + kd.Dat() + " - " + entry::TexteTitre() + " -  " + entreprise);
}

}  // namespace ky
