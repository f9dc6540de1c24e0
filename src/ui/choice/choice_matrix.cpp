// The matrix of a list: its columns read from the header list, its cells stored as drawn, the
// merge that blanks repeated values inside a group of lines, and the selection marks.
//
// On the character screen a line of the matrix is as many rows as its tallest cell has text
// lines: the vertical margins are half a row less half a text height each, so that a one-line
// cell is exactly one row; the horizontal margin is one column, so that column widths stay whole
// columns.
#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/base/metrics.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/lists/list_scan.h"
#include "shared/anomaly/KyAno.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/choice/choice_procs.h"
#include "ui/choice/choice_screen.h"
#include "ui/entry/KySaisie.h"

namespace ky::choice {
namespace {

// The values of a list's elements, read in one pass (a data list may hold many thousand lines).
// False when the text is not a list.
bool Elements(std::string_view l, std::vector<std::string>& out) {
  out.clear();
  if (lists::IsBlank(l)) return true;
  lists::Scan scan = lists::ScanList(l);
  if (!scan.ok) return false;
  out.reserve(scan.elements.size());
  for (const lists::Span& s : scan.elements) {
    out.push_back(lists::ElementValue(l.substr(s.begin, s.end - s.begin)));
  }
  return true;
}

// " " + v + " ", the display form of a value or title.
std::string Padded(std::string_view v) {
  std::string out;
  out.reserve(v.size() + 2);
  out.push_back(' ');
  out.append(v);
  out.push_back(' ');
  return out;
}

// The message of a list that is not a data list.
std::string NotADataList(std::string_view l) {
  std::string out = "@";
  out.append(l);
  out.append("@ N'est pas une Liste de Données Valide sous KY Windows"_cp);
  return out;
}

// Number of text lines of a display text.
int TextLines(std::string_view t) {
  return 1 + static_cast<int>(std::count(t.begin(), t.end(), '\r'));
}

// The number at the start of a text, as a number field reads it (0 when there is none).
double Val(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

// True when the lines differ in a group-key column (element k is column k + 1).
bool GroupChanges(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  Matrix& m = Mat();
  static const std::string kEmpty;
  for (std::int32_t c = 2; c <= m.NbColMat; ++c) {
    if (!m.TabColMat[c].CleRupture) continue;
    const std::size_t k = static_cast<std::size_t>(c - 2);
    const std::string& x = k < a.size() ? a[k] : kEmpty;
    const std::string& y = k < b.size() ? b[k] : kEmpty;
    if (x != y) return true;
  }
  return false;
}

// The width of a cell's display text and the height of its line, as the layout takes them.
void MesureCel(std::int32_t N, std::int32_t C, const std::string& t) {
  Matrix& m = Mat();
  ColMat& col = m.TabColMat[C];
  col.LargMaxTexte = std::max(col.LargMaxTexte, static_cast<float>(KyNbCh::LargeurText(t)));
  const float height =
      static_cast<float>(TextLines(t)) * (2 * m.MargeY + static_cast<float>(KyNbCh::HauteurText()));
  LigMat& line = m.TabLigMat[N];
  line.Haut = std::max(line.Haut, height);
}

// The elements of a data line; a line that is not a list ends on the anomaly road.
void ElementsLigne(const std::string& line, std::vector<std::string>& out) {
  if (!IsWellFormedList(line) || !Elements(line, out)) {
    KyAno().AnoCom(NotADataList(line), "InitEcrList");
  }
}

}  // namespace

std::string& Matrix::Cel(std::int32_t n, std::int32_t c) {
  if (!ADemande) return CelMat[PlaceCel(n, c)];
  auto it = Rangees.find(n);
  if (it == Rangees.end()) {
    // The cells as a data list fills them: the number, then the elements the header has columns
    // for, each in its display form; then what the application wrote over them.
    std::vector<std::string> cells(static_cast<std::size_t>(NbColMat) + 1);
    if (NbColMat >= 1) cells[1] = TexteCellule(Num(n));
    std::vector<std::string> elements;
    ElementsLigne(Source ? Source(n) : std::string("[]"), elements);
    const std::size_t columns = static_cast<std::size_t>(std::max(0, NbColMat - 1));
    for (std::size_t k = 0; k < std::min(elements.size(), columns); ++k) {
      cells[k + 2] = TexteCellule(elements[k]);
    }
    if (!CelEcrites.empty()) {
      for (auto w = CelEcrites.lower_bound(PlaceCel(n, 0));
           w != CelEcrites.end() && w->first <= PlaceCel(n, NbColMat); ++w) {
        cells[w->first - PlaceCel(n, 0)] = w->second;
      }
    }
    it = Rangees.emplace(n, std::move(cells)).first;
  }
  return it->second[static_cast<std::size_t>(c)];
}

std::string Num(std::int64_t n) { return std::to_string(n); }

void InitMat(const std::string& Entete, std::int32_t CoulFondTitre, std::int32_t CoulTexteTitre,
             std::int32_t NbLig) {
  KySaisie ks;
  BracketListService ls;
  Matrix& m = Mat();
  Control& select = Ctl("SelectImage");
  m.MargeX = static_cast<float>(metrics::kTwipsPerColumn);
  m.LargSel = static_cast<float>(select.width);
  m.HautTitre = ks.WinLigne(1);
  m.MargeY = (m.HautTitre - static_cast<float>(ks.HauteurTexte())) / 2;
  m.HautSel = static_cast<float>(select.height);

  std::string entete = Entete;
  m.NbColMat = static_cast<std::int16_t>(ls.NbList(entete));
  m.TabColMat.assign(static_cast<std::size_t>(m.NbColMat) + 1, ColMat{});
  m.NbLigMat = std::max<std::int32_t>(0, NbLig);
  for (std::int32_t c = 1; c <= m.NbColMat; ++c) {
    ColMat& col = m.TabColMat[c];
    std::string l = ls.PreList(entete);
    auto next = [&](const std::string& otherwise) {
      return lists::IsBlank(l) || l == "[]" ? otherwise : ls.PreList(l);
    };
    col.Alignement = ls.PreList(l);
    col.LargDeclaree = static_cast<float>(Val(ls.PreList(l)));
    col.Titre = Padded(ls.PreList(l));
    col.LargMaxTexte = 0;
    col.PeutBlanchir = next("") != "NF";
    const std::string rupture = next("");
    col.CleRupture = rupture == "RF";
    col.Fixe = rupture == "FX";
    col.CoulTexte = ks.Couleur(next("N"));
    col.CoulFond = ks.Couleur(next("Blanc"));
    col.CoulFondTitre = CoulFondTitre;
    col.CoulTexteTitre = CoulTexteTitre;
    col.DernierTexte.clear();
  }
  m.TabLigMat.assign(static_cast<std::size_t>(m.NbLigMat) + 1, LigMat{});
  m.ADemande = static_cast<bool>(List().Source);
  m.Source = List().Source;
  m.Rangees.clear();
  m.CelEcrites.clear();
  if (m.ADemande) {
    m.CelMat.clear();
    m.CelMat.shrink_to_fit();
  } else {
    m.CelMat.assign(
        (static_cast<std::size_t>(m.NbLigMat) + 1) * (static_cast<std::size_t>(m.NbColMat) + 1),
        std::string());
  }

  Control* surface = Surface();
  for (int i = 0; i < 2; ++i) {
    Control& page = Ctl("Choix", i);
    if (surface != nullptr) KyNbCh::AffFont(page.font, surface->font);
    ShrinkSurface(page);
  }
  m.PremLigFen = 0;
  m.DernLigFen = 0;
  m.DecalFen = 0;
  m.LargFen = 0;
  m.DecalX = 0;
  m.LargFixe = 0;
  m.PageChargee = 0;
  m.LigneCour = 0;
  m.LigneCourPrec = m.NbLigMat > 0 ? 1 : 0;
  m.NbMarques = 0;
  m.NbPagesMat = 0;
  m.TabPageMat.assign(1, PageMat{});
  m.PagesFaites = false;
  m.PagesGardees.clear();
  m.CelDessin.clear();
  m.HautDessin.clear();
}

std::string TexteCellule(const std::string& V) {
  const std::string t = TrimBlanks(V);
  if (!t.empty() && t.front() == '[') {
    std::vector<std::string> items;
    if (Elements(t, items)) {
      std::string out;
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (i != 0) out += '\r';
        out += Padded(items[i]);
      }
      return out;
    }
  }
  return Padded(V);
}

void AffecteCelMat(std::int32_t N, std::int32_t C, const std::string& V, bool Fusion) {
  Matrix& m = Mat();
  if (!m.ValidLine(N) || !m.ValidCol(C)) return;  // no such cell: nothing to store
  ColMat& col = m.TabColMat[C];
  std::string t = TexteCellule(V);
  if (Fusion && col.PeutBlanchir && t == col.DernierTexte) return;
  MesureCel(N, C, t);
  col.DernierTexte = t;
  if (m.ADemande) m.CelEcrites[m.PlaceCel(N, C)] = t;
  m.Cel(N, C) = std::move(t);
}

bool RuptureFus(const std::string& L1, const std::string& L2) {
  std::vector<std::string> a, b;
  Elements(L1, a);
  Elements(L2, b);
  return GroupChanges(a, b);
}

void RemplitMat(const std::string& L, bool Fus, const std::string& LEC) {
  Matrix& m = Mat();
  // The pre-selection, read once: a line starts selected when its number is one of its elements.
  std::vector<std::string> pre;
  if (!Elements(LEC, pre)) pre.clear();
  const std::unordered_set<std::string> preselected(pre.begin(), pre.end());
  if (m.ADemande) {
    // Lines given on demand: each read once to measure its cells, none kept (no merge).
    const std::size_t columns = static_cast<std::size_t>(std::max(0, m.NbColMat - 1));
    std::vector<std::string> current;
    for (std::int32_t i = 1; i <= m.NbLigMat; ++i) {
      const std::string number = Num(i);
      if (m.NbColMat >= 1) MesureCel(i, 1, TexteCellule(number));
      ElementsLigne(m.Source(i), current);
      for (std::size_t k = 0; k < std::min(current.size(), columns); ++k) {
        MesureCel(i, static_cast<std::int32_t>(k) + 2, TexteCellule(current[k]));
      }
      if (preselected.count(number) != 0) MarqueSel(i, "S", false);
      ProgressStep();
    }
    return;
  }
  std::vector<std::string> lines;
  if (!Elements(L, lines)) {
    KyAno().AnoCom(NotADataList(L), "InitEcrList");
  }

  const std::int32_t count =
      std::min<std::int32_t>(m.NbLigMat, static_cast<std::int32_t>(lines.size()));
  // Elements beyond the header's columns have no cell.
  const std::size_t columns = static_cast<std::size_t>(std::max(0, m.NbColMat - 1));
  std::vector<std::string> previous, current;
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::string number = Num(i);
    AffecteCelMat(i, 1, number, false);
    ElementsLigne(lines[static_cast<std::size_t>(i - 1)], current);
    const bool fusion = Fus && i >= 2 && !GroupChanges(previous, current);
    const std::size_t cells = std::min(current.size(), columns);
    for (std::size_t k = 0; k < cells; ++k) {
      AffecteCelMat(i, static_cast<std::int32_t>(k) + 2, current[k], fusion);
    }
    previous.swap(current);
    if (preselected.count(number) != 0) MarqueSel(i, "S", false);
    ProgressStep();
  }
}

void MarqueSel(std::int32_t N, const std::string& A, bool Aff) {
  Matrix& m = Mat();
  if (!m.ValidLine(N)) return;
  LigMat& line = m.TabLigMat[N];
  if (A == "S") {
    line.Sel = true;
  } else if (A == "D") {
    line.Sel = false;
  } else if (A == "I") {
    line.Sel = !line.Sel;
  }
  if (Aff) AffMarquesSel();
}

void InverseSelPlage(std::int32_t N1, std::int32_t N2) {
  Matrix& m = Mat();
  for (std::int32_t n = N1; n <= N2; ++n) MarqueSel(n, "I", true);
  if (N2 < m.NbLigMat) List().RepChoix = Num(static_cast<std::int64_t>(N2) + 1);
}

std::string ListeSel() {
  Matrix& m = Mat();
  BracketListService ls;
  std::string out = "[]";
  for (std::int32_t n = 1; n <= m.NbLigMat; ++n) {
    if (m.TabLigMat[n].Sel) ls.AdjQList(out, Num(n));
  }
  return out;
}

}  // namespace ky::choice
