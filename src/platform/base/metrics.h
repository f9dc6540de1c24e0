// The fixed virtual metrics of the character-cell screen. Layout arithmetic works in twips as if
// on a real window; positions snap to cells only when drawn.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

namespace ky::metrics {

inline constexpr int kTwipsPerColumn = 120;  // width of any character, "T" included
inline constexpr int kTwipsPerRow = 240;     // one text line: 1.6 × the text height
inline constexpr int kTextHeight = 150;      // text height of one blank
inline constexpr int kTwipsPerPixel = 15;    // one virtual pixel, both directions
inline constexpr int kPixelsPerColumn = kTwipsPerColumn / kTwipsPerPixel;  // 8

// Width and height in twips of a text on the screen, in any font: its longest line times one
// cell, and one text height a line (lines end at CR LF, CR or LF).
double TextWidth(std::string_view text);
double TextHeight(std::string_view text);

// Cell of a position in twips: floor(x / 120 + 0.5), floor(y / 240 + 0.5).
inline int ColumnOf(double x_twips) {
  return static_cast<int>(std::floor(x_twips / kTwipsPerColumn + 0.5));
}
inline int RowOf(double y_twips) {
  return static_cast<int>(std::floor(y_twips / kTwipsPerRow + 0.5));
}

}  // namespace ky::metrics

namespace ky {

// Font properties kept on surfaces and controls. On the character-cell screen they change no
// measure: bold, italic and underline become cell attributes, name and size are kept as they are.
struct Font {
  std::string name = "Arial";
  float size = 9;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool operator==(const Font&) const = default;
};

}  // namespace ky
