/*
 * Asks for a period of whole months in a two-step loop: `champ` 0 edits the start, 1 the end, 2
 * finishes, and a refused date keeps its field.
 */
#include "ledger/analytic/reports/ana_period.h"

#include "ledger/core/util/cg_refusals.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"

namespace ky::cgana {

bool SaisiePeriodeAna(const std::string& titre, PeriodeAna& p, bool surFin) {
  KySaisie s;
  KyDec kd;
  DateService ds;
  // Only DATD is tested: a caller that fills it must supply matching day numbers too, since
  // `surFin` compares noD without the start being entered.
  if (p.DATD.empty()) {
    p.DATD = kd.DateDebExer();
    p.DATF = kd.DateFinExer();
    p.noD = ds.DateTexteNo(p.DATD);
    p.noF = ds.DateTexteNo(p.DATF);
  }
  s.EffaceEcran(false);
  s.Titre(titre);
  std::string l = "[@COL1,[DATD,DATE DE DEBUT,D,],[DATF,DATE DE FIN,D,,ML]]";
  s.Mates(l);
  s.ConsDon("DATD", p.DATD);
  s.ConsDon("DATF", p.DATF);
  int champ = surFin ? 1 : 0;
  std::int16_t tr = 0;
  while (champ < 2) {
    if (champ == 0) {
      s.MesSD("DATD", "N", "Début de Mois"_cp);
      s.SaiD("DATD", p.DATD, tr, p.noD, "B");
      if (EstSortie(tr)) return false;
      if (p.DATD.substr(0, 2) == "01") {
        champ = 1;
      } else {
        s.MotifRefus(kMotifDebutMois);
      }
    } else {
      s.MesSD("DATF", "N", "Fin de Mois");
      s.SaiD("DATF", p.DATF, tr, p.noF, "B");
      if (EstRetour(tr)) {
        champ = 0;
      } else if (EstAbandon(tr)) {
        // Edits were made directly in `p`, so a start date accepted before this exit stays
        // changed.
        return false;
      } else if (p.noF >= p.noD && ds.FinMoisTexte(p.DATF) == p.DATF) {
        // 30 April gets here, 30 May does not.
        champ = 2;
      } else {
        s.MotifRefus(MotifFinPeriode(p.noD, p.noF));
      }
    }
  }
  return true;
}

}  // namespace ky::cgana
