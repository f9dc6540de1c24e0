// The frame list: its parsing into columns, the widths of the columns and of the group titles,
// and the header lines built from them.
#include "print/report/report_frame.h"

#include <cstdlib>
#include <utility>

#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "print/output/KyEdition.h"
#include "print/report/report_lines.h"
#include "print/report/report_traces.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/KySaisie.h"

namespace ky::report {
namespace {

constexpr std::size_t kMaxColonnes = 20;
constexpr std::size_t kMaxTotaux = 20;
constexpr std::size_t kMaxLignesEntete = 20;
const std::string kFondDePile = "Fond de Pile";

double Val(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

std::string RightTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string ChaiNum(double n, int nd) {
  std::string x;
  KyNbCh::ChaiNum(n, nd, x);
  return x;
}

std::string Pop(std::vector<std::string>& stack) {
  std::string s = std::move(stack.back());
  stack.pop_back();
  return s;
}

// A column of the frame, read from its list E; returns its cell text for the header.
std::string AjouteColonne(std::string E) {
  CadreState& cf = Cadre();
  BracketListService bl;
  if (cf.Colonnes.size() + 1 > kMaxColonnes) KyAno().Ano(70);
  ColonneCadre c;
  std::string header, type, width;
  bl.PremList(E, c.Id);
  bl.PremList(E, header);
  bl.PremList(E, type);
  c.Type = type.empty() ? ' ' : type[0];
  if (c.Type == 'D') {
    width = "8";
  } else if (c.Type == 'B' || c.Type == 'L') {
    width = "3";
  } else {
    bl.PremList(E, width);
  }
  KySaisie ks;
  const float h = static_cast<float>(ks.ColWin(ks.LargeurTexte(header))) * 1.2f;
  float value = static_cast<float>(Val(width));
  if (value < h) value = h;
  c.Marge = (c.Type == 'A' && value > 20) ? 12 : 3;
  const std::string cell = ChaiNum(c.Marge + static_cast<double>(value), 0);
  c.Larg = static_cast<std::int16_t>(Val(cell));
  c.Pos = cf.Colonnes.empty() ? cf.PosCadre
                              : static_cast<std::int16_t>(cf.Colonnes.back().Pos +
                                                          cf.Colonnes.back().Larg);
  if (c.Type == 'M' || c.Type == 'N') bl.PremList(E, c.Dec);
  std::string align;
  bl.PremList(E, align);
  c.Cadrage = align.empty() ? ' ' : align[0];
  cf.Colonnes.push_back(c);
  return "[$" + EscapeListText(align + header) + "$," + cell + "]";
}

// The sum of the widths written in the rest of a header description: the texts between "$"
// are skipped, so digits in a header never count.
double SommeLargeurs(const std::string& s) {
  double sum = 0;
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '[' || c == ']' || c == ',' || c == '_') {
      ++i;
    } else if (c == '$') {
      const std::size_t end = s.find('$', i + 1);
      i = end == std::string::npos ? s.size() : end + 1;
    } else {
      const std::size_t end = s.find(']', i);
      const std::size_t stop = end == std::string::npos ? s.size() : end;
      sum += Val(s.substr(i, stop - i));
      i = stop;
    }
  }
  return sum;
}

// The first "_" of the description outside the header texts.
std::size_t PremierBlanc(const std::string& s) {
  bool in_text = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '$') in_text = !in_text;
    if (!in_text && s[i] == '_') return i;
  }
  return std::string::npos;
}

void NouvLigneEntete() {
  CadreState& cf = Cadre();
  if (cf.LignesEntete.size() + 1 > kMaxLignesEntete) KyAno().Ano(66);
  cf.LignesEntete.push_back(NouvTraces());
}

std::int16_t I16(double v) { return static_cast<std::int16_t>(v); }

void ConsEntete(std::string Cellules, const std::string& ASupprimer, std::int32_t CoulFond,
                std::int32_t CoulTexte, bool Gras) {
  CadreState& cf = Cadre();
  BracketListService bl;
  cf.LignesEntete.clear();
  std::string first;
  bl.PremList(Cellules, first);
  const std::int16_t W = I16(Val(bl.ProList(first, 2)));
  NouvLigneEntete();
  TraceLigne(cf.LignesEntete.back(), cf.PosCadre, I16(cf.PosCadre + W), "B", "Double", false);
  std::string level = Cellules;
  for (;;) {
    const bool last = level.find('@') == std::string::npos;
    NouvLigneEntete();
    std::string* line = &cf.LignesEntete.back();
    std::int16_t position = cf.PosCadre;
    cf.Bornes.assign(1, position);
    TraceColonne(*line, position, 1, "Simple");
    std::string next = "[]";
    std::vector<std::string> notes;
    while (bl.NbListe(level) > 0) {
      std::string cell;
      bl.PremList(level, cell);
      std::string text;
      std::int16_t width = 0;
      const std::string head = bl.ProList(cell, 1);
      if (bl.EstListe(head)) {  // a group: its title cell, then its items
        std::string items = cell;
        std::string title;
        bl.PremList(items, title);
        text = bl.ProList(title, 1);
        width = I16(Val(bl.ProList(title, 2)));
        if (text.size() < 3 || text[2] != '@') KyAno().Ano(36);
        text.erase(2, 1);
        next = bl.ConcList(next, items);
        if (!last) notes.push_back("@" + std::to_string(width));
      } else {
        text = head;
        width = I16(Val(bl.ProList(cell, 2)));
        bl.AdjQList(next, "[$C$," + std::to_string(width) + "]");
        if (!last) notes.push_back(std::to_string(width));
      }
      const std::string align = text.size() > 1 ? text.substr(1, 1) : std::string();
      if (align != "G" && align != "C" && align != "D") {
        KyAno().AnoCom("@" + align + "@ Code de Cadrage Incorrect Extrait de @" + text + "@",
                       "ConsEntête"_cp);
      }
      const std::string printed = text.size() >= 3 ? text.substr(2, text.size() - 3) : "";
      const std::int16_t from = cf.Bornes.back();
      const std::int16_t to = I16(position + width);
      if (!printed.empty()) TexteCellule(*line, printed, align, from, to, Gras, CoulTexte);
      TraceColonne(*line, to, 1, "Simple");
      TraceCoulFond(*line, from, to, CoulFond);
      cf.Bornes.push_back(to);
      position = to;
    }
    if (last) break;
    NouvLigneEntete();
    line = &cf.LignesEntete.back();
    position = cf.PosCadre;
    TraceColonne(*line, position, 1, "Simple");
    for (const std::string& note : notes) {
      const bool title = note[0] == '@';
      const std::int16_t w = I16(Val(title ? note.substr(1) : note));
      const std::int16_t to = I16(position + w);
      if (title) TraceLigne(*line, position, to, "B", "Simple", false);
      TraceCoulFond(*line, position, to, CoulFond);
      TraceColonne(*line, to, 1, "Simple");
      position = to;
    }
    level = next;
  }
  // The closing rules of the header, then the model of a body line.
  NouvLigneEntete();
  for (std::size_t i = 0; i < cf.Bornes.size(); ++i) {
    TraceColonne(cf.LignesEntete.back(), cf.Bornes[i], 1, "Simple");
    if (i + 1 < cf.Bornes.size()) {
      TraceLigne(cf.LignesEntete.back(), cf.Bornes[i], cf.Bornes[i + 1], "H", "Simple", false);
    }
  }
  NouvLigneEntete();
  for (std::int16_t b : cf.Bornes) TraceColonne(cf.LignesEntete.back(), b, 1, "Simple");
  // Header lines to delete, each number counted after the previous deletions.
  std::string deletions = ASupprimer;
  while (bl.NbListe(deletions) > 0) {
    std::string n;
    bl.PremList(deletions, n);
    const long k = std::lround(Val(n));
    if (k >= 1 && static_cast<std::size_t>(k) <= cf.LignesEntete.size()) {
      cf.LignesEntete.erase(cf.LignesEntete.begin() + (k - 1));
    }
  }
}

void PlaceTrace(const std::string& trace, std::int16_t column, const std::string& nd) {
  std::string mode = Cadre().ModeCadre;
  std::int16_t width = 0;
  AffEd(trace, true, mode, "A", width, nd, column, "G", false, 0, -1, "Arial", false, false);
}

}  // namespace

CadreState& Cadre() {
  static CadreState state;
  return state;
}

std::string BornesTexte() {
  std::string out = "[";
  for (std::int16_t b : Cadre().Bornes) {
    if (out.size() > 1) out += ',';
    out += std::to_string(b);
  }
  return out + "]";
}

std::string TotauxTexte(std::int16_t NoTotal) {
  const CadreState& cf = Cadre();
  if (NoTotal < 1 || static_cast<std::size_t>(NoTotal) > cf.Totaux.size()) return "[]";
  std::string out = "[";
  for (const std::string& level : cf.Totaux[NoTotal - 1]) {
    if (out.size() > 1) out += ',';
    out += level;
  }
  return out + "]";
}

std::int16_t RechIdent(const std::string& Id) {
  const CadreState& cf = Cadre();
  for (std::size_t k = 0; k < cf.Colonnes.size(); ++k) {
    if (RightTrim(cf.Colonnes[k].Id) == Id) return static_cast<std::int16_t>(k + 1);
  }
  KyAno().AnoCom("<" + Id + "> Identificateur Inconnu dans CADREDT", "RechIdent");
  return 0;
}

void AnalyseCadre(const std::string& Lin, std::int32_t CoulFond, std::int32_t CoulTexte,
                  bool& Gras) {
  CadreState& cf = Cadre();
  KyDec kd;
  BracketListService bl;
  cf = CadreState{};
  if (CoulFond == 0) CoulFond = KyEdition().FondEnteteColore() ? kd.GrisClair() : kd.Blanc();
  if (CoulTexte == 0) CoulTexte = kd.Noir();
  Gras = true;
  std::string L = Lin;
  bool ok = false;
  const std::int32_t p = bl.VerifList(L, ok);
  if (!ok) {
    const std::size_t at = p > 0 ? static_cast<std::size_t>(p) : 1;
    KyAno().AnoCom("Erreur de Syntaxe Liste : @" + std::to_string(at) + "ème Caractère :@"_cp +
                       L.substr(0, at - 1) + "@ ** Correct jusque là ** @"_cp +
                       (at - 1 < L.size() ? L.substr(at - 1) : std::string()) +
                       "@** Incorrect à partir de là **@"_cp,
                   "CadrEdt");
  }
  const std::int32_t n = bl.NbListe(L);
  if (n != 4 && n != 5) KyAno().Ano(73);
  std::string deletions = "[]";
  if (n == 5) {
    std::string options;
    bl.ExtDerList(L, options);
    while (bl.NbListe(options) > 0) {
      std::string o;
      bl.PremList(options, o);
      if (o == "S") {
        cf.SansCadre = true;
      } else if (o == "C") {
        cf.SansTestPage = true;
      } else {
        bl.AdjQList(deletions, o);
      }
    }
  }
  std::string pos, columns;
  bl.PremList(L, cf.ModeCadre);
  bl.PremList(L, pos);
  cf.PosCadre = static_cast<std::int16_t>(Val(pos));
  bl.PremList(L, columns);
  // First walk: the columns, and the header description with "_" for the title widths.
  bl.FiltreList(columns, "@");
  std::vector<std::string> stack{kFondDePile, columns};
  std::string R = "[";
  for (;;) {
    std::string S = Pop(stack);
    if (S == kFondDePile) break;
    if (bl.NbListe(S) == 0) {
      R += "]";
      continue;
    }
    std::string E;
    bl.PremList(S, E);
    const std::string sep = !R.empty() && R.back() == ']' ? "," : "";
    if (!E.empty() && E[0] == '@') {
      R += sep + "[$C" + EscapeListText(E) + "$,_]";
      stack.push_back(S);
    } else if (bl.EstListe(E) && bl.NbListe(E) > 0 && bl.ProList(E, 1).rfind('@', 0) != 0 &&
               !bl.EstListe(bl.ProList(E, 1))) {
      stack.push_back(S);
      R += sep + AjouteColonne(E);
    } else if (bl.EstListe(E)) {
      R += sep + "[";
      stack.push_back(S);
      stack.push_back(E);
    } else {
      KyAno().Ano(36);  // neither a column nor a group
    }
  }
  // The totals.
  std::string totals;
  bl.PremList(L, totals);
  while (bl.NbListe(totals) > 0) {
    std::string id;
    bl.PremList(totals, id);
    const std::int16_t k = RechIdent(id);
    if (cf.Totaux.size() + 1 > kMaxTotaux) KyAno().Ano(62);
    cf.Totaux.push_back({"0"});
    cf.Colonnes[k - 1].NoTotal = static_cast<std::int16_t>(cf.Totaux.size());
  }
  // Second walk: the width of every title, the sum of its columns, in the order they appear.
  std::vector<std::string> widths;
  stack = {kFondDePile, R};
  for (;;) {
    std::string S = Pop(stack);
    if (S == kFondDePile) break;
    std::string E;
    bl.PremList(S, E);
    if (E.empty()) continue;
    const std::string F1 = bl.ProList(E, 1);
    const std::string F2 = bl.ProList(E, 2);
    if (bl.EstListe(F1)) {
      stack.push_back(S);
      stack.push_back(E);
    } else if (F2 != "_") {
      stack.push_back(S);
    } else {
      widths.push_back(ChaiNum(SommeLargeurs(S), 0));
      stack.push_back(S);
    }
  }
  // The widths in place of the "_" (never one inside a header text).
  const bool any = !widths.empty();
  for (const std::string& w : widths) {
    const std::size_t at = PremierBlanc(R);
    if (at == std::string::npos) KyAno().Ano(34);
    R.replace(at, 1, w);
  }
  if (!any && PremierBlanc(R) != std::string::npos) KyAno().Ano(35);
  cf.ListeCellules = R;
  ConsEntete(R, deletions, CoulFond, CoulTexte, Gras);
}

void CadrEdt(const std::string& L) {
  bool gras = true;
  AnalyseCadre(L, 0, 0, gras);
  CadreState& cf = Cadre();
  const std::size_t n = cf.LignesEntete.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    PlaceTrace(cf.LignesEntete[i], 0, "0");
    MemTypeLigne("Entete", static_cast<std::int32_t>(i + 1));
  }
  if (n > 0) {
    PlaceTrace(cf.LignesEntete.back(), cf.Colonnes.empty() ? 0 : cf.Colonnes.front().Pos,
               std::to_string(KyDec().Rien()));
    MemTypeLigne("LMC", 1);
  }
  if (!cf.SansTestPage) DebutPageCadre();
}

void DebutPageCadre() {
  KyDec kd;
  const CadreState& cf = Cadre();
  const auto lines = static_cast<std::int32_t>(cf.LignesEntete.size());
  if (kd.LI() + lines + 1 > kd.NLI()) AvancePage();
  const std::string lm = kd.LMEnt();
  BracketListService bl;
  if (!lm.empty() && lm != "[]" && bl.EstListe(lm)) {
    const std::int32_t n = bl.NbListe(lm);
    for (std::int32_t i = 1; i <= n; ++i) {
      const std::string pair = bl.ProList(lm, i);
      EdtLigneTexte(bl.ProList(pair, 1), bl.ProList(pair, 2), false, 0, "Arial");
    }
  }
  if (Cadre().SansCadre) {
    AvanceLignes(lines - 1);
  } else {
    RejoueTypeLigne("Entete", true, 1);
  }
}

void EdtLigneTexte(const std::string& C, std::string M, bool MG, std::int32_t Coul,
                   const std::string& NomPolice) {
  if (M.empty()) return;
  auto width = static_cast<std::int16_t>(C.size());
  AffEd(C, true, M, "A", width, "0", 1, "G", MG, Coul, -1, NomPolice, false, false);
  EdtLigne(true);
}

}  // namespace ky::report
