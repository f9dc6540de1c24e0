// Text measures on the character-cell screen.
#include "platform/base/metrics.h"

#include <algorithm>

namespace ky::metrics {
namespace {

// Calls f for each line of a text, split at CR LF, CR or LF.
template <typename F>
void ForEachLine(std::string_view text, F f) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      f(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  f(text.substr(start));
}

}  // namespace

double TextWidth(std::string_view text) {
  std::size_t longest = 0;
  ForEachLine(text, [&](std::string_view line) { longest = std::max(longest, line.size()); });
  return static_cast<double>(longest) * kTwipsPerColumn;
}

double TextHeight(std::string_view text) {
  std::size_t lines = 0;
  ForEachLine(text, [&](std::string_view) { ++lines; });
  return static_cast<double>(lines) * kTextHeight;
}

}  // namespace ky::metrics
