// The budget against the analytic results: for each node of the analytic tree, the real of a
// period (charges, products, result) and the budget of its months, the variance and its share
// of the real; three sections, each closed by totals in which every internal code counts once.
// The real comes from the period's analytic figures (ResultatsAna), the budget from the budget
// records on analytic codes (index Budana), each internal code's read once for the run.
#include <map>
#include <set>

#include "ledger/analytic/cg_analytic.h"
#include "ledger/analytic/results/ana_results.h"
#include "ledger/balance/balance.h"
#include "ledger/budget/budget.h"
#include "ledger/core/CgData.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/core/util/cg_refusals.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

using Op = OperationBudResA;

const char* const kTitre = "EDITION DES ECARTS BUDGETS/RESULTATS ANALYTIQUES";

// The budget of one internal code over the months: charges and products, and whether a month
// had an amount.
struct BudgetCode {
  double CH = 0, PR = 0;
  bool donnee = false;
};

class Calcul {
 public:
  Calcul(CgData& d, const std::string& DATD, const std::string& DATF)
      : d_(d),
        reel_(d, DateService().DateTexteNo(DATD), DateService().DateTexteNo(DATF), "RESANA") {
    BracketListService l;
    const std::string mois = MoisPeriode(DATD, DATF);
    const std::int32_t n = l.NbListe(mois);
    for (std::int32_t i = 1; i <= n; ++i) {
      std::string m;
      l.ElemListe(mois, i, m);
      mois_.push_back(std::atoi(m.c_str()));
    }
  }

  // R and B of a section from charges and products.
  static void Section(const std::string& s, double rch, double rpr, double bch, double bpr,
                      double& R, double& B) {
    if (s == "CH") {
      R = rch;
      B = bch;
    } else if (s == "PR") {
      R = rpr;
      B = bpr;
    } else {
      R = KyNbCh::FA(rpr - rch, 2);
      B = KyNbCh::FA(bpr - bch, 2);
    }
  }

  bool Run(const SortieBudResA& sortie) {
    for (const char* s : {"CH", "PR", "RES"}) {
      if (!Partie(s, sortie)) return false;
    }
    return true;
  }

 private:
  bool Partie(const std::string& s, const SortieBudResA& sortie) {
    Op debut;
    debut.genre = Op::Genre::Section;
    debut.section = s;
    if (!sortie(debut)) return false;
    totalises_.clear();
    Rt_ = Bt_ = Et_ = 0;
    RecordFileService rf;
    KyBa ba;
    BracketListService l;
    for (std::int32_t e : NumerosDePrefixe(d_.NBa(CgIndex::Ana), "")) {
      rf.LireEnr(d_.NF(CgFile::Anal), e);
      // A member of a regrouping is printed under it, not as a root.
      std::string cle = d_.buf.CACG;
      cle.resize(30, ' ');
      bool membre = false, superieur = false;
      ba.RGenCle(d_.NBa(CgIndex::Anaf), cle, 0, membre, superieur);
      if (membre) continue;
      const std::string racine = TrimEnd(d_.buf.CACG);  // the walk reads other codes
      std::string arbre = ArbAna(d_, d_.buf.CAICG, 3, 3);
      l.FiltreList(arbre, racine);
      while (l.NbListe(arbre) > 0) {
        const std::string element = l.PreList(arbre);
        if (!LectCAna(d_, TrimStart(element), true)) continue;
        const std::int32_t numero = rf.LocFich(d_.NF(CgFile::Anal));
        Op op;
        if (!Noeud(s, numero, op)) continue;
        rf.LireEnr(d_.NF(CgFile::Anal), numero);
        op.ARB = (element + " " + d_.buf.NACG).substr(0, 60);
        if (!sortie(op)) return false;
      }
      Op blanc;
      blanc.genre = Op::Genre::Blanc;
      sortie(blanc);
    }
    Op total;
    total.genre = Op::Genre::Total;
    total.section = s;
    total.R = Rt_;
    total.B = Bt_;
    total.E = Et_;
    total.pe = Rt_ != 0;
    if (total.pe) total.PE = KyNbCh::FA((Rt_ - Bt_) * 100 / Rt_, 2);
    sortie(total);
    return true;
  }

  // The node of Anal record `numero`: its line's values; false when nothing of the period is
  // in it. Each internal code of its expansion is added once into the section's totals.
  bool Noeud(const std::string& s, std::int32_t numero, Op& op) {
    std::vector<std::string> internes;
    const MontantsAna reel = reel_.Code(numero, &internes);
    bool donnee = reel.compte;
    double bch = 0, bpr = 0;
    for (const std::string& c : internes) {
      const BudgetCode& b = Budget(c);
      const MontantsAna r = reel_.Interne(c);
      if (b.donnee) {
        donnee = true;
        bch = KyNbCh::FA(bch + b.CH, 2);
        bpr = KyNbCh::FA(bpr + b.PR, 2);
      }
      if ((b.donnee || r.compte) && totalises_.insert(c).second) {
        double R = 0, B = 0;
        Section(s, r.CH, r.PR, b.CH, b.PR, R, B);
        Rt_ = KyNbCh::FA(Rt_ + R, 2);
        Bt_ = KyNbCh::FA(Bt_ + B, 2);
        Et_ = KyNbCh::FA(Et_ + KyNbCh::FA(R - B, 2), 2);
      }
    }
    if (!donnee) return false;
    Section(s, reel.CH, reel.PR, bch, bpr, op.R, op.B);
    op.r = !KyNbCh::Zero(op.R);
    op.b = !KyNbCh::Zero(op.B);
    op.e = op.r || op.b;
    op.E = KyNbCh::FA(op.R - op.B, 2);
    op.pe = op.R != 0;
    if (op.pe) op.PE = KyNbCh::FA((op.R - op.B) * 100 / op.R, 2);
    return true;
  }

  // The budget of an internal code over the months of the period, read once for the run.
  const BudgetCode& Budget(const std::string& interne) {
    auto it = budgets_.find(interne);
    if (it != budgets_.end()) return it->second;
    BudgetCode b;
    RecordFileService rf;
    KyBa ba;
    SystemFileService sfs;
    for (std::int32_t e : NumerosDePrefixe(d_.NBa(CgIndex::Budana), interne)) {
      rf.LireEnr(d_.NF(CgFile::Budget), e);
      const std::string numero = d_.buf.NCBUD.substr(0, 10);
      const MoisBudget mois = LitRepartition(d_.buf.LMOISBUD);
      bool trouve = false;
      ba.LectCle(d_.NBa(CgIndex::Pc), numero, d_.NF(CgFile::Pc), trouve);
      if (!trouve) {
        // Its sense is unknown: the record adds nothing.
        sfs.Anomalie(TrimEnd(numero) + " Inconnu ", "RESANA", true);
        continue;
      }
      const std::string n = TrimStart(numero);
      const char classe = n.empty() ? ' ' : n[0];
      if (classe != '6' && classe != '7') continue;
      const std::string sens = d_.buf.SENSCPT;
      for (int m : mois_) {
        if (m < 1 || m > 12) continue;
        const double a = ValeurBudget(mois[m - 1]);
        if (a == 0) continue;
        b.donnee = true;
        if (sens != "D" && sens != "C") {
          sfs.Anomalie("SENS DU COMPTE MAL DEFINI POUR LES BUDGETS " + numero, "BUDRESA", true);
          continue;
        }
        const double v = sens == "D" ? a : -a;
        if (classe == '6') {
          b.CH = KyNbCh::FA(b.CH + v, 2);
        } else {
          b.PR = KyNbCh::FA(b.PR - v, 2);
        }
      }
    }
    return budgets_.emplace(interne, b).first->second;
  }

  CgData& d_;
  ResultatsAna reel_;
  std::vector<int> mois_;
  std::map<std::string, BudgetCode> budgets_;
  std::set<std::string> totalises_;
  double Rt_ = 0, Bt_ = 0, Et_ = 0;
};

std::string Libelle(const std::string& s) {
  return s == "CH" ? "CHARGES" : (s == "PR" ? "PRODUITS" : "RESULTAT");
}

// An amount shown in its column (no total); too wide, in plain digits beyond it.
void Montant(KyImp& imp, const std::string& col, double x) {
  const std::string t = KyNbCh::ChaineNb(x, 2);
  if (t.size() <= 13) {
    imp.AffCol(col, t);
  } else {
    imp.AffColTexte(col, t);
  }
}

// A percentage in 13 characters; "NS" when it does not fit.
std::string Pourcentage(double x) {
  if (KyNbCh::ChaineNb(x, 2).size() > 13) return KyNbCh::FCD("NS", 13);
  std::string t;
  KyNbCh::FormNum(x, 2, 13, true, t);
  return t;
}

// An amount of a total line in its column, as its text.
std::string TexteTotal(double x) {
  std::string t;
  KyNbCh::FormNum(x, 2, 13, true, t);
  return t.size() > 13 ? KyNbCh::ChaineNb(x, 2) : t;
}

bool Imprime(KyImp& imp, const std::string& DATD, const std::string& DATF, const Op& op,
             bool& premiere) {
  KyDec kd;
  switch (op.genre) {
    case Op::Genre::Section: {
      if (!premiere) imp.SautPage();
      premiere = false;
      const std::string l = Libelle(op.section);
      imp.EdtLS(l + " DU " + DATD + " AU " + DATF, "PD", false, 0, "Arial");
      imp.CadrEdt("[PS,1,[[ARB,ARBORESCENCE,A,60,G],[@" + l +
                  ",[R,REEL,M,13,2,D,E],[B,BUDGET,M,13,2,D],[E,ECART,M,13,2,D],"
                  "[%E,% ECART,M,13,2,D]]],[R,B,E]]");
      break;
    }
    case Op::Genre::Ligne:
      imp.ACol("ARB", op.ARB, "@", false, 0, true, false);
      if (op.r) Montant(imp, "R", op.R);
      if (op.b) Montant(imp, "B", op.B);
      if (op.e) Montant(imp, "E", op.E);
      if (op.pe) {
        // A percentage too wide for its column is not significant.
        if (KyNbCh::ChaineNb(op.PE, 2).size() > 13) {
          imp.AffColTexte("%E", "NS");
        } else {
          imp.AffCol("%E", KyNbCh::ChaineNb(op.PE, 2));
        }
      }
      imp.Elc();
      break;
    case Op::Genre::Blanc:
      imp.Lvt(1);
      break;
    case Op::Genre::Total: {
      if (kd.LI() + 4 > kd.NLI()) imp.SautPage();
      imp.Lvt(1);
      imp.EdtFinCadre("[R,B,E]", true);
      const std::string l = op.section == "RES" ? "RESULTATS" : Libelle(op.section);
      BracketListService bl;
      std::string cellules = "[]";
      bl.AdjQList(cellules, bl.Crelist({"ARB", " TOTAL DES " + l}));
      bl.AdjQList(cellules, bl.Crelist({"%E", op.pe ? Pourcentage(op.PE) : std::string(13, ' ')}));
      bl.AdjQList(cellules, bl.Crelist({"R", TexteTotal(op.R)}));
      bl.AdjQList(cellules, bl.Crelist({"B", TexteTotal(op.B)}));
      bl.AdjQList(cellules, bl.Crelist({"E", TexteTotal(op.E)}));
      imp.EdTotal(bl.Crelist({cellules, "[]"}), "", true, 0);
      imp.EdtFinCol("[R,B,E]");
      break;
    }
  }
  return !kd.Abandon();
}

}  // namespace

bool CorpsBudResA(CgData& d, const std::string& DATD, const std::string& DATF,
                  const SortieBudResA& sortie) {
  return Calcul(d, DATD, DATF).Run(sortie);
}

void BudResA(CgData& d) {
  KySaisie s;
  KyDec kd;
  DateService ds;
  const std::string titre = kd.NCE().empty() ? "BUDGET ET RESULTATS ANALYTIQUES" : kd.NCE();
  if (!CgInterrupteurs().GestionAna) {
    CgEcran().Message("Information", titre,
                      "Rien \xE0 Editer : la Gestion Analytique n'est pas Active pour cette "
                      "Entreprise.");
    return;
  }
  if (NumerosDePrefixe(d.NBa(CgIndex::Ana), "").empty()) {
    CgEcran().Message("Information", titre, "Rien \xE0 Editer : aucun Code Analytique.");
    return;
  }
  std::string DATD = kd.DateDebExer(), DATF = kd.DateFinExer();
  std::int32_t noD = ds.DateTexteNo(DATD), noF = ds.DateTexteNo(DATF);
  s.EffaceEcran(false);
  s.Titre(kd.NCE());
  std::string l = "[@COL1,[DATD,DATE DE DEBUT,D,],[DATF,DATE DE FIN,D,,ML]]";
  s.Mates(l);
  int champ = 0;
  while (champ < 2) {
    std::int16_t tr = 0;
    if (champ == 0) {
      s.MesSD("DATD", "N", "Début de Mois"_cp);
      s.SaiD("DATD", DATD, tr, noD, "B");
      if (EstSortie(tr)) return;
      if (DATD.substr(0, 2) == "01") {
        champ = 1;
      } else {
        s.MotifRefus(kMotifDebutMois);
      }
    } else {
      s.MesSD("DATF", "N", "Fin de Mois");
      s.SaiD("DATF", DATF, tr, noF, "B");
      if (EstAbandon(tr)) return;
      if (EstRetour(tr)) {
        champ = 0;
      } else if (noF >= noD && ds.FinMoisTexte(DATF) == DATF) {
        champ = 2;
      } else {
        s.MotifRefus(MotifFinPeriode(noD, noF));
      }
    }
  }
  kd.NCE() = kTitre;
  KyImp imp;
  imp.OuvEdt(kTitre, {.NumPage = true});
  imp.EdTitre(kTitre, "G", true);
  bool premiere = true;
  const bool fini = CorpsBudResA(
      d, DATD, DATF, [&](const Op& op) { return Imprime(imp, DATD, DATF, op, premiere); });
  if (fini) imp.EdtFin(false);
  imp.CloEdt(false);
}

}  // namespace ky
