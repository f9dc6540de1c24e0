// The recording surface's notes.
#include "print/output/recording_surface.h"

#include <cmath>
#include <cstdio>

namespace ky::edition {

// Values within 1e-9 of a whole number print as integers, so 240.0 gives "240"; others are rounded
// to 4 decimals and lose their trailing zeros, so 2.5 goes through "2.5000" to "2.5".
std::string RecordingSurface::Num(double v) {
  if (std::fabs(v - std::round(v)) < 1e-9) {
    return std::to_string(static_cast<long long>(std::llround(v)));
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  return s;
}

// The base class is updated first because the note takes the size from CurrentFont(): a name or a
// size set alone still writes a full "Police" line with both.
void RecordingSurface::SetFontName(const std::string& name) {
  DrawingSurface::SetFontName(name);
  calls.push_back("Police " + name + " " + Num(CurrentFont().size));
}
void RecordingSurface::SetFontSize(float points) {
  DrawingSurface::SetFontSize(points);
  calls.push_back("Police " + CurrentFont().name + " " + Num(points));
}
void RecordingSurface::SetBold(bool on) {
  DrawingSurface::SetBold(on);
  calls.push_back(std::string("Gras ") + (on ? "1" : "0"));
}
void RecordingSurface::SetItalic(bool on) {
  DrawingSurface::SetItalic(on);
  calls.push_back(std::string("Italique ") + (on ? "1" : "0"));
}
void RecordingSurface::SetUnderline(bool on) {
  DrawingSurface::SetUnderline(on);
  calls.push_back(std::string("Souligne ") + (on ? "1" : "0"));
}
void RecordingSurface::SetTextColour(Rgb colour) {
  DrawingSurface::SetTextColour(colour);
  calls.push_back("Couleur " + Num(colour));
}
void RecordingSurface::SetDrawWidth(int pixels) {
  DrawingSurface::SetDrawWidth(pixels);
  // Notes the width read back from the base class, the same value Line appends after "e".
  calls.push_back("Epaisseur " + Num(DrawWidth()));
}
void RecordingSurface::SetDrawStyle(int style) {
  DrawingSurface::SetDrawStyle(style);
  calls.push_back("Style " + Num(style));
}

double RecordingSurface::TextWidth(const std::string& text) {
  return 120.0 * static_cast<double>(text.size());
}

void RecordingSurface::Print(const std::string& text) {
  // Noted before the position moves, so the line holds where the text starts: "abc" at 120,240 is
  // noted there, then x becomes 120 + 3 * 120 = 480.
  calls.push_back("Texte " + Num(CurrentX()) + "," + Num(CurrentY()) + " \"" + text + "\"");
  SetPosition(CurrentX() + TextWidth(text), CurrentY());
}

// The ends are written in the order given, unsorted, and a negative colour is noted too, though
// PageGridSurface skips it.
void RecordingSurface::Line(double x1, double y1, double x2, double y2, Rgb colour) {
  calls.push_back("Ligne " + Num(x1) + "," + Num(y1) + " " + Num(x2) + "," + Num(y2) + " c" +
                  Num(colour) + " e" + Num(DrawWidth()));
}

void RecordingSurface::FillRect(double x1, double y1, double x2, double y2, Rgb colour) {
  calls.push_back("Rectangle " + Num(x1) + "," + Num(y1) + " " + Num(x2) + "," + Num(y2) + " c" +
                  Num(colour));
}

// Only the position and the size in cells are noted, not the picture's content.
void RecordingSurface::DrawPicture(const CellBuffer& picture, double x, double y) {
  calls.push_back("Image " + Num(x) + "," + Num(y) + " " + Num(picture.Columns()) + "x" +
                  Num(picture.Rows()));
}

void RecordingSurface::NewPage() {
  // The count starts at 1 for the page already open, so two calls make it 3; earlier notes stay in
  // the list.
  ++pages;
  calls.push_back("NouvellePage");
}

void RecordingSurface::EndDocument() { calls.push_back("FinDocument"); }

}  // namespace ky::edition
