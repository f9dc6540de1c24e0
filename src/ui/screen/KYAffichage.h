// KYAffichage: the drawing and window services shared by the entry engine, the choice lists, the
// shell and the report preview: text at a point in a colour, lines, framed and filled boxes with
// an aligned text, clearing, sizing and centring of windows, laying a control out in its
// container, the default font size of the screen, and a stack of saved images.
//
// Drawing happens on the persistent image of a control (its cells). Coordinates are twips of the
// control's inner area; they snap to cells as the compositor does (column floor(x / 120 + 0.5),
// row floor(y / 240 + 0.5)); a box covers the cells between its snapped edges.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/base/object.h"
#include "platform/screen/control.h"

namespace ky {

class KYAffichage : public Object, public std::enable_shared_from_this<KYAffichage> {
 public:
  std::string_view ClassName() const override { return "KYAffichage"; }

  ObjectRef InstanceKyEcran();

  // Default font size for the screen width: 8 up to 800 pixels, 9 up to 1279, 10 from 1280.
  float TaillePoliceImplicite();
  static float TaillePolicePour(double screen_pixels);

  // Text M at (X, Y) in colour C; F's fore colour is left as it was; KyDec.PosX/PosY and F's
  // drawing position end just right of the text. The frame is shown; keys typed meanwhile wait
  // for the next pass of the message loop.
  void AffMes(Control& f, double x, double y, std::string_view m, Rgb c);
  // A frame of ruled lines around the box (Cg, Lh)–(Cd, Lb); F's line width becomes E.
  void Rectangle(Control& o, std::int16_t e, double cg, double lh, double cd, double lb, Rgb c);
  void LigneHorizontale(Control& o, double l, double cg, double cd, Rgb coul);
  void LigneVerticale(Control& o, double c, double lh, double lb, Rgb coul);
  // The box filled with Coul; nothing for -1.
  void RectangleCouleur(Control& f, double cg, double lh, double cd, double lb, Rgb coul);
  // Erases a box in Coul; -1 first takes the colour found two pixels right of and one pixel below
  // the top-left corner, and gives it back in Coul.
  void Efface(Control& o, double cg, double lh, double cd, double lb, Rgb& coul);
  void Rectangle3D(Control& f, Rgb cfr, double l, double c, double larg, double h);
  // A box at top L, left C: frame (Cadre "3D" sunken, "S" simple, other non-empty double, empty
  // none), filled with Cfr (-1: not filled), text T in colour Cat aligned by Alig.
  void Rectangle3DTexte(Control& f, Rgb cfr, Rgb cat, std::string_view t, double l, double c,
                        double larg, double h, std::string_view cadre, Rgb coul_cadre,
                        std::string_view alig);
  // Text T in the box, lines cut at carriage returns: "G" left with a 4-pixel margin, "D" right
  // with the same margin, "C" centred, anything else from the left edge itself; centred in
  // height.
  void texteRect(Control& f, Rgb cat, std::string_view t, double l, double c, double larg,
                 double haut, std::string_view alig);

  // Asks the active window to close, as Alt+F4 does (F's key preview is off meanwhile).
  void FermerFeuille(Control& f);
  // Removes the persistent image: the control shows its background colour.
  void EffaceImage(Control& o);
  void ReduireFeuille(Control& f);
  // Centres a window in its normal state on the screen (a maximised one stays); one larger than
  // the screen keeps its top-left corner on it.
  void CentrageFeuille(Control& f);
  // Saves F's image on the stack / gives the last saved image back to F / keeps one image
  // apart from the stack.
  void EmpileImage(Control& f);
  void DepileImage(Control& f);
  void MemImage(Control& f);
  PictureRef ResImage();
  std::size_t ImagesEmpilees() const { return stack_.size(); }

  // Lays C out inside P with a margin of T percent on each side, Debut and Fin twips kept free
  // at the top and the bottom.
  void Redimension(Control& p, std::int32_t debut, std::int32_t fin, Control& c, std::int16_t t);
  // Inner height T (QueSiInf: only grows); inner width T, never wider than the screen
  // (QueSiInf: only grows, no screen bound).
  void Hauteur(Control& f, double t, bool que_si_inf);
  void Largeur(Control& f, double t, bool que_si_inf);

 protected:
  const MemberTable& Members() const override;

 private:
  std::vector<PictureRef> stack_;
  PictureRef single_;
};

}  // namespace ky
