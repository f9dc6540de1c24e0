// The computation of the rubrics: every range of every rubric of the parameter file walked over
// the chart, each account counting by its balance of the period (as the trial balance computes
// it) and its stored prior-year balance, then the derived rubrics from the totals so made.
#include <unordered_map>

#include "ledger/balance/balance.h"
#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/yearend/bilan/bilan.h"
#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// The balance of the period of every account that moved in it, by account number as stored,
// debit positive: the account figures of the trial balance of the whole chart.
std::unordered_map<std::string, double> SoldesPeriode(CgData& d, const std::string& DATD,
                                                      const std::string& DATF) {
  OptionsBalance o;
  o.LNT = 0;  // accounts only
  o.ECS = true;
  // The whole chart as one range: from the blank to the highest byte (an empty root would be
  // an empty element, which a list cannot begin with).
  o.bornes = SelectionBornes(d, {LigneBornage{" ", "\xFF", "C"}}, OptionsBornes{false, true});
  std::unordered_map<std::string, double> soldes;
  const LectureGroupee lecture(d);
  ComptesBalance(d, o, PeriodeBalance(DATD, DATF), SelectionAna(), [&](const LigneCompte& l) {
    if (!l.titre) soldes[l.numero] = KyNbCh::FA(l.CumD - l.CumC, 2);
    return true;
  });
  return soldes;
}

// The account lies in the range, each bound compared on its own length (an empty bound takes
// every account).
bool DansPlage(std::string_view ncpc, const std::string& bas, const std::string& haut) {
  const std::string n = KyNbCh::FCG(ncpc, 10, true);
  return KyNbCh::SupEgalChn(std::string_view(n).substr(0, bas.size()), bas) &&
         KyNbCh::InfEgalChn(std::string_view(n).substr(0, haut.size()), haut);
}

// An amount in sense s counted in a rubric of sense `sens`: positive in the rubric's sense.
double Signe(char s, char sens, double montant) { return s == sens ? montant : -montant; }

class Calcul {
 public:
  Calcul(CgData& d, const std::string& DATD, const std::string& DATF, SuiviCalculRub& suivi,
         std::vector<EnrRubil>& enr)
      : d_(d), suivi_(suivi), enr_(enr), soldes_(SoldesPeriode(d, DATD, DATF)) {}

  bool Rubrique(const RubriqueBilan& r) {
    suivi_.Rubrique(r);
    double n = 0, n1 = 0;
    bool compte = false;
    for (const PlageBilan& p : r.plages) {
      if (!Plage(r, p, n, n1, compte)) return false;
    }
    if (compte && !suivi_.Ligne({LigneCalculRub::Genre::TotalRubrique, r.code, r.libelle, n, n1}))
      return false;
    enr_.push_back({r.code, std::string(1, kSousCleTotalRub), r.libelle, n, n1});
    return true;
  }

 private:
  bool Plage(const RubriqueBilan& r, const PlageBilan& p, double& n, double& n1, bool& compte) {
    suivi_.Plage(p);
    // Bounds in the wrong order are recorded once; the range is walked as written.
    AppartBornes("", p.bas, p.haut);
    double pn = 0, pn1 = 0;
    bool cumule = false;
    KyBa ba;
    CgBuffers& b = d_.buf;
    std::string cle = p.bas;
    bool trouve = false, supr = false;
    ba.RGenCle(d_.NBa(CgIndex::Pc), cle, d_.NF(CgFile::Pc), trouve, supr);
    for (bool encore = trouve || supr; encore && DansPlage(b.NCPC, p.bas, p.haut);
         ba.SuivCle(d_.NBa(CgIndex::Pc), d_.NF(CgFile::Pc), encore, cle)) {
      if (b.CPTIT != "N") continue;
      double an = 0, an1 = 0;
      bool compteIci = false;
      const double soldeAn1 = KyNbCh::CVD(b.SOLDEAN1);
      const char sensAn1 = b.SENSAN1.empty() ? ' ' : b.SENSAN1[0];
      if (sensAn1 != ' ' && !KyNbCh::Zero(soldeAn1, 2) &&
          (p.filtre == 'L' || p.filtre == sensAn1)) {
        compteIci = true;
        an1 = Signe(sensAn1, r.sens, soldeAn1);
        n1 = KyNbCh::FA(n1 + an1, 2);
      }
      if (b.MVTPC == "O") {
        const auto it = soldes_.find(b.NCPC);
        const double solde = it == soldes_.end() ? 0 : it->second;
        if (!KyNbCh::Zero(solde, 2)) {
          const char s = solde > 0 ? 'D' : 'C';
          if (p.filtre == 'L' || p.filtre == s) {
            compteIci = true;
            an = Signe(s, r.sens, std::abs(solde));
            n = KyNbCh::FA(n + an, 2);
          }
        }
      }
      if (!compteIci) continue;
      compte = true;
      if (p.detail == '*') {
        pn = KyNbCh::FA(pn + an, 2);
        pn1 = KyNbCh::FA(pn1 + an1, 2);
        cumule = true;
        continue;
      }
      const std::string numero = b.NCPC, nom(KyNbCh::FRD(b.NOMPC));
      if (!suivi_.Ligne({LigneCalculRub::Genre::Compte, numero, nom, an, an1})) return false;
      enr_.push_back({r.code, numero, nom, an, an1});
    }
    if (p.detail == '*' && cumule) {
      std::string titre(KyNbCh::FRD(p.titre));
      if (titre.empty()) titre = "TOTAL DES COMPTES DE " + p.bas + " A " + p.haut;
      if (!suivi_.Ligne({LigneCalculRub::Genre::TotalPlage, "", titre, pn, pn1})) return false;
      enr_.push_back({r.code, "*", titre, pn, pn1});
    }
    return true;
  }

  CgData& d_;
  SuiviCalculRub& suivi_;
  std::vector<EnrRubil>& enr_;
  std::unordered_map<std::string, double> soldes_;
};

// The derived rubrics, computed over records held in memory as LectRub reads them from the
// file: the first total record of a code.
class Derivees {
 public:
  explicit Derivees(std::vector<EnrRubil>& enr) : enr_(enr) {}

  void Calcule() {
    Somme("FL", "CHIFFRE D'AFFAIRES NET", {"FC", "FF", "FI"});
    Somme("HL", "TOTAL DES PRODUITS", Codes({"GH"}, {{"FL", "FQ"}, {"GJ", "GO"}, {"HA", "HC"}}));
    Somme("HM", "TOTAL DES CHARGES",
          Codes({"GI"}, {{"FS", "GE"}, {"GQ", "GT"}, {"HE", "HG"}, {"HJ", "HK"}}));
    double hl = 0, hl1 = 0, hm = 0, hm1 = 0;
    Lit("HL", hl, hl1);
    Lit("HM", hm, hm1);
    Ecrit("DI", "RESULTAT DE L'EXERCICE", KyNbCh::FA(hl - hm, 2), KyNbCh::FA(hl1 - hm1, 2));
    Somme("SIGCAMV", "coût d'achat des marchandises vendues"_cp, {"FS", "FT"});
    Somme("SIGPV", "production vendue", {"FF", "FI"});
    Somme("SIGAC", "achats consommés"_cp, {"SIGEPS", "FU", "FV"});
    Somme("SIGCP", "charges de personnel", {"FY", "FZ"});
    Somme("SIGDAP", "Dotations aux amortissements et provisions", {"GA", "GB", "GC", "GD"});
    Somme("SIGPF", "Produits financiers", {"GJ", "GK", "GL", "GM", "GN", "GO"});
    Somme("SIGCF", "Charges financières"_cp, {"GQ", "GR", "GS", "GT"});
    Somme("SIGPE", "Produits exceptionnels", {"HA", "HB", "HC"});
    Somme("SIGCE", "Charges exceptionnelles", {"HE", "HF", "HG"});
  }

 private:
  static std::vector<std::string> Codes(std::vector<std::string> seuls,
                                        std::vector<std::pair<std::string, std::string>> plages) {
    BracketListService l;
    for (const auto& [de, a] : plages) {
      std::string liste = "[]";
      PlageRub(de, a, liste);
      const std::int32_t n = l.NbListe(liste);
      for (std::int32_t i = 1; i <= n; ++i) seuls.push_back(l.ProList(liste, i));
    }
    return seuls;
  }

  EnrRubil* Total(const std::string& code) {
    const std::string c = KyNbCh::FCG(code, 10, true);
    for (EnrRubil& e : enr_) {
      if (e.Total() && KyNbCh::FCG(e.code, 10, true) == c) return &e;
    }
    return nullptr;
  }

  void Lit(const std::string& code, double& mt, double& mtan1) {
    mt = mtan1 = 0;
    if (const EnrRubil* e = Total(code)) {
      mt = e->mt;
      mtan1 = e->mtan1;
      return;
    }
    SystemFileService().Anomalie(KyNbCh::FCG(code, 10, true) + " Inconnu ", "LECTRUB", true);
  }

  void Somme(const std::string& code, const std::string& titre,
             const std::vector<std::string>& codes) {
    double mt = 0, mtan1 = 0;
    for (const std::string& c : codes) {
      double a = 0, a1 = 0;
      Lit(c, a, a1);
      mt = KyNbCh::FA(mt + a, 2);
      mtan1 = KyNbCh::FA(mtan1 + a1, 2);
    }
    Ecrit(code, titre, mt, mtan1);
  }

  void Ecrit(const std::string& code, const std::string& titre, double mt, double mtan1) {
    if (EnrRubil* e = Total(code)) {
      // Defined by the parameter file too: one total, the file's part and the derived part.
      e->mt = KyNbCh::FA(e->mt + mt, 2);
      e->mtan1 = KyNbCh::FA(e->mtan1 + mtan1, 2);
      enr_.push_back({code, "*", titre, mt, mtan1});
      return;
    }
    enr_.push_back({code, std::string(1, kSousCleTotalRub), titre, mt, mtan1});
  }

  std::vector<EnrRubil>& enr_;
};

}  // namespace

bool CalculeRubriques(CgData& d, const ParametresBilan& p, const std::string& DATD,
                      const std::string& DATF, SuiviCalculRub& suivi, std::vector<EnrRubil>& enr) {
  Calcul calcul(d, DATD, DATF, suivi, enr);
  for (const RubriqueBilan& r : p.rubriques) {
    if (!calcul.Rubrique(r)) return false;
  }
  return true;
}

void RubriquesDerivees(std::vector<EnrRubil>& enr) { Derivees(enr).Calcule(); }

}  // namespace ky
