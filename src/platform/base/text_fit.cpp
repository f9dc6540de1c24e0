// Trimming and fitting of texts (see text_fit.h).
#include "platform/base/text_fit.h"

namespace ky {

std::string_view TrimEndView(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && IsFiller(s[n - 1])) --n;
  return s.substr(0, n);
}

std::string TrimEnd(std::string_view s) { return std::string(TrimEndView(s)); }

std::string TrimBlanksEnd(std::string_view s) {
  const std::size_t n = s.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string() : std::string(s.substr(0, n + 1));
}

std::string TrimBlanks(std::string_view s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return std::string();
  return std::string(s.substr(a, s.find_last_not_of(' ') - a + 1));
}

std::string TrimStart(std::string_view s) {
  const std::size_t a = s.find_first_not_of(' ');
  return a == std::string_view::npos ? std::string() : std::string(s.substr(a));
}

std::string Trim(std::string_view s) {
  const std::string_view t = TrimEndView(s);
  const std::size_t a = t.find_first_not_of(' ');
  return a == std::string_view::npos ? std::string() : std::string(t.substr(a));
}

std::string FitLeft(std::string_view s, std::size_t n) {
  std::string r(s.substr(0, n));
  r.resize(n, ' ');
  return r;
}

}  // namespace ky
