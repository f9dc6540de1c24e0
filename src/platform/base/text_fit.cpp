// Trimming and fitting of texts (see text_fit.h).
#include "platform/base/text_fit.h"

namespace ky {

std::string_view TrimEndView(std::string_view s) { return TrimEndView(s, kFiller); }

std::string TrimEnd(std::string_view s) { return std::string(TrimEndView(s, kFiller)); }

std::string TrimBlanksEnd(std::string_view s) { return std::string(TrimEndView(s, kBlank)); }

std::string TrimBlanks(std::string_view s) { return std::string(TrimView(s, kBlank)); }

std::string TrimStart(std::string_view s) { return std::string(TrimStartView(s, kBlank)); }

std::string Trim(std::string_view s) {
  return std::string(TrimStartView(TrimEndView(s, kFiller), kBlank));
}

std::string FitLeft(std::string_view s, std::size_t n) {
  std::string r(s.substr(0, n));
  r.resize(n, ' ');
  return r;
}

}  // namespace ky
