// Keys of the register's indexes, composed from a record text as the table says: the record's
// bytes at each key part, in order; a list part multiplies the keys by the list's elements. The
// elements are read as the index rebuild reads them (split at the commas of the list's first
// level, trailing blanks dropped, cut or padded to the element width), so that the keys written
// here and the keys a rebuild writes are the same.
#include <algorithm>

#include "assets/core/ImmoData.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

std::string Slice(std::string_view record, int pos, int width) {
  std::string s(static_cast<std::size_t>(width), ' ');
  const std::size_t at = static_cast<std::size_t>(pos - 1);
  if (at < record.size()) {
    const std::string_view part = record.substr(at, static_cast<std::size_t>(width));
    s.replace(0, part.size(), part);
  }
  return s;
}

// The first-level elements of a list text; blanks stand for the empty list, and a text that is
// not a list has none.
std::vector<std::string> Elements(std::string_view text) {
  std::vector<std::string> out;
  const std::string_view t = KyNbCh::FRD(text);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return out;
  int depth = 0;
  std::string cur;
  for (std::size_t i = 1; i + 1 < t.size(); ++i) {
    const char c = t[i];
    if (c == '[') ++depth;
    if (c == ']' && --depth < 0) return {};
    if (c == ',' && depth == 0) {
      out.push_back(std::move(cur));
      cur.clear();
      continue;
    }
    cur += c;
  }
  if (depth != 0) return {};
  if (!cur.empty() || !out.empty()) out.push_back(std::move(cur));
  return out;
}

}  // namespace

std::vector<std::string> ImmoData::Keys(ImmoIndex i, std::string_view record) {
  const ImmoIndexDesc& ix = ImmoDesc(i);
  std::vector<std::string> keys(1);
  for (const ImmoKeyPart& p : ix.parts) {
    if (p.element == 0) {
      const std::string piece = Slice(record, p.pos, p.width);
      for (std::string& k : keys) k += piece;
      continue;
    }
    std::vector<std::string> next;
    for (const std::string& raw : Elements(Slice(record, p.pos, p.width))) {
      std::string x(KyNbCh::FRD(raw));
      x.resize(static_cast<std::size_t>(p.element), ' ');
      for (const std::string& k : keys) next.push_back(k + x);
    }
    keys = std::move(next);
  }
  // One record never holds the same key twice in one index.
  std::vector<std::string> out;
  for (std::string& k : keys) {
    if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(std::move(k));
  }
  return out;
}

}  // namespace ky
