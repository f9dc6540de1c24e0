// The analytic results: every tree of codes, each code with the charges and products of the
// code and of all it regroups, then the totals of the company, each internal code counted once.
#include <cmath>
#include <set>

#include "layout/keyed_update.h"
#include "ledger/analytic/ana_internal.h"
#include "ledger/analytic/cg_analytic.h"
#include "ledger/analytic/reports/ana_period.h"
#include "ledger/analytic/reports/ana_reports.h"
#include "ledger/core/CgData.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/core/util/cg_display.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

using namespace cgana;

const char* const kNom = "EDITION DES RESULTATS ANALYTIQUES";
const char* const kCadre =
    "[PS,1,[[ARB,ARBORESCENCE,A,60,G],[@CUMULS,[D,CHARGE,M,13,2,D],[C,PRODUIT,M,13,2,D]],"
    "[@SOLDES,[SD,CHARGE,M,13,2,D],[SC,PRODUIT,M,13,2,D]]],[D,C,SD,SC]]";
constexpr int kLargeur = 13;  // the amount columns

// An amount as the report writer reads it: decimal point, two decimals.
// Whether an amount fits its column once formatted.
bool Loge(double x) { return MontantTient(x, kLargeur); }

// An amount shown in its column without total; one too wide for it is shown whole in plain
// digits rather than stopping the report.
void Montre(KyImp& imp, const std::string& col, double x) {
  if (Loge(x)) {
    imp.AffCol(col, KyNbCh::ChaineNb(x, 2));
  } else {
    imp.AffColTexte(col, MontantCadre(x, kLargeur, true));
  }
}

// The column and amount of a balance: SD for a charge balance, SC for a product balance.
void Solde(KyImp& imp, double s, bool cumul) {
  if (KyNbCh::Zero(s)) return;
  const std::string col = "S" + SensMt(s);
  if (cumul) {
    imp.CumCol(col, KyNbCh::ChaineNb(std::fabs(s), 2), "+");
  } else {
    Montre(imp, col, std::fabs(s));
  }
}

bool EstMembre(CgData& d, const std::string& code) {
  bool membre = false, superieur = false;
  std::string cle = FitLeft(code, kCode);
  KyBa().RGenCle(d.NBa(CgIndex::Anaf), cle, 0, membre, superieur);
  return membre;
}

}  // namespace

std::vector<LigneResAna> LignesResAna(CgData& d, std::int32_t NoDebPer, std::int32_t NoFinPer) {
  std::vector<LigneResAna> lignes;
  ResultatsAna res(d, NoDebPer, NoFinPer);
  std::set<std::string> comptes;  // internal codes already in the totals
  BracketListService listes;
  RecordFileService rf;
  for (std::int32_t e : layout::RecordsByPrefix(d.NBa(CgIndex::Ana), "")) {
    rf.LireEnr(d.NF(CgFile::Anal), e);
    const std::string haut = TrimEnd(d.buf.CACG);
    if (EstMembre(d, d.buf.CACG)) continue;  // printed inside its regroupings
    std::string arbre = ArbAna(d, d.buf.CAICG, 5, 5);
    listes.FiltreList(arbre, haut);
    while (listes.NbListe(arbre) > 0) {
      const std::string element = listes.PreList(arbre);
      if (!LectCAna(d, TrimStart(element), true)) continue;
      const std::int32_t numero = rf.LocFich(d.NF(CgFile::Anal));
      LigneResAna l;
      std::vector<std::string> internes;
      l.m = res.Code(numero, &internes);
      for (const std::string& i : internes) {
        const MontantsAna mi = res.Interne(i);
        if (mi.compte && comptes.insert(i).second) l.cumuls.push_back(mi);
      }
      if (!l.m.compte) continue;
      rf.LireEnr(d.NF(CgFile::Anal), numero);
      l.ARB = TrimEnd((element + " " + d.buf.NACG).substr(0, 60));
      lignes.push_back(std::move(l));
    }
    LigneResAna vide;
    vide.vide = true;
    lignes.push_back(vide);
  }
  return lignes;
}

void ImprimeResAna(CgData& d, const std::string& DATD, const std::string& DATF,
                   const std::string& Sorties) {
  KyDec kd;
  KyImp imp;
  DateService ds;
  kd.NCE() = kNom;
  imp.OuvEdt(kd.NCE(), {.NumPage = true, .Sorties = Sorties});
  imp.EdTitre(kd.NCE() + " DU " + DATD + " AU " + DATF, "G", true);
  imp.CadrEdt(kCadre);
  if (kd.Abandon()) {
    imp.CloEdt(false);
    return;
  }
  for (const LigneResAna& l : LignesResAna(d, ds.DateTexteNo(DATD), ds.DateTexteNo(DATF))) {
    if (l.vide) {
      imp.Lvt(1);
      continue;
    }
    for (const MontantsAna& c : l.cumuls) {
      imp.CumCol("D", KyNbCh::ChaineNb(c.CH, 2), "+");
      imp.CumCol("C", KyNbCh::ChaineNb(c.PR, 2), "+");
      Solde(imp, c.Solde(), true);
    }
    imp.ACol("ARB", l.ARB);
    if (!KyNbCh::Zero(l.m.CH)) Montre(imp, "D", l.m.CH);
    if (!KyNbCh::Zero(l.m.PR)) Montre(imp, "C", l.m.PR);
    Solde(imp, l.m.Solde(), false);
    imp.Elc();
    if (kd.Abandon()) {
      imp.CloEdt(false);
      return;
    }
  }
  const double S = KyNbCh::FA(imp.LecTotal("SD", 1) - imp.LecTotal("SC", 1));
  const std::string T = MontantCadre(std::fabs(S), 12, true);
  if (kd.LI() + 6 > kd.NLI()) imp.SautPage();
  imp.Lvt(1);
  imp.EdtFinCadre("[D,C,SD,SC]", true);
  // A total too wide for its column is written out by the report itself.
  BracketListService bl;
  std::string textes = "[]", totaux = "[]";
  bl.AdjQList(textes, bl.Crelist({"ARB", " TOTAL DES RESULTATS ANALYTIQUES"}));
  for (const char* col : {"D", "C", "SD", "SC"}) {
    const double t = imp.LecTotal(col, 1);
    if (Loge(t)) {
      bl.AdjQList(totaux, bl.Crelist({col, "1"}));
    } else {
      bl.AdjQList(textes, bl.Crelist({col, MontantCadre(t, kLargeur, true)}));
    }
  }
  imp.EdTotal(bl.Crelist({textes, totaux}), "+");
  imp.EdtFinCol("[D,C,SD,SC]");
  if (!KyNbCh::Zero(S)) {
    const std::string s = SensMt(S);
    imp.EdTotal("[[[ARB, SOLDE],[" + s + ", " + T + "],[S" + s + ", " + T + "]],[]]", "", true);
  }
  imp.CloEdt(false);
}

void ResAna(CgData& d) {
  if (!CgInterrupteurs().GestionAna) {
    CgEcran().Message("Information", kNom, cgana::RienSansAnalytique("Editer"));
    return;
  }
  bool trouve = false;
  std::string cle;
  KyBa().PremCle(d.NBa(CgIndex::Ana), d.NF(CgFile::Anal), trouve, cle);
  if (!trouve) {
    CgEcran().Message("Information", kNom, cgana::RienSansCode("Editer"));
    return;
  }
  PeriodeAna p;
  if (!SaisiePeriodeAna(kNom, p)) return;
  ImprimeResAna(d, p.DATD, p.DATF);
}

}  // namespace ky
