#include "shared/context/contexte_entreprise.h"

#include "shared/context/KyDec.h"

namespace ky {

ContexteEntreprise ContexteEntrepriseCourant() {
  KyDec kd;
  return {kd.DirFich(), kd.DirEnt(), kd.Cp(), kd.DateDebExer(), kd.DateFinExer(), kd.DateCloExer()};
}

}  // namespace ky
