// The printed account listing: each line of the walker through the report writer, in the
// account's frame (header line, comments, movement columns), and the account's total line.

#include <algorithm>
#include <cmath>

#include "ledger/analytic/cg_analytic.h"
#include "ledger/consult/listing/listing.h"
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

const std::string kZero = KyNbCh::MKD(0);
// The lines the total's frame takes (its heading, its line and its rules).
constexpr std::int32_t kLignesTotal = 5;

}  // namespace

bool ImprimeCpt::Abandon() { return KyDec().Abandon(); }

bool ImprimeCpt::OuvreCompte(CgData& d, const LigneCpt& l, const EtatCpt& e) {
  KyImp imp;
  KyDec kd;
  BracketListService bl;
  const CgBuffers& b = d.buf;
  std::string entete;
  if (!l.Courrier) {
    entete = (b.CPTIT == "O" ? "Titre " : "Compte ") + TrimEnd(b.NCPC) + " " + TrimEnd(b.NOMPC);
    imp.EdtLS(entete, "PD", false, 0, "Arial");
  }
  kd.LMEnt() = "[]";
  if (e.EDTCOMPC) {
    KyBa ba;
    bool trouve = false;
    ba.LectCle(d.NBa(CgIndex::Compc), b.NCPC.substr(0, 10), d.NF(CgFile::Compc), trouve);
    if (trouve) {
      imp.CadrEdt("[PS,1,[[COM,COMMENTAIRES,A,80,G]],[]]");
      std::string texte = TrimEnd(d.buf.TEXTECOMPC);
      if (!texte.empty()) texte += '\n';
      std::size_t debut = 0;
      for (std::size_t fin; (fin = texte.find('\n', debut)) != std::string::npos; debut = fin + 1) {
        const std::string morceau = texte.substr(debut, fin - debut);
        if (TrimBlanks(morceau).empty()) {
          imp.Lvt(1);
        } else {
          imp.ACol("COM", morceau, "@", false, 0, true, false);
          imp.Elc();
        }
      }
      imp.EdtFinCadre("[]", true);
    }
  }
  // In a report of several accounts every table has the lettering column, blank where the
  // account is not lettered, and the balance columns once one account had them.
  colonneLet_ = (b.CPTIT == "N" && b.CPTLET == "O" && !l.Courrier) || memeCadre_;
  const bool solde = l.SOLDEPROG || l.ColonnesSolde || (memeCadre_ && colonnesSolde_);
  colonnesSolde_ = colonnesSolde_ || solde;
  std::string cadre =
      "[PS,1,[[DATM,Date,D,G],[JAL,Jal Ordre,A,14,G],[LIB,LIBELLE DE L'ECRITURE,A,40,G],"
      "[AE,Ana Ech,A,8,G],";
  if (colonneLet_) cadre += "[LET,Let,A,3,G],";
  cadre += "[@Mouvement,[D,DEBIT,M,13,2,D],[C,CREDIT,M,13,2,D]]";
  if (solde) cadre += ",[@Solde,[Sens,S,A,2,D],[S,SOLDE,M,13,2,D]]";
  cadre += "],[D,C]]";
  imp.CadrEdt(cadre);
  if (kd.Abandon()) return false;
  kd.LMEnt() = "[" + bl.Crelist({"Suite " + entete, "PD"}) + "]";
  return true;
}

void ImprimeCpt::Ligne(CgData& d, const LigneCpt& l, double SoldeProg) {
  Vide();
  if (l.Courrier || l.ControlePage) {
    Imprime(d, l, SoldeProg);
  } else {
    attente_ = Attente{&d, l, SoldeProg};
  }
}

void ImprimeCpt::Vide() {
  if (!attente_) return;
  const Attente a = std::move(*attente_);
  attente_.reset();
  Imprime(*a.d, a.l, a.solde);
}

void ImprimeCpt::Imprime(CgData& d, const LigneCpt& l, double SoldeProg) {
  KyImp imp;
  imp.ACol("DATM", l.Date);
  imp.ACol("JAL", (TrimEnd(l.Journal) + TexteOrdre(l)).substr(0, 12));
  imp.ACol("AE", TexteAnaEch(d, l));
  if (colonneLet_) imp.ACol("LET", l.CodeLet);
  if (!l.Debit.empty() && l.Debit != kZero) imp.AColM("D", KyNbCh::CVD(l.Debit), "@", l.Gras, 0);
  if (!l.Credit.empty() && l.Credit != kZero) imp.AColM("C", KyNbCh::CVD(l.Credit), "@", l.Gras, 0);
  if (l.SOLDEPROG) {
    if (SoldeProg != 0) imp.ACol("Sens", SensMt(SoldeProg));
    // A money column: the report writer formats the amount (zero included).
    imp.AColM("S", std::fabs(SoldeProg));
  }
  // The first label line goes with the columns, each further one on a framed line of its own.
  BracketListService bl;
  const std::int32_t n = bl.NbListe(l.Libelles);
  for (std::int32_t i = 1; i <= std::max<std::int32_t>(n, 1); ++i) {
    std::string x;
    if (i <= n) bl.ElemListe(l.Libelles, i, x);
    imp.ACol("LIB", UnescapeListText(x).substr(0, 40), "@", l.Gras, 0);
    imp.Elc();
    if (l.ControlePage && KyDec().LI() + 5 > l.LigneLimite) {
      // The letter's page is full: its extract goes on at the letter's line on the next page.
      imp.EdtLS("Suite Page suivante", "PS", false, 0, "Arial");
      imp.SautPage();
      imp.SautLigne(l.LigneReprise - 1);
      imp.EdtLS("Suite", "PS", false, 0, "Arial");
    }
  }
}

void ImprimeCpt::LignesVides(int n) {
  Vide();
  KyImp().Lvt(static_cast<std::int16_t>(n));
}

void ImprimeCpt::SousTotal(CgData& d, const std::string& CodeAna, double TotalAna) {
  Vide();
  KyImp imp;
  imp.TraitCol("[D,C]", true);
  // A code that Anal does not hold is recorded as an anomaly and named "Inconnu".
  if (!LectCIAna(d, CodeAna, true)) LectCIAna(d, CodeAna, false);
  imp.AffCol("LIB", ("Total " + TrimEnd(d.buf.NACG)).substr(0, 40), "@", true, 0, true);
  std::string montant;
  KyNbCh::FormNum(std::fabs(TotalAna), 2, 13, true, montant);
  const std::string sens = SensMt(TotalAna);
  imp.AffCol(sens == "C" ? "C" : "D", montant.substr(1) + " ", "@", true, 0, true);
  imp.Elc();
  imp.Lvt(1);
}

void ImprimeCpt::Total(CgData&, const TotalCptLigne& t) {
  KyImp imp;
  KyDec kd;
  if (attente_) {
    // The last line, the blank line and the total's frame stand on one page: a total line
    // never stands alone under the next page's heading.
    const std::int32_t lignes =
        std::max<std::int32_t>(BracketListService().NbListe(attente_->l.Libelles), 1);
    if (kd.LI() + lignes + 1 + kLignesTotal > kd.NLI()) imp.SautPage();
    Vide();
  }
  imp.Lvt(1);
  imp.EdtFinCadre("[D,C]", true);
  if (kd.LI() + 3 > kd.NLI()) imp.SautPage();
  const std::string sens = SensMt(t.SoldeProg);
  std::string solde;
  if (t.SOLDEPROG) {
    solde =
        BracketListService().Crelist({"S", KyNbCh::FormatNum(std::fabs(t.SoldeProg), 2, 13, true)});
    if (t.SoldeProg != 0) solde += ",[Sens," + sens + "]";
  } else {
    std::string s;
    KyNbCh::FormNum(std::fabs(t.SoldeProg), 2, 14, true, s);
    if (t.SoldeProg != 0 && !s.empty() && s[0] == ' ') s[0] = sens[0];
    if (sens == "C" || t.SoldeProg == 0) s = "       " + s;
    solde = "[@f," + s + "]";
  }
  imp.EdTotal("[[[LIB,CUMULS " + t.Euro + "]," + solde + "],[[D,1],[C,1]]]", "+", true, 0);
  imp.EdtFinCol("[D,C]");
}

void ImprimeCpt::FinCompte() {
  if (Abandon()) {
    attente_.reset();
  } else {
    Vide();
  }
  KyDec().LMEnt() = "[]";
}

}  // namespace ky
