// Printed pages as a PDF document drawn with cairo: twips become points (20 to the point), the
// origin is the printable area of the paper, fonts come from fontconfig (the usual office
// fonts map onto their free metric-compatible twins), rules are vector lines and bands filled
// rectangles.
//
// A listing draws the same few things on every line, so the surface does each once: a font is
// selected when it changes, a text is measured once in a font, and rules that continue one
// another (a column's rule from line to line, a rule across the columns of one line) are
// stroked as one line when the page ends, on top of what the page holds.
#pragma once

#include <memory>
#include <string>

#include "platform/print/printers.h"
#include "platform/print/surface.h"

namespace ky::print {

class PdfSurface : public DrawingSurface {
 public:
  // Opens `path` for writing pages of `printer`'s paper in that orientation. A file that
  // cannot be written is a KyError (57).
  PdfSurface(const std::string& path, const Printer& printer, bool landscape);
  ~PdfSurface() override;

  double TextWidth(const std::string& text) override;
  void Print(const std::string& text) override;
  void Line(double x1, double y1, double x2, double y2, Rgb colour) override;
  void FillRect(double x1, double y1, double x2, double y2, Rgb colour) override;
  void DrawPicture(const CellBuffer& picture, double x, double y) override;
  void NewPage() override;
  // Finishes the file; a write failure is a KyError (57). Further calls do nothing.
  void EndDocument() override;

  const std::string& Path() const { return path_; }
  int Pages() const { return pages_; }

  // The font family fontconfig is asked for, for a font name of the programs.
  static std::string FamilyOf(const std::string& name);

 private:
  struct Cairo;
  struct Rules;
  struct Measures;
  void ApplyFont();
  void StrokeRules();
  std::unique_ptr<Cairo> c_;
  std::unique_ptr<Rules> rules_;
  std::unique_ptr<Measures> measures_;
  std::string path_;
  double origin_x_ = 0;  // printable area on the paper, twips
  double origin_y_ = 0;
  int pages_ = 1;
  bool ended_ = false;
};

}  // namespace ky::print
