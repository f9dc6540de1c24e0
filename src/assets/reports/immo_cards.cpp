// The cards and depreciation plans of the assets of the chosen groups, group after group and in
// key order inside a group, each followed by a line feed.
#include "assets/core/ImmoData.h"
#include "assets/register/immo_register.h"
#include "assets/reports/immo_reports.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"

namespace ky {

void EdtFiches(ImmoData& d, const TabExer& t, const std::vector<GroupeImmo>& groupes,
               const OptionsEdition& options) {
  KyDec kd;
  KyImp imp;
  kd.NCE() = "FICHE DES IMMOBILISATIONS ET PLAN D'AMORTISSEMENT";
  imp.OuvEdt(kd.NCE(), options);
  for (const GroupeImmo& g : groupes) {
    for (std::int32_t E : g.Acq) {
      d.Lire(ImmoFile::Immo, E);
      EDTPA(d, t);
      imp.SautLigne(1);
      if (kd.Abandon()) return;
    }
  }
}

}  // namespace ky
