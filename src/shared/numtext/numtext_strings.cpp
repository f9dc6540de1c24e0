// String services: trimming of fixed-width fields, replacements, prefixes and endings.
// FRD runs for every field cut out of a record: it works on a view and never copies.
#include <algorithm>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/text_fit.h"
#include "shared/anomaly/KyAno.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

// Filler (platform/base/text_fit.h): the codes below 33 (space, NUL, controls) and 255.
std::size_t TrimmedLength(std::string_view v) { return TrimEndView(v).size(); }

}  // namespace

std::string_view KyNbCh::FRD(std::string_view v) { return v.substr(0, TrimmedLength(v)); }

std::string KyNbCh::FRD(std::string&& v) {
  v.resize(TrimmedLength(v));
  return std::move(v);
}

void KyNbCh::LonVar(std::string& x, int& i) {
  x.resize(TrimmedLength(x));
  i = static_cast<int>(x.size());
}

void KyNbCh::RedGauche(std::string& x) { x.erase(0, x.size() - TrimStartView(x, kFiller).size()); }

void KyNbCh::MinMaj(std::string& x) {
  for (char& c : x) c = static_cast<char>(Cp1252Upper(static_cast<unsigned char>(c)));
}

void KyNbCh::SubCarChn(std::string& c, std::string_view a, std::string_view n) {
  // An empty pattern, or a replacement that writes back the character it replaces, would be
  // found again at the same place for ever: both leave the text as it is.
  if (a.empty() || (!n.empty() && n[0] == a[0])) return;
  // A change at p can only make a new occurrence that covers p; earlier text is already free
  // of the pattern, so the search goes on from there rather than from the start.
  std::size_t from = 0;
  for (;;) {
    std::size_t p = c.find(a, from);
    if (p == std::string::npos) return;
    if (n.empty()) {
      c.erase(p, 1);
    } else {
      c[p] = n[0];
    }
    from = p + 1 >= a.size() ? p + 1 - a.size() : 0;
  }
}

Value KyNbCh::FSubCarChn(std::string& c, std::string_view a, std::string_view n) {
  SubCarChn(c, a, n);
  return Value(c);
}

void KyNbCh::SubChnChn(std::string& c, std::string_view a, std::string_view n) {
  if (a.empty()) return;
  if (n.find(a) != std::string_view::npos) {
    // The replacement holds the pattern: searching again from the start would never end, so
    // the text is replaced in one pass from left to right.
    std::string out;
    std::size_t from = 0;
    for (std::size_t p; (p = c.find(a, from)) != std::string::npos; from = p + a.size()) {
      out.append(c, from, p - from);
      out += n;
    }
    out.append(c, from);
    c = std::move(out);
    return;
  }
  // A replacement may make a new occurrence with the text around it, replaced in turn. A
  // shorter replacement shrinks the text, so that ends; a longer one can feed itself for ever
  // ("ab" by "bbaa" in "aab"): past a bound far beyond any real text, the text is left as it
  // was and the caller told.
  const std::string original = c;
  const std::size_t max_size = std::max<std::size_t>(65536, original.size() * 16);
  const std::size_t max_steps = 4 * (original.size() + 1) * (original.size() + 1) + 65536;
  std::size_t from = 0;
  for (std::size_t steps = 0;; ++steps) {
    std::size_t p = c.find(a, from);
    if (p == std::string::npos) return;
    if (steps >= max_steps || c.size() - a.size() + n.size() > max_size) {
      c = original;
      throw KyError(kErrBadArgument, "Remplacement Sans Fin", "SubChnChn");
    }
    c.replace(p, a.size(), n);
    // A new occurrence must overlap the replaced part: go back just far enough to find it.
    from = p + 1 >= a.size() ? p + 1 - a.size() : 0;
  }
}

std::string KyNbCh::SupEspRedondant(std::string_view c) {
  const std::string_view t = TrimView(c, kBlank);
  std::string r;
  r.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == ' ' && i > 0 && t[i - 1] == ' ') continue;
    r += t[i];
  }
  return r;
}

std::string KyNbCh::SupEsp(std::string_view x, int l) {
  if (l == -1) l = static_cast<int>(x.size());
  std::string r;
  for (char ch : FRD(x)) {
    if (ch != ' ') r += ch;
  }
  if (l < 0) l = 0;
  if (static_cast<std::size_t>(l) >= r.size()) {
    r.append(static_cast<std::size_t>(l) - r.size(), ' ');
  } else {
    r.resize(static_cast<std::size_t>(l));
  }
  return r;
}

std::string KyNbCh::SupEsp(std::string_view x, std::int16_t& l) {
  if (l == -1) l = static_cast<std::int16_t>(x.size());
  return SupEsp(x, static_cast<int>(l));
}

void KyNbCh::SuprFin(std::string& c, int f) {
  if (f > static_cast<long>(c.size())) {
    KyAno ano;
    ano.AnoCom("Suppression de la Fin de :@" + TexteNb(c.size()) + "@ Caractères sur@"_cp +
                   TexteNb(f) + " Demandés@"_cp + c + "<---|",
               "SupFin");
  }
  if (f > 0) c.resize(c.size() - static_cast<std::size_t>(f));
}

std::string KyNbCh::SupFin(std::string_view c, int f) {
  std::string r(c);
  SuprFin(r, f);
  return r;
}

bool KyNbCh::FiniPar(std::string_view c, std::string_view f) { return c.ends_with(f); }

bool KyNbCh::Racine(std::string_view r, std::string_view c) { return c.starts_with(FRD(r)); }

std::string KyNbCh::SuprRac(std::string_view c, std::string_view r) {
  if (!Racine(r, c) || r.size() >= c.size()) return {};
  return std::string(c.substr(r.size()));
}

}  // namespace ky
