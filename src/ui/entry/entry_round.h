// The roundings of the entry engine: "nearest, halves to even" for whole twips, columns and
// integer conversions; "a half goes up" is written where it is used (Int(x + 0.5)).
#pragma once

#include <cmath>
#include <cstdint>

namespace ky::entry {

inline double RoundEven(double x) { return std::nearbyint(x); }

inline std::int32_t RoundLong(double x) { return static_cast<std::int32_t>(std::nearbyint(x)); }

// Integer division of the old runtime: both operands rounded half to even, quotient truncated.
inline std::int64_t IntDiv(double a, double b) {
  auto x = static_cast<std::int64_t>(std::nearbyint(a));
  auto y = static_cast<std::int64_t>(std::nearbyint(b));
  return y == 0 ? 0 : x / y;
}

}  // namespace ky::entry
