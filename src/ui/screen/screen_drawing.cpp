// Text, lines, boxes and framed text boxes on the persistent image of a control.
#include <algorithm>
#include <cmath>

#include "platform/screen/display.h"
#include "shared/context/KyDec.h"
#include "ui/screen/KYAffichage.h"

namespace ky {
namespace {

// Cells [first, last) of a span of twips, at least one cell.
std::pair<int, int> CellSpan(int first, int end) { return {first, std::max(end, first + 1)}; }

// A cell index for a line at `pos` twips, kept inside the image when the line lies on the
// surface (a line drawn on the last pixel belongs to the last cell).
int LineCell(double pos, int unit, int cells) {
  int cell = static_cast<int>(std::floor(pos / unit + 0.5));
  if (cell == cells && pos < static_cast<double>(cells) * unit) cell = cells - 1;
  return cell;
}

void Horizontal(CellBuffer& image, int row, int c0, int c1, Rgb colour) {
  for (int c = c0; c < c1; ++c) {
    std::uint8_t bits =
        static_cast<std::uint8_t>((c > c0 ? kLineLeft : 0) | (c < c1 - 1 ? kLineRight : 0));
    if (c1 - c0 == 1) bits = kLineLeft | kLineRight;
    image.AddLines(c, row, bits, colour);
  }
}

void Vertical(CellBuffer& image, int column, int r0, int r1, Rgb colour) {
  for (int r = r0; r < r1; ++r) {
    std::uint8_t bits =
        static_cast<std::uint8_t>((r > r0 ? kLineUp : 0) | (r < r1 - 1 ? kLineDown : 0));
    if (r1 - r0 == 1) bits = kLineUp | kLineDown;
    image.AddLines(column, r, bits, colour);
  }
}

// A frame on the outer cells of a box: top and left in one colour, bottom and right in another.
void FrameCells(CellBuffer& image, CellRect r, Rgb top_left, Rgb bottom_right) {
  r.c1 = std::max(r.c1, r.c0 + 1);
  r.r1 = std::max(r.r1, r.r0 + 1);
  Horizontal(image, r.r0, r.c0, r.c1, top_left);
  Vertical(image, r.c0, r.r0, r.r1, top_left);
  Horizontal(image, r.r1 - 1, r.c0, r.c1, bottom_right);
  Vertical(image, r.c1 - 1, r.r0, r.r1, bottom_right);
  // Corners join the lines that meet there.
  auto join = [&](int c, int row, std::uint8_t bits) {
    if (Cell* cell = image.Get(c, row)) cell->lines = bits;
  };
  if (r.c1 - r.c0 > 1 && r.r1 - r.r0 > 1) {
    join(r.c0, r.r0, kLineRight | kLineDown);
    join(r.c1 - 1, r.r0, kLineLeft | kLineDown);
    join(r.c0, r.r1 - 1, kLineRight | kLineUp);
    join(r.c1 - 1, r.r1 - 1, kLineLeft | kLineUp);
  }
}

// Lines of a text cut at carriage returns (a line feed right after one goes with it).
std::vector<std::string_view> CutAtReturns(std::string_view t) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '\r') continue;
    lines.push_back(t.substr(start, i - start));
    start = (i + 1 < t.size() && t[i + 1] == '\n') ? i + 2 : i + 1;
    if (start > i + 1) ++i;
  }
  lines.push_back(t.substr(start));
  return lines;
}

}  // namespace

void KYAffichage::AffMes(Control& f, double x, double y, std::string_view m, Rgb c) {
  TextStyle style{c, f.font.bold, f.font.italic, f.font.underline};
  f.Image().PutText(metrics::ColumnOf(x), metrics::RowOf(y), m, style);
  KyDec kd;
  f.current_x = x + f.TextWidth(m);
  f.current_y = y;
  kd.PosX() = static_cast<float>(f.current_x);
  kd.PosY() = static_cast<float>(y);
  Display::Get().Refresh();
}

void KYAffichage::LigneHorizontale(Control& o, double l, double cg, double cd, Rgb coul) {
  CellBuffer& image = o.Image();
  int row = LineCell(l, metrics::kTwipsPerRow, image.Rows());
  auto [c0, c1] =
      CellSpan(metrics::ColumnOf(std::min(cg, cd)), metrics::ColumnOf(std::max(cg, cd)));
  Horizontal(image, row, c0, c1, coul);
}

void KYAffichage::LigneVerticale(Control& o, double c, double lh, double lb, Rgb coul) {
  CellBuffer& image = o.Image();
  int column = LineCell(c, metrics::kTwipsPerColumn, image.Columns());
  auto [r0, r1] = CellSpan(metrics::RowOf(std::min(lh, lb)), metrics::RowOf(std::max(lh, lb)));
  Vertical(image, column, r0, r1, coul);
}

void KYAffichage::Rectangle(Control& o, std::int16_t e, double cg, double lh, double cd, double lb,
                            Rgb c) {
  o.draw_width = e;
  double left = std::min(cg, cd), top = std::min(lh, lb);
  FrameCells(o.Image(), SnapRect(left, top, std::abs(cd - cg), std::abs(lb - lh)), c, c);
}

void KYAffichage::RectangleCouleur(Control& f, double cg, double lh, double cd, double lb,
                                   Rgb coul) {
  if (coul == -1) return;
  f.fill_color = coul;
  CellRect r = SnapRect(cg, lh, cd - cg, lb - lh);
  f.Image().FillRect(r.c0, r.r0, r.c1, r.r1, coul);
}

void KYAffichage::Efface(Control& o, double cg, double lh, double cd, double lb, Rgb& coul) {
  if (coul == -1) {
    KyDec kd;
    const Cell* cell =
        o.Image().Get(metrics::ColumnOf(cg + 2.0 * kd.TPx()), metrics::RowOf(lh + kd.TPy()));
    coul = cell != nullptr ? cell->back : o.back_color;
  }
  RectangleCouleur(o, cg, lh, cd, lb, coul);
}

void KYAffichage::Rectangle3D(Control& f, Rgb cfr, double l, double c, double larg, double h) {
  Rectangle3DTexte(f, cfr, 0, "", l, c, larg, h, "3D", 0, "G");
}

void KYAffichage::Rectangle3DTexte(Control& f, Rgb cfr, Rgb cat, std::string_view t, double l,
                                   double c, double larg, double h, std::string_view cadre,
                                   Rgb coul_cadre, std::string_view alig) {
  KyDec kd;
  f.draw_width = 1;
  if (!cadre.empty()) {
    // The outer frame lies on the box's outer cells; the inner frame, one pixel further in,
    // has no cell of its own.
    bool sunken = cadre == "3D";
    FrameCells(f.Image(), SnapRect(c, l, larg, h), sunken ? kd.Gris() : coul_cadre,
               sunken ? kd.Blanc() : coul_cadre);
  }
  // A filled box takes its colour on all its own cells, frame included: the fill two pixels
  // inside the frame has no cells of its own on the character grid, and a piece of frame left
  // at one end of a box (where its width is not a whole number of cells) would only show as
  // stray line glyphs.
  if (cfr != -1) {
    f.fill_color = cfr;
    CellRect fill = SnapRect(c, l, larg, h);
    if (h > 0) fill.r1 = std::max(fill.r1, fill.r0 + 1);
    if (larg > 0) fill.c1 = std::max(fill.c1, fill.c0 + 1);
    f.Image().FillRect(fill.c0, fill.r0, fill.c1, fill.r1, cfr);
  }
  if (!t.empty()) texteRect(f, cat, t, l, c, larg, h, alig);
}

void KYAffichage::texteRect(Control& f, Rgb cat, std::string_view t, double l, double c,
                            double larg, double haut, std::string_view alig) {
  KyDec kd;
  const double px = kd.TPx();
  const double width = f.TextWidth(t);
  std::vector<std::string_view> lines = CutAtReturns(t);
  // Height of the block as the rows show it: one row a line, the last one a text height.
  const double height =
      static_cast<double>(lines.size() - 1) * metrics::kTwipsPerRow + f.TextHeight(" ");
  double x = c;
  if (alig == "G") {
    x = c + 4 * px;
  } else if (alig == "D") {
    x = c + larg - width - 4 * px;
  } else if (alig == "C") {
    // Integer division of operands rounded to whole numbers, the remainder dropped.
    x = c + static_cast<double>(static_cast<long long>(std::nearbyint(larg - width)) / 2);
  }
  double y = l + static_cast<double>(static_cast<long long>(std::nearbyint(haut - height)) / 2);
  // Each line goes one row below the one before, whatever the font's line height.
  const int first_row = metrics::RowOf(y);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    double row_y = (first_row + static_cast<double>(i)) * metrics::kTwipsPerRow;
    AffMes(f, x, i == 0 ? y : row_y, lines[i], cat);
    y += f.TextHeight(" ");
  }
}

}  // namespace ky
