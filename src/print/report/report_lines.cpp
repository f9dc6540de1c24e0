// The report's line buffer, its events, line kinds and feeds.
#include "print/report/report_lines.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "platform/base/cp1252.h"
#include "platform/screen/control.h"
#include "print/output/KyEdition.h"
#include "print/report/print_modes.h"
#include "print/report/report_traces.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"

namespace ky::report {
namespace {

constexpr std::size_t kMaxItems = 40;
constexpr std::size_t kMaxKinds = 10;
const std::string kUpOneLine = std::string(1, '\x02') + "RL";

std::string RightTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A whole number with the leading blank of its sign.
std::string Signed(long n) { return (n < 0 ? "" : " ") + std::to_string(n); }

double Value(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

std::vector<ElemEd>& Current() {
  auto& st = Lignes();
  if (st.LignesMem.size() <= static_cast<std::size_t>(st.NoLigneMem)) {
    st.LignesMem.resize(2 * static_cast<std::size_t>(st.NoLigneMem) + 1);
  }
  return st.LignesMem[st.NoLigneMem];
}

// "No Page 3 - Etat <name> Au <date> A <time> - Ent <code>:<name>".
std::string PageHeader(std::int32_t page) {
  KyDec kd;
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&now, &tm);
  char time[16];
  std::strftime(time, sizeof time, "%H:%M:%S", &tm);
  return "No Page" + Signed(page) + " - Etat " + kd.NCE() + " Au " + kd.Dat() + " A " + time +
         " - Ent " + kd.Cp() + ":" + kd.NomEnt();
}

// What an interrupted output shows where its next line would have been, when the main window
// has no picture of its own for it.
ObjectRef ImageInterruption() {
  static const PictureRef picture = [] {
    const std::string text = "*** EDITION INTERROMPUE ***";
    CellBuffer cells(static_cast<int>(text.size()), 1);
    cells.PutText(0, 0, text, TextStyle{kBlack, true});
    return std::make_shared<Picture>(std::move(cells));
  }();
  return picture;
}

}  // namespace

LignesState& Lignes() {
  static LignesState state;
  return state;
}

void OuvreLignes() {
  auto& st = Lignes();
  st.LignesMem.assign(101, {});
  st.NoLigneMem = 1;
  st.TypesLigne.clear();
  st.Sorties.clear();
  st.ImageInterrompue = false;
}

void DebutSortie() {
  auto& st = Lignes();
  st.ModeImpCourant = "PS";
  st.ModePolice.clear();
}

std::string ListeSorties() {
  std::string out = "[";
  for (const Sortie& s : Lignes().Sorties) {
    if (out.size() > 1) out += ',';
    out += "[" + std::to_string(s.ligne) + "," + (s.avance ? "" : "F") + "," +
           std::to_string(s.n) + "]";
  }
  return out + "]";
}

void AffEd(const std::string& D, bool ErrDep, std::string& M, const std::string& T,
           std::int16_t& F, const std::string& ND, std::int16_t P, const std::string& C, bool MG,
           std::int32_t Coul, std::int32_t PosAbs, const std::string& NomPolice, bool Soul,
           bool Ital) {
  auto& st = Lignes();
  if (M == "@") M = st.ModeImpCourant;
  if (!KyDec().Abandon()) {
    std::vector<ElemEd>& line = Current();
    if (line.empty()) line.reserve(kMaxItems);
    if (line.size() + 1 > kMaxItems) KyAno().Ano(64);
    std::string x = RightTrim(D);
    const bool trace = !x.empty() && x[0] == '\x01';
    if (!trace) {
      if (T == "N" || T == "M") {
        const int nd = ND == "?" ? KyNbCh::NbDec(x) : static_cast<int>(Value(ND));
        std::string formatted;
        KyNbCh::FormNum(Value(x), nd, F, T == "M", formatted);
        x = formatted;
      } else if (x.size() > static_cast<std::size_t>(std::max<std::int16_t>(F, 0))) {
        if (ErrDep) {
          KyAno().AnoCom("Dépassement de Zone :@"_cp + Signed(static_cast<long>(x.size())) +
                             "@ Max @" + Signed(F) + "@ Dans Chaine @" + x,
                         "AffEd");
        }
        F = static_cast<std::int16_t>(x.size());
      }
    }
    ElemEd e;
    e.D = x;
    e.T = T;
    e.F = F;
    e.ND = ND;
    e.P = P;
    e.PosAbs = PosAbs;
    e.C = C;
    e.M = M;
    e.trace = trace;
    e.MG = MG;
    e.Coul = Coul;
    e.NomPolice = NomPolice;
    e.Soul = Soul;
    e.Ital = Ital;
    line.push_back(std::move(e));
  }
  st.ModeImpCourant = M;
}

void FinLigneMem() {
  auto& st = Lignes();
  Current().shrink_to_fit();
  ++st.NoLigneMem;
  Current().clear();
}

void EdtLigne(bool Avance) {
  FinLigneMem();
  auto& st = Lignes();
  const std::int32_t closed = st.NoLigneMem - 1;
  if (!st.LignesMem[closed].empty()) SortieMem(closed, Avance, 1);
}

void SortieMem(std::int32_t L, bool Avance, std::int32_t N) {
  if (N <= 0) return;
  Lignes().Sorties.push_back(Sortie{L, Avance, N});
  for (std::int32_t i = 0; i < N; ++i) SortieLigne(L, Avance);
}

void SortieLigne(std::int32_t L, bool Avance) {
  auto& st = Lignes();
  KyDec kd;
  KyEdition ed;
  if (Avance && !kd.Abandon()) {
    bool nouvelle = false;
    std::int32_t page = 0;
    ed.NouvelleLigne(nouvelle, page);
    if (st.PagesNumerotees && nouvelle) {
      ElemEd header;
      header.D = PageHeader(page);
      header.M = "PS";
      header.C = "G";
      header.P = 1;
      header.F = static_cast<std::int16_t>(header.D.size());
      header.NomPolice = "Arial";
      SortieElem(header);
      bool ignored = false;
      ed.NouvelleLigne(ignored, page);
      ed.NouvelleLigne(ignored, page);
    }
  }
  if (!kd.Abandon()) {
    if (L < 0 || static_cast<std::size_t>(L) >= st.LignesMem.size()) return;
    for (ElemEd& e : st.LignesMem[L]) SortieElem(e);
  } else if (!st.ImageInterrompue) {
    ObjectRef picture;
    if (auto main = std::dynamic_pointer_cast<Control>(kd.FApp())) {
      picture = main->Find("ImageInterruption");
    }
    if (!picture) picture = ImageInterruption();
    ed.EditionImage(picture, 1);
    st.ImageInterrompue = true;
  }
}

void SortieElem(ElemEd& e) {
  auto& st = Lignes();
  KyDec kd;
  KyEdition ed;
  if (e.M != st.ModePolice || !e.NomPolice.empty()) {
    bool gras = false;
    NouvellePolice(e.M, e.NomPolice, gras);
    if (!e.MG && gras) {
      e.MG = true;
      st.GrasMode = true;
    } else {
      st.GrasMode = false;
    }
    st.ModePolice = e.M;
  } else if (!e.MG) {
    e.MG = st.GrasMode;
  }
  if (e.trace) {
    DessineTraces(e.D.substr(1), e);
    return;
  }
  if (!e.D.empty() && e.D[0] == '\x02') {
    if (e.D == kUpOneLine) {
      --kd.LI();
      ed.RemonteeLigne();
    }
    return;
  }
  const double cw = Polices().LargeurCellule;
  std::int32_t pos = e.PosAbs;
  if (e.P > 0 && pos == -2 && e.P <= 500 && st.PosColonne[e.P] == 0) pos = -1;
  double x = 0;
  if (pos == -1 && e.P == -1) {
    x = -1;
  } else if (pos == -1) {
    const double w = ed.LargeurEdition(e.D);
    const double x1 = cw * e.P;
    const double x2 = (e.F - 1) * cw + x1;
    if (e.C == "G") {
      x = x1;
    } else if (e.C == "C") {
      x = x1 + std::trunc(std::nearbyint(x2 - x1 - w) / 2);
    } else if (e.C == "D") {
      x = x2 - std::trunc(cw / 2) - w;
    }
    if (e.P >= 0 && e.P <= 500) st.PosColonne[e.P] = static_cast<float>(x);
  } else if (pos == -2) {
    x = e.P >= 0 && e.P <= 500 ? st.PosColonne[e.P] : 0;
  } else {
    const double w = ed.LargeurEdition(e.D);
    if (e.C == "G") {
      x = pos;
    } else if (e.C == "D") {
      x = pos - w;
    }
  }
  std::string text = e.D;
  ed.EditionChaine(text, static_cast<float>(x), e.MG, e.Coul, e.Soul, e.Ital);
}

std::int16_t RechTypeLigne(const std::string& Nom) {
  const auto& kinds = Lignes().TypesLigne;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (RightTrim(kinds[i].Nom) == Nom) return static_cast<std::int16_t>(i + 1);
  }
  return 0;
}

void MemTypeLigne(const std::string& Nom, std::int32_t Mode) {
  FinLigneMem();
  auto& st = Lignes();
  std::int16_t idx = RechTypeLigne(Nom);
  if (idx == 0) {
    if (st.TypesLigne.size() + 1 > kMaxKinds) KyAno().Ano(65);
    st.TypesLigne.push_back({});
    idx = static_cast<std::int16_t>(st.TypesLigne.size());
  }
  LineKind& kind = st.TypesLigne[idx - 1];
  if (Mode == 1) kind.Lignes.clear();
  kind.Nom = Nom;
  kind.Lignes.push_back(st.NoLigneMem - 1);
}

void RejoueTypeLigne(const std::string& Nom, bool Avance, std::int32_t N) {
  const std::int16_t idx = RechTypeLigne(Nom);
  if (idx == 0) KyAno().Ano(28);
  const std::vector<std::int32_t> lines = Lignes().TypesLigne[idx - 1].Lignes;
  if (lines.size() == 1) {
    SortieMem(lines[0], Avance, N);
    return;
  }
  for (std::int32_t i = 0; i < N; ++i) {
    for (std::int32_t l : lines) SortieMem(l, Avance, 1);
  }
}

void AvanceLignes(std::int32_t N) {
  KyDec kd;
  if (N < 1 || kd.Abandon()) return;
  if (static_cast<std::int32_t>(kd.LI()) + N > kd.NLI()) {
    AvancePage();
  } else {
    RejoueTypeLigne("SL", true, N);
  }
}

void AvancePage() {
  KyDec kd;
  if (kd.Abandon()) return;
  AvanceLignes(static_cast<std::int32_t>(kd.NLI()) - kd.LI());
  kd.LI() = 0;
}

void RemonteLignes(std::int32_t N) {
  KyDec kd;
  if (kd.Abandon() || N < 1) return;
  const std::int32_t n = std::min<std::int32_t>(N, kd.LI());
  for (std::int32_t i = 0; i < n; ++i) {
    std::string mode = "@";
    std::int16_t width = 0;
    AffEd(kUpOneLine, false, mode, "A", width, "0", 0, "G", false, 0, -1, "Arial", false, false);
    EdtLigne(false);
  }
}

}  // namespace ky::report
