// The blanks around stored and typed texts, and texts fitted to a fixed width.
//
// A fixed-length field is padded on the right with filler: blanks, and in damaged or foreign
// records control bytes or 0xFF. Every program reads a field "without its filler", and a typed
// value "without blanks around it": one function for each meaning, so that no file keeps a
// private copy that trims a little more or a little less.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ky {

// Filler at the end of a field: bytes below 33 (blanks and control bytes) and 0xFF.
constexpr bool IsFiller(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 33 || u == 255;
}

// Without its trailing filler: what a field holds ("401000    " -> "401000"). The view points
// into the argument.
std::string_view TrimEndView(std::string_view s);
std::string TrimEnd(std::string_view s);
// Without its trailing blanks only: a text whose line ends and control bytes are data (a
// comment's lines end in "\n"; its leading blanks are kept too).
std::string TrimBlanksEnd(std::string_view s);
// Without the blanks at both ends only: a text whose control bytes are data wherever they stand
// (a line of a list, a cell of a grid).
std::string TrimBlanks(std::string_view s);
// Without its leading blanks (only blanks: a leading control byte is data).
std::string TrimStart(std::string_view s);
// Without leading blanks and trailing filler: what a user typed (" 12 " -> "12").
std::string Trim(std::string_view s);

// Left-justified on exactly n bytes: cut, or padded with blanks.
std::string FitLeft(std::string_view s, std::size_t n);

}  // namespace ky
