// The cards and depreciation plans of the assets of the chosen groups, group after group and in
// key order inside a group, each followed by a line feed. A card ends its page; the line feed
// after the last one would only open a page holding nothing but its heading, so it is left out.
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
  std::size_t reste = 0;
  for (const GroupeImmo& g : groupes) reste += g.Acq.size();
  for (const GroupeImmo& g : groupes) {
    for (std::int32_t E : g.Acq) {
      d.Lire(ImmoFile::Immo, E);
      EDTPA(d, t);
      if (--reste > 0 || kd.LI() != 0) imp.SautLigne(1);
      if (kd.Abandon()) return;
    }
  }
}

}  // namespace ky
