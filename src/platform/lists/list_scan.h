// Reading the text of a bracket list: one pass that finds the elements of the outer list and
// checks the whole text. Private to the list service.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ky::lists {

// One element of the outer list: bytes [begin, end) of the list text, blanks included.
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
};

struct Scan {
  bool ok = false;
  std::int32_t fault = 0;  // position from 1 of the first faulty character when !ok
  std::size_t close = 0;   // index of the outer closing bracket when ok
  std::vector<Span> elements;
};

// Reads s as one list: optional blanks, "[", elements separated by "," at the outer depth, "]",
// optional blanks. Inside, brackets must balance and an escape byte must be followed by a byte.
// "[]" has no element; "[ ]" has one, a blank. Elements are recorded only when `elements` is true.
Scan ScanList(std::string_view s, bool elements = true);

// True when s holds only blanks (the empty text reads as the empty list).
bool IsBlank(std::string_view s);

// The value of an element: a nested list as it is written, a text unescaped.
std::string ElementValue(std::string_view slice);

// True when the value of the element equals x (without building it when it holds no escape).
bool ElementEquals(std::string_view slice, std::string_view x);

}  // namespace ky::lists
