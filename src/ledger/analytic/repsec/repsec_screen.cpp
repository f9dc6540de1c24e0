// The menu program of the secondary distribution: the period asked, then the run and what it
// did or why it did nothing.
#include "ledger/analytic/reports/ana_period.h"
#include "ledger/analytic/repsec/repsec.h"
#include "ledger/core/CgData.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/setup/cg_display_screen.h"
#include "shared/context/KyDec.h"
#include "treebase/KyBa.h"

namespace ky {

void RepSec(CgData& d) {
  KyDec kd;
  kd.NCE() = "REPARTITION SECONDAIRE";
  // A company with nothing to distribute is told so, never left without a word.
  if (!CgInterrupteurs().GestionAna) {
    CgEcran().Message("Information", kd.NCE(), cgana::RienSansAnalytique("R\xE9partir"));
    return;
  }
  bool trouve = false;
  std::string cle;
  KyBa().PremCle(d.NBa(CgIndex::Ana), d.NF(CgFile::Anal), trouve, cle);
  if (!trouve) {
    CgEcran().Message("Information", kd.NCE(), cgana::RienSansCode("R\xE9partir"));
    return;
  }
  cgana::PeriodeAna p;
  if (!cgana::SaisiePeriodeAna(kd.NCE(), p)) return;
  const ResultatRepSec r = RepartitionSecondaire(d, p.DATD, p.DATF);
  if (r.etat == ResultatRepSec::Etat::Reparti) {
    ResumeFin(kd.NCE(), r.message);
  } else {
    CgEcran().Message("Critique", kd.NCE(), r.message);
  }
}

}  // namespace ky
