// The menu program of the tax-audit entries file: its one-field screen, the progress line while
// the file is written, and the final message.
#include <string>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/core/util/cg_refusals.h"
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

// The boxes' title: the screen's whole title is wider than a box's frame.
constexpr const char* kTitreBoite = "Fichier des Ecritures Comptables";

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
  // The hint stays under the date; why a date is asked again goes on the caret line, where a
  // long text neither widens the form nor moves it on the screen.
  s.MesSD("DATF", "N", "Fin de Mois");
  for (;;) {
    std::int16_t tr = 0;
    std::int32_t no = 0;
    s.SaiD("DATF", DATF, tr, no, "B");
    if (EstRetour(tr) || kd.AbandonSaisie()) return;
    if (ds.FinMoisTexte(DATF) != DATF) {
      s.MotifRefus(kMotifFinMois);
      continue;
    }
    // The file is that of the current exercise: a date outside it is asked again.
    if (debut != 0 && (no < debut || (fin != 0 && no > fin))) {
      s.MotifRefus("Date Hors de l'Exercice du " + DATD + " au " + kd.DateFinExer());
      continue;
    }
    break;
  }
  SuiviEcran suivi;
  FecResultat r;
  try {
    r = EcritFec(d, DATD, DATF, suivi);
  } catch (const KyError& e) {
    CgEcran().Message("Critique", kTitreBoite,
                      "Le Fichier @"_cp + NomFichierFec(DATF) + "@ n'a pas pu être écrit : "_cp +
                          e.Description() + " - Le fichier précédent de ce nom est inchangé."_cp);
    return;
  }
  // A file the administration would refuse is never told as a plain success.
  CgEcran().Message(r.Conforme() ? "Information" : "Avertissement", kTitreBoite, r.Message());
}

}  // namespace ky
