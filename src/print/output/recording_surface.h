// A surface that draws nothing and notes every call in order with its arguments, so that the
// output of a report can be checked without pixels. Texts measure 120 twips a character in
// any font (the font size scales nothing), so that positions are known in advance.
#pragma once

#include <string>
#include <vector>

#include "platform/print/surface.h"

namespace ky::edition {

class RecordingSurface : public print::DrawingSurface {
 public:
  // The calls, one a line: "Police Arial 9", "Gras 1", "Couleur 255", "Souligne 0",
  // "Italique 0", "Epaisseur 3", "Style 5", "Position 120,240", "Texte 120,240 \"abc\"",
  // "Ligne 0,120 1000,120 c0 e1", "Rectangle 0,0 1000,240 c12632256",
  // "Image 120,240 10x2", "NouvellePage", "FinDocument".
  std::vector<std::string> calls;
  int pages = 1;

  void SetFontName(const std::string& name) override;
  void SetFontSize(float points) override;
  void SetBold(bool on) override;
  void SetItalic(bool on) override;
  void SetUnderline(bool on) override;
  void SetTextColour(Rgb colour) override;
  void SetDrawWidth(int pixels) override;
  void SetDrawStyle(int style) override;

  double TextWidth(const std::string& text) override;
  void Print(const std::string& text) override;
  void Line(double x1, double y1, double x2, double y2, Rgb colour) override;
  void FillRect(double x1, double y1, double x2, double y2, Rgb colour) override;
  void DrawPicture(const CellBuffer& picture, double x, double y) override;
  void NewPage() override;
  void EndDocument() override;

  // Numbers as the calls write them: whole numbers without decimals, others with up to 4.
  static std::string Num(double v);
};

}  // namespace ky::edition
