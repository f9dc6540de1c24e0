// The company folder and its creation after a company is saved.
#include <filesystem>
#include <system_error>

#include "company/ent_internal.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/object.h"
#include "shared/context/KyDec.h"

namespace ky::ent {

std::string DossierEnt(const std::string& code) {
  std::string dir = KyDec().DirFich();
  if (!dir.empty() && dir.back() == '\\') dir.back() = '/';
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + code;
}

void CreatRepAppl() {
  KyDec kd;
  ObjectRef app = kd.DllApplication();
  if (app && app->HasMember("CreatRepAppl")) {
    CallByNameV(app, "CreatRepAppl", {});
    return;
  }
  if (kd.DirEnt().empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(kd.DirEnt()) / "Sauv", ec);
  if (ec) {
    throw KyError(
        75,
        "Impossible de Créer le Dossier de l'Entreprise "_cp + kd.DirEnt() + " : " + ec.message(),
        "CreatRepAppl");
  }
}

}  // namespace ky::ent
