// Packed numbers of records and index blocks.
//
// Base-256 real, L mantissa bytes then one exponent byte (L = 3: 4 bytes, L = 7: 8 bytes):
//
//   offset  width  content
//   0       L      mantissa M, least significant byte first; the top bit (0x80) of byte L-1 is
//                  the sign (1 = negative) and is not part of M
//   L       1      exponent X, bias 129
//
//   value = 2^(X - 129) * (1 + M / D), D = 2^23 (4 bytes) or 2^55 + 32 (8 bytes)
//   zero  = L + 1 NUL bytes; any value of magnitude up to 3.4E-38 reads as 0.
//
// The exponent is the exact binary exponent of the value (the real's own), so a value a few units
// of the last place below a power of two packs like any other. The few doubles just below a power
// of two whose mantissa, scaled by 2^55 + 32, would reach the sign bit have no exact form: they
// pack as the nearest value the format holds.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/base/cp1252.h"
#include "shared/anomaly/KyAno.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

constexpr double kScaleSingle = 8388608.0;            // 2^23
constexpr double kScaleDouble = 36028797018964000.0;  // 2^55 + 32
constexpr double kSmallest = 3.4E-38;

unsigned Code(std::string_view c, std::size_t i) { return static_cast<unsigned char>(c[i]); }

// 2^(x - 129): for x in 0..255 a normal double, built from its exponent bits.
double PowerOfExponent(int x) {
  if (x < 0 || x > 255) return std::ldexp(1.0, x - 129);
  return std::bit_cast<double>(static_cast<std::uint64_t>(x - 129 + 1023) << 52);
}

// Mantissa bytes of |n| with exponent byte x, or false when they do not fit below the sign bit.
bool Mantissa(double a, int x, int l, double d, unsigned char* out) {
  double m = (a / PowerOfExponent(x) - 1.0) * d;
  // Byte by byte below, each byte the rest of a division by 256 and the first one rounded to
  // the nearest, ties to even: the digits of m rounded to an integer (256 being even, the
  // parity of the integer part is that of m's). With m in [0, D], one conversion does it.
  if (m >= 0.0 && m < 9007199254740992.0 * 256.0) {
    std::uint64_t n = static_cast<std::uint64_t>(std::nearbyint(m));
    for (int i = 0; i < l; ++i) {
      out[i] = static_cast<unsigned char>(n & 0xFF);
      n >>= 8;
    }
    return n == 0 && out[l - 1] < 128;
  }
  for (int i = 0; i < l; ++i) {
    double q = std::floor(m / 256.0);
    double r = std::nearbyint(m - 256.0 * q);  // ties to even
    if (r >= 256.0) {                          // a fraction rounded up: carry into the next byte
      r -= 256.0;
      q += 1.0;
    }
    out[i] = static_cast<unsigned char>(r);
    m = q;
  }
  return m == 0.0 && out[l - 1] < 128;
}

std::string Compose(const unsigned char* mant, int l, int x, bool negative) {
  char s[9];
  for (int i = 0; i < l; ++i) s[i] = static_cast<char>(mant[i]);
  if (negative) s[l - 1] = static_cast<char>(mant[l - 1] + 128);
  s[l] = static_cast<char>(x);
  return std::string(s, static_cast<std::size_t>(l) + 1);
}

// The packer of MKS and MKD.
std::string MKsd(double n, int l, double d) {
  if (n == 0.0) return std::string(static_cast<std::size_t>(l) + 1, '\0');
  {
    // The usual value, a normal real whose mantissa rounds below the sign bit: packed from one
    // integer and read back as CVsd reads it; anything else takes the road below.
    const int e = static_cast<int>(std::bit_cast<std::uint64_t>(n) >> 52 & 0x7FF);
    const int x = e - 1023 + 129;
    if (e != 0 && e != 0x7FF && x >= 0 && x <= 255) {
      const double p = PowerOfExponent(x);
      const auto mant = static_cast<std::uint64_t>(std::nearbyint((std::fabs(n) / p - 1.0) * d));
      if (mant < std::uint64_t{1} << (8 * l - 1)) {
        double v = p * (static_cast<double>(mant) / d + 1);
        if (n < 0) v = -v;
        if (std::fabs(v) > kSmallest && v == n) {
          char s[9];
          for (int i = 0; i < l; ++i) s[i] = static_cast<char>(mant >> (8 * i) & 0xFF);
          if (n < 0) s[l - 1] = static_cast<char>(static_cast<unsigned char>(s[l - 1]) | 0x80);
          s[l] = static_cast<char>(x);
          return std::string(s, static_cast<std::size_t>(l) + 1);
        }
      }
    }
  }
  double a = std::fabs(n);
  // The exponent byte: the real's own binary exponent plus 129, read from its bits when it is
  // a normal number (a = 1.f * 2^(E - 1023)); none (256) for an infinity or a NaN.
  const int e = static_cast<int>(std::bit_cast<std::uint64_t>(a) >> 52);
  int x = 256;
  if (e != 0 && e != 0x7FF) {
    x = e - 1023 + 129;
  } else if (e == 0) {
    int e2 = 0;
    std::frexp(a, &e2);  // a = f * 2^e2, 0.5 <= f < 1
    x = e2 - 1 + 129;
  }
  if (x < 0 || x > 255) {
    KyAno().AnoCom("Dépassement de Capacité dans le Compactage de :@"_cp + KyNbCh::TexteNb(n) +
                       " => Exposant = " + KyNbCh::TexteNb(x),
                   "MKsd");
  }
  unsigned char mant[8] = {};
  std::string result;
  if (Mantissa(a, x, l, d, mant)) {
    result = Compose(mant, l, x, n < 0);
  } else {
    // The mantissa rounded up to the sign bit: the value lies within a few units of the last
    // place below 2^(x - 128). Take the nearer of the largest mantissa and the power of two.
    unsigned char top[8];
    for (int i = 0; i < l - 1; ++i) top[i] = 0xFF;
    top[l - 1] = 0x7F;
    std::string below = Compose(top, l, x, n < 0);
    std::string result_above;
    if (x + 1 <= 255) {
      unsigned char zero[8] = {};
      result_above = Compose(zero, l, x + 1, n < 0);
    }
    result = below;
    if (!result_above.empty() &&
        std::fabs(KyNbCh::CVsd(result_above, d) - n) < std::fabs(KyNbCh::CVsd(below, d) - n)) {
      result = result_above;
    }
    double v = KyNbCh::CVsd(result, d);
    if (std::fabs(v - n) > 4 * std::fabs(std::nextafter(n, 0.0) - n)) {
      KyAno().AnoCom("Anomalie dans Traduction en Base 256 de :@"_cp + KyNbCh::TexteNb(n) +
                         " => @Mantisse Résiduelle de @"_cp + KyNbCh::TexteNb(v - n),
                     "MKsd");
    }
    return result;
  }
  // Read back: a value that the format cannot hold (below 3.4E-38) does not come back.
  double v = KyNbCh::CVsd(result, d);
  if (v != n) {
    KyAno().AnoCom("Le Calcul de @" + KyNbCh::TexteNb(n) + "@ Abouti à un CVsd de @"_cp +
                       KyNbCh::TexteNb(v) + "@",
                   "MKsd");
  }
  return result;
}

}  // namespace

std::string KyNbCh::MKI(std::int16_t n) {
  auto v = static_cast<std::uint16_t>(n);
  std::string s(2, '\0');
  s[0] = static_cast<char>(v & 0xFF);
  s[1] = static_cast<char>(v >> 8);
  return s;
}

std::int16_t KyNbCh::CVI(std::string_view c) {
  if (c.empty()) return 0;
  unsigned v = Code(c, 0) + 256 * Code(c, c.size() - 1);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}

std::string KyNbCh::MKS(float n) { return MKsd(static_cast<double>(n), 3, kScaleSingle); }

std::string KyNbCh::MKD(double n) { return MKsd(n, 7, kScaleDouble); }

float KyNbCh::CVS(std::string_view c) { return static_cast<float>(CVsd(c, kScaleSingle)); }

double KyNbCh::CVD(std::string_view c) { return CVsd(c, kScaleDouble); }

double KyNbCh::CVsd(std::string_view c, double d) {
  if (c.empty()) return 0;
  int x = static_cast<int>(Code(c, c.size() - 1));
  double m = 0, w = 1;
  bool negative = false;
  if (c.size() <= 8) {
    // The mantissa as one integer (at most 7 bytes less the sign bit: below 2^55), converted
    // once: the same double as adding byte after byte, whose sums are exact until the last one.
    std::uint64_t n = 0;
    for (std::size_t i = c.size() - 1; i-- > 0;) {
      unsigned b = Code(c, i);
      if (i + 2 == c.size() && b > 127) {
        negative = true;
        b -= 128;
      }
      n = n << 8 | b;
    }
    m = static_cast<double>(n);
  } else {
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
      unsigned b = Code(c, i);
      if (i + 2 == c.size() && b > 127) {
        negative = true;
        b -= 128;
      }
      m += b * w;
      w *= 256;
    }
  }
  // 2^(x - 129) for x in 0..255 is a normal double: built from its exponent bits.
  const double p = std::bit_cast<double>(static_cast<std::uint64_t>(x - 129 + 1023) << 52);
  double v = p * (m / d + 1);
  if (negative) v = -v;
  return std::fabs(v) <= kSmallest ? 0.0 : v;
}

void KyNbCh::CNA(std::int64_t x, int g, std::string& a) {
  a.assign(g > 0 ? static_cast<std::size_t>(g) : 0, '\0');
  bool fits = x >= 0;
  for (int i = g - 1; i >= 0 && fits; --i) {
    a[static_cast<std::size_t>(i)] = static_cast<char>(x & 0xFF);
    x >>= 8;
  }
  if (!fits || x != 0) {
    KyAno ano;
    ano.Ano(53);
  }
}

std::string KyNbCh::CNA(std::int64_t x, int g) {
  std::string a;
  CNA(x, g, a);
  return a;
}

std::int32_t KyNbCh::FCan(std::string_view a) {
  std::uint32_t x = 0;
  for (std::size_t i = 0; i < a.size(); ++i) x = (x << 8) | Code(a, i);
  return static_cast<std::int32_t>(x);
}

void KyNbCh::CAN(std::string_view a, std::int32_t& n) { n = FCan(a); }

std::string KyNbCh::FRedNb(std::int32_t x) {
  if (x < 0) {
    KyAno ano;
    ano.AnoCom("Code Réduit d'un Nombre Négatif :@"_cp + TexteNb(x) + "@", "FRedNb");
  }
  std::string s;
  while (x != 0) {
    std::int32_t q = x / 250;
    int d = static_cast<int>(x - 250 * q) + 5;
    if (d == 44) d = 1;
    if (d == 91) d = 2;
    if (d == 93) d = 3;
    s.insert(s.begin(), static_cast<char>(d));
    x = q;
  }
  return s;
}

std::int32_t KyNbCh::FRecNb(std::string_view a) {
  std::int64_t x = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int c = static_cast<int>(Code(a, i));
    if (c == 1) c = 44;
    if (c == 2) c = 91;
    if (c == 3) c = 93;
    x = x * 250 + (c - 5);
    x = static_cast<std::int64_t>(static_cast<std::uint32_t>(x));  // stays within 32 bits
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(x));
}

}  // namespace ky
