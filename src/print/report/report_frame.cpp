// The frame list read into its tree of columns and groups, the widths of the columns and of the
// groups, and the header lines built by walking the tree level by level.
#include "print/report/report_frame.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/base/cp1252.h"
#include "platform/base/metrics.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "print/output/KyEdition.h"
#include "print/report/report_limits.h"
#include "print/report/report_lines.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"

namespace ky::report {
namespace {

// Reads a frame list into a tree of columns and groups, and derives from it the positions, the
// totals and the header lines. AnalyseCadre wipes the shared CadreState and refills it in a fixed
// order: LitElements walks the groups and LitColonne appends the columns, then the totals are tied
// to columns already read, and ConsEntete draws the header from the finished tree. CadrEdt stores
// these lines under the line types "Entete" and "LMC", which are replayed at page starts and for
// body lines.
double Val(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

// ---- Reading the list -----------------------------------------------------------------------

// A column of the frame, read from its list E.
NoeudCadre LitColonne(std::string E) {
  CadreState& cf = Cadre();
  BracketListService bl;
  if (cf.Colonnes.size() + 1 > kMaxColonnes) KyAno().Ano(kAnoTropDeColonnes);
  ColonneCadre c;
  std::string id, header, type, width;
  // Each PremList takes the next item off E, so the order of the calls is the format: identifier,
  // header, type, width, decimals, alignment. The width is absent for D, B and L, and the decimals
  // are present only for M and N: [DT,Date,D,C] but [MT,Montant,M,12,2,D].
  bl.PremList(E, id);
  c.Id = TrimBlanksEnd(id);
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
  // At least as wide as its header, with room around it.
  const auto h =
      static_cast<float>(metrics::TextWidth(header) / metrics::kTwipsPerColumn) * kEntete;
  float value = static_cast<float>(Val(width));
  if (value < h) value = h;
  c.Marge = (c.Type == 'A' && value > kTexteLong) ? kMargeTexteLong : kMargeColonne;
  std::string cell;
  KyNbCh::ChaiNum(c.Marge + static_cast<double>(value), 0, cell);
  c.Larg = static_cast<std::int16_t>(Val(cell));
  // Each column starts where the previous one ends, whatever groups they belong to: a first column
  // at 1 with width 10 puts the second at 11.
  c.Pos = cf.Colonnes.empty()
              ? cf.PosCadre
              : static_cast<std::int16_t>(cf.Colonnes.back().Pos + cf.Colonnes.back().Larg);
  if (c.Type == 'M' || c.Type == 'N') bl.PremList(E, c.Dec);
  std::string align;
  bl.PremList(E, align);
  c.Cadrage = align.empty() ? ' ' : align[0];
  NoeudCadre n;
  // The alignment travels as the first character of the header, "CDate" for a centred Date;
  // ConsEntete splits them again.
  n.Entete = align + header;
  n.Largeur = c.Larg;
  // The column's index from 0, taken before the push_back that fills that place.
  n.Colonne = static_cast<std::int16_t>(cf.Colonnes.size());
  cf.Colonnes.push_back(std::move(c));
  return n;
}

// The items of a group's list (what follows its title), left to right; a group is as wide as
// its columns.
void LitElements(std::string liste, NoeudCadre& groupe) {
  BracketListService bl;
  while (bl.NbListe(liste) > 0) {
    std::string E;
    bl.PremList(liste, E);
    const std::string first = bl.EstListe(E) && bl.NbListe(E) > 0 ? bl.ProList(E, 1) : "";
    if (first.empty() || bl.EstListe(first)) KyAno().Ano(kAnoElementCadre);
    NoeudCadre n;
    // A leading "@" marks a group: its title "@Montants" becomes "CMontants", always centred, and
    // what is left of E after the title is read as its items, to any depth.
    if (first[0] == '@') {
      std::string title;
      bl.PremList(E, title);
      n.Entete = "C" + title.substr(1);
      LitElements(E, n);
    } else {
      n = LitColonne(E);
    }
    groupe.Largeur = static_cast<std::int16_t>(groupe.Largeur + n.Largeur);
    groupe.Elements.push_back(std::move(n));
  }
}

// The tree written out: each cell "[$<alignment><header>$,width]", a group as the list of its
// title cell (the title after "@") and its items.
std::string TexteNoeud(const NoeudCadre& n) {
  if (!n.EstGroupe()) {
    return "[$" + EscapeListText(n.Entete) + "$," + std::to_string(n.Largeur) + "]";
  }
  std::string out =
      "[[$C" + EscapeListText("@" + n.Entete.substr(1)) + "$," + std::to_string(n.Largeur) + "]";
  for (const NoeudCadre& e : n.Elements) out += "," + TexteNoeud(e);
  return out + "]";
}

// ---- The header ------------------------------------------------------------------------------

std::int16_t I16(int v) { return static_cast<std::int16_t>(v); }

Traces& NouvLigneEntete(std::vector<std::shared_ptr<Traces>>& lines) {
  if (lines.size() + 1 > kMaxLignesEntete) KyAno().Ano(kAnoTropDeLignesEntete);
  // Each line is a separate object held by pointer, so a reference to it stays good when the
  // vector grows.
  lines.push_back(std::make_shared<Traces>());
  return *lines.back();
}

// One cell of a header level: a node, or a column standing in a level below its own (an empty
// centred cell as wide as the column).
struct Case {
  const NoeudCadre* noeud;
  bool report;
};

// Builds the header from the top down: a double rule, then for each level a line of titles,
// followed by a line of rules when a group remains to be opened, and last the closing rules and
// the body model. A frame without groups makes 4 lines, one with a single level of groups 6,
// before the deletions asked for.
void ConsEntete(const std::string& ASupprimer, std::int32_t CoulFond, std::int32_t CoulTexte,
                bool Gras) {
  CadreState& cf = Cadre();
  std::vector<std::shared_ptr<Traces>> lines;
  TraceLigne(NouvLigneEntete(lines), cf.PosCadre, I16(cf.PosCadre + cf.Racine.Largeur), 'B', true,
             false);
  std::vector<Case> level;
  for (const NoeudCadre& n : cf.Racine.Elements) level.push_back({&n, false});
  for (;;) {
    bool last = true;
    for (const Case& c : level) last = last && (c.report || !c.noeud->EstGroupe());
    Traces* line = &NouvLigneEntete(lines);
    std::int16_t position = cf.PosCadre;
    // Restarted at each level, so that after the loop it holds the bounds of the deepest one,
    // where each cell is a column. PosCadre 1 and widths 10 and 20 give 1, 11, 31, which total and
    // rule lines use later.
    cf.Bornes.assign(1, position);
    TraceColonne(*line, position, 1);
    std::vector<Case> next;
    for (const Case& c : level) {
      const NoeudCadre& n = *c.noeud;
      const std::string cell = c.report ? std::string("C") : n.Entete;
      if (!c.report && n.EstGroupe()) {
        for (const NoeudCadre& e : n.Elements) next.push_back({&e, false});
      } else {
        // A column already titled goes down as an empty cell, which keeps the cells after it in
        // their place.
        next.push_back({&n, true});
      }
      const char align = cell.empty() ? '\0' : cell[0];
      if (align != 'G' && align != 'C' && align != 'D') {
        KyAno().AnoCom(
            "@" + cell.substr(0, 1) + "@ Code de Cadrage Incorrect Extrait de @$" + cell + "$@",
            "ConsEntête"_cp);
      }
      const std::string printed = cell.substr(1);
      const std::int16_t from = cf.Bornes.back();
      const std::int16_t to = I16(position + n.Largeur);
      if (!printed.empty()) TexteCellule(*line, printed, align, from, to, Gras, CoulTexte);
      TraceColonne(*line, to, 1);
      TraceCoulFond(*line, from, to, CoulFond);
      cf.Bornes.push_back(to);
      position = to;
    }
    // No group was opened on this level, so the next would hold nothing but empty cells.
    if (last) break;
    // The rule under each group title of the level, at the foot of a line of its own.
    line = &NouvLigneEntete(lines);
    position = cf.PosCadre;
    TraceColonne(*line, position, 1);
    for (const Case& c : level) {
      const std::int16_t to = I16(position + c.noeud->Largeur);
      if (!c.report && c.noeud->EstGroupe()) TraceLigne(*line, position, to, 'B', false, false);
      TraceCoulFond(*line, position, to, CoulFond);
      TraceColonne(*line, to, 1);
      position = to;
    }
    level = std::move(next);
  }
  // The closing rules of the header, then the model of a body line.
  Traces& closing = NouvLigneEntete(lines);
  for (std::size_t i = 0; i < cf.Bornes.size(); ++i) {
    TraceColonne(closing, cf.Bornes[i], 1);
    if (i + 1 < cf.Bornes.size()) {
      TraceLigne(closing, cf.Bornes[i], cf.Bornes[i + 1], 'H', false, false);
    }
  }
  // Must be added last: CadrEdt takes the final line as the body model, and subtotal lines start
  // from a copy of it.
  Traces& model = NouvLigneEntete(lines);
  for (std::int16_t b : cf.Bornes) TraceColonne(model, b, 1);
  // Header lines to delete, each number counted after the previous deletions.
  BracketListService bl;
  std::string deletions = ASupprimer;
  while (bl.NbListe(deletions) > 0) {
    std::string n;
    bl.PremList(deletions, n);
    const long k = std::lround(Val(n));
    // Deleting [2,2] removes the second and third lines as first built. A number out of range, or
    // a text that reads as 0, is ignored.
    if (k >= 1 && static_cast<std::size_t>(k) <= lines.size()) {
      lines.erase(lines.begin() + (k - 1));
    }
  }
  cf.LignesEntete.assign(lines.begin(), lines.end());
}

void PlaceTrace(const std::shared_ptr<const Traces>& trace) {
  std::string mode = Cadre().ModeCadre;
  AffTraces(trace, mode, 0);
}

}  // namespace

// The single frame in force. Reading another list replaces its contents, so references to its
// columns or lines must not be kept across that.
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

std::vector<std::string> LignesEnteteTexte() {
  std::vector<std::string> out;
  for (const auto& line : Cadre().LignesEntete) out.push_back(TexteTraces(*line));
  return out;
}

// Gives the column's number counted from 1; the first match wins. Identifiers lost their trailing
// blanks when read, so Id must come without them. An unknown one goes to the anomaly, and callers
// use the result untested.
std::int16_t RechIdent(const std::string& Id) {
  const CadreState& cf = Cadre();
  for (std::size_t k = 0; k < cf.Colonnes.size(); ++k) {
    if (cf.Colonnes[k].Id == Id) return static_cast<std::int16_t>(k + 1);
  }
  KyAno().AnoCom("<" + Id + "> Identificateur Inconnu dans CADREDT", "RechIdent");
}

void AnalyseCadre(const std::string& Lin, std::int32_t CoulFond, std::int32_t CoulTexte,
                  bool& Gras) {
  CadreState& cf = Cadre();
  KyDec kd;
  BracketListService bl;
  cf = CadreState{};
  // Colour 0 asks for the default, here and for the text.
  if (CoulFond == 0) CoulFond = KyEdition().FondEnteteColore() ? kd.GrisClair() : kd.Blanc();
  if (CoulTexte == 0) CoulTexte = kd.Noir();
  Gras = true;
  std::string L = Lin;
  bool ok = false;
  const std::int32_t p = bl.VerifList(L, ok);
  if (!ok) {
    // The faulty position counts from 1: with 5, the message shows the first four characters as
    // correct and the rest as incorrect.
    const std::size_t at = p > 0 ? static_cast<std::size_t>(p) : 1;
    KyAno().AnoCom("Erreur de Syntaxe Liste : @" +
                       (at == 1 ? std::string("1er") : std::to_string(at) + "ème"_cp) +
                       " Caractère :@"_cp + L.substr(0, at - 1) + "@ ** Correct jusque là ** @"_cp +
                       (at - 1 < L.size() ? L.substr(at - 1) : std::string()) +
                       "@** Incorrect à partir de là **@"_cp,
                   "CadrEdt");
  }
  const std::int32_t n = bl.NbListe(L);
  if (n != 4 && n != 5) KyAno().Ano(kAnoListeCadre);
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
  cf.Racine.Entete = "C";
  LitElements(columns, cf.Racine);
  // The totals.
  std::string totals;
  bl.PremList(L, totals);
  while (bl.NbListe(totals) > 0) {
    std::string id;
    bl.PremList(totals, id);
    const std::int16_t k = RechIdent(id);
    if (cf.Totaux.size() + 1 > kMaxTotaux) KyAno().Ano(kAnoTropDeTotaux);
    // A total starts with its first level at zero. Its number counts from 1, which leaves NoTotal
    // 0 to mean a column without a total.
    cf.Totaux.push_back({"0"});
    cf.Colonnes[k - 1].NoTotal = static_cast<std::int16_t>(cf.Totaux.size());
  }
  cf.ListeCellules = TexteNoeud(cf.Racine);
  ConsEntete(deletions, CoulFond, CoulTexte, Gras);
}

std::int32_t LignesEnteteCadre(const std::string& L) {
  // The analysis works on the shared state, so the frame in force is set aside and put back after
  // the count, which includes the body model.
  CadreState enVigueur = Cadre();
  bool gras = true;
  AnalyseCadre(L, 0, 0, gras);
  const auto n = static_cast<std::int32_t>(Cadre().LignesEntete.size());
  Cadre() = std::move(enVigueur);
  return n;
}

void CadrEdt(const std::string& L) {
  bool gras = true;
  AnalyseCadre(L, 0, 0, gras);
  CadreState& cf = Cadre();
  const std::size_t n = cf.LignesEntete.size();
  // All lines but the last are stored as the header, numbered from 1; the last one is the model of
  // a body line.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    PlaceTrace(cf.LignesEntete[i]);
    MemTypeLigne("Entete", static_cast<std::int32_t>(i + 1));
  }
  if (n > 0) {
    PlaceTrace(cf.LignesEntete.back());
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
    // The last line is the body model and not part of the header, so this leaves the same room as
    // the replayed header.
    AvanceLignes(lines - 1);
  } else {
    RejoueTypeLigne("Entete", true, 1);
  }
}

void EdtLigneTexte(const std::string& C, std::string M, bool MG, std::int32_t Coul,
                   const std::string& NomPolice) {
  // Without a mode nothing goes out, not even a blank line.
  if (M.empty()) return;
  auto width = static_cast<std::int16_t>(C.size());
  AffEd(C, true, M, "A", width, "0", 1, "G", MG, Coul, -1, NomPolice, false, false);
  EdtLigne(true);
}

}  // namespace ky::report
