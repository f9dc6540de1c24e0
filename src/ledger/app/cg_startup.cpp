// The members that frame every ledger program: a closing cut short finished or undone, the
// declaration of the company's files, the reading of its parameters and the repair of the
// parameters of a copied company.
#include "ledger/app/KyCG.h"
#include "ledger/app/cg_state.h"
#include "ledger/core/CgData.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/yearend/closing/closing.h"
#include "platform/base/cp1252.h"
#include "platform/base/object.h"
#include "platform/base/value.h"
#include "shared/context/KyDec.h"
#include "shared/context/message_box.h"

namespace ky {

CgData& KyCG::Donnees() {
  static CgData data;
  return data;
}

bool& cgapp::ProgrammeRefuse() {
  static bool refused = false;
  return refused;
}

namespace {

// A closing stopped part way is undone or finished before any program works on the company's
// files. While the new exercise waits for the integration of its buffer, every program but that
// integration says so.
void RepriseCloture() {
  KyDec kd;
  const ClotReprise r = RepriseClotAn(KyCG::Donnees());
  const std::string texte = r.Message();
  if (texte.empty()) return;
  if (r.etat == ClotReprise::Attente && kd.ProgAChainer() == "IntegCKy") return;
  BoiteMessage("Avertissement", "Clôture Annuelle"_cp, texte, "Ok");
}

}  // namespace

void KyCG::OuvCg() {
  // A new program starts: only its own parameter reading may refuse it.
  cgapp::ProgrammeRefuse() = false;
  RepriseCloture();
  Donnees().DeclareFichiersCg();
}

bool KyCG::LectParamCG() {
  const bool lu = ky::LectParamCG(Donnees());
  cgapp::ProgrammeRefuse() = !lu;
  return lu;
}

void KyCG::ModifEntParam(const std::string& CodeEntDup) {
  OuvCg();
  ky::ModifEntParam(Donnees(), CodeEntDup);
}

}  // namespace ky
