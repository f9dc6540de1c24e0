// A text on the screen, on one row or wrapped at a blank onto the row below: the caret line's
// refusal wider than its surface is wrapped so, never moving the form.
#pragma once

#include <string>

#include "platform/screen/memory_screen.h"

namespace ky::testing {

// Whether row r shows `text`, or ends with its beginning and row r + 1 starts with the rest
// (the blank where it was cut taken away, each part centred on its own row).
inline bool RowShows(const MemoryScreen& s, int r, const std::string& text) {
  const std::string row = s.RowBytes(r);
  if (row.find(text) != std::string::npos) return true;
  if (r + 1 >= s.Rows()) return false;
  const std::size_t end = row.find_last_not_of(' ');
  const std::string next = s.RowBytes(r + 1);
  const std::size_t start = next.find_first_not_of(' ');
  if (end == std::string::npos || start == std::string::npos) return false;
  const std::string joined = row.substr(0, end + 1) + " " + next.substr(start);
  return joined.find(text) != std::string::npos;
}

}  // namespace ky::testing
