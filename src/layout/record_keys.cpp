// Keys composed from a record text as the table's key parts say.
#include <algorithm>

#include "layout/record_layout.h"
#include "shared/numtext/KyNbCh.h"

namespace ky::layout {
namespace {

// The first-level elements of a list text; blanks stand for the empty list, and a text that is
// not a list has none.
std::vector<std::string> Elements(std::string_view text) {
  std::vector<std::string> out;
  // The trailing filler has to go first, or a padded list would not end in a bracket and would be
  // refused. The result of SplitList can be ignored because a refusal leaves out empty.
  SplitList(KyNbCh::FRD(text), out);
  return out;
}

}  // namespace

bool SplitList(std::string_view t, std::vector<std::string>& out) {
  out.clear();
  // The size test comes first: front and back need a character, and a lone bracket cannot be both
  // ends.
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  int depth = 0;
  std::string cur;
  for (std::size_t i = 1; i + 1 < t.size(); ++i) {
    const char c = t[i];
    if (c == '[') ++depth;
    // A bracket that closes more than was opened inside the list refuses it: [a][b] falls to depth
    // -1 at its third character.
    if (c == ']' && --depth < 0) {
      out.clear();
      return false;
    }
    // Only commas outside inner brackets split, so [a,[b,c]] gives a and [b,c].
    if (c == ',' && depth == 0) {
      out.push_back(std::move(cur));
      cur.clear();
      continue;
    }
    cur += c;
  }
  if (depth != 0) {
    out.clear();
    return false;
  }
  // The last item has no comma after it. [] gives no item, while [a,] gives a and an empty one.
  if (!cur.empty() || !out.empty()) out.push_back(std::move(cur));
  return true;
}

void ComposeKey(std::span<const KeyPart> parts, std::string_view record, std::string_view composed,
                std::string& key) {
  std::size_t length = 0;
  for (const KeyPart& p : parts) {
    // A composed part counts for the size of the text given, not for p.width, so the caller must
    // pass it at its declared width.
    length += p.pos == 0 ? composed.size() : static_cast<std::size_t>(p.width);
  }
  key.resize(length);
  char* out = key.data();
  for (const KeyPart& p : parts) {
    if (p.pos == 0) {
      if (!composed.empty()) std::memcpy(out, composed.data(), composed.size());
      out += composed.size();
      continue;
    }
    const std::size_t at = static_cast<std::size_t>(p.pos - 1);
    const std::size_t width = static_cast<std::size_t>(p.width);
    // The comparison guards the unsigned subtraction. With a 10-byte record, a part at 8 of width
    // 5 takes 3 bytes and gets 2 blanks.
    const std::size_t n = at < record.size() ? std::min(width, record.size() - at) : 0;
    if (n > 0) CopyField(out, record.data() + at, n);
    if (n < width) std::memset(out + n, ' ', width - n);
    out += width;
  }
}

std::vector<std::string> KeysOf(std::span<const KeyPart> parts, std::string_view record, int* cut) {
  // One empty key to start from, so that the first part has something to extend.
  std::vector<std::string> keys(1);
  for (const KeyPart& p : parts) {
    const std::string bytes = Place{p.pos, p.width}.Padded(record);
    if (p.element == 0) {
      for (std::string& k : keys) k += bytes;
      continue;
    }
    const std::vector<std::string> elements = Elements(bytes);
    std::vector<std::string> next;
    next.reserve(keys.size() * elements.size());
    for (const std::string& raw : elements) {
      std::string x(KyNbCh::FRD(raw));
      // Counted after the filler is dropped and before the resize hides the excess.
      if (cut && x.size() > static_cast<std::size_t>(p.element)) ++*cut;
      x.resize(static_cast<std::size_t>(p.element), ' ');
      // Padding comes before this cut, so each element gives exactly element - from bytes: ab with
      // element 4 and from 1 becomes b and two blanks.
      x.erase(0, static_cast<std::size_t>(p.from));
      for (const std::string& k : keys) next.push_back(k + x);
    }
    keys = std::move(next);
  }
  // One record never holds the same key twice in one index.
  std::vector<std::string> out;
  for (std::string& k : keys) {
    // Cutting can make different elements equal; the first occurrence keeps its place in the
    // order.
    if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(std::move(k));
  }
  return out;
}

}  // namespace ky::layout
