// The period fields of the year-end screens.
#include "ledger/yearend/periode/periode.h"

#include "ledger/core/util/cg_refusals.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"

namespace ky {

int PasPeriode(int champ, std::string& DATD, std::string& DATF, std::int16_t& tr,
               const std::string& retour) {
  KySaisie s;
  DateService ds;
  std::int32_t no = 0;  // what SaiD gives back; the texts are read again below
  if (champ == 0) {
    s.MesSD("DATD", "N", "Début de Mois"_cp);
    if (!retour.empty()) s.MesAD("DATD", "N", retour);
    s.SaiD("DATD", DATD, tr, no, "B");
    if (EstSortie(tr)) return -1;
    // The day is the first two characters of the date text, so "01" is enough to prove the first
    // of a month.
    if (DATD.substr(0, 2) == "01") return 1;
    s.MotifRefus(kMotifDebutMois);
    return 0;
  }
  s.MesSD("DATF", "N", "Fin de Mois");
  s.SaiD("DATF", DATF, tr, no, "B");
  // Abandoning is tested before going back, because it leaves the program while the arrow only
  // returns to DATD.
  if (EstAbandon(tr)) return -1;
  if (EstRetour(tr)) return 0;
  const std::int32_t fin = ds.DateTexteNo(DATF);
  // The end must convert to a day, must not precede DATD and must be its month's own last day:
  // with DATD on 1 February, 31 January is refused, and so is 28 February in a leap year.
  const bool dernier = fin != 0 && fin >= ds.DateTexteNo(DATD) && ds.FinMoisTexte(DATF) == DATF;
  if (!dernier) s.MotifRefus(MotifFinPeriode(ds.DateTexteNo(DATD), fin));
  return dernier ? 2 : 1;
}

}  // namespace ky
