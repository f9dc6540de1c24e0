// Operations of the list service on plain texts: first marker of a text, cutting a text into
// lines, and making typed or imported texts safe to handle as list elements.
#include <algorithm>
#include <vector>

#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/lists/list_cache.h"

namespace ky {

std::string BracketListService::PremCarList(std::string_view s, std::string_view l,
                                            std::int32_t& n) {
  View v = Read(l, "PremCarList");
  std::size_t best = std::string_view::npos;
  std::string found;
  for (std::size_t i = 0; i < v.count; ++i) {
    std::string marker = v.Value(i);
    if (marker.empty()) continue;
    const std::size_t at = s.find(marker);
    if (at < best) {
      best = at;
      found = std::move(marker);
    }
  }
  if (best == std::string_view::npos) {
    n = 0;
    return {};
  }
  n = static_cast<std::int32_t>(best + 1);
  return found;
}

std::string BracketListService::CoupeTexte(std::string_view s, std::int64_t first,
                                           std::int64_t next) {
  // A width below one would never consume the text; the first line may be empty (no room left).
  const std::size_t width_next = static_cast<std::size_t>(std::max<std::int64_t>(next, 1));
  const std::size_t width_first = static_cast<std::size_t>(std::max<std::int64_t>(first, 0));
  std::vector<std::string_view> lines;
  std::string_view rest = s;
  bool is_first = true;
  while (!rest.empty()) {
    const std::size_t width = is_first ? width_first : width_next;
    if (rest.size() <= width) {
      lines.push_back(rest);
      break;
    }
    // The last blank after the first word that leaves at most `width` characters before it.
    const std::size_t lead = rest.find_first_not_of(' ');
    const std::size_t blank = rest.substr(0, width + 1).find_last_of(' ');
    const bool at_blank =
        blank != std::string_view::npos && lead != std::string_view::npos && blank > lead;
    std::string_view line;
    if (at_blank) {
      line = rest.substr(0, blank);
      rest.remove_prefix(blank + 1);
    } else if (is_first && width < width_next) {
      line = {};  // the first word goes to the next, wider line
    } else {
      line = rest.substr(0, width);
      rest.remove_prefix(width);
    }
    line = TrimEndView(line, kBlank);
    lines.push_back(line);
    // A new line does not start with the blanks that separated it from the one before.
    if (at_blank) {
      rest = TrimStartView(rest, kBlank);
    }
    is_first = false;
  }
  std::string out = "[";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) out += ',';
    out += ListElementText(lines[i]);
  }
  out += ']';
  return out;
}

std::string& BracketListService::NettList(std::string& s) {
  for (char& c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127) c = ' ';
  }
  return s;
}

std::string& BracketListService::ProtegeList(std::string& s) {
  for (char& c : s) {
    switch (c) {
      case ',':
        c = ';';
        break;
      case '[':
        c = '(';
        break;
      case ']':
        c = ')';
        break;
      case kListEscape:
        c = ' ';
        break;
      default:
        break;
    }
  }
  return s;
}

}  // namespace ky
