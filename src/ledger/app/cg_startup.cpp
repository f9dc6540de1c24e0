// The members that frame every ledger program: the declaration of the company's files, the
// reading of its parameters and the repair of the parameters of a copied company.
#include "ledger/app/KyCG.h"
#include "ledger/app/cg_state.h"
#include "ledger/core/CgData.h"
#include "ledger/core/params/cg_params.h"

namespace ky {

CgData& KyCG::Donnees() {
  static CgData data;
  return data;
}

bool& cgapp::ProgrammeRefuse() {
  static bool refused = false;
  return refused;
}

void KyCG::OuvCg() {
  // A new program starts: only its own parameter reading may refuse it.
  cgapp::ProgrammeRefuse() = false;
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
