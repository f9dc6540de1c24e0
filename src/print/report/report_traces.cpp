// Building trace records and drawing them on the output device.
#include "print/report/report_traces.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/lists/BracketListService.h"
#include "print/output/KyEdition.h"
#include "print/report/print_modes.h"
#include "print/report/report_frame.h"
#include "shared/context/KyDec.h"

namespace ky::report {
namespace {

const char kTrace = '\x01';

std::string Num(long n) { return std::to_string(n); }

double Val(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

// One element of a record, read once: its texts in order.
using Element = std::vector<std::string>;
struct Parsed {
  std::vector<Element> lists[3];
};

// Records already read: a framed report outputs the same few records on every line.
std::unordered_map<std::string, std::shared_ptr<const Parsed>>& Cache() {
  static std::unordered_map<std::string, std::shared_ptr<const Parsed>> cache;
  return cache;
}

std::shared_ptr<const Parsed> Parse(const std::string& trace) {
  auto& cache = Cache();
  auto found = cache.find(trace);
  if (found != cache.end()) return found->second;
  BracketListService bl;
  std::size_t b = trace.find_first_not_of(' ');
  std::size_t e = trace.find_last_not_of(' ');
  const std::string text = b == std::string::npos ? std::string() : trace.substr(b, e - b + 1);
  auto parsed = std::make_shared<Parsed>();
  for (int k = 0; k < 3; ++k) {
    const std::string list = bl.ProList(text, k + 1);
    const std::int32_t n = bl.NbListe(list);
    for (std::int32_t i = 1; i <= n; ++i) {
      const std::string elem = bl.ProList(list, i);
      Element fields;
      const std::int32_t m = bl.NbListe(elem);
      for (std::int32_t j = 1; j <= m; ++j) fields.push_back(bl.ProList(elem, j));
      parsed->lists[k].push_back(std::move(fields));
    }
  }
  if (cache.size() > 512) cache.clear();
  cache.emplace(trace, parsed);
  return parsed;
}

const std::string& Field(const Element& e, std::size_t i) {
  static const std::string empty;
  return i < e.size() ? e[i] : empty;
}

std::int32_t Colour(const std::string& s) {
  return static_cast<std::int32_t>(std::nearbyint(Val(s)));
}

}  // namespace

bool EstTrace(const std::string& S) { return !S.empty() && S[0] == kTrace; }

std::string NouvTraces() { return std::string(1, kTrace) + "[[],[],[]]"; }

void AjoutTrace(std::string& S, const std::string& X, std::int16_t K) {
  BracketListService bl;
  std::string R = S.substr(1);
  const std::string L = bl.ConvList(bl.ProList(R, K), X);
  bl.RempList(R, K, L);
  S = S.substr(0, 1) + R;
}

void TraceBande(std::string& S, const std::string& X) {
  if (!Cadre().SansCadre) AjoutTrace(S, X, 1);
}

void TraceRegle(std::string& S, const std::string& X, bool Force) {
  if (!Cadre().SansCadre || Force) AjoutTrace(S, X, 2);
}

void TexteTrace(std::string& S, const std::string& T, std::int16_t Cellule, bool MG,
                std::int32_t Coul) {
  BracketListService bl;
  AjoutTrace(S, bl.Crelist({T, Num(Cellule), MG ? "G" : "M", Num(Coul)}), 3);
}

void TexteCellule(std::string& S, const std::string& T, const std::string& Cadrage,
                  std::int16_t De, std::int16_t A, bool MG, std::int32_t Coul) {
  BracketListService bl;
  AjoutTrace(S,
             bl.Crelist({std::string(1, kTrace) + T, Cadrage, Num(De), Num(A), MG ? "G" : "M",
                         Num(Coul)}),
             3);
}

void TraceLigne(std::string& S, std::int16_t De, std::int16_t A, const std::string& Pl,
                const std::string& Genre, bool Force) {
  BracketListService bl;
  TraceRegle(S, bl.Crelist({"Ligne" + Genre, Num(De), Num(A), Pl}), Force);
}

void TraceColonne(std::string& S, std::int16_t Pos, std::int16_t N, const std::string& Genre) {
  BracketListService bl;
  TraceRegle(S, bl.Crelist({"Colonne" + Genre, Num(Pos), Num(N)}), false);
}

void TraceCoulFond(std::string& S, std::int16_t De, std::int16_t A, std::int32_t Coul) {
  BracketListService bl;
  TraceBande(S, bl.Crelist({"CoulFond", Num(De), Num(A), Num(Coul)}));
}

void OublieTraces() { Cache().clear(); }

void DessineTraces(const std::string& trace, const ElemEd& item) {
  const std::shared_ptr<const Parsed> parsed = Parse(trace);
  KyEdition ed;
  const double cw = Polices().LargeurCellule;
  for (const Element& band : parsed->lists[0]) {
    ed.EditionTrace(Field(band, 0), static_cast<float>(Val(Field(band, 1)) * cw),
                    static_cast<float>(Val(Field(band, 2)) * cw), Colour(Field(band, 3)), "", 0);
  }
  for (const Element& rule : parsed->lists[1]) {
    const std::string& kind = Field(rule, 0);
    const bool colonne = kind.rfind("Colonne", 0) == 0;
    const bool ligne = kind.rfind("Ligne", 0) == 0;
    const double p = Val(Field(rule, 1)) * cw;
    const double ps = colonne ? Val(Field(rule, 2)) : Val(Field(rule, 2)) * cw;
    ed.EditionTrace(kind, static_cast<float>(p), static_cast<float>(ps), 0,
                    ligne ? Field(rule, 3) : std::string(), ligne ? item.Coul : KyDec().Noir());
  }
  for (const Element& t : parsed->lists[2]) {
    std::string text = Field(t, 0);
    double x = 0;
    std::size_t next = 1;
    if (EstTrace(text)) {
      text.erase(0, 1);
      const std::string& align = Field(t, 1);
      const double x1 = Val(Field(t, 2)) * cw;
      const double b = Val(Field(t, 3));
      const double x2 = b == 0 ? ed.LargeurMaxEdition() : b * cw;
      const double w = ed.LargeurEdition(text);
      if (align == "C") {
        x = x1 + std::trunc(std::nearbyint(x2 - x1 - w) / 2);
      } else if (align == "D") {
        x = x2 - 2 * cw - w;
      } else if (align == "G") {
        x = x1 + 2 * cw;
      } else {
        x = x1;  // an unknown alignment starts at the first cell
      }
      next = 4;
    } else {
      x = Val(Field(t, 1)) * cw;
      next = 2;
    }
    ed.EditionChaine(text, static_cast<float>(x), Field(t, next) == "G",
                     Colour(Field(t, next + 1)), false, false);
  }
}

}  // namespace ky::report
