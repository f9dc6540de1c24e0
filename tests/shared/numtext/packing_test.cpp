// Packed numbers: byte layouts, round trips and the refusals.
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

#include "platform/base/cp1252.h"
#include "shared/numtext/numtext_fixture.h"

namespace ky::testing_numtext {
namespace {

using NumtextPacking = NumtextTest;

// A packed real holds the mantissa low byte first, then the exponent plus 129 in the last byte;
// the leading 1 of the mantissa is not stored. 12.5 is 1.5625 * 2^3, so the exponent byte is 132
// (84) and 0.5625 * 2^23 gives 00 00 48. MKD scales by 36028797018964000, which is 2^55 + 32, not
// 2^55: for 1.5 the half of it is 2^54 + 16, hence the low byte 10. Files depend on that odd byte,
// so a cleaner power of two would change them.
TEST_F(NumtextPacking, WorkedRealsByteForByte) {
  struct Case {
    double value;
    const char* mks;  // nullptr: not checked
    const char* mkd;
  } cases[] = {
      {0, "00 00 00 00", "00 00 00 00 00 00 00 00"},
      {1, "00 00 00 81", "00 00 00 00 00 00 00 81"},
      {-1, "00 00 80 81", "00 00 00 00 00 00 80 81"},
      {0.5, "00 00 00 80", "00 00 00 00 00 00 00 80"},
      {1.5, "00 00 40 81", "10 00 00 00 00 00 40 81"},
      {-2.5, "00 00 A0 82", "08 00 00 00 00 00 A0 82"},
      {12.5, "00 00 48 84", "10 00 00 00 00 00 48 84"},
      {100, "00 00 48 87", "10 00 00 00 00 00 48 87"},
      {1024, "00 00 00 8B", "00 00 00 00 00 00 00 8B"},
      {0.1, "CD CC 4C 7D", "E4 CC CC CC CC CC 4C 7D"},
      {0.01, "0A D7 23 7A", "E0 A3 70 3D 0A D7 23 7A"},
      {123.45, "66 E6 76 87", "84 66 66 66 66 E6 76 87"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(nb.MKS(static_cast<float>(c.value))), c.mks) << c.value;
    EXPECT_EQ(Hex(nb.MKD(c.value)), c.mkd) << c.value;
    EXPECT_EQ(nb.CVD(Bytes(c.mkd)), c.value);
    EXPECT_EQ(nb.CVS(Bytes(c.mks)), static_cast<float>(c.value));
  }
}

TEST_F(NumtextPacking, IntegersLowByteFirst) {
  EXPECT_EQ(Hex(nb.MKI(1)), "01 00");
  // 300 is 1 * 256 + 44, so 2C comes first; negatives are in two's complement.
  EXPECT_EQ(Hex(nb.MKI(300)), "2C 01");
  EXPECT_EQ(Hex(nb.MKI(-1)), "FF FF");
  EXPECT_EQ(Hex(nb.MKI(-32768)), "00 80");
  for (int v : {0, 1, 255, 256, 300, 32767, -1, -300, -32768}) {
    EXPECT_EQ(nb.CVI(nb.MKI(static_cast<std::int16_t>(v))), v);
  }
  EXPECT_EQ(nb.CVI(Bytes("02")), 2 + 256 * 2);  // one byte counts as low and high
}

TEST_F(NumtextPacking, EmptyFieldReadsAsZero) {
  EXPECT_EQ(nb.CVI(""), 0);
  EXPECT_EQ(nb.CVD(""), 0.0);
  EXPECT_EQ(nb.CVS(""), 0.0f);
  // Eight zero bytes need the lower limit to read as zero: the formula alone gives 2^-129, about
  // 1.5E-39.
  EXPECT_EQ(nb.CVD(Bytes("00 00 00 00 00 00 00 00")), 0.0);
  EXPECT_EQ(nb.CVD(Bytes("00 00 00 00 00 00 00 02")), 0.0);  // below 3.4E-38
}

TEST_F(NumtextPacking, NegativeDiffersOnlyInTheSignBit) {
  for (double v : {1.5, 0.01, 123.45, 99999999.99, 3e-30}) {
    std::string p = nb.MKD(v), n = nb.MKD(-v);
    // The mantissa fills only seven bits of the byte before the exponent; the eighth is the sign,
    // so setting it must turn the packed v into the packed -v.
    p[6] = static_cast<char>(static_cast<unsigned char>(p[6]) | 0x80);
    EXPECT_EQ(p, n) << v;
  }
}

TEST_F(NumtextPacking, EveryTwoDecimalAmountRoundTrips) {
  std::mt19937_64 rng(20261214);
  std::uniform_int_distribution<std::int64_t> cents(-10'000'000'000'000, 10'000'000'000'000);
  // ASSERT_EQ returns from the lambda only, so the loops go on to the next amounts after a
  // failure. Amounts are built as whole cents divided by 100, the double nearest to the decimal
  // text.
  auto check = [&](std::int64_t k) {
    double v = static_cast<double>(k) / 100;
    ASSERT_EQ(nb.CVD(nb.MKD(v)), v) << k;
  };
  for (std::int64_t k = -20000; k <= 20000; ++k) check(k);
  for (int i = 0; i < 100000; ++i) check(cents(rng));
  check(10'000'000'000'000);
  check(-10'000'000'000'000);
}

// Any bytes read back as the format's formula gives them, byte after byte in doubles.
TEST_F(NumtextPacking, AnyBytesReadAsTheFormulaSays) {
  // Value = 2^(x - 129) * (m / d + 1), negated by the sign bit. For 00 00 48 84, x is 132, m is
  // 4718592 and m / d is 0.5625, giving 8 * 1.5625 = 12.5.
  auto formula = [](const std::string& c, double d) {
    const int x = static_cast<unsigned char>(c.back());
    double m = 0, w = 1;
    bool negative = false;
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
      unsigned b = static_cast<unsigned char>(c[i]);
      if (i + 2 == c.size() && b > 127) {
        negative = true;
        b -= 128;
      }
      // Seven bytes can carry 55 bits and a double holds 53, so the sum may round. Adding from the
      // low byte up fixes how it rounds, and CVD has to agree to the last bit.
      m += b * w;
      w *= 256;
    }
    double v = std::ldexp(1.0, x - 129) * (m / d + 1);
    if (negative) v = -v;
    return std::fabs(v) <= 3.4E-38 ? 0.0 : v;
  };
  std::mt19937_64 gen(9231);
  KyNbCh nb;
  for (int k = 0; k < 200000; ++k) {
    std::string c(k % 2 == 0 ? 8 : 4, '\0');
    for (char& b : c) b = static_cast<char>(gen() & 0xFF);
    if (k % 7 == 0) c[c.size() - 2] = static_cast<char>(0xFF);  // the top mantissa bits all set
    if (c.size() == 8) {
      ASSERT_EQ(nb.CVD(c), formula(c, 36028797018964000.0)) << k;
    } else {
      ASSERT_EQ(nb.CVS(c), static_cast<float>(formula(c, 8388608.0))) << k;
    }
  }
}

TEST_F(NumtextPacking, EverySingleRoundTrips) {
  std::mt19937 rng(7);
  int done = 0;
  while (done < 100000) {
    std::uint32_t bits = rng();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    // Left out are NaN and infinities, magnitudes that read back as zero, and those near 2^127,
    // where the exponent would pass 255. They are not counted in done, so 100000 usable values are
    // really tried.
    if (!std::isfinite(f) || std::fabs(f) <= 3.4e-38f || std::fabs(f) >= 1.7e38f) continue;
    ASSERT_EQ(nb.CVS(nb.MKS(f)), f) << bits;
    ++done;
  }
  // These whole numbers lie above 2^23 and use all 24 bits of a single, so a lost low mantissa bit
  // would show.
  for (std::int32_t w = 16777215; w > 16000000; w -= 997) {
    ASSERT_EQ(nb.CVS(nb.MKS(static_cast<float>(w))), static_cast<float>(w));
  }
  EXPECT_EQ(nb.CVS(nb.MKS(16777215.0f)), 16777215.0f);
}

// The packer as the stored files were first written: the exponent from a rounded logarithm.
// Returns nothing for the values it refused.
std::optional<std::string> FirstPacker(double n, int l, double d) {
  if (n == 0) return std::string(static_cast<std::size_t>(l) + 1, '\0');
  double e = std::log(std::fabs(n)) / 0.693147180559945;
  e = KyNbCh::FA(e, KyNbCh::NbDecNb(e));
  double x = std::floor(e) + 129;
  // The exponent must fit one byte. If the logarithm was rounded up past a power of two, x is one
  // too high and m below turns negative.
  if (x < 0 || x > 255) return std::nullopt;
  double m = (std::fabs(n) / std::pow(2.0, x - 129) - 1) * d;
  std::string s;
  for (int i = 0; i < l; ++i) {
    double q = std::floor(m / 256);
    double r = std::nearbyint(m - 256 * q);
    // A remainder that rounds up to 256 has no byte, and nothing here carries it into the next
    // one, so the value is refused.
    if (r < 0 || r > 255) return std::nullopt;
    s += static_cast<char>(r);
    m = q;
  }
  // Something is left over when the mantissa needs more than l bytes, or when it was negative:
  // floor then keeps q at -1 to the end.
  if (m != 0) return std::nullopt;
  if (n < 0) {
    int top = static_cast<unsigned char>(s[l - 1]) + 128;
    if (top > 255) return std::nullopt;
    s[l - 1] = static_cast<char>(top);
  }
  s += static_cast<char>(x);
  // Last guard: bytes that do not read back as exactly n are refused, so a returned text is always
  // exact.
  if (KyNbCh::CVsd(s, d) != n) return std::nullopt;
  return s;
}

TEST_F(NumtextPacking, JustBelowAPowerOfTwoPacksAsTheFirstPackerDid) {
  const double d = 36028797018964000.0;
  int refused_first = 0;
  for (int k = -60; k <= 60; ++k) {
    double p = std::ldexp(1.0, k);
    double below = p, above = p;
    for (int step = 0; step < 60; ++step) {
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, 1e300);
      for (double v : {below, -below, above, -above}) {
        // A refusal would leave MKD as a thrown Ended, which nothing catches here, and fail the
        // test.
        std::string ours = nb.MKD(v);  // never an anomaly
        auto first = FirstPacker(v, 7, d);
        if (first) {
          ASSERT_EQ(Hex(ours), Hex(*first)) << v;
        } else {
          ++refused_first;
        }
        // Within the last four doubles below the power the format has no exact form.
        if (step >= 4 || v == above || v == -above) {
          ASSERT_EQ(nb.CVD(ours), v) << v;
        } else {
          // The difference between v and its neighbour towards zero is one unit in the last place,
          // so up to four units of error are allowed.
          ASSERT_LE(std::fabs(nb.CVD(ours) - v), 4 * std::fabs(std::nextafter(v, 0.0) - v));
        }
      }
    }
  }
  EXPECT_GT(refused_first, 1000);  // the values the first packer could not pack
  // One unit below 2 has no exact form: it packs as 2, the nearest value the format holds.
  EXPECT_EQ(Hex(nb.MKD(1.9999999999999998)), "00 00 00 00 00 00 00 82");
  EXPECT_EQ(Hex(nb.MKD(-3.9999999999999996)), "00 00 00 00 00 00 80 83");
  // Four units below it is the largest mantissa, and exact.
  const double four_below = 2 - std::ldexp(1.0, -50);
  // Scaling this mantissa comes to 2^55 in doubles, one more than the 55 bits hold, so the bytes
  // stand at 2^55 - 1. Adding them up in doubles rounds to 2^55 again, and dividing by 2^55 + 32
  // gives 1 - 2^-50: the value returns exactly.
  EXPECT_EQ(Hex(nb.MKD(four_below)), "FF FF FF FF FF FF 7F 81");
  EXPECT_EQ(nb.CVD(nb.MKD(four_below)), four_below);
}

TEST_F(NumtextPacking, SameBytesAsTheFirstPackerOnOrdinaryValues) {
  const double d = 36028797018964000.0;
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> mant(1.0, 2.0);
  std::uniform_int_distribution<int> ex(-120, 120);
  for (int i = 0; i < 50000; ++i) {
    double v = std::ldexp(mant(rng), ex(rng)) * (i % 2 ? -1 : 1);
    auto first = FirstPacker(v, 7, d);
    if (first) {
      ASSERT_EQ(Hex(nb.MKD(v)), Hex(*first)) << v;
    }
    auto first4 = FirstPacker(static_cast<float>(v), 3, 8388608.0);
    if (first4) {
      ASSERT_EQ(Hex(nb.MKS(static_cast<float>(v))), Hex(*first4)) << v;
    }
  }
}

TEST_F(NumtextPacking, RefusedMagnitudes) {
  EXPECT_EQ(Anomaly([&] { nb.MKD(1e300); }),
            "Dépassement de Capacité dans le Compactage de :@ 1E+300 => Exposant = "
            " 1125#~ Dans ~@MKsd@."_cp);
  // 2^127 needs exponent byte 127 + 129 = 256, the first one that does not fit.
  EXPECT_NE(Anomaly([&] { nb.MKD(-std::ldexp(1.0, 127)); }).find("MKsd"), std::string::npos);
  // Written, but below the smallest magnitude read back.
  EXPECT_EQ(Anomaly([&] { nb.MKD(1e-38); }),
            "Le Calcul de @ 1E-38@ Abouti à un CVsd de @ 0@#~ Dans ~@MKsd@."_cp);
  EXPECT_NE(Anomaly([&] { nb.MKD(std::numeric_limits<double>::infinity()); }), "");
}

TEST_F(NumtextPacking, WholeNumbersMostSignificantFirst) {
  EXPECT_EQ(Hex(nb.CNA(300, 3)), "00 01 2C");
  EXPECT_EQ(Hex(nb.CNA(16777215, 3)), "FF FF FF");
  EXPECT_EQ(Hex(nb.CNA(0, 2)), "00 00");
  std::string a;
  nb.CNA(65536, 4, a);
  EXPECT_EQ(Hex(a), "00 01 00 00");
  EXPECT_EQ(nb.FCan(Bytes("FF FF FF")), 16777215);
  EXPECT_EQ(nb.FCan(Bytes("00 01 2C")), 300);
  EXPECT_EQ(nb.FCan(""), 0);
  std::int32_t n = -1;
  nb.CAN(Bytes("01 00 00"), n);
  EXPECT_EQ(n, 65536);
  const std::string ano53 = "Une Anomalie No : 53 à été Constatée Dans le Module K.Y"_cp;
  // 2^24 is one more than three bytes hold; it is refused, not cut to its low bytes.
  EXPECT_EQ(Anomaly([&] { nb.CNA(16777216, 3); }), ano53);
  EXPECT_EQ(Anomaly([&] { nb.CNA(-1, 3); }), ano53);
}

// A code is the number in base 250, highest digit first, a digit n being the byte n + 5. Digits
// 39, 86 and 88 would give the comma and the square brackets, so they become 01, 02 and 03. 12345
// is 49 * 250 + 95, hence 36 64. Zero is the empty text.
TEST_F(NumtextPacking, ReducedNumberCodes) {
  struct Case {
    std::int32_t value;
    const char* code;
  } cases[] = {{0, ""},        {1, "06"},        {39, "01"},
               {86, "02"},     {88, "03"},       {249, "FE"},
               {250, "06 05"}, {12345, "36 64"}, {16777215, "06 17 71 DC"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(nb.FRedNb(c.value)), c.code) << c.value;
    EXPECT_EQ(nb.FRecNb(Bytes(c.code)), c.value);
  }
  std::mt19937 rng(1);
  std::uniform_int_distribution<std::int32_t> any(0, std::numeric_limits<std::int32_t>::max());
  for (int i = 0; i < 100000; ++i) {
    std::int32_t x = i == 0 ? std::numeric_limits<std::int32_t>::max() : any(rng);
    std::string code = nb.FRedNb(x);
    // The length 6 is needed because the set contains a zero byte, which would otherwise end the
    // literal. With these six bytes barred, 250 remain for digits.
    ASSERT_EQ(code.find_first_of(std::string(",[]\0\x04\xFF", 6)), std::string::npos) << x;
    ASSERT_EQ(nb.FRecNb(code), x);
  }
  EXPECT_NE(Anomaly([&] { nb.FRedNb(-1); }).find("FRedNb"), std::string::npos);
}

}  // namespace
}  // namespace ky::testing_numtext
