// Parsing and exact computation of number-field formulas. Values are fractions of two 128-bit
// integers kept in lowest terms; every operation checks for overflow, so a result is either
// exact or refused ("Nombre trop grand"), never silently wrong.
#include "platform/formula/FormulaEvaluator.h"

#include <algorithm>

#include "platform/base/cp1252.h"

namespace ky {
namespace {

using Int = __int128;

// Bounds the recursion, and so the call stack, on long runs of brackets or signs; both add one to
// the depth that Factor tests.
constexpr int kMaxDepth = 64;

// Thrown by every refusal and caught in this file. It holds only a pointer, so the message must
// outlive the throw: pass Fail no temporary string.
struct Failure {
  const std::string* message;
};

const std::string& Malformed() { return "Formule incorrecte"_cp; }
const std::string& ZeroDivide() { return "Division par zéro"_cp; }
const std::string& TooBig() { return "Nombre trop grand"_cp; }

[[noreturn]] void Fail(const std::string& m) { throw Failure{&m}; }

// The smallest 128-bit value, -2^127. The shift is done unsigned because 2^127 does not fit the
// signed type.
constexpr Int kIntMin = static_cast<Int>(static_cast<unsigned __int128>(1) << 127);

// |a|; the one value without an opposite is refused like any overflow.
Int Abs(Int a) {
  if (a == kIntMin) Fail(TooBig());
  return a < 0 ? -a : a;
}

// Euclid's algorithm on absolute values: 12 and 18 give 6. With one zero the result is the other
// value, and with two zeros it is 0.
Int Gcd(Int a, Int b) {
  a = Abs(a);
  b = Abs(b);
  while (b != 0) {
    Int t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// Like Add and Sub, uses the compiler's checked arithmetic: a plain signed overflow would be
// undefined behaviour, not a detectable error.
Int Mul(Int a, Int b) {
  Int r = 0;
  if (__builtin_mul_overflow(a, b, &r)) Fail(TooBig());
  return r;
}

Int Add(Int a, Int b) {
  Int r = 0;
  if (__builtin_add_overflow(a, b, &r)) Fail(TooBig());
  return r;
}

Int Sub(Int a, Int b) {
  Int r = 0;
  if (__builtin_sub_overflow(a, b, &r)) Fail(TooBig());
  return r;
}

// A fraction n / d with d > 0, in lowest terms.
struct Fraction {
  Int n = 0;
  Int d = 1;
};

// Brings any pair to the form the other operations rely on: the sign moves to the numerator, then
// the common divisor goes. 6 / -4 becomes -3 / 2, and 0 / 5 becomes 0 / 1.
Fraction Make(Int n, Int d) {
  if (d == 0) Fail(ZeroDivide());
  if (d < 0) {
    n = Mul(n, -1);
    d = Mul(d, -1);
  }
  const Int g = Gcd(n, d);
  if (g > 1) {
    n /= g;
    d /= g;
  }
  return {n, d};
}

// For 1/6 + 1/4, g is 2, da is 3 and db is 2: the numerator is 2 + 3 and the denominator 6 * 2,
// giving 5/12.
Fraction Plus(const Fraction& a, const Fraction& b) {
  // Over the least common denominator, to keep the intermediate values small.
  const Int g = Gcd(a.d, b.d);
  const Int da = a.d / g;
  const Int db = b.d / g;
  return Make(Add(Mul(a.n, db), Mul(b.n, da)), Mul(a.d, db));
}

// Changing the sign keeps the lowest terms, so Make is not needed.
Fraction Negate(const Fraction& a) { return {Mul(a.n, -1), a.d}; }

// Reducing before multiplying avoids overflows that the final result would not have. For 2/3 *
// 9/4, g1 is 2 and g2 is 3, which leaves 3/2 at once.
Fraction Times(const Fraction& a, const Fraction& b) {
  // Cross-reduced first: (a.n / g1) * (b.n / g2) / ((a.d / g2) * (b.d / g1)).
  const Int g1 = std::max<Int>(Gcd(a.n, b.d), 1);
  const Int g2 = std::max<Int>(Gcd(b.n, a.d), 1);
  return Make(Mul(a.n / g1, b.n / g2), Mul(a.d / g2, b.d / g1));
}

Fraction Divide(const Fraction& a, const Fraction& b) {
  if (b.n == 0) Fail(ZeroDivide());
  // Multiplies by the inverse; Make moves a negative sign of b.n back to the numerator.
  return Times(a, Make(b.d, b.n));
}

// floor(a / b) for b > 0.
Int FloorDiv(Int a, Int b) {
  // C++ division truncates towards zero, so an inexact negative quotient is one too high: -7 / 2
  // gives -3, corrected to -4.
  Int q = a / b;
  if ((a % b) != 0 && a < 0) --q;
  return q;
}

// Recursive descent: Expression handles sums of Terms, Term products of Factors, and Factor signs,
// brackets and numbers. With compute_ false the same grammar is walked without arithmetic on
// fractions, so a division by zero goes unnoticed, but a number too long is still refused. The
// text is only viewed and must outlive the parser, which serves for one Run.
class Parser {
 public:
  Parser(std::string_view text, bool compute) : s_(text), compute_(compute) {}

  Fraction Run() {
    if (s_.empty()) Fail(Malformed());
    Fraction v = Expression(0);
    // Anything left over, such as the bracket in "2)", makes the whole formula malformed.
    if (p_ != s_.size()) Fail(Malformed());
    return v;
  }

 private:
  bool At(char c) const { return p_ < s_.size() && s_[p_] == c; }
  bool AtAny(char a, char b) const { return At(a) || At(b); }

  Fraction Expression(int depth) {
    Fraction v = Term(depth);
    // The loop applies operators from left to right: "8-3-2" is 3.
    while (At('+') || At('-')) {
      const bool minus = s_[p_++] == '-';
      Fraction w = Term(depth);
      if (compute_) v = Plus(v, minus ? Negate(w) : w);
    }
    return v;
  }

  Fraction Term(int depth) {
    Fraction v = Factor(depth);
    // Bytes D7 and F7 are the multiplication and division signs in code page 1252.
    while (AtAny('*', '\xD7') || AtAny('/', '\xF7')) {
      const bool divide = At('/') || At('\xF7');
      ++p_;
      Fraction w = Factor(depth);
      if (compute_) v = divide ? Divide(v, w) : Times(v, w);
    }
    return v;
  }

  Fraction Factor(int depth) {
    if (depth > kMaxDepth) Fail(Malformed());
    // A sign may precede any factor, so "2*-3" is accepted.
    if (At('+') || At('-')) {
      const bool minus = s_[p_++] == '-';
      Fraction v = Factor(depth + 1);
      return compute_ && minus ? Negate(v) : v;
    }
    if (At('(')) {
      ++p_;
      Fraction v = Expression(depth + 1);
      if (!At(')')) Fail(Malformed());
      ++p_;
      return v;
    }
    return Number();
  }

  // "12.50" is read as 1250 / 100 and reduced to 25 / 2. ".5" and "5." are accepted; a point
  // without digits is not.
  Fraction Number() {
    Int n = 0, d = 1;
    int digits = 0;
    bool point = false;
    for (; p_ < s_.size(); ++p_) {
      const char c = s_[p_];
      if (c == '.') {
        if (point) Fail(Malformed());
        point = true;
      } else if (c >= '0' && c <= '9') {
        ++digits;
        n = Add(Mul(n, 10), c - '0');
        if (point) d = Mul(d, 10);
      } else {
        break;
      }
    }
    if (digits == 0) Fail(Malformed());
    return compute_ ? Make(n, d) : Fraction{};
  }

  std::string_view s_;
  bool compute_;
  std::size_t p_ = 0;
};

// Blanks go everywhere, even inside a number: "1 000" becomes "1000".
std::string WithoutBlanks(std::string_view text) {
  std::string s;
  for (char c : text) {
    if (c != ' ' && c != '\t') s += c;
  }
  return s;
}

// The value rounded to `decimals` decimals, halves towards plus infinity, as text.
std::string Format(const Fraction& v, int decimals) {
  Int scale = 1;
  for (int i = 0; i < decimals; ++i) scale = Mul(scale, 10);
  // floor(v * scale + 1/2) = floor((2 n scale + d) / (2 d)). When 2 n scale does not fit, the
  // whole part is taken apart: then only the result itself must fit, so that any result, typed
  // again, computes to itself.
  Int q = 0;
  try {
    // 5/2 with no decimals gives (10 + 2) / 4 = 3, and -5/2 gives (-10 + 2) / 4 = -2.
    q = FloorDiv(Add(Mul(Mul(v.n, scale), 2), v.d), Mul(v.d, 2));
  } catch (const Failure&) {
    const Int whole = FloorDiv(v.n, v.d);
    const Int rem = Sub(v.n, Mul(whole, v.d));  // 0 <= rem < d
    // An overflow here is no longer caught locally and reaches Evaluate as a refusal.
    q = Add(Mul(whole, scale), FloorDiv(Add(Mul(Mul(rem, scale), 2), v.d), Mul(v.d, 2)));
  }
  // Digits are produced from the right and padded so that one stands before the point: 5 with two
  // decimals becomes "005", then "0.05".
  Int a = Abs(q);
  std::string digits;
  do {
    digits += static_cast<char>('0' + static_cast<int>(a % 10));
    a /= 10;
  } while (a != 0);
  while (static_cast<int>(digits.size()) <= decimals) digits += '0';
  std::reverse(digits.begin(), digits.end());
  std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
  std::string frac = digits.substr(whole.size());
  // Two decimals are kept in full, as in "1.50"; other settings drop trailing zeros.
  if (decimals != 2) {
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
  }
  // The sign follows the rounded value, so -0.001 with two decimals gives "0.00".
  std::string out = q < 0 ? "-" : "";
  out += whole;
  if (!frac.empty()) out += "." + frac;
  return out;
}

}  // namespace

// Checks the form only: "1/0" passes here and fails in CalculFormule. Analyse receives the text
// without blanks even when it is refused, and message_ keeps the reason, or is emptied on success.
void FormulaEvaluator::AnalyseFormule(const std::string& Texte, std::string& Analyse, bool& Ok) {
  Analyse = WithoutBlanks(Texte);
  try {
    Parser(Analyse, false).Run();
    message_.clear();
    Ok = true;
  } catch (const Failure& f) {
    message_ = *f.message;
    Ok = false;
  }
}

void FormulaEvaluator::CalculFormule(const std::string& Analyse, std::string& Resultat, bool& Ok,
                                     int Decimales) {
  auto r = Evaluate(Analyse, Decimales, &message_);
  Ok = r.has_value();
  Resultat = Ok ? *r : std::string();
}

std::optional<std::string> FormulaEvaluator::Evaluate(std::string_view text, int decimals,
                                                      std::string* message) {
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  try {
    // The local copy must live until Run returns, because the parser only views it.
    const std::string s = WithoutBlanks(text);
    std::string out = Format(Parser(s, true).Run(), decimals);
    if (message != nullptr) message->clear();
    return out;
  } catch (const Failure& f) {
    if (message != nullptr) *message = *f.message;
    return std::nullopt;
  }
}

const MemberTable& FormulaEvaluator::Members() const {
  static const MemberTable table = [] {
    MemberTable m;
    m.Method<FormulaEvaluator>("AnalyseFormule", [](FormulaEvaluator& f, std::span<Value> a) {
      if (a.empty()) throw KyError(kErrBadArgument, "Argument manquant", "AnalyseFormule");
      std::string analysed;
      bool ok = false;
      f.AnalyseFormule(AsText(a[0]), analysed, ok);
      if (a.size() > 1) a[1] = analysed;
      if (a.size() > 2) a[2] = ok;
      return Value(ok);
    });
    // The fourth argument, the number of decimals, is an input placed after the two results;
    // without it kMaxDecimals applies.
    m.Method<FormulaEvaluator>("CalculFormule", [](FormulaEvaluator& f, std::span<Value> a) {
      if (a.empty()) throw KyError(kErrBadArgument, "Argument manquant", "CalculFormule");
      std::string result;
      bool ok = false;
      f.CalculFormule(AsText(a[0]), result, ok,
                      a.size() > 3 ? static_cast<int>(AsLong(a[3])) : kMaxDecimals);
      if (a.size() > 1) a[1] = result;
      if (a.size() > 2) a[2] = ok;
      return Value(ok);
    });
    return m;
  }();
  return table;
}

}  // namespace ky
