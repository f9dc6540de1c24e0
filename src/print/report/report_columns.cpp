// Lines of a report: free items and lines, titles, values put into the frame's columns, running
// totals by level, total lines, rules and empty framed lines.
#include <cmath>
#include <cstdlib>

#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "print/report/KyImp.h"
#include "print/report/report_frame.h"
#include "print/report/report_limits.h"
#include "print/report/report_lines.h"
#include "print/report/report_traces.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace report {
namespace {

// Puts values, titles and rules on the report line being built and keeps the running totals of the
// frame's columns. Column values go through PlaceValeur to AffEd, rules through TraitLigne and
// total lines through LigneTotaux; placing a value outputs nothing until the line is ended. All of
// them work on the frame held by Cadre(), which must have been read before a column is named. ACol
// adds what it prints to level 1 of the column's total, and total lines can then carry a level
// into the next one up.
double Val(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

// A number as decimal text, point as separator, no leading blank.
std::string Decimal(double n) {
  std::string s = KyNbCh::TexteNb(n);
  if (!s.empty() && s[0] == ' ') s.erase(0, 1);
  return s;
}

// k counts from 1, as RechIdent returns it; 0 would index far outside the columns.
ColonneCadre& Colonne(std::int16_t k) { return Cadre().Colonnes[static_cast<std::size_t>(k - 1)]; }

// One value into one column of the line under construction; nothing is output.
void PlaceValeur(const std::string& Id, const std::string& D, bool ErrDep, std::string& M, bool MG,
                 std::int32_t Coul, bool Texte, bool Ital) {
  const CadreState& cf = Cadre();
  const ColonneCadre& c = Colonne(RechIdent(Id));
  const auto P = static_cast<std::int16_t>(c.Pos + kRetraitValeur);
  // Larg was built as Marge plus the column's width, so taking Marge off leaves the room for the
  // value itself.
  auto F = static_cast<std::int16_t>(c.Larg - c.Marge);
  // Texte overrides the column's type, so that a label such as TOTAL can stand in a date or amount
  // column without being converted.
  std::string T = Texte ? "A" : std::string(1, c.Type);
  std::string text = D;
  if (T == "B" || T == "L") {
    text = D == "O" ? "OUI" : D == "N" ? "NON" : "";
  } else if (T == "D") {
    std::string date;
    std::int32_t no = 0;
    try {
      DateService ds;
      ds.DateStockNo(D, date, no);
      text = ds.DateEdition(date);
    } catch (const KyError&) {
      text.clear();  // no date: an empty cell
    }
    if (text.size() > 8) text.resize(8);
  }
  std::string nd = "0";
  // Dates and yes/no values are already text by now and go on as type A; only M and N keep their
  // type and the column's decimals.
  if (T != "M" && T != "N") {
    T = "A";
  } else {
    nd = c.Dec;
  }
  if (M == "@") M = cf.ModeCadre;
  // Compared once "@" has been resolved, so a value in the frame's mode gets -1 whether the caller
  // named that mode or wrote "@"; one in another mode gets -2.
  const std::int32_t PosAbs = M == cf.ModeCadre ? -1 : -2;
  AffEd(text, ErrDep, M, T, F, nd, P, std::string(1, c.Cadrage), MG, Coul, PosAbs, "Arial", false,
        Ital);
}

int Decimales(const ColonneCadre& c, const std::string& a, const std::string& b) {
  // With "?" the more precise operand decides: 12.5 and 3.125 are combined with 3 decimals.
  // Otherwise the column's own count applies, and an empty one reads as 0.
  if (c.Dec == "?") return std::max(KyNbCh::NbDec(a), KyNbCh::NbDec(b));
  return static_cast<int>(Val(c.Dec));
}

// Adds C to level n of the column's total, or subtracts it. Levels count from 1 and are kept as
// text, which preserves their number of decimals; absent ones are created as "0". A column without
// a total is ignored, which lets ACol call this for whatever column it prints. An OP other than
// "+" or "-" leaves the amount as it was.
void CumulNiveau(const std::string& Id, std::int16_t n, const std::string& C,
                 const std::string& OP) {
  const ColonneCadre& c = Colonne(RechIdent(Id));
  if (c.NoTotal == 0 || n < 1) return;
  std::vector<std::string>& levels = Cadre().Totaux[static_cast<std::size_t>(c.NoTotal - 1)];
  if (levels.size() < static_cast<std::size_t>(n)) levels.resize(static_cast<std::size_t>(n), "0");
  // Taken after the resize, which may move the strings; ChaiNum writes the new total straight
  // through this reference.
  std::string& level = levels[static_cast<std::size_t>(n - 1)];
  const int nd = Decimales(c, level, C);
  double v = 0;
  if (OP == "+") {
    v = Val(level) + Val(C);
  } else if (OP == "-") {
    v = Val(level) - Val(C);
  } else {
    return;
  }
  KyNbCh::ChaiNum(v, nd, level);
}

double LitTotal(const std::string& Id, std::int16_t n) {
  const ColonneCadre& c = Colonne(RechIdent(Id));
  if (c.NoTotal == 0 || n < 1) return 0;
  const std::vector<std::string>& levels = Cadre().Totaux[static_cast<std::size_t>(c.NoTotal - 1)];
  if (static_cast<std::size_t>(n) > levels.size()) return 0;
  const std::string& s = levels[static_cast<std::size_t>(n - 1)];
  const int nd = c.Dec == "?" ? KyNbCh::NbDec(s) : static_cast<int>(Val(c.Dec));
  return KyNbCh::FA(Val(s), nd);
}

// Moves level n into level n + 1 and restarts level n at zero. With 30 at level 1 and 100 at level
// 2, "+" leaves 0 and 130, "-" leaves 0 and 70. Another OP only clears level n.
void ReporteNiveau(const std::string& Id, std::int16_t n, const std::string& OP) {
  const ColonneCadre& c = Colonne(RechIdent(Id));
  if (c.NoTotal == 0 || n < 1) return;
  std::vector<std::string>& levels = Cadre().Totaux[static_cast<std::size_t>(c.NoTotal - 1)];
  // Makes room for both levels, since level n is written below by direct index.
  if (levels.size() < static_cast<std::size_t>(n) + 1) levels.resize(n + 1, "0");
  const double X = LitTotal(Id, n);
  Cadre().Totaux[static_cast<std::size_t>(c.NoTotal - 1)][static_cast<std::size_t>(n - 1)] = "0";
  CumulNiveau(Id, static_cast<std::int16_t>(n + 1), Decimal(X), OP);
}

// Places a trace record as the last item of the line and outputs the line.
void SortTrace(std::shared_ptr<const Traces> S, std::int32_t Coul) {
  std::string mode = Cadre().ModeCadre;
  AffTraces(std::move(S), mode, Coul);
  EdtLigne(true);
}

// Prints the frame's header when a page starts or is full, unless the frame was read with its page
// test off. Garde is for callers that have already placed items: the pending line is stored, the
// header printed, then the line replayed, as the header would otherwise go out mixed with it.
void TestDebutPage(bool Garde) {
  KyDec kd;
  if ((kd.LI() == 0 || kd.LI() == kd.NLI()) && !Cadre().SansTestPage) {
    if (Garde) {
      MemTypeLigne("Ligne En Cours", 1);
      DebutPageCadre();
      RejoueTypeLigne("Ligne En Cours", true, 1);
    } else {
      DebutPageCadre();
    }
  }
}

// What a rule line draws under a column: the column closed by its two rules and a rule across
// it (simple or double), a rule across it alone, its two rules alone, or nothing.
enum class Trait : std::uint8_t { Total, TotalDouble, LigneSimple, LigneDouble, Colonne, Rien };

void TraitLigne(const std::string& L, char Pl, Trait KDans, Trait KHors, bool Force,
                std::int32_t Coul) {
  TestDebutPage(false);
  const CadreState& cf = Cadre();
  BracketListService bl;
  auto S = std::make_shared<Traces>();
  // Bornes holds one entry more than there are cells: 1, 11, 31 bounds a first column from 1 to 11
  // and a second from 11 to 31. Writing the test as i + 1 keeps an empty Bornes from wrapping
  // round.
  for (std::size_t i = 0; i + 1 < cf.Bornes.size(); ++i) {
    const std::int16_t a = cf.Bornes[i];
    const std::int16_t b = cf.Bornes[i + 1];
    const std::string id = i < cf.Colonnes.size() ? cf.Colonnes[i].Id : std::string();
    const Trait kind = bl.AppList(L, id) ? KDans : KHors;
    if (kind == Trait::Total || kind == Trait::TotalDouble) {
      TraceColonne(*S, a, 1);
      TraceLigne(*S, a, b, Pl, kind == Trait::TotalDouble, Force);
      TraceColonne(*S, b, 1);
    } else if (kind == Trait::LigneDouble || kind == Trait::LigneSimple) {
      TraceLigne(*S, a, b, Pl, kind == Trait::LigneDouble, Force);
    } else if (kind == Trait::Colonne) {
      TraceColonne(*S, a, 1);
      TraceColonne(*S, b, 1);
    }
  }
  SortTrace(std::move(S), Coul);
}

// L holds two lists, the labels as [column, text] and the totals as [column, level]:
// [[[LIB,TOTAL]],[[MT,1]]] writes TOTAL in LIB and level 1 of MT in its own column. The label
// column "@f" means to the right of the frame. PremList takes off the item it returns, which is
// what ends both loops.
void LigneTotaux(const std::string& L, const std::string& OP, bool DansCadre, bool MG,
                 std::int32_t Coul) {
  TestDebutPage(false);
  const CadreState& cf = Cadre();
  BracketListService bl;
  // Inside the frame the line starts from a copy of the body model, the last header line, and so
  // has its column rules; a copy, because texts may be added to it and the model serves again.
  auto S = DansCadre && !cf.LignesEntete.empty() ? std::make_shared<Traces>(*cf.LignesEntete.back())
                                                 : std::make_shared<Traces>();
  std::string labels = bl.ProList(L, 1);
  while (bl.NbListe(labels) > 0) {
    std::string label;
    bl.PremList(labels, label);
    const std::string id = bl.ProList(label, 1);
    const std::string text = bl.ProList(label, 2);
    if (id == "@f") {
      const std::int16_t last = cf.Bornes.empty() ? 0 : cf.Bornes.back();
      TexteTrace(*S, text, static_cast<std::int16_t>(last + kRetraitValeur), MG, Coul);
    } else {
      std::string mode = "@";
      PlaceValeur(id, text, false, mode, MG, Coul, true, false);
    }
  }
  std::string totals = bl.ProList(L, 2);
  while (bl.NbListe(totals) > 0) {
    std::string total;
    bl.PremList(totals, total);
    const std::string id = bl.ProList(total, 1);
    const auto n = static_cast<std::int16_t>(Val(bl.ProList(total, 2)));
    const std::int16_t k = RechIdent(id);
    // Outside the frame only the columns that show a total get their two side rules. k counts from
    // 1, so column k lies between Bornes[k - 1] and Bornes[k].
    if (!DansCadre && static_cast<std::size_t>(k) < cf.Bornes.size()) {
      TraceColonne(*S, cf.Bornes[k - 1], 1);
      TraceColonne(*S, cf.Bornes[k], 1);
    }
    // Read before ReporteNiveau, which sets this level back to zero.
    const double X = LitTotal(id, n);
    std::string mode = "@";
    PlaceValeur(id, Decimal(X), true, mode, MG, Coul, false, false);
    if (!OP.empty()) ReporteNiveau(id, n, OP);
  }
  SortTrace(std::move(S), 0);
}

}  // namespace
}  // namespace report

using namespace report;

void KyImp::Ed(const std::string& D, const std::string& T, std::int16_t& F, const std::string& ND,
               std::int16_t P, const std::string& C, std::string& M, bool MG, std::int32_t PosAbs) {
  AffEd(D, true, M, T, F, ND, P, C, MG, 0, PosAbs, "Arial", false, false);
}

void KyImp::Edt() { EdtLigne(true); }
void KyImp::SautLigne(std::int32_t N) { AvanceLignes(N); }
void KyImp::RemonterLigne(std::int32_t N) { RemonteLignes(N); }
void KyImp::SautPage() { AvancePage(); }

void KyImp::EdP(std::int16_t C, const std::string& Mode, const std::string& A) {
  Ed(A, "A", static_cast<std::int16_t>(A.size()), "0", C, "G", Mode, false, -1);
}

void KyImp::EdTitre(const std::string& T, const std::string& OE, bool Entreprise) {
  std::string mode;
  if (OE == "G") {
    mode = "MD";
  } else if (OE == "P") {
    mode = "PD";
  } else {
    KyAno().Ano(kAnoGenreTitre);
  }
  EdtTitre(TrimBlanks(T), mode, true, 0);
  SautLigne(1);
  if (Entreprise) {
    KyDec kd;
    EdtTitre(TrimBlanks("Entreprise : " + kd.Cp() + "-" + kd.NomEnt()), "PD", true, 0);
    SautLigne(1);
  }
}

void KyImp::EdtTitre(const std::string& T, const std::string& M, bool MG, std::int32_t Coul) {
  auto S = std::make_shared<Traces>();
  TexteCellule(*S, T, 'C', 1, 0, MG, Coul);
  std::string mode = M;
  AffTraces(std::move(S), mode, 0);
  EdtLigne(true);
}

void KyImp::EdtLS(const std::string& C, const std::string& M, bool MG, std::int32_t Coul,
                  const std::string& NomPolice) {
  EdtLigneTexte(C, M, MG, Coul, NomPolice);
}

void KyImp::EdtS(const std::string& C, const std::string& M, bool MG, std::int32_t Coul) {
  std::string mode = M;
  std::int16_t width = 0;
  AffEd(C, false, mode, "A", width, "0", -1, "G", MG, Coul, -1, "Arial", false, false);
}

void KyImp::EdtAbs(const std::string& D, const std::string& M, std::int32_t PosAbs, bool MG,
                   std::int32_t Coul, const std::string& C) {
  std::string mode = M;
  std::int16_t width = 0;
  AffEd(D, false, mode, "A", width, "0", 0, C, MG, Coul, PosAbs, "Arial", false, false);
}

namespace {

// A position in centimetres from the paper's edge as twips from the printable area; never one
// of the negative values that mean "after the previous text" or "the column's position".
std::int32_t TwipsDeCm(float cm) {
  // 567 twips make a centimetre: 2.6 cm gives 2.0 * 567 = 1134, while 0.3 cm falls before the
  // printable area and becomes 0.
  const auto t = static_cast<std::int32_t>(std::nearbyint((cm - 0.6f) * 567.0f));
  return t < 0 ? 0 : t;
}

}  // namespace

void KyImp::EdtAbsCM(const std::string& D, const std::string& M, float PosAbsCM, bool MG,
                     std::int32_t Coul, const std::string& C, const std::string& NomPolice,
                     bool Soul, bool Ital) {
  std::string font = TrimBlanks(NomPolice).empty() ? std::string("Arial") : NomPolice;
  std::string mode = M;
  std::int16_t width = 0;
  AffEd(D, false, mode, "A", width, "0", 0, C, MG, Coul, TwipsDeCm(PosAbsCM), font, Soul, Ital);
}

// Unlike EdtAbsCM, passes the font name on as given, even blank, and outputs the line at once.
void KyImp::EdtAbsCME(const std::string& D, const std::string& M, float PosAbsCM, bool MG,
                      std::int32_t Coul, const std::string& C, const std::string& NomPolice,
                      bool Soul, bool Ital) {
  std::string mode = M;
  std::int16_t width = 0;
  AffEd(D, false, mode, "A", width, "0", 0, C, MG, Coul, TwipsDeCm(PosAbsCM), NomPolice, Soul,
        Ital);
  Edt();
}

void KyImp::CadrEdt(const std::string& L) { report::CadrEdt(L); }
std::int32_t KyImp::LignesCadre(const std::string& L) { return report::LignesEnteteCadre(L); }
// Lasts until the next frame is read, which resets the whole state. Meanwhile the header and the
// empty lines of Lvt are replaced by plain line advances.
void KyImp::EdtSansCadre() { Cadre().SansCadre = true; }

void KyImp::AColM(const std::string& I, double Mont, const std::string& M, bool MG,
                  std::int32_t Coul) {
  ACol(I, Decimal(Mont), M, MG, Coul, true, false);
}

void KyImp::AColMnNul(const std::string& I, double Mont, const std::string& M, bool MG,
                      std::int32_t Coul) {
  // An amount that counts as zero at 2 decimals is neither printed nor added to the total.
  if (!KyNbCh::Zero(Mont, 2)) AColM(I, Mont, M, MG, Coul);
}

void KyImp::ACol(const std::string& I, const std::string& C, const std::string& M, bool MG,
                 std::int32_t Coul, bool VerifLong, bool Italique) {
  AffCol(I, C, M, MG, Coul, VerifLong, Italique);
  CumCol(I, C, "+");
}

void KyImp::AColNDV(const std::string& I, const std::string& N, bool EdtNul) {
  std::string T = Trim(N);
  // Brings the number to at least 2 decimals, but never cuts it: 5 gets two, 12.345 keeps its
  // three.
  if (KyNbCh::NbDec(T) < 2) KyNbCh::ChaiNum(Val(T), 2, T);
  if (Val(T) != 0 || EdtNul) ACol(I, T, "@", false, 0, true, false);
}

void KyImp::AffCol(const std::string& Id, const std::string& D, const std::string& M, bool MG,
                   std::int32_t Coul, bool VL, bool Italique) {
  std::string mode = M;
  PlaceValeur(Id, D, VL, mode, MG, Coul, false, Italique);
}

void KyImp::AffColTexte(const std::string& Id, const std::string& D, const std::string& M, bool MG,
                        std::int32_t Coul) {
  std::string mode = M;
  PlaceValeur(Id, D, false, mode, MG, Coul, true, false);
}

void KyImp::CumCol(const std::string& I, const std::string& C, const std::string& OP) {
  CumulNiveau(I, 1, C, OP);
}

void KyImp::CumTotal(const std::string& Id, std::int16_t C, const std::string& OP) {
  ReporteNiveau(Id, C, OP);
}

double KyImp::LecTotal(const std::string& Id, std::int16_t C) { return LitTotal(Id, C); }

// A subtotal line keeps the frame's column rules; EdTotal draws them only around the columns that
// carry a total.
void KyImp::EdSTotal(const std::string& L, const std::string& OP, bool Gras, std::int32_t Coul) {
  LigneTotaux(L, OP, true, Gras, Coul);
}

void KyImp::EdTotal(const std::string& L, const std::string& OP, bool Gras, std::int32_t Coul) {
  LigneTotaux(L, OP, false, Gras, Coul);
}

void KyImp::EdtFinCadre(const std::string& L, bool LigneDouble) {
  TraitLigne(L, 'H', Trait::Total, LigneDouble ? Trait::LigneDouble : Trait::LigneSimple, false, 0);
}

void KyImp::EdtFinCol(const std::string& L) {
  TraitLigne(L, 'H', Trait::LigneDouble, Trait::Rien, false, 0);
}

// L may mix plain identifiers with lists that start with one: [A,[B,x]] is reduced to [A,B]. S
// true gives a single rule, false a double one, and the columns not named keep their side rules.
void KyImp::TraitCol(const std::string& L, bool S, bool Force, std::int32_t Coul) {
  BracketListService bl;
  std::string ids = "[]";
  const std::int32_t n = bl.NbListe(L);
  for (std::int32_t i = 1; i <= n; ++i) {
    std::string e = bl.ProList(L, i);
    if (bl.EstListe(e)) e = bl.ProList(e, 1);
    bl.AdjQList(ids, e);
  }
  TraitLigne(ids, 'M', S ? Trait::Total : Trait::TotalDouble, Trait::Colonne, Force, Coul);
}

// Ends a body line whose values are already placed, hence the page test that saves them. The body
// model is replayed after the output, so the rules belong to the line that follows and not to the
// one just sent.
void KyImp::Elc() {
  TestDebutPage(true);
  Edt();
  RejoueTypeLigne("LMC", false, 1);
}

void KyImp::Lvt(std::int16_t I) {
  TestDebutPage(false);
  const std::int16_t n = I;
  for (std::int16_t i = 0; i < n; ++i) {
    if (Cadre().SansCadre) {
      AvanceLignes(1);
    } else {
      RejoueTypeLigne("LMC", true, 1);
    }
  }
}

void KyImp::MesCol(const std::string& Id, const std::string& M) {
  const ColonneCadre& c = Cadre().Colonnes[static_cast<std::size_t>(RechIdent(Id) - 1)];
  // The width is that of the message, not of the column, so a long message is not held to the
  // column.
  Ed(M, "A", static_cast<std::int16_t>(M.size()), "0",
     static_cast<std::int16_t>(c.Pos + kRetraitMessage), "G", Cadre().ModeCadre, false, -1);
}

}  // namespace ky
