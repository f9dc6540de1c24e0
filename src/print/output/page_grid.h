// The screen output's page: a grid of cells, one row per output line and one column per
// character cell of the report's print mode. Rules become box-drawing pieces across the cells,
// bands the cells' background colour, and bold, italic, underline and colour cell attributes.
#pragma once

#include <map>
#include <set>

#include "platform/print/surface.h"
#include "platform/screen/cell_buffer.h"

namespace ky::edition {

class PageGridSurface : public print::DrawingSurface {
 public:
  // A page of `rows` lines of `line_height` twips, `width` twips wide, in cells of
  // `cell_width` twips.
  PageGridSurface(int rows, double line_height, double width, double cell_width = 120);

  // The width in twips of one cell: positions are divided by it (the report's print mode
  // hands it over).
  void SetCellWidth(double twips);
  double CellWidth() const { return cell_width_; }
  // The page as drawn so far.
  const CellBuffer& Page() const { return page_; }
  // The column and row of a position.
  int ColumnOf(double x) const;
  int RowOf(double y) const;

  double TextWidth(const std::string& text) override;
  void Print(const std::string& text) override;
  void Line(double x1, double y1, double x2, double y2, Rgb colour) override;
  void FillRect(double x1, double y1, double x2, double y2, Rgb colour) override;
  void DrawPicture(const CellBuffer& picture, double x, double y) override;
  // Starts a blank page.
  void NewPage() override;
  void EndDocument() override {}

 private:
  void Widen(int columns);
  int EndRow(double y) const;  // the first row below a span ending at y
  CellBuffer page_;
  double line_height_;
  double cell_width_;
  // Height in twips of the last horizontal rule drawn on each row: a second one at another
  // height of the same row makes the rule double.
  std::map<int, double> rule_heights_;
  std::set<int> double_rows_;
};

}  // namespace ky::edition
