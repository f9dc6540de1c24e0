// The menu program of the tax-audit entries file: its one-field screen, the progress line while
// the file is written, and the final message.
#include <string>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/yearend/fec/fec.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/dates/DateService.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// The line count, centred two lines above the bottom of the screen.
class SuiviEcran : public FecSuivi {
 public:
  void Avance(std::int64_t n, std::int64_t N) override {
    KySaisie s;
    s.AfficheCentre(s.NbLigne() - 2, "B",
                    "Ecriture " + std::to_string(n) + " / " + std::to_string(N), true);
  }
};

}  // namespace

void Fec(CgData& d) {
  KyDec kd;
  KySaisie s;
  DateService ds;
  kd.NCE() = "Fichier des Ecritures Comptables pour l'Administration Fiscale";
  s.EffaceEcran(false);
  s.Titre(kd.NCE());
  std::string champs = "[@COL1,[DATF,Date de Fin de l'Exercice,D,,ML]]";
  s.Mates(champs);
  std::string DATF = kd.DateFinExer();
  const std::string DATD = kd.DateDebExer();
  const std::int32_t debut = ds.DateTexteNo(DATD), fin = ds.DateTexteNo(kd.DateFinExer());
  std::string aide = "Fin de Mois", couleur = "N";
  for (;;) {
    s.MesSD("DATF", couleur, aide, true);
    std::int16_t tr = 0;
    std::int32_t no = 0;
    s.SaiD("DATF", DATF, tr, no, "B");
    if (tr == kd.FH() || tr == kd.PH() || kd.AbandonSaisie()) return;
    aide = "Fin de Mois";
    couleur = "N";
    if (ds.FinMoisTexte(DATF) != DATF) continue;
    // The file is that of the current exercise: a date outside it is asked again.
    if (debut != 0 && (no < debut || (fin != 0 && no > fin))) {
      aide = "Date Hors de l'Exercice du " + DATD + " au " + kd.DateFinExer();
      couleur = "I";
      continue;
    }
    break;
  }
  SuiviEcran suivi;
  FecResultat r;
  try {
    r = EcritFec(d, DATD, DATF, suivi);
  } catch (const KyError& e) {
    CgEcran().Message("Critique", kd.NCE(),
                      "Le Fichier @"_cp + NomFichierFec(DATF) + "@ n'a pas pu être écrit : "_cp +
                          e.Description() + " - Le fichier précédent de ce nom est inchangé."_cp);
    return;
  }
  CgEcran().Message("Information", kd.NCE(), r.Message());
}

}  // namespace ky
