// Drawing on the page grid of the screen output.
#include "print/output/page_grid.h"

#include <algorithm>
#include <cmath>

namespace ky::edition {

PageGridSurface::PageGridSurface(int rows, double line_height, double width, double cell_width)
    : line_height_(line_height > 0 ? line_height : metrics::kTwipsPerRow),
      cell_width_(cell_width > 0 ? cell_width : metrics::kTwipsPerColumn) {
  const int columns = std::max(1, static_cast<int>(std::ceil(width / cell_width_)));
  page_ = CellBuffer(columns, std::max(1, rows));
}

void PageGridSurface::SetCellWidth(double twips) {
  if (twips > 0) cell_width_ = twips;
}

int PageGridSurface::ColumnOf(double x) const {
  return static_cast<int>(std::floor(x / cell_width_ + 0.5));
}

int PageGridSurface::RowOf(double y) const {
  // The line whose height holds y: a rule at the foot of a line stays on that line.
  return static_cast<int>(std::floor(y / line_height_ + 1e-6));
}

int PageGridSurface::EndRow(double y) const {
  return static_cast<int>(std::ceil(y / line_height_ - 1e-6));
}

void PageGridSurface::Widen(int columns) {
  if (columns > page_.Columns()) page_.Resize(columns, page_.Rows());
}

double PageGridSurface::TextWidth(const std::string& text) {
  return static_cast<double>(text.size()) * cell_width_;
}

void PageGridSurface::Print(const std::string& text) {
  const int column = std::max(0, ColumnOf(CurrentX()));
  const int row = RowOf(CurrentY());
  Widen(column + static_cast<int>(text.size()));
  const Font& f = CurrentFont();
  page_.PutText(column, row, text, TextStyle{TextColour(), f.bold, f.italic, f.underline});
  SetPosition(CurrentX() + TextWidth(text), CurrentY());
}

void PageGridSurface::Line(double x1, double y1, double x2, double y2, Rgb colour) {
  if (colour < 0) return;
  const bool thick = DrawWidth() >= 3;
  if (std::fabs(y2 - y1) < line_height_ / 2) {  // horizontal
    const int row = RowOf(std::min(y1, y2));
    if (row < 0 || row >= page_.Rows()) return;
    // The rule reaches the cells of both its ends: a rule ending where a column rule stands
    // joins it from the left, the next one leaves it to the right, and the cell shows a cross.
    const int c0 = std::max(0, ColumnOf(std::min(x1, x2)));
    const int c1 = std::max(c0, ColumnOf(std::max(x1, x2)));
    Widen(c1 + 1);
    // A row that holds rules at two heights (a totals line under its frame's rule) is double
    // all along, whatever the order its pieces are drawn in.
    auto seen = rule_heights_.find(row);
    if (seen != rule_heights_.end() && seen->second != y1 && double_rows_.insert(row).second) {
      for (int c = 0; c < page_.Columns(); ++c) {
        const Cell& cell = page_.At(c, row);
        if ((cell.lines & 0x0F) != 0) page_.AddLines(c, row, kLineDouble, cell.fore);
      }
    }
    rule_heights_[row] = y1;
    const std::uint8_t dbl = thick || double_rows_.count(row) ? kLineDouble : 0;
    for (int c = c0; c <= c1; ++c) {
      // The cell of the right end joins a column rule; text standing there stays.
      const Cell& cell = page_.At(c, row);
      if (c == c1 && c1 > c0 && cell.ch != ' ' && cell.lines == 0) break;
      std::uint8_t bits = dbl;
      if (c > c0 || c0 == c1) bits |= kLineLeft;
      if (c < c1 || c0 == c1) bits |= kLineRight;
      page_.AddLines(c, row, bits, colour);
    }
    return;
  }
  // Vertical: the cell at the rule's position, over the lines it crosses.
  const int column = std::max(0, ColumnOf(x1));
  const int r0 = std::max(0, RowOf(std::min(y1, y2)));
  const int r1 = std::min(page_.Rows(), EndRow(std::max(y1, y2)));
  Widen(column + 1);
  for (int r = r0; r < r1; ++r) {
    std::uint8_t bits = kLineUp | kLineDown;
    if (thick) bits |= kLineDouble;
    page_.AddLines(column, r, bits, colour);
  }
}

void PageGridSurface::FillRect(double x1, double y1, double x2, double y2, Rgb colour) {
  if (colour < 0) return;
  const int c0 = std::max(0, ColumnOf(std::min(x1, x2)));
  const int c1 = ColumnOf(std::max(x1, x2));
  const int r0 = std::max(0, RowOf(std::min(y1, y2)));
  const int r1 = EndRow(std::max(y1, y2));
  Widen(c1);
  page_.FillRect(c0, r0, c1, r1, colour);
}

void PageGridSurface::DrawPicture(const CellBuffer& picture, double x, double y) {
  const int column = std::max(0, ColumnOf(x));
  Widen(column + picture.Columns());
  page_.Blit(picture, column, RowOf(y));
}

void PageGridSurface::NewPage() {
  page_.Clear();
  rule_heights_.clear();
  double_rows_.clear();
}

}  // namespace ky::edition
