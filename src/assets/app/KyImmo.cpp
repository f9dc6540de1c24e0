// The register's start and the members that frame every one of its programs: the declaration of
// the company's files, the reading of its parameters and the repair of a copied company's.
#include "assets/app/KyImmo.h"

#include "assets/core/ImmoData.h"
#include "assets/opening/immo_opening.h"
#include "assets/ui/immo_ui.h"
#include "company/KyEnt.h"
#include "platform/base/run_mark.h"
#include "platform/base/text_fit.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shell/KyApplication.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// The library's own objects, made on first use and kept until the process ends.
template <class T>
std::shared_ptr<T> Own() {
  static const std::shared_ptr<T> object = std::make_shared<T>();
  return object;
}

}  // namespace

ImmoData& KyImmo::Donnees() {
  static ImmoData data;
  return data;
}

ImmoEtat& KyImmo::Etat() {
  static ImmoEtat etat;
  return etat;
}

void KyImmo::AppImmo(const ObjectRef& AppExe, const ObjectRef& FApp) {
  KyDec kd;
  Own<KyEnt>()->InstanceDllsKy();
  auto shell = std::dynamic_pointer_cast<KyApplication>(kd.DllApplication());
  if (!shell) shell = Own<KyApplication>();
  shell->Application(shared_from_this(), "Immo", "LectParamImmo", AppExe, FApp, "", "[]");
}

void KyImmo::OuvImmo() {
  // An exercise opening cut short is undone before anything reads the files; its journal
  // refused is said in one box, and no program runs on the company.
  Etat().repriseRefusee = false;
  try {
    const std::string reprise = RepriseOuverture();
    if (!reprise.empty()) immo::Message("Avertissement", "Ouverture nouvel exercice", reprise);
  } catch (const RecoveryRefused& e) {
    Etat().repriseRefusee = true;
    immo::Message("Critique", "Ouverture nouvel exercice", e.Description());
  }
  Donnees().Declare();
}

void KyImmo::LectParamImmo() {
  if (Etat().repriseRefusee) return;
  KyDec kd;
  ImmoData& d = Donnees();
  bool trouve = false;
  KyBa().LectCle(d.NBa(ImmoIndex::Parimo), FitLeft(kd.Cp(), 2), d.NF(ImmoFile::Parimo), trouve);
  if (!trouve) {
    // The screen is forced outside the menu: the window is prepared as for a program.
    if (kd.DllApplication() && kd.DllApplication()->HasMember("InitAppelProg")) {
      ky::CallByName(kd.DllApplication(), "InitAppelProg");
    }
    EntParImmo(d);
  }
  ImmoEtat& etat = Etat();
  etat.titres = ConsLTitAna(d.buf.LINTANA);
  etat.compta = d.buf.COMPTA == "O";
  etat.exer = ConsTabExer();
}

void KyImmo::ModifEntParam(const std::string& CodeEntDup) {
  OuvImmo();
  if (Etat().repriseRefusee) return;
  ImmoData& d = Donnees();
  bool trouve = false;
  std::string cle;
  KyBa().PremCle(d.NBa(ImmoIndex::Parimo), d.NF(ImmoFile::Parimo), trouve, cle);
  if (!trouve) return;  // nothing to repair: the copy gets its parameters screen
  const std::int32_t e = RecordFileService().LocFich(d.NF(ImmoFile::Parimo));
  UpdateNotices notices;
  d.buf.CEIMO = FitLeft(CodeEntDup, 2);
  // The code is the record's key, so the one record of the file may be numbered anew: nothing
  // here keeps its number, the next reading finds it by its first key.
  static_cast<void>(d.Modifie(ImmoFile::Parimo, e));
}

}  // namespace ky
