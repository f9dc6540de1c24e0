// Drawing on the entry surface: filled boxes, erasing with the colour found on the surface,
// text in a colour at a point, vertical rules, and the sizing and clearing of a surface. Boxes
// cover the cells between their snapped edges; a text starts in the cell of its snapped point.
#include <cmath>

#include "platform/base/metrics.h"
#include "platform/screen/control.h"
#include "platform/screen/display.h"
#include "shared/context/KyDec.h"
#include "ui/entry/entry_surface.h"

namespace ky::entry {
namespace {

Control* AsControl(const ObjectRef& o) { return dynamic_cast<Control*>(o.get()); }

// The background colour of the cell under a point of the surface.
std::int32_t PointColour(Control& c, double x, double y) {
  if (!c.HasImage()) return c.back_color;
  const Cell* cell = c.Image().Get(metrics::ColumnOf(x), metrics::RowOf(y));
  return cell ? cell->back : c.back_color;
}

}  // namespace

void RectangleCouleur(const ObjectRef& o, double cg, double lh, double cd, double lb,
                      std::int32_t coul) {
  Control* c = AsControl(o);
  if (c == nullptr || coul == -1) return;
  CellRect r = SnapRect(cg, lh, cd - cg, lb - lh);
  c->Image().FillRect(r.c0, r.r0, r.c1, r.r1, coul);
}

void Efface(const ObjectRef& o, double cg, double lh, double cd, double lb, std::int32_t& coul) {
  Control* c = AsControl(o);
  if (c == nullptr) return;
  KyDec kd;
  if (coul == -1) coul = PointColour(*c, cg + 2.0 * kd.TPx(), lh + kd.TPy());
  RectangleCouleur(o, cg, lh, cd, lb, coul);
}

void AffMes(const ObjectRef& f, double x, double y, const std::string& m, std::int32_t colour) {
  Control* c = AsControl(f);
  KyDec kd;
  if (c == nullptr) return;
  TextStyle style;
  style.fore = colour;
  style.bold = c->font.bold;
  style.italic = c->font.italic;
  style.underline = c->font.underline;
  c->Image().PutText(metrics::ColumnOf(x), metrics::RowOf(y), m, style);
  c->current_x = x + c->TextWidth(m);
  c->current_y = y;
  kd.PosX() = static_cast<float>(x + c->TextWidth(m));
  kd.PosY() = static_cast<float>(y);
  // The screen shows what was drawn; keys typed meanwhile stay for the next wait.
  Display::Get().Refresh();
}

void LigneVerticale(const ObjectRef& o, double x, double lh, double lb, std::int32_t coul) {
  Control* c = AsControl(o);
  if (c == nullptr) return;
  const int col = metrics::ColumnOf(x);
  CellBuffer& image = c->Image();
  for (int row = metrics::RowOf(lh); row < metrics::RowOf(lb); ++row) {
    const Cell* cell = image.Get(col, row);
    if (cell == nullptr) continue;
    // A second rule in the same cell (one pixel apart) makes the rule double.
    std::uint8_t bits = kLineUp | kLineDown;
    if ((cell->lines & (kLineUp | kLineDown)) == (kLineUp | kLineDown)) bits |= kLineDouble;
    image.AddLines(col, row, bits, coul);
  }
}

void Largeur(const ObjectRef& f, double t, bool que_si_inf) {
  Control* c = AsControl(f);
  if (c == nullptr) return;
  const double d = c->width - c->ScaleWidth();
  if (que_si_inf) {
    c->width = std::max(c->width, t + d);
  } else {
    c->width = std::min(ScreenWidth(), t + d);
  }
}

void Hauteur(const ObjectRef& f, double t, bool que_si_inf) {
  Control* c = AsControl(f);
  if (c == nullptr) return;
  const double d = c->height - c->ScaleHeight();
  c->height = que_si_inf ? std::max(c->height, t + d) : t + d;
}

void CentrageFeuille(const ObjectRef& f) {
  Control* c = AsControl(f);
  if (c == nullptr || c->window_state != 0) return;
  c->left = (Display::Get().ScreenWidth() - c->width) / 2;
  c->top = (Display::Get().ScreenHeight() - c->height) / 2;
}

void EffaceImage(const ObjectRef& o) {
  if (Control* c = AsControl(o)) c->ClearImage();
}

void ReduireFeuille(const ObjectRef& f) {
  Control* c = AsControl(f);
  if (c == nullptr) return;
  EffaceImage(f);
  c->width = 0;
  c->height = 0;
  c->current_x = 0;
  c->current_y = 0;
  KyDec kd;
  kd.PosX() = 0;
  kd.PosY() = 0;
}

float TaillePoliceImplicite() {
  KyDec kd;
  const double w = std::nearbyint(ScreenWidth() / kd.TPx());
  if (w <= 800) return 8;
  if (w <= 1152) return 9;
  return 10;
}

}  // namespace ky::entry
