/*
 * Copies shared context values into structs by position: reordering ContexteEntreprise's fields,
 * all strings, would swap values without a compile error.
 */
#include "shared/context/contexte_entreprise.h"

#include "shared/context/KyDec.h"

namespace ky {

ContexteEntreprise ContexteEntrepriseCourant() {
  KyDec kd;
  return {kd.DirFich(), kd.DirEnt(), kd.Cp(), kd.DateDebExer(), kd.DateFinExer(), kd.DateCloExer()};
}

DossiersFichiers DossiersFichiersCourants() {
  KyDec kd;
  return {kd.DirFichSyst(), kd.DirFich(), kd.Cp()};
}

}  // namespace ky
