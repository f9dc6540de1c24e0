/*
 * Points the shared hook table at the movement programs, with local strings taking the outputs
 * that a hook does not hand back.
 */
#include "ledger/entry/journal/hooks.h"
#include "ledger/entry/movements/movements.h"
#include "ledger/entry/movements/movements_internal.h"

namespace ky {

void InstalleMouvementsSaisie() {
  SaisieHooks& h = Hooks();
  h.ConsMvt = [](CgData& d, const std::string& ordre) {
    std::string o, m;
    ConsMvt(d, ordre, o, m);
  };
  h.ChoixMvt = [](CgData& d, std::string& ordre) {
    std::string m;
    ChoixMvt(d, "MODIFICATION", ordre, m);
    // An empty m or an order worth 0 counts as no choice.
    return !m.empty() && mvt::Valeur(ordre) != 0;
  };
  h.SelMvtSup = [](CgData& d, const std::string& ordre) {
    std::string o = ordre;
    return SelMvtSup(d, "SUPPRESSION", o);
  };
  h.GenEscompte = [](CgData& d) { GenEscompte(d); };
}

}  // namespace ky
