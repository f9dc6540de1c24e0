// Number text, the rounding of money, fixed-width fields and the checks of typed numbers.
// Number texts always use "." as decimal point and never group digits unless asked.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "shared/anomaly/KyAno.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

// 10^nd exactly, for nd from -4 to 14 (the powers of ten rounded to four decimals).
double PowerOfTen(int nd) {
  // Indexed by -nd. A negative nd rounds to the left of the point: -2 scales by 0.01, so FA(1234,
  // -2) works on 12.34 and rounds to whole hundreds.
  static constexpr double kNegative[5] = {1, 0.1, 0.01, 0.001, 0.0001};
  if (nd < 0) return kNegative[nd < -4 ? 4 : -nd];
  double p = 1;
  for (int i = 0; i < nd; ++i) p *= 10;  // exact up to 10^22
  return p;
}

int ClampDecimals(int nd) { return nd > 14 ? 14 : (nd < -4 ? -4 : nd); }

// Plain comparison of codes: the locale plays no part, and accented bytes, which may be negative
// as char, are simply not digits.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// A number that is not negative starts with a space where the minus sign would be. 24 bytes hold
// the sign, 19 digits and the final NUL.
std::string KyNbCh::TexteNbEntier(std::int64_t n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, n < 0 ? "%lld" : " %lld", static_cast<long long>(n));
  return buf;
}

// The first character is a space or "-", which ChaiNum relies on when it strips the sign.
// Magnitudes from 0.0001 to below 10^15 come out in plain decimals, others with an exponent of at
// least two digits, such as " 1.5E-07".
std::string KyNbCh::TexteNb(double n) {
  if (std::isnan(n)) return " NaN";
  if (std::isinf(n)) return n > 0 ? " Infini" : "-Infini";
  if (n == 0) return " 0";
  std::string sign = n < 0 ? "-" : " ";
  double a = std::fabs(n);
  char buf[40];
  if (a < 1e15 && a == std::floor(a)) {
    // A whole number below 10^15: its digits, as "%.0f" writes them.
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(a));
    return sign.append(buf, r.ptr);
  }
  // 15 significant digits: d.dddddddddddddde±XX
  std::snprintf(buf, sizeof buf, "%.14e", a);
  std::string digits;
  digits += buf[0];
  digits.append(buf + 2, 14);
  // buf[0] is the first digit, buf[1] the point, buf[2] to buf[15] the 14 decimals and buf[16] the
  // "e", so the signed exponent starts at 17.
  int exp = std::atoi(buf + 17);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = sign;
  // The test uses the exponent after rounding to 15 digits: 999999999999999.875 is below 10^15 but
  // rounds up, and gives " 1E+15".
  if (exp >= 15 || exp < -4) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += exp < 0 ? "E-" : "E+";
    int e = std::abs(exp);
    if (e < 10) out += '0';
    out += std::to_string(e);
  } else if (exp >= 0) {
    auto whole = static_cast<std::size_t>(exp) + 1;
    // Reached when the fraction is lost in the 15 digits: 100000000000000.25 leaves the single
    // digit "1", which needs its 14 zeros back.
    if (digits.size() <= whole) {
      out += digits + std::string(whole - digits.size(), '0');
    } else {
      out += digits.substr(0, whole) + "." + digits.substr(whole);
    }
  } else {
    // For 0.00012 the exponent is -4 and the digits "12": three zeros go between the point and
    // them.
    out += "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
  }
  return out;
}

double KyNbCh::Puis(double n, double e) { return std::pow(n, e); }

double KyNbCh::FA(double y, int nd) {
  double p = PowerOfTen(ClampDecimals(nd));
  // Halves go up, not away from zero: at 0 decimals 2.5 gives 3 and -2.5 gives -2.
  return std::floor(p * y + 0.5) / p;
}

// The upper limit of 14 is written back to the caller's nd; the lower one is applied only inside
// the other overload.
double KyNbCh::FA(double y, std::int16_t& nd) {
  if (nd > 14) nd = 14;
  return FA(y, static_cast<int>(nd));
}

bool KyNbCh::Egal(double x, double y, int nd) {
  // Compares the whole units at nd decimals: scaling the rounded values back and truncating
  // would make 0.28 and 0.29 equal at the cent.
  double p = PowerOfTen(ClampDecimals(nd));
  return std::floor(p * x + 0.5) == std::floor(p * y + 0.5);
}

// Follows the rounding of Egal, so the limits are not symmetric: at 0 decimals -0.5 is zero and
// 0.5 is not.
bool KyNbCh::Zero(double x, int nd) { return Egal(x, 0, nd); }

int KyNbCh::NbDec(std::string_view n) {
  n = TrimView(n, kBlank);
  std::size_t p = n.find('.');
  return p == std::string_view::npos ? 0 : static_cast<int>(n.size() - p - 1);
}

int KyNbCh::NbDecNb(double n) { return NbDec(TexteNb(n)); }

void KyNbCh::ChaiNum(double n, int nd, std::string& x) {
  // The "D" marks a text without fixed decimals; FormatNum looks for it to raise its error 71.
  if (nd > 9) {
    x = TexteNb(n) + "D+0";
    return;
  }
  // The number is turned into whole units of its last decimal, and the point is put back into
  // their digits below.
  double r = std::floor(std::pow(10.0, nd) * n + 0.5);
  x = TexteNb(r);
  if (!x.empty() && x[0] == ' ') x.erase(0, 1);
  std::string s;
  if (!x.empty() && x[0] == '-') {
    s = "-";
    x.erase(0, 1);
  }
  // Tested after rounding, so -0.001 at 2 decimals gives "0.00" and no "-0.00".
  if (r == 0) {
    x = nd == 2 ? "0.00" : "0";
    return;
  }
  if (nd >= 1) {
    // At least one digit must stay before the point: 0.05 at 2 decimals is "5", padded to "005",
    // then "0.05".
    if (x.size() <= static_cast<std::size_t>(nd)) {
      x.insert(0, static_cast<std::size_t>(nd) + 1 - x.size(), '0');
    }
    x.insert(x.end() - nd, '.');
    // Two decimals are kept in full, as for money; with any other nd the final zeros go, and the
    // point too if nothing follows it: 1.5 at 3 decimals gives "1.5", 2 gives "2".
    if (nd != 2) {
      while (x.back() == '0') x.pop_back();
      if (x.back() == '.') x.pop_back();
    }
  }
  x = s + x;
}

std::string KyNbCh::ChaineNb(double n, int nd) {
  std::string x;
  ChaiNum(n, nd, x);
  return x;
}

std::string KyNbCh::FormatNum(double n, int nd, int f, bool esp) {
  KyAno ano;
  std::string x;
  ChaiNum(n, nd, x);
  if (x.find('D') != std::string::npos) ano.Ano(71);
  std::string s;
  if (!x.empty() && x[0] == '-') {
    s = "-";
    x.erase(0, 1);
  }
  std::size_t p = 0;  // 1-based position of the point
  // Restores the zeros ChaiNum dropped, so that exactly nd decimals follow the point: "1.5" at 3
  // becomes "1.500".
  if (nd > 0) {
    p = x.find('.');
    if (p == std::string::npos) {
      x += '.';
      p = x.size();
    } else {
      ++p;
    }
    if (p == 1) {
      x.insert(x.begin(), '0');
      p = 2;
    }
    std::size_t after = x.size() - p;
    if (after < static_cast<std::size_t>(nd)) x.append(static_cast<std::size_t>(nd) - after, '0');
  }
  // Groups thousands from the right, only while width f has room: 1234567.89 gives "1 234 567.89"
  // on 12 characters but "1234 567.89" on 11. The sign, set aside in s, counts in the width.
  if (esp) {
    std::size_t i = nd > 0 ? p - 1 : x.size();
    while (static_cast<int>(x.size() + s.size()) < f && i >= 4) {
      x.insert(x.begin() + static_cast<std::ptrdiff_t>(i - 3), ' ');
      i -= 3;
    }
  }
  x = s + x;
  if (static_cast<int>(x.size()) > f) {
    ano.AnoCom("@" + TexteNb(x.size()) + "@ Max @" + TexteNb(f) + x + "<---|@", "FormatNum");
  }
  return FCD(x, f);
}

void KyNbCh::FormNum(double n, int nd, int f, bool esp, std::string& x) {
  x = FormatNum(n, nd, f, esp);
}

std::string KyNbCh::NbExcel(double x, int nd) {
  std::string t = FormatNum(x, nd, 15, true);
  std::size_t p = t.find('.');
  if (p != std::string::npos) t[p] = ',';
  return t;
}

std::string KyNbCh::FCD(std::string_view x, int f) {
  if (static_cast<long>(x.size()) > f) {
    KyAno ano;
    ano.AnoCom("Cadrage à Droite de :@"_cp + TexteNb(x.size()) + "@ Caractères sur@"_cp +
                   TexteNb(f) + "@ Demandés @"_cp + std::string(x) + "<---|@",
               "FCD");
  }
  std::string r(static_cast<std::size_t>(f) - x.size(), ' ');
  r += x;
  return r;
}

std::string KyNbCh::FCG(std::string_view x, int f, bool reduction_si_trop_long) {
  // The cut comes before the length test, so a text shortened on request is not reported.
  if (reduction_si_trop_long && f >= 0 && x.size() > static_cast<std::size_t>(f)) {
    x = x.substr(0, static_cast<std::size_t>(f));
  }
  if (static_cast<long>(x.size()) > f) {
    KyAno ano;
    ano.AnoCom("Cadrage à Gauche de :@"_cp + TexteNb(x.size()) + "@ Caractères sur@"_cp +
                   TexteNb(f) + "@ Demandés @"_cp + std::string(x) + "<---|@",
               "FCG");
  }
  std::string r(x);
  r.append(static_cast<std::size_t>(f) - x.size(), ' ');
  return r;
}

// The length of v on entry is the field width, so v must be sized before the call.
void KyNbCh::AffVarTamp(std::string& v, std::string_view e) {
  v = FCG(e, static_cast<int>(v.size()));
}

std::string KyNbCh::FZeroDev(std::int32_t x, int f) {
  if (x < 0 || f >= 15 || static_cast<int>(TexteNb(x).size()) - 1 > f) {
    KyAno ano;
    ano.Ano(63);
  }
  // Adding 10^f keeps the leading zeros: 42 on 5 gives 100042, whose last five characters are
  // "00042".
  std::int64_t p = 1;
  for (int i = 0; i < f; ++i) p *= 10;
  std::string t = TexteNb(static_cast<std::int64_t>(x) + p);
  return t.substr(t.size() - static_cast<std::size_t>(f));
}

// Pads any text, without checking for digits: "-5" on 4 gives "00-5".
std::string KyNbCh::FZeroDevChaine(std::string_view x, int f) {
  if (static_cast<long>(x.size()) > f) {
    KyAno ano;
    ano.AnoCom(
        "Format Supérieur :@"_cp + TexteNb(x.size()) + "@ à Celui Demandé :@"_cp + TexteNb(f),
        "FZeroDevC");
  }
  std::string r(static_cast<std::size_t>(f) - x.size(), '0');
  r += x;
  return r;
}

// Removes inner spaces too, then fills or cuts on the right: "1 2" gives "1200" on 4 and "1" on 1.
std::string KyNbCh::ZeroDroit(std::string_view x, int l) {
  std::string r;
  for (char c : FRD(x)) {
    if (c != ' ') r += c;
  }
  if (l < 0) l = 0;
  if (static_cast<std::size_t>(l) >= r.size()) {
    r.append(static_cast<std::size_t>(l) - r.size(), '0');
  } else {
    r.resize(static_cast<std::size_t>(l));
  }
  return r;
}

// Trims the end of the caller's x, even when the check fails. A minus is accepted only in first
// place, a plus nowhere; an empty text passes.
void KyNbCh::VerNum(std::string& x, int nd, bool& cn) {
  int lx = 0;
  LonVar(x, lx);
  cn = true;
  std::size_t start = !x.empty() && x[0] == '-' ? 1 : 0;
  std::size_t p = std::string::npos;
  for (std::size_t i = start; i < x.size(); ++i) {
    if (x[i] == '.') {
      if (p != std::string::npos) cn = false;
      p = i;
    } else if (!IsDigit(x[i])) {
      cn = false;
    }
  }
  // Only the decimals typed count: "12." passes with nd = 0, "12.5" does not.
  if (p != std::string::npos && static_cast<long>(x.size() - p - 1) > nd) cn = false;
}

bool KyNbCh::VerifNum(std::string& x, int nd) {
  bool cn = false;
  VerNum(x, nd, cn);
  return cn;
}

// Checks a copy, so unlike the overload above it leaves the caller's text untrimmed.
bool KyNbCh::VerifNum(std::string_view x, int nd) {
  std::string t(x);
  return VerifNum(t, nd);
}

// Digits only, with no sign, point or space, final spaces included; an empty text passes.
void KyNbCh::VerNumForm(std::string_view x, bool& cn) {
  cn = true;
  for (char c : x) {
    if (!IsDigit(c)) cn = false;
  }
}

bool KyNbCh::OccNb(std::string_view c) {
  for (char ch : c) {
    if (IsDigit(ch)) return true;
  }
  return false;
}

}  // namespace ky
