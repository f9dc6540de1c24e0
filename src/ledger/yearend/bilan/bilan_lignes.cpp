// The lines of the balance-sheet editions, printed into the frame the edition declared: a
// section of rubrics and its sub-total, one rubric in the summary or the detailed form, a
// result from the column totals, the management balances and their components, and the
// percentage and variation cells. Every cell is in the frame's own print mode.
#include <cmath>

#include "ledger/core/CgData.h"
#include "ledger/yearend/bilan/bilan.h"
#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "print/report/KyImp.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

// Reads rubric amounts from Rubil and turns them into printed lines, leaving a cell blank when its
// amount is zero to the cent. Cells written with AColM feed the column totals that EdSTotal and
// CumTotal carry between levels; those written with AffCol are only displayed. The management
// balances follow another path: EdRubSig adds or deducts each component in the shared SigN and
// SigN1, then EdSoldeSig prints the sums, stores them in Rubil and clears them. The caller must
// have opened the document and declared a frame with the columns used.
bool NonNul(double x) { return !KyNbCh::Zero(x, 2); }

// Niveau blanks then the text, cut to 60.
std::string Retrait(int Niveau, const std::string& texte) {
  return (std::string(static_cast<std::size_t>(Niveau), ' ') + texte).substr(0, 60);
}

// The cast to unsigned char keeps accented letters, which lie above 127, from reaching the table
// as negative values.
std::string Minuscules(std::string t) {
  for (char& c : t) c = static_cast<char>(Cp1252Lower(static_cast<unsigned char>(c)));
  return t;
}

std::string Majuscules(std::string t) {
  KyNbCh::MinMaj(t);
  return t;
}

}  // namespace

// One instance for the whole program, kept from one edition to the next: callers set VAR and clear
// the sums themselves.
EtatEditionBil& EditionBil() {
  static EtatEditionBil etat;
  return etat;
}

// Rounds before comparing, so the test sees the figure that would be printed: 999.6 becomes 1000
// and counts as not significant, 999.4 does not.
bool PourcentNonSignificatif(double p) { return std::fabs(KyNbCh::FA(p, 0)) >= 1000; }

void EdSectionBil(CgData& d, bool Detail, const std::string& Titre, std::string Liste,
                  const std::string& OP, bool Bilan, bool Var) {
  KyImp imp;
  BracketListService l;
  if (!Detail) {
    imp.ACol("R", Titre, "@", true, 0, true, false);
    imp.Elc();
  }
  bool edite = false;
  // The list is used up two entries at a time, a rubric then its depreciation rubric, so each code
  // needs its second entry, blank or not.
  while (l.NbListe(Liste) > 0) {
    std::string code, amort;
    l.PremList(Liste, code);
    l.PremList(Liste, amort);
    bool e = false;
    EdRubBil(d, Detail, 3, code, amort, Bilan, Var, e);
    edite = edite || e;
  }
  // The detailed form has printed no heading yet, so a section without amounts vanishes entirely.
  // Nothing was added to level 1 either, so skipping the sub-total loses nothing.
  if (Detail && !edite) return;
  if (Bilan) {
    imp.TraitCol("[B,D,N,NAN1]", !Detail, false, 0);
    imp.EdSTotal("[[[R," + Titre + "]],[[B,1],[D,1],[N,1],[NAN1,1]]]", OP, true, 0);
  } else if (Var) {
    EdResultatBil(Detail, 1, Titre, OP);
  } else {
    imp.TraitCol("[N,NAN1]", !Detail, false, 0);
    imp.EdSTotal("[[[R," + Titre + "]],[[N,1],[NAN1,1]]]", OP, true, 0);
  }
  if (Detail) imp.Lvt(1);
}

void EdRubBil(CgData& d, bool Detail, int Niveau, const std::string& Code,
              const std::string& CodeAmort, bool Bilan, bool Var, bool& Edite) {
  KyImp imp;
  const EtatEditionBil& etat = EditionBil();
  const bool variations = Var && etat.VAR == "O";
  const bool amort = Bilan && !KyNbCh::FRD(CodeAmort).empty();
  double n = 0, n1 = 0, dn = 0, dn1 = 0;
  std::string libelle;
  LectRub(d, Code, n, n1, libelle);
  if (!Detail) imp.ACol("R", Retrait(Niveau, libelle), "@", false, 0, true, false);
  if (Bilan && !Detail && NonNul(n)) imp.AColM("B", n, "@", false, 0);
  if (amort) {
    LectRub(d, CodeAmort, dn, dn1);
    if (!Detail && NonNul(dn)) imp.AColM("D", dn, "@", false, 0);
  }
  // The four amounts are tested apart, not the net: a gross of 500 fully depreciated by 500 still
  // counts as printed.
  Edite = NonNul(n) || NonNul(n1) || NonNul(dn) || NonNul(dn1);
  if (!Detail) {
    if (NonNul(n - dn)) imp.AColM("N", n - dn, "@", false, 0);
    if (NonNul(n1 - dn1)) imp.AColM("NAN1", n1 - dn1, "@", false, 0);
    if (variations) EdVariation(n, n1, true, false);
    imp.Elc();
    return;
  }
  if (!Edite) return;
  // The detail of the rubric (accounts and range totals), then of its depreciation rubric with
  // the amounts deducted; not totalled.
  auto details = [&](const std::string& code, bool deduit) {
    for (const EnrRubil& e : EnregistrementsRub(d, code)) {
      // The total record is skipped because the rubric's total gets its own line below.
      if (e.Total()) continue;
      // A deducted amount of 300 shows as 300 under D and -300 under N, so the N column reads down
      // to the net.
      const double a = deduit ? -e.mt : e.mt, a1 = deduit ? -e.mtan1 : e.mtan1;
      imp.ACol("R", Retrait(Niveau, KyNbCh::FCG(e.cle2, 10, true) + " " + Minuscules(e.titre)), "@",
               false, 0, true, false);
      if (deduit) {
        if (NonNul(a)) imp.AffCol("D", KyNbCh::ChaineNb(-a, 2), "@", false, 0, true, false);
      } else if (Bilan && NonNul(a)) {
        imp.AffCol("B", KyNbCh::ChaineNb(a, 2), "@", false, 0, true, false);
      }
      if (NonNul(a)) imp.AffCol("N", KyNbCh::ChaineNb(a, 2), "@", false, 0, true, false);
      if (NonNul(a1)) imp.AffCol("NAN1", KyNbCh::ChaineNb(a1, 2), "@", false, 0, true, false);
      if (variations) EdVariation(a, a1, false, false);
      imp.Elc();
    }
  };
  if (!KyNbCh::FRD(Code).empty()) details(Code, false);
  if (amort) details(CodeAmort, true);
  imp.TraitCol(Bilan ? "[B,D,N,NAN1]" : (variations ? "[N,NAN1,VAN1,%VAN1]" : "[N,NAN1]"), true,
               false, 0);
  LectRub(d, Code, n, n1, libelle);
  // The only line of the detailed form that goes through AColM, so the rubric enters level 1 once,
  // as in the summary.
  imp.ACol("R", Majuscules(Retrait(Niveau, libelle)), "@", true, 0, true, false);
  if (Bilan) {
    if (NonNul(n)) imp.AColM("B", n, "@", true, 0);
    if (amort) {
      LectRub(d, CodeAmort, dn, dn1);
      if (NonNul(dn)) imp.AColM("D", dn, "@", true, 0);
    }
  }
  if (NonNul(n - dn)) imp.AColM("N", n - dn, "@", true, 0);
  if (NonNul(n1 - dn1)) imp.AColM("NAN1", n1 - dn1, "@", true, 0);
  if (variations) EdVariation(n, n1, true, true);
  imp.Elc();
  imp.Lvt(1);
}

void CumRubActif() {
  KyImp imp;
  for (const char* id : {"B", "D", "N", "NAN1"}) imp.CumTotal(id, 1, "+");
}

void EdResultatBil(bool Detail, int Niveau, const std::string& Titre, const std::string& OP) {
  KyImp imp;
  const bool variations = EditionBil().VAR == "O";
  imp.TraitCol(variations ? "[N,NAN1,VAN1,%VAN1]" : "[N,NAN1]", !Detail, false, 0);
  const std::string L = std::to_string(Niveau);
  std::string T = "[[N," + L + "],[NAN1," + L + "]";
  T += variations ? ",[VAN1," + L + "]]" : "]";
  if (variations) {
    // The totals are read before EdSTotal carries them on. The percentage comes from them and not
    // from the lines: 200 of variation on a prior 800 gives 25.
    const double tn1 = imp.LecTotal("NAN1", static_cast<std::int16_t>(Niveau));
    const double tv = imp.LecTotal("VAN1", static_cast<std::int16_t>(Niveau));
    std::string P = "      ";
    if (NonNul(tn1)) {
      const double p = tv * 100 / tn1;
      P = PourcentNonSignificatif(p) ? "    NS" : KyNbCh::FormatNum(p, 0, 6, true);
    }
    imp.EdSTotal("[[[R," + Titre + "],[%VAN1," + P + "]]," + T + "]", OP, true, 0);
  } else {
    imp.EdSTotal("[[[R," + Titre + "]]," + T + "]", OP, true, 0);
  }
  imp.Lvt(1);
}

// The amount prints with the sign it has in Rubil, even when OP deducts it. An OP other than "+"
// deducts.
void EdRubSig(CgData& d, const std::string& Code, const std::string& OP) {
  KyImp imp;
  EtatEditionBil& etat = EditionBil();
  double n = 0, n1 = 0;
  std::string libelle;
  LectRub(d, Code, n, n1, libelle);
  imp.ACol("R", libelle.substr(0, 60), "@", false, 0, true, false);
  if (NonNul(n)) {
    imp.AColM("N", n, "@", false, 0);
    etat.SigN = KyNbCh::FA(OP == "+" ? etat.SigN + n : etat.SigN - n, 2);
    EdPourcent("%CA", n, etat.CaN, false);
  }
  if (NonNul(n1)) {
    imp.AColM("NAN1", n1, "@", false, 0);
    etat.SigN1 = KyNbCh::FA(OP == "+" ? etat.SigN1 + n1 : etat.SigN1 - n1, 2);
    EdPourcent("%CAN1", n1, etat.CaN1, false);
  }
  if (etat.VAR == "O") EdVariation(n, n1, true, false);
  imp.Elc();
}

void EdSoldeSig(CgData& d, const std::string& Code, const std::string& Titre) {
  KyImp imp;
  EtatEditionBil& etat = EditionBil();
  imp.TraitCol(etat.VAR == "O" ? "[N,%CA,NAN1,%CAN1,VAN1,%VAN1]" : "[N,%CA,NAN1,%CAN1]", true,
               false, 0);
  imp.ACol("R", Titre.substr(0, 60), "@", true, 0, true, false);
  if (NonNul(etat.SigN)) {
    imp.AColM("N", etat.SigN, "@", true, 0);
    EdPourcent("%CA", etat.SigN, etat.CaN, true);
  }
  if (NonNul(etat.SigN1)) {
    imp.AColM("NAN1", etat.SigN1, "@", true, 0);
    EdPourcent("%CAN1", etat.SigN1, etat.CaN1, true);
  }
  if (etat.VAR == "O") EdVariation(etat.SigN, etat.SigN1, true, true);
  imp.Elc();
  imp.Lvt(1);
  // Stored before the sums are cleared, because later balances read this one back through
  // EdRubSig.
  RemplaceRub(d, Code, Titre, etat.SigN, etat.SigN1);
  etat.SigN = etat.SigN1 = 0;
}

void EdPourcent(const std::string& Col, double Mt, double Base, bool Gras) {
  if (!NonNul(Base)) return;
  const double p = Mt * 100 / Base;
  KyImp imp;
  if (PourcentNonSignificatif(p)) {
    imp.MesCol(Col, "  NS");
  } else {
    imp.AColM(Col, p, "@", Gras, 0);
  }
}

// Cumul sends the variation into the column totals. Detail lines pass false, since their rubric's
// own line already carries the whole variation.
void EdVariation(double MtN, double MtN1, bool Cumul, bool Gras) {
  if (!NonNul(MtN) && !NonNul(MtN1)) return;
  KyImp imp;
  const double v = KyNbCh::FA(MtN - MtN1, 2);
  if (Cumul) {
    imp.AColM("VAN1", v, "@", Gras, 0);
  } else {
    imp.AffCol("VAN1", KyNbCh::ChaineNb(v, 2), "@", Gras, 0, true, false);
  }
  // With no prior amount the variation prints without a percentage, which also avoids dividing by
  // zero. Otherwise 1200 against 1000 gives 200 and 20.
  if (!NonNul(MtN1)) return;
  const double p = (MtN - MtN1) * 100 / MtN1;
  if (PourcentNonSignificatif(p)) {
    imp.MesCol("%VAN1", "    NS");
  } else if (Cumul) {
    imp.AColM("%VAN1", p, "@", Gras, 0);
  } else {
    std::string t = KyNbCh::TexteNb(p);  // every digit: the column rounds once
    if (!t.empty() && t[0] == ' ') t.erase(0, 1);
    imp.AffCol("%VAN1", t, "@", Gras, 0, true, false);
  }
}

}  // namespace ky
