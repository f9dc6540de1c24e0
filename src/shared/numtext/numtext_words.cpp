// Amounts in French words, as on a cheque: "VINGT ET UN", "QUATRE VINGTS", "DEUX CENT UN".
// Whole parts are 64-bit; an amount that has no words (negative, or 10^15 and more) goes back to
// the caller as the error "Nombre Hors Bornes" instead of ending the application.
#include <cmath>
#include <cstdlib>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

struct NumberWord {
  std::int64_t value;
  const char* word;
};

// The number-word table, in increasing order of value. 70 and 90 are built from 60 and 80.
constexpr NumberWord kWords[] = {{1, "UN"},
                                 {2, "DEUX"},
                                 {3, "TROIS"},
                                 {4, "QUATRE"},
                                 {5, "CINQ"},
                                 {6, "SIX"},
                                 {7, "SEPT"},
                                 {8, "HUIT"},
                                 {9, "NEUF"},
                                 {10, "DIX"},
                                 {11, "ONZE"},
                                 {12, "DOUZE"},
                                 {13, "TREIZE"},
                                 {14, "QUATORZE"},
                                 {15, "QUINZE"},
                                 {16, "SEIZE"},
                                 {17, "DIX SEPT"},
                                 {18, "DIX HUIT"},
                                 {19, "DIX NEUF"},
                                 {20, "VINGT"},
                                 {30, "TRENTE"},
                                 {40, "QUARANTE"},
                                 {50, "CINQUANTE"},
                                 {60, "SOIXANTE"},
                                 {80, "QUATRE VINGTS"},
                                 {100, "CENT"},
                                 {1000, "MILLE"},
                                 {1000000, "MILLION"},
                                 {1000000000, "MILLIARD"}};

constexpr double kLimit = 1e15;  // whole parts from here on have no words

[[noreturn]] void OutOfBounds() {
  throw KyError(kErrBadArgument, "Nombre Hors Bornes", "MaxNbLettre");
}

// The value of a text read as a number: leading blanks, a sign, digits, "." and decimals; the
// reading stops at the first character that cannot continue the number. No number gives 0.
double TextValue(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  std::size_t b = i;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  }
  std::string n(t.substr(b, i - b));
  return std::strtod(n.c_str(), nullptr);
}

std::int64_t WholeValue(double v) {
  if (!(std::fabs(v) < kLimit)) OutOfBounds();
  return static_cast<std::int64_t>(std::nearbyint(v));  // half to even
}

bool StartsWith(const std::string& s, std::string_view p) { return s.starts_with(p); }

}  // namespace

void KyNbCh::MaxNbLettre(std::int64_t n, std::int64_t& m, std::string& mltr) {
  m = 0;
  mltr.clear();
  for (const auto& w : kWords) {
    if (w.value > n) break;
    m = w.value;
    mltr = w.word;
  }
  if (m == 0) OutOfBounds();
}

void KyNbCh::SupSCentsVingts(std::string& r, std::string_view x) {
  std::size_t p = r.find(x);
  if (p == std::string::npos || x.empty() || p + x.size() == r.size()) return;
  r.erase(p + x.size() - 1, 1);
}

std::string KyNbCh::NbLettre(std::int64_t x) {
  if (x == 0) return {};
  if (x >= static_cast<std::int64_t>(kLimit)) OutOfBounds();
  std::int64_t m = 0;
  std::string w;
  MaxNbLettre(x, m, w);
  std::int64_t q = x / m;
  std::int64_t rm = x - q * m;
  std::string head;
  if (q > 1 && m != 1000) {
    head = w + "S";
  } else if (q == 1 && m > 1000) {
    head = "UN " + w;
  } else {
    head = w;
  }
  std::string ql = q >= 2 ? NbLettre(q) : std::string();
  std::string rs = NbLettre(rm);
  if ((StartsWith(rs, "ONZE") || StartsWith(rs, "UN")) &&
      (m == 20 || m == 30 || m == 40 || m == 50 || m == 60)) {
    head += " ET";
  }
  if (!ql.empty()) ql += ' ';
  if (!rs.empty()) head += ' ';
  std::string r = ql + head + rs;
  SupSCentsVingts(r, "VINGTS");
  SupSCentsVingts(r, "CENTS");
  return r;
}

std::string KyNbCh::NbLettre(std::string_view n) {
  double v = TextValue(n);
  if (v == 0) return {};
  std::int64_t x = WholeValue(v);
  if (x == 0) OutOfBounds();  // not 0, yet no whole unit to write
  return NbLettre(x);
}

std::string KyNbCh::SommeLettre(std::string& n) {
  double v = TextValue(n);
  if (!(std::fabs(v) < kLimit / 100)) OutOfBounds();
  ChaiNum(v, 2, n);
  // Words carry no sign: a negative amount, even under one unit, is not written as a positive one.
  if (!n.empty() && n[0] == '-' && TextValue(n) != 0) OutOfBounds();
  std::size_t p = n.find('.');
  std::string_view all(n);
  std::string_view e = all.substr(0, p);
  std::string_view c = p == std::string::npos ? std::string_view() : all.substr(p + 1);
  std::string euros = TextValue(e) != 0 ? NbLettre(e) + " € "_cp : std::string();
  std::string cents = TextValue(c) != 0 ? NbLettre(c) + " Centimes" : std::string();
  return euros + cents;
}

std::string KyNbCh::SommeLettre(std::string_view n) {
  std::string t(n);
  return SommeLettre(t);
}

}  // namespace ky
