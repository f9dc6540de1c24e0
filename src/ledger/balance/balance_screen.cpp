// The menu program of the trial balance: its options screen (period, analytic selection, title
// levels, zero balances, prior-year comparison), the account ranges, then the report.
#include <cstdlib>

#include "ledger/balance/balance_print.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/core/util/cg_refusals.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// Runs the trial balance's dialogue and hands the answers to ImprimeBalance in one OptionsBalance.
// EdtBal draws the options screen, then steps a field number from 0 to 7, each field choosing the
// next from the key that ended it. The account ranges are asked afterwards, and an empty or
// backed-out answer there restarts the whole screen. The analytic selection goes through callbacks
// kept in one function-local static, which SetAnalytiqueBalance has to fill before that choice can
// be accepted.
AnalytiqueBalance& Analytique() {
  static AnalytiqueBalance a;
  return a;
}

const char* const kEcran =
    "[@COL1,[DATD,DATE DE DEBUT,D,],[DATF,DATE DE FIN,D,,ML],[SANA,SELECTIONS ANALYTIQUE,B],"
    "[EDTSEPANA,EDITER UNE BALANCE PAR CODE ANALYTIQUE,B],[LNT,LONGUEUR DES Nos DE TITRE,N0,2],"
    "[ECS,EDITION DES COMPTES SOLDES,B],[BC,Balance Comparative An-1,B]]";

std::string ON(bool b) { return b ? "O" : "N"; }

}  // namespace

void SetAnalytiqueBalance(AnalytiqueBalance a) { Analytique() = std::move(a); }

// Accepts only a text whose day is "01". The refusal message is withheld when an exit key ended
// the entry, since the caller then leaves whatever the date.
bool SaisieDebutPeriode(KySaisie& s, std::string& DATD, std::int32_t& noD, std::int16_t& tr) {
  s.MesSD("DATD", "N", "Début de Mois"_cp);
  s.SaiD("DATD", DATD, tr, noD, "B");
  const bool valide = DATD.substr(0, 2) == "01";
  if (!valide && !EstSortie(tr)) s.MotifRefus(kMotifDebutMois);
  return valide;
}

// Checks the end against the start's day number as well as the month end, so with a start of
// 01/04/2023, 30/04/2023 passes, while 29/04/2023 and 31/03/2023 are refused. Going back to change
// the start leads through this field again, which repeats the comparison.
bool SaisieFinPeriode(KySaisie& s, std::string& DATF, std::int32_t& noF, std::int32_t noD,
                      std::int16_t& tr) {
  s.MesSD("DATF", "N", "Fin de Mois");
  s.SaiD("DATF", DATF, tr, noF, "B");
  const bool valide = noF >= noD && DateService().FinMoisTexte(DATF) == DATF;
  if (!valide && !EstSortie(tr)) s.MotifRefus(MotifFinPeriode(noD, noF));
  return valide;
}

void EdtBal(CgData& d) {
  KySaisie s;
  KyDec kd;
  DateService ds;
  kd.NCE() = "Edition de la Balance des Comptes";
  // Declared outside the loop so that the answers are shown again when the ranges send the user
  // back to the options.
  std::string DATD = kd.DateDebExer(), DATF = kd.DateFinExer(), LNT = "10", choix = "[]";
  std::int32_t noD = ds.DateTexteNo(DATD), noF = ds.DateTexteNo(DATF);
  bool SANA = false, EDTSEPANA = false, ECS = true, BC = false;
  const bool ana = CgInterrupteurs().GestionAna;
  std::string bornes;
  for (;;) {
    s.EffaceEcran(false);
    s.Titre(kd.NCE());
    std::string l = kEcran;
    s.Mates(l);
    s.ConsDon("DATD", DATD);
    s.ConsDon("DATF", DATF);
    s.ConsDon("SANA", ON(SANA));
    s.ConsDon("EDTSEPANA", ON(EDTSEPANA));
    s.ConsDon("LNT", LNT);
    s.ConsDon("ECS", ON(ECS));
    s.ConsDon("BC", ON(BC));
    int champ = 0;
    std::int16_t tr = 0;
    while (champ < 7) {
      // Read before the field's own entry overwrites tr: it tells a skipped field whether the user
      // was moving up or down.
      const bool haut = tr == kd.FH();
      switch (champ) {
        case 0: {
          const bool valide = SaisieDebutPeriode(s, DATD, noD, tr);
          if (EstSortie(tr)) return;
          if (valide) champ = 1;
          break;
        }
        case 1: {
          const bool valide = SaisieFinPeriode(s, DATF, noF, noD, tr);
          if (EstAbandon(tr)) return;
          // Tested before validity, so a wrong end date does not stop the user from going back to
          // the start date.
          if (EstRetour(tr)) {
            champ = 0;
          } else if (valide) {
            champ = 2;
          }
          break;
        }
        case 2:
          if (!ana) {
            // Not offered: the key that brought the user here goes on.
            SANA = false;
            s.ConsDon("SANA", "N");
            champ = haut ? 1 : 3;
            break;
          }
          s.MesSR("SANA", "N", "Limiter L'Edition à certains Codes Analytiques"_cp, false, false);
          s.SaisL("SANA", SANA, tr, "B");
          if (tr == kd.FH()) {
            champ = 1;
          } else if (tr == kd.PH()) {
            champ = 0;
          } else if (!SANA) {
            // Drops the codes chosen earlier once the selection is declined.
            choix = "[]";
            champ = 3;
          } else if (!Analytique().choisit) {
            s.MesBasEcran("R",
                          "Sélection Analytique non disponible : les codes analytiques ne sont "
                          "pas encore gérés"_cp);
            // The field number stays at 2, so the question is asked again with its answer put back
            // to no.
            SANA = false;
            s.ConsDon("SANA", "N");
          } else if (Analytique().choisit(d, "Codes Analytiques à Editer"_cp, choix)) {
            // When the choice returns false the field does not advance, and the question comes
            // back.
            champ = 3;
          }
          break;
        case 3:
          if (!SANA) {
            EDTSEPANA = false;
            s.ConsDon("EDTSEPANA", "N");
            champ = haut ? 2 : 4;
            break;
          }
          s.MesSR("EDTSEPANA", "N",
                  "NON Une Balance pour Tous Les Codes Analytiques Sélectionnés"_cp);
          s.SaisL("EDTSEPANA", EDTSEPANA, tr, "B");
          champ = tr == kd.FH() ? 2 : (tr == kd.PH() ? 0 : 4);
          break;
        case 4: {
          s.MesAD("LNT", "N", "0 Pas d'Edition des Titres");
          s.MesSR("LNT", "N",
                  "Limiter l'Edition des Titres de Longueur Inférieure ou Egale à cette Valeur"_cp);
          s.Sai("LNT", LNT, tr, false, "[]", "B");
          const std::string t(KyNbCh::FRD(LNT));
          char* end = nullptr;
          const long v = std::strtol(t.c_str(), &end, 10);
          // The whole text must be a number from 0 to 10: "7" passes, "7a" stops at the "a", and
          // "11" or an empty text keeps the user here.
          const bool ok = !t.empty() && end != nullptr && *end == '\0' && v >= 0 && v <= 10;
          if (tr == kd.FH()) {
            // Goes straight to the analytic question, which itself passes on to the end date when
            // analytics are off.
            champ = 2;
          } else if (tr == kd.PH()) {
            champ = 0;
          } else if (ok) {
            champ = 5;
          }
          break;
        }
        case 5:
          s.MesSR("ECS", "N", "NON Pas d'Edition des Comptes dont le Solde est Nul");
          s.SaisL("ECS", ECS, tr, "B");
          champ = tr == kd.FH() ? 4 : (tr == kd.PH() ? 0 : 6);
          break;
        case 6:
          s.MesSR("BC", "N",
                  "OUI Si Transfert en Historique AN-1 Effectué à chaque clôture Annuelle"_cp);
          s.SaisL("BC", BC, tr, "B");
          champ = tr == kd.FH() ? 5 : (tr == kd.PH() ? 0 : 7);
          break;
      }
    }
    s.EffaceEcran(false);
    std::string options = "[]";
    std::int16_t trb = 0;
    BornePc(d, kd.NCE(), options, bornes, trb);
    // Only a non-empty range list not ended by a return key leads to the report.
    if (bornes != "[]" && !EstRetour(trb)) break;
  }
  OptionsBalance o;
  o.DATD = DATD;
  o.DATF = DATF;
  o.SANA = SANA;
  if (SANA && Analytique().developpe) o.balances = Analytique().developpe(d, choix, EDTSEPANA);
  // The conversion needs no check here, because the loop ends only after field 4 has accepted this
  // text.
  o.LNT = std::atoi(std::string(KyNbCh::FRD(LNT)).c_str());
  o.ECS = ECS;
  o.BC = BC;
  o.bornes = bornes;
  ImprimeBalance(d, o);
}

}  // namespace ky
