// The small markup of message texts and its drawing: "@" switches bold, "~" italic, "#" both
// off; the pieces between markers are cut into lines that fit the picture they are drawn on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ky::message {

// The drawing members of a picture box that marked-up text needs. Positions and widths are in
// the picture's own scale (twips).
class TextCanvas {
 public:
  virtual ~TextCanvas() = default;
  virtual double Width() const = 0;     // outer width of the picture
  virtual double CurrentX() const = 0;  // where the next text begins on the current line
  virtual bool Bold() const = 0;
  virtual void SetBold(bool on) = 0;
  virtual bool Italic() const = 0;
  virtual void SetItalic(bool on) = 0;
  virtual double TextWidth(std::string_view text) const = 0;  // in the current font
  virtual void Print(std::string_view text) = 0;  // at the current position, line not ended
  virtual void EndLine() = 0;                     // back to the start of the next line
};

// Cuts `text` into consecutive lines, the first of at most `first` characters and each next one
// of at most `next`. A line breaks at the last blank that fits (the blank itself is dropped),
// never at a blank between two digits (the groups of an amount, "5 559.12"); a word longer than a
// whole line is cut after the last "/" or "\" that fits (a path between two of its names), or
// else where the line ends. When nothing fits in the room left
// on a line already begun (`first` < `next`), the first line is empty and the text starts on the
// next one.
std::vector<std::string> CutText(std::string_view text, long first, long next);

// Draws one piece of text without markers at the current position: lines that start a line get
// one blank in front of them; the last line is not ended, so that the next piece continues it.
// `glued` characters of the next piece follow the piece's last word with no blank between (a
// closing parenthesis or a full stop after a word in bold): the last word goes to the next line
// unless they fit after it. `lines` grows by one for every line ended.
void DrawPiece(TextCanvas& canvas, std::string_view text, std::int32_t& lines,
               std::size_t glued = 0);

// The byte that makes the character after it be drawn as itself, never taken as a marker.
inline constexpr char kLiteral = '\x1E';

// `text` (a file's name, a user's text) to be put in a message as it is: each "@", "~" and "#"
// in it is drawn, not taken as a marker ("@01.txt" shows "@01.txt").
std::string Literal(std::string_view text);

// Draws `text` following its markup, starting with the canvas's own bold and italic.
void DrawMarkedText(TextCanvas& canvas, std::string_view text, std::int32_t& lines);

// `text` without its markers: what a reader without type styles sees.
std::string StripMarkup(std::string_view text);

}  // namespace ky::message
