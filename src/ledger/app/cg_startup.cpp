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
#include "platform/base/run_mark.h"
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
// integration says so. A closing journal refused (planted, damaged, or not this run's) is said
// in one box and no program runs on the company until it is dealt with: false.
bool RepriseCloture() {
  KyDec kd;
  ClotReprise r;
  try {
    r = RepriseClotAn(KyCG::Donnees());
  } catch (const RecoveryRefused& e) {
    BoiteMessage("Critique", "Clôture Annuelle"_cp, e.Description(), "Ok");
    return false;
  }
  const std::string texte = r.Message();
  if (texte.empty()) return true;
  if (r.etat == ClotReprise::Attente && kd.ProgAChainer() == "IntegCKy") return true;
  BoiteMessage("Avertissement", "Clôture Annuelle"_cp, texte, "Ok");
  return true;
}

// The closing journal of the company was refused at the start of the program.
bool& RepriseRefusee() {
  static bool refusee = false;
  return refusee;
}

}  // namespace

void KyCG::OuvCg() {
  // A new program starts: only a closing journal refused or its own parameter reading may
  // refuse it.
  RepriseRefusee() = !RepriseCloture();
  cgapp::ProgrammeRefuse() = RepriseRefusee();
  Donnees().DeclareFichiersCg();
}

bool KyCG::LectParamCG() {
  const bool lu = !RepriseRefusee() && ky::LectParamCG(Donnees());
  cgapp::ProgrammeRefuse() = !lu;
  return lu;
}

void KyCG::ModifEntParam(const std::string& CodeEntDup) {
  OuvCg();
  if (RepriseRefusee()) return;
  ky::ModifEntParam(Donnees(), CodeEntDup);
}

}  // namespace ky
