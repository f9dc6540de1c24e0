// The one key order of the suite and the successor codes built in it. Texts compare as unsigned
// bytes from the first difference, a prefix before the longer text: no collation, no folding.
// (std::string_view::compare compares as unsigned char; plain char is signed here.)
#include <algorithm>
#include <cstring>

#include "shared/numtext/KyNbCh.h"

namespace ky {

bool KyNbCh::InfChn(std::string_view x, std::string_view y) { return x.compare(y) < 0; }

bool KyNbCh::SupChn(std::string_view x, std::string_view y) { return x.compare(y) > 0; }

bool KyNbCh::InfEgalChn(std::string_view x, std::string_view y) { return x.compare(y) <= 0; }

bool KyNbCh::SupEgalChn(std::string_view x, std::string_view y) { return x.compare(y) >= 0; }

int KyNbCh::RechDifChn(std::string_view x, std::string_view y, int n) {
  if (n <= 0) return 1;
  auto limit = static_cast<std::size_t>(n);
  std::size_t common = std::min({x.size(), y.size(), limit});
  auto [px, py] =
      std::mismatch(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(common), y.begin());
  auto i = static_cast<std::size_t>(px - x.begin());
  if (i < common) return static_cast<int>(i) + 1;
  // Equal over the shorter text: a missing character differs from a present one.
  if (common < limit && x.size() != y.size()) return static_cast<int>(common) + 1;
  return n + 1;
}

namespace {

// -1, 0 or 1: texts in key order when x holds a text, values by value otherwise.
int CompareValues(const Value& x, const Value& y) {
  if (std::holds_alternative<std::string>(x)) {
    std::string ty = AsText(y);
    int c = std::string_view(std::get<std::string>(x)).compare(ty);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  if (std::holds_alternative<std::int64_t>(x) && std::holds_alternative<std::int64_t>(y)) {
    auto a = std::get<std::int64_t>(x), b = std::get<std::int64_t>(y);
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  double a = AsDouble(x), b = AsDouble(y);
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

Value KyNbCh::Max(const Value& x, const Value& y) { return CompareValues(x, y) > 0 ? x : y; }

Value KyNbCh::Min(const Value& x, const Value& y) { return CompareValues(x, y) < 0 ? x : y; }

void KyNbCh::Swap(Value& x, Value& y) { std::swap(x, y); }

void KyNbCh::SuChn(std::string_view a, std::string& s) {
  s.assign(a);
  for (std::size_t i = s.size(); i-- > 0;) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 255) {
      s[i] = static_cast<char>(c + 1);
      return;
    }
    s[i] = '\0';
  }
  s.insert(s.begin(), '\x01');
}

void KyNbCh::SucAlphaChn(std::string_view a, std::string& s, bool& echek) {
  // The classes in key order: digits, capitals, small letters, then " " to "²".
  static constexpr unsigned char kRanges[4][2] = {{'0', '9'}, {'A', 'Z'}, {'a', 'z'}, {32, 178}};
  s.assign(a);
  echek = true;
  for (std::size_t i = s.size(); i-- > 0;) {
    auto c = static_cast<unsigned char>(s[i]);
    const unsigned char* range = nullptr;
    for (const auto& r : kRanges) {
      if (c >= r[0] && c <= r[1]) {
        range = r;
        break;
      }
    }
    if (range == nullptr) continue;  // outside every class: left as it is
    if (c < range[1]) {
      s[i] = static_cast<char>(c + 1);
      echek = false;
      return;
    }
    s[i] = static_cast<char>(range[0]);
  }
}

}  // namespace ky
