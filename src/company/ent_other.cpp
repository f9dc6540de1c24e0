// The password of another company than the current one, asked by a program about to read or
// copy that company's files (the company addition, the copy of another company's chart): its own
// password or the master password, as the company choice asks it.
#include "company/EcranEnt.h"
#include "company/KyEnt.h"
#include "platform/base/cp1252.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

const char* const kChamps =
    "[[CodeAutre,ENTREPRISE LUE,A,2],[MPAutre,MOT DE PASSE DE L'ENTREPRISE LUE,A,4]]";
const char* const kMotRefuse = "Mot de Passe Incorrect";

}  // namespace

bool KyEnt::MotDePasseAutre(const std::string& code) {
  return MotDePasseAutre(*NouvelEcranSaisie(), code);
}

bool KyEnt::MotDePasseAutre(EcranEnt& e, const std::string& code) {
  KyDec kd;
  const std::string c = CodeSaisi(CodeSansFin(code));
  if (c.empty()) return false;  // no company code: nothing may be read by it
  std::string empreinte;
  bool trouvee = false;
  for (const CompanyRecord& r : SystemFileService().Entreprises()) {
    if (r.code == c) {
      empreinte = r.password_hash;
      trouvee = true;
    }
  }
  if (!trouvee) return false;
  if (empreinte.empty()) return true;
  e.Mates(kChamps);
  e.ConsDon("CodeAutre", c);
  bool accepte = false;
  for (;;) {
    std::string mp;
    std::int16_t tr = 0;
    e.SaisDon("MPAutre", mp, tr, "I", "B");
    KyNbCh::MinMaj(mp);
    if (EstSortie(tr) || kd.AbandonSaisie()) break;
    if (MotDePasseAccepte(empreinte, mp)) {
      accepte = true;
      break;
    }
    e.MesSR("MPAutre", "I", kMotRefuse, false, false);
  }
  e.MesSR("MPAutre", "B", "", false, false);
  e.ConsDon("MPAutre", "");
  return accepte;
}

}  // namespace ky
