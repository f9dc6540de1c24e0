// Reading numbers and texts the way the screen descriptions and field values are written: the
// leading number of a text, 16-bit conversions, trailing blanks removed.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace ky::entry {

// The leading number of a text: leading blanks skipped, an optional sign, digits with "." as
// decimal point; the reading stops at the first other character (inner blanks included), and
// no exponent or hexadecimal form is read. A text without a leading number reads as 0.
inline double LeadingNumber(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  std::string t;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) t += s[i++];
  bool point = false, digit = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    t += c;
  }
  if (!digit) return 0;
  return std::strtod(t.c_str(), nullptr);
}

// A number as a 16-bit integer: rounded half to even, held inside the 16-bit range.
inline std::int16_t ToInt16(double x) {
  if (std::isnan(x)) return 0;
  const double r = std::nearbyint(x);
  if (r > 32767) return 32767;
  if (r < -32768) return -32768;
  return static_cast<std::int16_t>(r);
}

}  // namespace ky::entry
