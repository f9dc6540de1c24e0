// The interest simulation report (see interest.h).
#include <cstdlib>

#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/yearend/interest/interest.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

const char* const kTitre = "SIMULATION CALCUL D'INTERETS PARTIELS SUR COMPTE COURANT";
// The column names here are the ones SimInt passes to ACol and AColM, and the last list names the
// columns to total. A renamed column must change in both places.
const char* const kCadreResume =
    "[PS,1,[[NC,NO DE CPT,A,10,G],[NOMPC,NOM DU COMPTE,A,40,G],[C,CAPITAL,M,15,2,D],"
    "[I,INTERETS,M,15,2,D],[T,TOTAL,M,15,2,D]],[C,I,T]]";
// Only the interest is totalled: the capitals of successive periods are balances of the same
// account, and their sum would mean nothing.
const char* const kCadreDetail =
    "[PS,1,[[DATEC,DATE,D,G],[NJ,NB JOURS,N,5,0,D],[C,CAPITAL,M,15,2,D],"
    "[I,INTERETS,M,15,2,D]],[I]]";

struct Parametres {
  std::string DATAR, DATC, TI, DC = "O", LETR = "N";
};

// The parameter screen; false when the user leaves it.
bool Ecran(CgData& d, Parametres& p) {
  KyDec kd;
  KySaisie s;
  DateService ds;
  p.DATAR = DateInteretParDefaut();
  p.DATC = kd.Dat();
  p.TI = TauxParDefaut(d);
  s.EffaceEcran(false);
  s.Titre(kd.NCE());
  std::string champs =
      "[[DATAR,DATE D'ARRETE DU COMPTE,D],[DATC,DATE DE CALCUL DES INTERETS,D],"
      "[TI,TAUX D'INTERET,N4,8],[DC,DETAIL DES CALCULS,B],"
      "[LETR,TENIR COMPTE DES MOUVEMENTS LETTRES,B]]";
  s.Mates(champs);
  std::int32_t jourArrete = 0;
  // Steps 3 to 7 are the five fields in screen order, the default case being step 7. Each case
  // sets the next step, or leaves it unchanged to ask the same field again.
  int etape = 3;
  for (;;) {
    std::int16_t tr = 0;
    std::int32_t no = 0;
    switch (etape) {
      case 3:
        s.MesAD("DATAR", "N", "Flèche ou Page en Haut : Retour au Menu"_cp);
        s.SaiD("DATAR", p.DATAR, tr, jourArrete, "B");
        if (kd.AbandonSaisie() || EstRetour(tr)) return false;
        etape = 4;
        break;
      case 4:
        s.SaiD("DATC", p.DATC, tr, no, "B");
        if (kd.AbandonSaisie()) return false;
        if (EstRetour(tr)) {
          etape = 3;
        } else if (no >= jourArrete) {
          etape = 5;
        }
        break;
      case 5:
        s.Sai("TI", p.TI, tr, false, "[]", "B");
        if (kd.AbandonSaisie()) return false;
        // From here on, one key goes back a single field and the other returns to the first field,
        // keeping what was entered.
        if (tr == kd.FH()) {
          etape = 4;
        } else if (tr == kd.PH()) {
          etape = 3;
        } else if (std::strtod(p.TI.c_str(), nullptr) > 0) {
          etape = 6;
        }
        break;
      case 6:
        s.MesSR("DC", "N", "NON Edition par Compte, Capital et Intérêts Sans Détail"_cp, false,
                false);
        s.Sai("DC", p.DC, tr, false, "[]", "B");
        if (kd.AbandonSaisie()) return false;
        // Neither answer is refused: a key that does not go back leads on to the last field.
        etape = tr == kd.FH() ? 5 : tr == kd.PH() ? 3 : 7;
        break;
      default:
        s.Sai("LETR", p.LETR, tr, false, "[]", "B");
        if (kd.AbandonSaisie()) return false;
        if (tr == kd.FH()) {
          etape = 6;
        } else if (tr == kd.PH()) {
          etape = 3;
        } else {
          return true;
        }
        break;
    }
  }
}

}  // namespace

void SimInt(CgData& d) {
  KyDec kd;
  KyImp imp;
  DateService ds;
  BracketListService bl;
  kd.NCE() = kTitre;
  std::string options = "[MVT,¬TITRE]"_cp, liste = "[]";
  std::int16_t tr = 0;
  if (!BornesOuSortie(d, kd.NCE(), options, liste, tr)) return;
  Parametres p;
  if (!Ecran(d, p)) return;
  const bool detail = p.DC == "O";
  // The first day limits the movements read, the second ends the interest. With a closing day of
  // 100 and a calculation day of 130, the balance reached by day 100 goes on earning through day
  // 130.
  const std::int32_t jourArrete = ds.DateTexteNo(p.DATAR), jourCalcul = ds.DateTexteNo(p.DATC);
  const double taux = std::strtod(p.TI.c_str(), nullptr);

  kd.NCE() = kTitre;
  imp.OuvEdt(0, 0, 0, kd.NCE(), {.NumPage = true});
  imp.EdTitre(kd.NCE(), "G", true);
  imp.EdtLS("DATE D'ARRETE " + p.DATAR + " - DATE DE CALCUL " + p.DATC + " - TAUX " + p.TI, "PD",
            false, 0, "Arial");
  // Both account loops test it, so an abandon inside either one stops the whole walk and also
  // suppresses the final totals.
  bool fin = true;  // the selection walked to its end
  double totalGeneral = 0;
  if (detail) {
    imp.SautLigne(2);
  } else {
    imp.CadrEdt(kCadreResume);
    fin = !kd.Abandon();
  }
  const std::vector<BornageSelection> bornages = BornagesSelection(liste);
  for (auto b = bornages.begin(); fin && b != bornages.end(); ++b) {
    for (auto e = b->comptes.begin(); fin && e != b->comptes.end(); ++e) {
      // Brings the account's Pc record into the buffers, which the tests below and LectMvtInt
      // depend on.
      d.Lire(CgFile::Pc, *e);
      if (d.buf.CPTIT != "N" || d.buf.MVTPC != "O") continue;
      const std::string ncpc = d.buf.NCPC, nompc = d.buf.NOMPC;
      const InteretCompte r =
          CalculInteret(LectMvtInt(d, jourArrete, p.LETR == "O"), jourCalcul, taux);
      if (detail) {
        // In detail, the heading and frame are printed even for an account without periods or with
        // zero interest; the summary skips such accounts.
        imp.EdtLS(std::string(KyNbCh::FRD(ncpc)) + " " + nompc, "PD", false, 0, "Arial");
        imp.CadrEdt(kCadreDetail);
        if (kd.Abandon()) {
          fin = false;
          break;
        }
        for (const PeriodeCalculee& c : r.periodes) {
          imp.ACol("DATEC", ds.DateTexteStock(ds.DateNoTexte(c.debut)), "@", false, 0, true, false);
          imp.AColM("NJ", c.jours, "@", false, 0);
          imp.AColM("C", c.capital, "@", false, 0);
          // The unrounded interest of the period is sent to a column of 2 decimals, unlike the
          // summary, which prints the total rounded after each period.
          imp.AColM("I", c.interets, "@", false, 0);
          imp.Elc();
          if (kd.Abandon()) {
            fin = false;
            break;
          }
        }
        // The break above leaves only the loop over periods. This one leaves the account before
        // its total is printed or added to the general total.
        if (!fin) break;
        // The general total is built from the totals of the printed column, not from r.total, so
        // it follows the detail lines of the report.
        totalGeneral = KyNbCh::FA(totalGeneral + imp.LecTotal("I", 1), 2);
        imp.EdtFinCadre("[I]", true);
        imp.EdTotal("[[[DATEC, TOTAL]],[[I,1]]]", "+", true, 0);
        imp.EdtFinCol("[I]");
      } else {
        // The same test as in CalculeInterets, so with equal dates, equal rate and lettered
        // movements left out, the summary lists the accounts that CalInt would post. It also
        // guarantees a last period for back() below.
        if (KyNbCh::Zero(r.total, 2) || r.periodes.empty()) continue;
        // The balance of the last period is the account's capital at the closing date. A credit of
        // 1000 with interest of -2.88 prints -1000, -2.88 and a total of -1002.88.
        const double capital = r.periodes.back().capital;
        imp.ACol("NC", ncpc, "@", false, 0, true, false);
        imp.ACol("NOMPC", nompc, "@", false, 0, true, false);
        imp.AColM("C", capital, "@", false, 0);
        imp.AColM("I", r.total, "@", false, 0);
        imp.AColM("T", KyNbCh::FA(capital + r.total, 2), "@", false, 0);
        imp.Elc();
        if (kd.Abandon()) fin = false;
      }
    }
  }
  // Totals are printed only after a complete walk; a partial sum could be taken for the real one.
  if (fin) {
    if (detail) {
      imp.SautLigne(2);
      std::string t;
      KyNbCh::FormNum(totalGeneral, 2, 15, true, t);
      imp.EdtLS("Total Général des Intérêts "_cp + TrimStart(t), "MS", false, 0, "Arial");
    } else {
      imp.EdtFinCadre("[C,I,T]", true);
      imp.EdTotal("[[[NOMPC, TOTAUX]],[[C,1],[I,1],[T,1]]]", "+", true, 0);
      imp.EdtFinCol("[C,I,T]");
    }
  }
  // Reached on every path once the report has been opened, an abandoned one included, so the
  // report is closed in each case.
  imp.CloEdt(false);
}

}  // namespace ky
