// The formula evaluator: exact results rounded once with halves towards plus infinity, the
// syntax it accepts and refuses, and the messages of a failed computation.
#include <gtest/gtest.h>

#include <random>

#include "platform/base/cp1252.h"
#include "platform/formula/FormulaEvaluator.h"

namespace ky {
namespace {

TEST(FormulaEvaluatorTest, ComputesExactlyAndRoundsOnceAtTheEnd) {
  struct Case {
    const char* text;
    int decimals;
    const char* result;
  };
  const Case cases[] = {
      {"12+3", 0, "15"},
      {"100/6.55957", 2, "15.24"},
      {"1000/6.55957", 2, "152.45"},
      {"0.1+0.2", 14, "0.3"},  // exact: no binary remainder
      {"0.1+0.2-0.3", 2, "0.00"},
      {"10/3", 0, "3"},
      {"10/3", 3, "3.333"},
      {"2/3", 2, "0.67"},
      {"-2/3", 2, "-0.67"},
      {"5/2", 0, "3"},    // halves go up
      {"-5/2", 0, "-2"},  // towards plus infinity
      // A large result typed again computes to itself (the whole part is rounded apart).
      {"555555555225554535557815/6", 8, "92592592537592422592969.16666667"},
      {"92592592537592422592969.16666667", 8, "92592592537592422592969.16666667"},
      {"-92592592537592422592969.16666667", 8, "-92592592537592422592969.16666667"},
      {"0.125", 2, "0.13"},  // a half at the second decimal
      {"-0.125", 2, "-0.12"},
      {"-0.001", 2, "0.00"},  // zero never has a sign
      {"(1250-50)*0.196", 2, "235.20"},
      {"2*(3+4)*5", 0, "70"},
      {"-(2+3)", 0, "-5"},
      {"--4", 0, "4"},
      {"1 + 2 * 3", 0, "7"},  // blanks ignored, * before +
      {"7-2-1", 0, "4"},      // left to right
      {"64/4/2", 0, "8"},
      {".5+5.", 1, "5.5"},
      {"1.50", 3, "1.5"},  // other counts than 2 lose their trailing zeros
      {"3\xD7"
       "4",
       0, "12"},  // × and ÷ of CP1252
      {"12\xF7"
       "4",
       0, "3"},
      {"99999999999999.99+0.01", 2, "100000000000000.00"},
  };
  for (const Case& c : cases) {
    std::string message = "?";
    auto r = FormulaEvaluator::Evaluate(c.text, c.decimals, &message);
    ASSERT_TRUE(r.has_value()) << c.text << ": " << message;
    EXPECT_EQ(*r, c.result) << c.text;
    EXPECT_EQ(message, "") << c.text;
  }
}

TEST(FormulaEvaluatorTest, RefusesWhatItCannotReadOrCompute) {
  struct Case {
    const char* text;
    const std::string& message;
  };
  const Case cases[] = {
      {"", "Formule incorrecte"_cp},
      {"12+", "Formule incorrecte"_cp},
      {"(1+2", "Formule incorrecte"_cp},
      {"1+2)", "Formule incorrecte"_cp},
      {"1..2", "Formule incorrecte"_cp},
      {"1,5+1", "Formule incorrecte"_cp},
      {"abc", "Formule incorrecte"_cp},
      {"1e3", "Formule incorrecte"_cp},
      {".", "Formule incorrecte"_cp},
      {"1/0", "Division par zéro"_cp},
      {"1/(2-2)", "Division par zéro"_cp},
      {"99999999999999999999*99999999999999999999", "Nombre trop grand"_cp},
      {"1234567890123456789012345678901234567890", "Nombre trop grand"_cp},
  };
  for (const Case& c : cases) {
    std::string message;
    EXPECT_FALSE(FormulaEvaluator::Evaluate(c.text, 2, &message).has_value()) << c.text;
    EXPECT_EQ(message, c.message) << c.text;
  }
  // Parentheses nested deeper than the evaluator goes are refused, not a stack overflow.
  std::string deep = std::string(500, '(') + "1" + std::string(500, ')');
  EXPECT_FALSE(FormulaEvaluator::Evaluate(deep, 0).has_value());
  EXPECT_FALSE(FormulaEvaluator::Evaluate(std::string(2000, '-') + "1", 0).has_value());
}

TEST(FormulaEvaluatorTest, AnalyseThenCalculAsTheEntryCallsThem) {
  FormulaEvaluator f;
  std::string analysed, result;
  bool ok = false;
  f.AnalyseFormule(" 100 / 6.55957 ", analysed, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(analysed, "100/6.55957");
  f.CalculFormule(analysed, result, ok, 2);
  EXPECT_TRUE(ok);
  EXPECT_EQ(result, "15.24");

  // Well formed but not computable: the analysis accepts it, the computation refuses it.
  f.AnalyseFormule("4/0", analysed, ok);
  EXPECT_TRUE(ok);
  f.CalculFormule(analysed, result, ok, 2);
  EXPECT_FALSE(ok);
  EXPECT_EQ(result, "");
  EXPECT_EQ(f.Message(), "Division par zéro"_cp);

  f.AnalyseFormule("4+*2", analysed, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(f.Message(), "Formule incorrecte");

  // By name, arguments written back.
  std::vector<Value> args{Value(std::string("1+1")), Value(), Value()};
  EXPECT_TRUE(AsBool(f.CallByName("analyseformule", args)));
  std::vector<Value> calc{args[1], Value(), Value(), Value(std::int64_t{2})};
  EXPECT_TRUE(AsBool(f.CallByName("CalculFormule", calc)));
  EXPECT_EQ(AsText(calc[1]), "2.00");
}

// Sums and products of random cent amounts agree with integer arithmetic on cents.
TEST(FormulaEvaluatorTest, CentAmountsAgreeWithIntegerArithmetic) {
  std::mt19937 rng(20261214);
  std::uniform_int_distribution<long long> cents(-10000000, 10000000);
  auto text = [](long long c) {
    std::string s = c < 0 ? "-" : "";
    long long a = c < 0 ? -c : c;
    std::string frac = std::to_string(a % 100);
    if (frac.size() < 2) frac = "0" + frac;
    return s + std::to_string(a / 100) + "." + frac;
  };
  for (int i = 0; i < 300; ++i) {
    const long long a = cents(rng), b = cents(rng), k = cents(rng) % 1000;
    // (a + b) * k in cents, k a whole number.
    const long long expected = (a + b) * k;
    const std::string formula = "(" + text(a) + "+(" + text(b) + "))*(" + std::to_string(k) + ")";
    auto r = FormulaEvaluator::Evaluate(formula, 2);
    ASSERT_TRUE(r.has_value()) << formula;
    EXPECT_EQ(*r, text(expected)) << formula;
  }
}

}  // namespace
}  // namespace ky
