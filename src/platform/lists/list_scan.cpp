// Reading bracket-list texts and the escape rule of text elements.
#include "platform/lists/list_scan.h"

#include <cstring>

#include "platform/lists/BracketListService.h"

namespace ky {
namespace lists {

// One pass with a depth counter: commas split elements at depth 1, deeper ones belong to a nested
// list. "[a,[b,c]]" gives the spans [1,2) and [3,8) with close at 8; "[a,]" gives [1,2) and the
// empty [3,3).
Scan ScanList(std::string_view s, bool elements) {
  Scan r;
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n && s[i] == ' ') ++i;
  if (i == n || s[i] != '[') {
    r.fault = static_cast<std::int32_t>(i + 1);
    return r;
  }
  ++i;
  std::size_t depth = 1;
  std::size_t begin = i;
  for (; i < n; ++i) {
    const char c = s[i];
    if (c == kListEscape) {
      // Steps over the escaped byte, so an escaped bracket or comma neither changes the depth nor
      // ends an element.
      if (++i == n) break;  // an escape needs a byte after it
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      if (--depth == 0) break;
    } else if (c == ',' && depth == 1) {
      if (elements) r.elements.push_back({begin, i});
      begin = i + 1;
    }
  }
  if (i >= n) {  // the text ends before the list is closed
    r.fault = static_cast<std::int32_t>(n + 1);
    // A failed scan hands out no partial elements.
    r.elements.clear();
    return r;
  }
  // "[]" holds no element; otherwise the last element runs up to the closing bracket.
  if (elements && !(begin == i && r.elements.empty())) r.elements.push_back({begin, i});
  r.close = i;
  // Blanks alone may follow the closing bracket: "[a]b" fails at position 4.
  for (std::size_t j = i + 1; j < n; ++j) {
    if (s[j] != ' ') {
      r.fault = static_cast<std::int32_t>(j + 1);
      r.elements.clear();
      return r;
    }
  }
  r.ok = true;
  return r;
}

bool IsBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

std::string ElementValue(std::string_view slice) {
  // Tested before unescaping, which would turn this marker into a blank instead of the empty text.
  if (slice == kListEmptyElement) return {};
  // A nested list keeps its escapes, as they are still needed when it is read as a list in its
  // turn.
  if (slice.find(kListEscape) == std::string_view::npos || IsWellFormedList(slice)) {
    return std::string(slice);
  }
  return UnescapeListText(slice);
}

bool ElementEquals(std::string_view slice, std::string_view x) {
  // Without an escape the bytes are the value, so a search over a long list compares in place and
  // builds no string.
  if (slice.find(kListEscape) == std::string_view::npos) return slice == x;
  if (slice == kListEmptyElement) return x.empty();
  return ElementValue(slice) == x;
}

}  // namespace lists

namespace {
bool NeedsEscape(char c) { return c == ',' || c == '[' || c == ']' || c == kListEscape; }
}  // namespace

std::string EscapeListText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  for (char c : text) {
    if (NeedsEscape(c)) out += kListEscape;
    out += c;
  }
  return out;
}

std::string UnescapeListText(std::string_view element) {
  std::string out;
  out.reserve(element.size());
  for (std::size_t i = 0; i < element.size(); ++i) {
    // An escape as the very last byte has nothing to protect and is kept as it is.
    if (element[i] == kListEscape && i + 1 < element.size()) ++i;
    out += element[i];
  }
  return out;
}

std::string ListElementText(std::string_view value) {
  bool plain = true;
  for (char c : value) {
    if (NeedsEscape(c)) {
      plain = false;
      break;
    }
  }
  // The loop above spares ordinary texts a scan. "[a,b]" stays a nested list, while "[a" or "a,b"
  // is escaped.
  if (plain || IsWellFormedList(value)) return std::string(value);
  return EscapeListText(value);
}

bool IsWellFormedList(std::string_view s, std::int32_t* fault) {
  // Elements are not recorded, as the verdict alone is wanted.
  lists::Scan r = lists::ScanList(s, false);
  if (fault != nullptr) *fault = r.ok ? 0 : r.fault;
  return r.ok;
}

}  // namespace ky
