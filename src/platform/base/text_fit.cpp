// Trimming and fitting of texts (see text_fit.h).
#include "platform/base/text_fit.h"

namespace ky {

// Every field cut out of a record goes through this trim: its test is spelt as two comparisons,
// which cost half the set's lookup in this loop; the bytes are kFiller's (the tests hold them
// equal).
std::string_view TrimEndView(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0) {
    const auto u = static_cast<unsigned char>(s[n - 1]);
    if (u > 32 && u != 255) break;
    --n;
  }
  return s.substr(0, n);
}

std::string TrimEnd(std::string_view s) { return std::string(TrimEndView(s)); }

std::string TrimBlanksEnd(std::string_view s) { return std::string(TrimEndView(s, kBlank)); }

std::string TrimBlanks(std::string_view s) { return std::string(TrimView(s, kBlank)); }

std::string TrimStart(std::string_view s) { return std::string(TrimStartView(s, kBlank)); }

std::string Trim(std::string_view s) { return std::string(TrimStartView(TrimEndView(s), kBlank)); }

std::string FitLeft(std::string_view s, std::size_t n) {
  std::string r(s.substr(0, n));
  r.resize(n, ' ');
  return r;
}

std::string FitRight(std::string_view s, std::size_t n) {
  std::string r(n > s.size() ? n - s.size() : 0, ' ');
  r.append(s);
  return r;
}

}  // namespace ky
