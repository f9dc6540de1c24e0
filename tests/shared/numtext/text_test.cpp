// Number text, rounding, fixed-width fields and the checks of typed numbers.
#include "platform/base/cp1252.h"
#include "shared/numtext/numtext_fixture.h"

namespace ky::testing_numtext {
namespace {

using NumtextNumbers = NumtextTest;

// The text keeps a leading blank where a negative number has its minus, so 42 gives " 42", and
// -0.0 reads as plain zero. Fifteen significant digits are kept; the exponent form takes over at
// 1E+15 on one side and shows at 1.5E-05 on the other, while 0.0001 is still written out.
TEST_F(NumtextNumbers, TexteNbForms) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{42, " 42"},
               {-3, "-3"},
               {0, " 0"},
               {-0.0, " 0"},
               {123.45, " 123.45"},
               {1.0 / 3, " 0.333333333333333"},
               {-2.5, "-2.5"},
               {1e15, " 1E+15"},
               {-1.23456789012345678e17, "-1.23456789012346E+17"},
               {999999999999999, " 999999999999999"},
               {0.0001, " 0.0001"},
               {1.5e-5, " 1.5E-05"},
               {1e300, " 1E+300"}};
  for (const auto& c : cases) EXPECT_EQ(nb.TexteNb(c.value), c.text) << c.value;
  EXPECT_EQ(nb.TexteNb(42), " 42");
  EXPECT_EQ(nb.TexteNb(std::int16_t{-7}), "-7");
  // The 5 matches the characters after the point in "1.5E-05", that is "5E-05"; 0.000015 written
  // out would have six decimals.
  EXPECT_EQ(nb.NbDecNb(1.5e-5), 5);
  EXPECT_EQ(nb.NbDecNb(123.45), 2);
  // Trailing zeros count as decimals, the blanks around the number do not.
  EXPECT_EQ(nb.NbDec(" 12.500 "), 3);
  EXPECT_EQ(nb.NbDec("12"), 0);
}

// Halves go towards plus infinity, not away from zero: 2.5 gives 3 but -2.5 gives -2. A negative
// nd rounds left of the point, so 1234.5 at -1 gives 1230.
TEST_F(NumtextNumbers, RoundingHalvesGoUp) {
  struct Case {
    double y;
    int nd;
    double expected;
  } cases[] = {{2.5, 0, 3},           {-2.5, 0, -2}, {-0.125, 2, -0.12},      {0.125, 2, 0.13},
               {-0.5, 0, 0},          {0.5, 0, 1},   {1234.5678, 2, 1234.57}, {1234.5, -1, 1230},
               {1.23456, 20, 1.23456}};
  for (const auto& c : cases) EXPECT_EQ(nb.FA(c.y, c.nd), c.expected) << c.y << " " << c.nd;
  EXPECT_EQ(nb.FA(2.345), 2.35);
  std::int16_t nd = 20;
  EXPECT_EQ(nb.FA(1.23456, nd), 1.23456);
  // The call lowers the caller's own variable from 20 to 14, so a variable passed here may not
  // keep its value.
  EXPECT_EQ(nd, 14);
}

TEST_F(NumtextNumbers, EqualityAtTheCent) {
  // In doubles 0.29 * 100 is 28.999999999999996: cutting instead of rounding would give 28 and
  // make both amounts equal.
  EXPECT_FALSE(nb.Egal(0.28, 0.29, 2));
  EXPECT_FALSE(nb.Egal(0.56, 0.57, 2));
  EXPECT_FALSE(nb.Egal(2.00, 2.01, 2));
  EXPECT_TRUE(nb.Egal(2.001, 2.004, 2));
  EXPECT_TRUE(nb.Egal(0.1 + 0.2, 0.3, 2));
  // No two neighbouring cents compare equal.
  for (int k = 0; k < 100000; ++k) {
    ASSERT_FALSE(nb.Egal(k / 100.0, (k + 1) / 100.0, 2)) << k;
    // The division and the product may differ in their last bits for the same cent, and must still
    // compare equal.
    ASSERT_TRUE(nb.Egal(k / 100.0, k * 0.01, 2)) << k;
  }
  EXPECT_TRUE(nb.Zero(0.004));
  EXPECT_FALSE(nb.Zero(0.005));
  // Rounding decides: -0.005 goes up to zero, whereas 0.005 goes up to 0.01.
  EXPECT_TRUE(nb.Zero(-0.005));
  EXPECT_FALSE(nb.Zero(-0.006));
  EXPECT_TRUE(nb.Zero(0.4, 0));
}

// Zeros are filled in at two decimals only: 12.3 gives "12.30" at 2 but "12.3" at 3. A value
// rounded to zero loses its minus, and nd 10 gives an exponent form with D.
TEST_F(NumtextNumbers, ChaiNumAndChaineNb) {
  struct Case {
    double n;
    int nd;
    const char* text;
  } cases[] = {{0, 2, "0.00"},         {0, 3, "0"},
               {-0.004, 2, "0.00"},    {0.05, 2, "0.05"},
               {-7.25, 1, "-7.2"},     {7.25, 1, "7.3"},
               {1234.5, 0, "1235"},    {1, 1, "1"},
               {12.3, 2, "12.30"},     {12.3, 3, "12.3"},
               {100, 0, "100"},        {-0.5, 2, "-0.50"},
               {12.5, 10, " 12.5D+0"}, {1234567.891, 2, "1234567.89"}};
  for (const auto& c : cases) {
    std::string x;
    nb.ChaiNum(c.n, c.nd, x);
    EXPECT_EQ(x, c.text) << c.n << " " << c.nd;
  }
  EXPECT_EQ(nb.ChaineNb(3.14159), "3");
  EXPECT_EQ(nb.ChaineNb(3.14159, 3), "3.142");
}

TEST_F(NumtextNumbers, FormatNumGroupsWhileRoomRemains) {
  struct Case {
    double n;
    // f is the whole width, sign and blanks included; esp asks for blanks between thousands.
    // 1234567.5 needs 12 characters fully grouped, so at 11 only the rightmost blank is kept, and
    // at 10 none.
    int nd, f;
    bool esp;
    std::string text;
  } cases[] = {{1234.5, 2, 15, true, "       1 234.50"},
               {-1234567.5, 2, 15, true, "  -1 234 567.50"},
               {1234567.5, 2, 11, true, "1234 567.50"},
               {1234567.5, 2, 10, true, "1234567.50"},
               {0, 3, 8, true, "   0.000"},
               {1234567, 0, 15, true, "      1 234 567"},
               {0.5, 2, 6, true, "  0.50"},
               {1234.5, 2, 10, false, "   1234.50"},
               {-0.25, 1, 5, true, " -0.2"}};
  for (const auto& c : cases) {
    EXPECT_EQ(nb.FormatNum(c.n, c.nd, c.f, c.esp), c.text) << c.n;
    std::string x;
    nb.FormNum(c.n, c.nd, c.f, c.esp, x);
    EXPECT_EQ(x, c.text);
  }
  // Left out, the arguments stand for two decimals, width 15 and grouping.
  EXPECT_EQ(nb.FormatNum(1234.5), "       1 234.50");
  EXPECT_EQ(nb.NbExcel(1234.5, 2), "       1 234,50");
  EXPECT_EQ(Anomaly([&] { nb.FormatNum(1, 10); }),
            "Une Anomalie No : 71 à été Constatée Dans le Module K.Y"_cp);
  // Even ungrouped, -12345.50 takes 9 characters for 8: the call raises an anomaly instead of
  // cutting the number.
  EXPECT_EQ(Anomaly([&] { nb.FormatNum(-12345.5, 2, 8); }),
            "@ 9@ Max @ 8-12345.50<---|@#~ Dans ~@FormatNum@.");
}

TEST_F(NumtextNumbers, FixedWidthFields) {
  EXPECT_EQ(nb.FCG("ABC", 5), "ABC  ");
  // The third argument allows the cut; without it, a text too long is an anomaly.
  EXPECT_EQ(nb.FCG("ABCDEF", 3, true), "ABC");
  EXPECT_EQ(nb.FCD("7", 3), "  7");
  EXPECT_EQ(
      Anomaly([&] { nb.FCG("ABCDEF", 3); }),
      "Cadrage à Gauche de :@ 6@ Caractères sur@ 3@ Demandés @ABCDEF<---|@#~ Dans ~@FCG@."_cp);
  EXPECT_EQ(Anomaly([&] { nb.FCD("ABCD", 2); }),
            "Cadrage à Droite de :@ 4@ Caractères sur@ 2@ Demandés @ABCD<---|@#~ Dans ~@FCD@."_cp);
  std::string v = "XXXXX";
  // The variable's present length, here 5, is the width of the field, so it must be sized
  // beforehand.
  nb.AffVarTamp(v, "ab");
  EXPECT_EQ(v, "ab   ");
  EXPECT_NE(Anomaly([&] { nb.AffVarTamp(v, "abcdef"); }).find("@FCG@"), std::string::npos);

  EXPECT_EQ(nb.FZeroDev(42, 6), "000042");
  EXPECT_EQ(nb.FZeroDev(0, 3), "000");
  EXPECT_EQ(nb.FZeroDev(123, 3), "123");
  // One anomaly number covers three refusals: too many digits, a negative value, and a width of
  // 15.
  const std::string ano63 = "Une Anomalie No : 63 à été Constatée Dans le Module K.Y"_cp;
  EXPECT_EQ(Anomaly([&] { nb.FZeroDev(1234, 3); }), ano63);
  EXPECT_EQ(Anomaly([&] { nb.FZeroDev(-1, 3); }), ano63);
  EXPECT_EQ(Anomaly([&] { nb.FZeroDev(1, 15); }), ano63);

  EXPECT_EQ(nb.FZeroDevChaine("12", 5), "00012");
  EXPECT_EQ(Anomaly([&] { nb.FZeroDevChaine("1234", 3); }),
            "Format Supérieur :@ 4@ à Celui Demandé :@ 3#~ Dans ~@FZeroDevC@."_cp);
  // Blanks inside the text go too before zeros fill the right; a longer text is cut without an
  // anomaly.
  EXPECT_EQ(nb.ZeroDroit("1 23  ", 5), "12300");
  EXPECT_EQ(nb.ZeroDroit("123456", 4), "1234");
}

// nd is the most decimals allowed. Empty text, a lone "-" and a lone "." pass, so acceptance
// doesn't prove that a digit was typed.
TEST_F(NumtextNumbers, TypedNumberChecks) {
  struct Case {
    const char* x;
    int nd;
    bool ok;
  } cases[] = {{"12.34", 2, true},  {"12.345", 2, false}, {"12.", 0, true},  {"1.2.3", 5, false},
               {"-12.50", 2, true}, {"1 000", 2, false},  {"+5", 2, false},  {"", 2, true},
               {"-", 2, true},      {".", 0, true},       {"12a", 2, false}, {"7  ", 0, true}};
  for (const auto& c : cases) EXPECT_EQ(nb.VerifNum(std::string_view(c.x), c.nd), c.ok) << c.x;
  std::string x = "12.5 \t";
  bool cn = false;
  // VerNum also strips the trailing blank and tab from the caller's string.
  nb.VerNum(x, 1, cn);
  EXPECT_TRUE(cn);
  EXPECT_EQ(x, "12.5");
  nb.VerNumForm("0123", cn);
  EXPECT_TRUE(cn);
  // The point is refused here, unlike in VerifNum.
  nb.VerNumForm("01.3", cn);
  EXPECT_FALSE(cn);
  nb.VerNumForm("", cn);
  EXPECT_TRUE(cn);
  // One digit anywhere is enough.
  EXPECT_TRUE(nb.OccNb("ab3"));
  EXPECT_FALSE(nb.OccNb(""));
  EXPECT_FALSE(nb.OccNb("abc"));
  EXPECT_EQ(nb.Puis(10, 3), 1000);
}

}  // namespace
}  // namespace ky::testing_numtext
