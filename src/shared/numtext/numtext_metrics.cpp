// Text metrics, fonts and colours. On the character-cell screen every font has the same fixed
// metrics: a line is 150 twips high and a character 120 twips wide, so measures need no hidden
// form; the font properties are still copied and kept.
#include <algorithm>

#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

// Number of lines of t (CR LF, LF or CR end a line) and the length of the longest one.
void Lines(std::string_view t, std::int32_t& count, std::int32_t& longest) {
  count = 1;
  longest = 0;
  std::int32_t current = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r' || t[i] == '\n') {
      if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
      ++count;
      longest = std::max(longest, current);
      current = 0;
    } else {
      ++current;
    }
  }
  longest = std::max(longest, current);
}

}  // namespace

std::int32_t KyNbCh::HauteurText(const Font&, std::string_view t) { return HauteurText(t); }

std::int32_t KyNbCh::HauteurText(std::string_view t) {
  std::int32_t count = 0, longest = 0;
  Lines(t, count, longest);
  return count * metrics::kTextHeight;
}

std::int32_t KyNbCh::LargeurText(const Font&, std::string_view t) { return LargeurText(t); }

std::int32_t KyNbCh::LargeurText(std::string_view t) {
  std::int32_t count = 0, longest = 0;
  Lines(t, count, longest);
  return longest * metrics::kTwipsPerColumn;
}

std::int32_t KyNbCh::LargeurTextTheor(const Font&, std::int32_t n) { return LargeurTextTheor(n); }

std::int32_t KyNbCh::LargeurTextTheor(std::int32_t n) {
  return n > 0 ? n * metrics::kTwipsPerColumn : 0;
}

void KyNbCh::AffFont(Font& a, const Font& v) {
  a.name = v.name;
  a.size = v.size;
  a.italic = v.italic;
  a.bold = v.bold;
}

void KyNbCh::CalRGB(std::int64_t c, int& r, int& g, int& b) {
  std::string a;
  CNA(c, 3, a);
  b = static_cast<unsigned char>(a[0]);
  g = static_cast<unsigned char>(a[1]);
  r = static_cast<unsigned char>(a[2]);
}

std::int32_t KyNbCh::InversionCoul(std::int64_t c) {
  int r = 0, g = 0, b = 0;
  CalRGB(c, r, g, b);
  return (255 - r) + 256 * (255 - g) + 65536 * (255 - b);
}

}  // namespace ky
