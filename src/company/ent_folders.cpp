// The company folder: its creation after a company is saved, and the undoing of a backup restore
// into it that was cut off.
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "company/ent_internal.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/file_names.h"
#include "platform/base/object.h"
#include "platform/base/safe_files.h"
#include "platform/zip/ZipService.h"
#include "shared/context/KyDec.h"

namespace ky::ent {

namespace fs = std::filesystem;

// The data folder may be stored with or without its final separator: "/data", "/data/" and
// "/data\" with code "AB" all give "/data/AB". The result never ends in a separator of its own,
// which lets MetDossierDeCote take its parent as the data folder.
std::string DossierEnt(const std::string& code) {
  std::string dir = KyDec().DirFich();
  if (!dir.empty() && dir.back() == '\\') dir.back() = '/';
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + code;
}

// Subfolders alone, however deep, do not count as content; the first entry that is not a folder
// settles the answer. A folder that does not exist gives false.
bool DossierAvecFichiers(const std::string& code) {
  std::error_code ec;
  const fs::path dossier(DossierEnt(code));
  if (!fs::is_directory(dossier, ec)) return false;
  for (fs::recursive_directory_iterator it(dossier, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_directory(ec)) return true;
  }
  return static_cast<bool>(ec);  // a folder that cannot be read is not taken as empty
}

// Renames the folder to a sibling such as "AB-Ancien-" plus the local time, and returns that path
// for the message to the user. On failure it throws KyError, which FichiersTrouves shows before
// giving up the creation.
std::string MetDossierDeCote(const std::string& code) {
  const fs::path dossier(DossierEnt(code));
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &t);
  const std::string base = code + "-Ancien-" + stamp;
  std::error_code ec;
  // A name already taken, as after two moves within the same second, gets "-2", "-3" and so on up
  // to "-99". A failed rename ends the loop at once, and its reason goes into the error text; when
  // all names are taken there is no reason to add.
  for (int n = 1; n < 100; ++n) {
    const fs::path cible = dossier.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
    if (fs::exists(cible, ec)) continue;
    fs::rename(dossier, cible, ec);
    if (ec) break;
    return cible.string();
  }
  throw KyError(kErrPathAccess,
                "Impossible de Mettre de Côté le Dossier "_cp + dossier.string() +
                    (ec ? " : " + ec.message() : std::string()),
                "EntEnt");
}

// Takes no code: it works on the current company of the shared context, so Enregistre calls it
// last, after Blocage and ActualiseEnt. An application object that has its own CreatRepAppl does
// the work instead.
void CreatRepAppl() {
  KyDec kd;
  ObjectRef app = kd.DllApplication();
  if (app && app->HasMember("CreatRepAppl")) {
    CallByNameV(app, "CreatRepAppl", {});
    return;
  }
  if (kd.DirEnt().empty()) return;
  std::error_code ec;
  if (!MakeDataFolders(kd.DirFich(), (std::filesystem::path(kd.DirEnt()) / "Sauv").string(), ec)) {
    // A company folder that is a link is named as such: nothing is made where it points.
    const std::string lien = LinkBelowDataFolder(kd.DirFich(), kd.DirEnt());
    throw KyError(75,
                  lien.empty() ? "Impossible de Créer le Dossier de l'Entreprise "_cp +
                                     kd.DirEnt() + " : " + ec.message()
                               : RefusedFolderText(lien, ELOOP),
                  "CreatRepAppl");
  }
}

namespace {

// Undoes a restore into `folder` that was cut off; says so, or names what could not be put back.
void Reprise(const std::string& folder, const std::string& titre, const std::string& undone) {
  std::string type, texte;
  try {
    // Zero means there was nothing to undo, and the user sees no message.
    if (ZipService().Reprise(folder) == 0) return;
    type = "Information";
    texte = undone;
  } catch (const KyError& e) {
    // The error becomes a message instead of leaving the function, so a failure on the common
    // files does not stop RepriseReconstruction from handling the company folder.
    type = "Probleme";
    texte = e.Description();
  }
  Dire(type, titre, texte);
}

}  // namespace

void RepriseReconstruction(const std::string& code) {
  const std::string common = WithoutTrailingSeparators(KyDec().DirFich());
  if (!common.empty()) {
    Reprise(common, "Reconstruction des Fichiers Communs Interrompue",
            "La Reconstruction des Fichiers Communs a été interrompue. Les fichiers communs sont "
            "remis comme avant cette Reconstruction."_cp);
  }
  Reprise(DossierEnt(code), "Reconstruction d'une Sauvegarde Interrompue",
          "La Reconstruction d'une Sauvegarde de l'entreprise @" + code +
              "@ a été interrompue. Les fichiers de l'entreprise sont remis comme avant cette "
              "Reconstruction."_cp);
}

void ProposeReconsIndex(const std::string& code) {
  KyDec kd;
  std::string dir = kd.DirFich();
  if (dir.empty()) return;
  if (dir.back() == '\\') dir.back() = '/';
  if (dir.back() != '/') dir += '/';
  std::error_code ec;
  // The marker file lies beside the company folder, not in it: "ABRecons.txt" for code "AB". It is
  // only tested here, so the question returns at each call while the file exists.
  if (!std::filesystem::exists(dir + code + "Recons.txt", ec)) return;
  const std::string answer = Dire(
      "Avertissement", "Index à Reconstruire"_cp,
      "Une mise à jour des fichiers de l'entreprise @"_cp + code +
          "@ a été interrompue : ses index (B-Arbres) doivent être reconstruits avant de "
          "travailler. @Tapez Ok pour lancer maintenant la Reconstruction des B-Arbres, Annuler "
          "pour la lancer plus tard par le menu Système."_cp);
  // Nothing is rebuilt here: the program to chain to is only recorded in the shared context. Any
  // other answer leaves that value as it was.
  if (answer == "Ok") kd.ProgAChainer() = "#Schemor#reconsba";
}

}  // namespace ky::ent
