// A drawing surface of printed or previewed pages, in twips from the top-left corner of the
// printable area: font and colour state, a current position that printed text moves, measures,
// ruled lines, filled bands, pictures, and page breaks. The PDF pages, the screen page grid and
// the recording surface of the tests all implement it.
#pragma once

#include <string>

#include "platform/base/metrics.h"
#include "platform/screen/cell_buffer.h"

namespace ky::print {

class DrawingSurface {
 public:
  virtual ~DrawingSurface() = default;

  // --- State kept for later texts ---
  virtual void SetFontName(const std::string& name) { font_.name = name; }
  virtual void SetFontSize(float points) { font_.size = points; }
  virtual void SetBold(bool on) { font_.bold = on; }
  virtual void SetItalic(bool on) { font_.italic = on; }
  virtual void SetUnderline(bool on) { font_.underline = on; }
  const Font& CurrentFont() const { return font_; }
  virtual void SetTextColour(Rgb colour) { colour_ = colour; }
  Rgb TextColour() const { return colour_; }
  // Pen width of rules, in pixels; draw style 0 solid, 5 invisible (bands without outline).
  virtual void SetDrawWidth(int pixels) { draw_width_ = pixels < 1 ? 1 : pixels; }
  int DrawWidth() const { return draw_width_; }
  virtual void SetDrawStyle(int style) { draw_style_ = style; }
  int DrawStyle() const { return draw_style_; }

  // --- Position ---
  virtual void SetPosition(double x, double y) {
    x_ = x;
    y_ = y;
  }
  double CurrentX() const { return x_; }
  double CurrentY() const { return y_; }

  // --- Drawing ---
  // Width of a CP1252 text in the current font, in twips.
  virtual double TextWidth(const std::string& text) = 0;
  // Prints a CP1252 text at the current position without ending the line; the current x moves
  // to the end of the text.
  virtual void Print(const std::string& text) = 0;
  // A rule from (x1, y1) to (x2, y2) in the current draw width.
  virtual void Line(double x1, double y1, double x2, double y2, Rgb colour) = 0;
  // A filled rectangle (no outline).
  virtual void FillRect(double x1, double y1, double x2, double y2, Rgb colour) = 0;
  // A picture of cells in its natural size (one cell 120 × 240 twips) with its top-left corner
  // at (x, y).
  virtual void DrawPicture(const CellBuffer& picture, double x, double y) = 0;
  // Ends the page and starts the next one.
  virtual void NewPage() = 0;
  // Ends the document (the last page included).
  virtual void EndDocument() = 0;

 private:
  Font font_;
  Rgb colour_ = kBlack;
  int draw_width_ = 1;
  int draw_style_ = 0;
  double x_ = 0;
  double y_ = 0;
};

}  // namespace ky::print
