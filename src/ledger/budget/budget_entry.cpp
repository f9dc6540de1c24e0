// The screen "ENTREE DES BUDGETS": the account or title, the analytic code (none for the general
// budget), the annual amount, then the twelve months in a grid of six rows, January to June on
// the left and July to December on the right. Nothing is written before a save or a confirmed
// deletion, and a save writes the whole record at once.
#include "ledger/analytic/cg_analytic.h"
#include "ledger/budget/budget.h"
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_accounts.h"
#include "platform/base/cp1252.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

const char* const kChamps =
    "[@COL1,[NCPCB,NO OU NOM DU COMPTE OU TITRE,A,40],[CAB,CODE ANALYTIQUE,A,30],"
    "[MBA,MT BUDGET ANNUEL,N2,15]]";
const char* const kColonnes =
    "[[S1,Mois,9],[M1,Montants,12],[P1,%,6],[S2,Mois,9],[M2,Montants,14],[P2,%,6]]";
const char* const kNomsMois[12] = {"JANVIER",   "FEVRIER", "MARS",     "AVRIL",
                                   "MAI",       "JUIN",    "JUILLET",  "AOUT",
                                   "SEPTEMBRE", "OCTOBRE", "NOVEMBRE", "DECEMBRE"};
constexpr std::int16_t kLigneDifference = 23;
constexpr int kLargeurCellule = 12;
constexpr std::size_t kLargeurVue = 11;  // what the cell's edit shows of a text

std::string Texte2(double x) {
  std::string t;
  KyNbCh::ChaiNum(x, 2, t);
  return t;
}

std::string Moitie(int m) { return m <= 6 ? "1" : "2"; }
std::int32_t Rang(int m) { return m <= 6 ? m : m - 6; }

// A cell's text as a number is read: blanks left out, "," taken as the decimal point.
std::string Normalise(const std::string& v) {
  std::string t;
  for (char c : v) {
    if (c == ' ') continue;
    t += c == ',' ? '.' : c;
  }
  return t;
}

// The amount of a month as the grid shows it, 12 characters.
std::string TexteCellule(const std::string& element, double v) {
  if (v == 0) return std::string(kLargeurCellule, ' ');
  if (element.size() < static_cast<std::size_t>(kLargeurCellule) &&
      Texte2(v).size() <= static_cast<std::size_t>(kLargeurCellule)) {
    std::string t;
    KyNbCh::FormNum(v, 2, kLargeurCellule, true, t);
    return t;
  }
  // Too wide for the cell: its beginning, marked as cut.
  return KyNbCh::FCG(element.substr(0, 9) + "...", kLargeurCellule);
}

std::string TextePourcentage(double v, double annuel) {
  if (v == 0) return std::string(6, ' ');
  const double q = v * 100 / annuel;
  if (Texte2(q).size() > 6) return KyNbCh::FCD("NS", 6);
  std::string t;
  KyNbCh::FormNum(q, 2, 6, true, t);
  return t;
}

class EcranBudget {
 public:
  explicit EcranBudget(CgData& d) : d_(d) {}

  void Execute() {
    UpdateNotices notices;
    for (;;) {
      NouvelEcran();
      if (!Saisie()) return;
    }
  }

 private:
  enum class Etape { Compte, Code, Recherche, Montant, Grille };

  void NouvelEcran() {
    KySaisie ks;
    interne_.clear();
    annuel_ = "0";
    reparti_ = false;
    mois_ = MoisBudget{};
    ks.EffaceEcran(false);
    ks.Titre("ENTREE DES BUDGETS");
    std::string champs = kChamps;
    ks.Mates(champs);
    ks.AffSL(2);
    std::string colonnes = kColonnes;
    ks.AffTab(6, colonnes, 0);
    // Room down to the difference line and the bottom line under it.
    ks.DimensionFeuilleLT(kLigneDifference + 3, -1, true);
    for (int m = 1; m <= 12; ++m) {
      ks.Affiche(ks.LTab(Rang(m)), ks.CTab("S" + Moitie(m)), "N", kNomsMois[m - 1]);
    }
    if (dernier_ != 0) {
      RecordFileService().LireEnr(d_.NF(CgFile::Budget), dernier_);
      ks.MesBasEcran("B", "Enregistrement Précédent "_cp + d_.buf.NCBUD.substr(0, 10) + " " +
                              dernierCode_ + " " + KyNbCh::Net(d_.buf.MBA));
    }
  }

  // One budget, from the account to its save or deletion; false when the user leaves.
  bool Saisie() {
    KySaisie ks;
    KyDec kd;
    Etape etape = Etape::Compte;
    std::int16_t tr = 0, cle = 0;  // cle: the key that ended the account or the code
    int m = 1;
    for (;;) {
      switch (etape) {
        case Etape::Compte: {
          bool choisi = false;
          std::string nom;
          SaiPC(d_, "NCPCB", compte_, true, tr, "", true, choisi, nom);
          if (EstSortie(tr) || KyNbCh::Net(compte_).empty()) return false;
          compte_ = KyNbCh::Net(compte_);
          ks.MesSD("NCPCB", "B", KyNbCh::Net(d_.buf.NOMPC));
          if (d_.buf.CPTBUD == "N") {
            ks.MotifRefus("Compte " + compte_ +
                          " Non Budg\xE9tisable : un Compte BUDGETISABLE Attendu (Raccourci PC)");
            break;
          }
          if (d_.buf.SENSCPT == "L") {
            ks.MesAD("NCPCB", "B", "Sens du Compte Non Défini (Libre)"_cp);
            break;
          }
          analytique_ = d_.buf.CPTANA == "O";
          cle = tr;
          etape = Etape::Code;
          break;
        }
        case Etape::Code: {
          if (!analytique_) {
            cab_.clear();
            interne_.clear();
            ks.ConsDon("CAB", "");
            etape = Etape::Recherche;
            break;
          }
          ks.MesSR("CAB", "N",
                   "Rien si Budget Général - F8 Choix Par Consultation - F6 Suppression"_cp);
          ks.Sai("CAB", cab_, tr, false, "[]", "B");
          if (EstAbandon(tr)) return false;
          if (EstRetour(tr)) {
            etape = Etape::Compte;
            break;
          }
          if (tr == kd.F8()) {
            const std::string choisi = ChoixCodeAna(d_, false);
            if (KyNbCh::Net(choisi).empty()) break;
            cab_ = KyNbCh::Net(choisi);
            ks.ConsDon("CAB", cab_);
          }
          cab_ = KyNbCh::Net(cab_);
          if (cab_.empty()) {
            interne_.clear();
          } else {
            if (!LectCAna(d_, cab_, false)) break;
            ks.MesSD("CAB", "B", KyNbCh::Net(d_.buf.NACG));
            interne_ = d_.buf.CAICG;
          }
          cle = tr;
          etape = Etape::Recherche;
          break;
        }
        case Etape::Recherche: {
          std::int32_t e = 0;
          std::string annuel;
          MoisBudget mois;
          existe_ = LitBudget(d_, compte_, interne_, e, annuel, mois);
          if (existe_) {
            annuel_ = annuel;
            mois_ = mois;
            reparti_ = true;
            ks.ConsDon("MBA", annuel_);
            Redessine();
            ks.MesAD("CAB", "I", cle == kd.F6() ? "SUPPRESSION" : "MODIFICATION");
            if (cle == kd.F6()) {
              bool oui = false;
              ks.SaiLON(oui, tr, "B");
              if (tr == kd.CR() && oui) {
                SupBud(d_, compte_, interne_);
                dernier_ = 0;
                return true;
              }
              etape = Etape::Compte;
              break;
            }
          } else {
            ks.MesAD("CAB", "B", "Création"_cp);
          }
          ks.MesBasEcran("B", "F1 Enregistrement - Flèche et Page Haut Pour Remontée"_cp);
          etape = Etape::Montant;
          break;
        }
        case Etape::Montant:
          ks.Sai("MBA", annuel_, tr, false, "[]", "B");
          if (EstAbandon(tr)) return false;
          if (tr == kd.FH()) {
            etape = analytique_ ? Etape::Code : Etape::Compte;
            break;
          }
          if (tr == kd.PH()) {
            etape = Etape::Compte;
            break;
          }
          annuel_ = KyNbCh::Net(annuel_);
          if (KyNbCh::FA(ValeurBudget(annuel_), 2) == 0) break;
          if (!reparti_) {
            mois_ = RepartitionDefaut(ValeurBudget(annuel_));
            reparti_ = true;
          }
          m = 1;
          etape = Etape::Grille;
          break;
        case Etape::Grille:
          switch (Grille(m)) {
            case FinGrille::Montant:
              etape = Etape::Montant;
              break;
            case FinGrille::Enregistre:
              return true;
            case FinGrille::Quitte:
              return false;
          }
          break;
      }
    }
  }

  // The grid redrawn; the rest (annual amount minus the twelve months) returned.
  double Redessine() {
    KySaisie ks;
    const double annuel = ValeurBudget(annuel_);
    double somme = 0;
    for (int m = 1; m <= 12; ++m) {
      const double v = ValeurBudget(mois_[m - 1]);
      const std::int32_t l = ks.LTab(Rang(m));
      ks.Affiche(l, ks.CTab("M" + Moitie(m)), "N", TexteCellule(mois_[m - 1], v));
      ks.Affiche(l, ks.CTab("P" + Moitie(m)), "N", TextePourcentage(v, annuel));
      somme = KyNbCh::FA(somme + v, 2);
    }
    const double reste = KyNbCh::FA(annuel - somme, 2);
    ks.EffaceLigne(kLigneDifference);
    if (reste != 0) {
      ks.AfficheCentre(kLigneDifference, "I",
                       "Budgetisé : "_cp + Texte2(somme) + " à "_cp +
                           Texte2(KyNbCh::FA(somme * 100 / annuel, 2)) + "% => Différence "_cp +
                           Texte2(reste));
    }
    return reste;
  }

  enum class FinGrille { Montant, Enregistre, Quitte };

  FinGrille Grille(int& m) {
    KySaisie ks;
    KyDec kd;
    const double annuel = ValeurBudget(annuel_);
    std::string tape;  // a text refused, edited again as typed
    bool refuse = false;
    for (;;) {
      const double reste = Redessine();
      if (!avis_.empty()) {
        ks.MesBasEcran("R", avis_);
        avis_.clear();
      } else {
        ks.MesBasEcran("B", std::string(reste == 0 ? "F1 FIN - " : "") +
                                "% et F2 - F4 Répartir Reste - F6 Effacer Reste"_cp +
                                (m > 1 ? " - F7 Répéter"_cp : std::string()));
      }
      const double disponible = KyNbCh::FA(reste + ValeurBudget(mois_[m - 1]), 2);
      std::string texte = refuse ? tape : mois_[m - 1];
      const std::string montre = texte;
      refuse = false;
      const std::int16_t c = ks.CTab("M" + Moitie(m));
      std::int16_t tr = 0;
      ks.ModD(texte, "A", ks.LTab(Rang(m)), c, ks.WinCol(c), kLargeurCellule, tr, 0, 0, "F",
              nullptr, "[]", "B");
      if (EstAbandon(tr)) return FinGrille::Quitte;
      // A text longer than the cell (a percentage's amount) that the user passed over is kept
      // whole, not cut to what the cell could show.
      const std::string vu = KyNbCh::Net(texte);
      if (montre.size() > kLargeurVue && vu.size() >= kLargeurVue &&
          montre.compare(0, vu.size(), vu) == 0) {
        texte = montre;
      }
      std::string valeur = Normalise(texte);
      if (!KyNbCh::VerifNum(valeur, tr == kd.F2() ? 6 : 2)) {
        tape = texte;
        refuse = true;
        continue;
      }
      if (tr == kd.F4()) {
        RepartitReste(mois_, m, annuel);
        continue;
      }
      if (tr == kd.F6()) {
        for (int i = m; i <= 12; ++i) mois_[i - 1] = "0";
        continue;
      }
      if (tr == kd.F2()) {
        if (!MontantPourcentage(annuel, valeur, disponible, valeur)) {
          tape = texte;
          refuse = true;
          continue;
        }
      } else if (tr == kd.F7() && m > 1) {
        valeur = mois_[m - 2];
      }
      const bool solde = KyNbCh::FA(disponible - ValeurBudget(valeur), 2) == 0;
      mois_[m - 1] = valeur;
      if (tr == kd.FH()) {
        if (m == 1) return FinGrille::Montant;
        --m;
      } else if (tr == kd.PH()) {
        if (m == 1) return FinGrille::Montant;
        m = m <= 6 ? 1 : (m == 7 ? 6 : 7);
      } else if (tr == kd.PB()) {
        m = m <= 5 ? 6 : (m == 6 ? 7 : 12);
      } else if (tr == kd.F1() && solde) {
        if (Enregistre()) return FinGrille::Enregistre;
      } else if (m < 12) {
        ++m;  // Enter, down arrow, F1, F2, F7 and any other key
      } else if (solde) {
        if (Enregistre()) return FinGrille::Enregistre;
      }
    }
  }

  // The budget written; false, with the reason on the bottom line, when it cannot be.
  bool Enregistre() {
    std::int32_t e = 0;
    const EnrBudStatut s = EnrBud(d_, compte_, interne_, annuel_, mois_, &e);
    if (s == EnrBudStatut::TropLong) {
      avis_ = "Répartition Trop Longue pour être Enregistrée : Simplifiez les Montants"_cp;
      return false;
    }
    if (s != EnrBudStatut::Fait) return false;
    dernier_ = e;
    dernierCode_ = cab_;
    return true;
  }

  CgData& d_;
  std::string compte_, cab_, interne_, annuel_ = "0";
  MoisBudget mois_;
  bool reparti_ = false, existe_ = false, analytique_ = false;
  std::int32_t dernier_ = 0;  // the record saved last; 0 none
  std::string dernierCode_;   // the analytic code typed for it
  std::string avis_;          // why the grid's last save was refused, shown once
};

}  // namespace

void EntBud(CgData& d) { EcranBudget(d).Execute(); }

}  // namespace ky
