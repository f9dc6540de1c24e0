// Restores: a company backup brought back whole (its files become exactly those of the archive),
// then, on request, the application's common files from the company's common-files archive.

#include <filesystem>

#include "platform/base/cp1252.h"
#include "platform/base/file_names.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/FlushJournal.h"
#include "platform/zip/ZipService.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shell/backup/backup_internal.h"

namespace ky {

namespace {

bool FileExists(const std::string& path) {
  return AsBool(CallByNameV(backup::Records(), "ExisteFichier", {Value(path)}));
}

bool StartsWithCode(const std::string& name, const std::string& cp) {
  return name.size() >= cp.size() && FoldName(name.substr(0, cp.size())) == FoldName(cp);
}

// The company's files replaced by those of the archive; false (after a "Probleme" message)
// when nothing was restored.
bool RestoreCompany(const std::string& archive, const std::string& title) {
  KyDec kd;
  const std::string cp = kd.Cp();
  std::string folder = kd.DirEnt();
  if (!folder.empty()) folder.pop_back();
  ZipService zip;
  try {
    // An archive of another company, or an empty one, would wipe this company's files.
    const std::vector<std::string> names = zip.Contenu(archive);
    std::string stranger;
    for (const std::string& n : names) {
      if (!StartsWithCode(n, cp)) stranger = n;
    }
    if (names.empty() || !stranger.empty()) {
      backup::Message("Probleme", title,
                      "L'archive @ " + archive + "@ n'est pas une sauvegarde de l'entreprise @ " +
                          cp + "@" +
                          (names.empty() ? " (elle est vide)" : " (fichier " + stranger + ")") +
                          ". Aucun fichier n'a été modifié."_cp);
      return false;
    }
    // No channel may keep a file that is about to be replaced.
    CallByNameV(backup::Records(), "FermeTout", {});
    // An update cut short is finished first: a restore itself cut short puts back whole files.
    RepriseJournalMaj(kd.DirEnt());
    zip.DezipExact(folder, archive, cp + "*.*");
    // A journal written for the files replaced is never replayed over those of the archive.
    SupprimeJournalMaj(kd.DirEnt());
    return true;
  } catch (const KyError& e) {
    backup::Message("Probleme", title,
                    "La Reconstruction n'a pas été faite : "_cp + e.Description() +
                        " @Les fichiers de l'entreprise n'ont pas été modifiés.@"_cp);
    return false;
  }
}

}  // namespace

std::string GestSauvInt() {
  KyDec kd;
  // The list stays inside the company's backup folder.
  return ExplorateurFichier("Sauvegardes|*.Zip", kd.DirEnt() + "Sauv/", "*.zip",
                            kd.DirEnt() + "Sauv/");
}

void GestionSauvInt() {
  const std::string path = GestSauvInt();
  if (path.empty()) return;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  const std::string name = NomSysteme(std::filesystem::path(path).filename().string());
  backup::Message("Information", "Gestion des Sauvegardes Internes",
                  "La Sauvegarde @ " + name + "@" +
                      (ec ? std::string() : " (" + std::to_string(size) + " octets)") +
                      " est conservée. Cette liste ne la modifie pas : pour remettre les fichiers "
                      "de l'entreprise comme lors de cette sauvegarde, choisissez @ Reconstruction "
                      "d'une Sauvegarde Interne@ (RSI) dans le menu."_cp);
}

void RecSauv(bool MV) {
  KyDec kd;
  if (kd.DirEnt().empty() || kd.Cp().empty()) return;  // no company: nothing to restore into
  const std::string t = "Reconstruction d'une Sauvegarde ";
  std::string path, kind;
  if (MV) {
    path = "A:\\" + kd.Cp() + ".Zip";
    kind = "sur Disquette";
  } else {
    path = GestSauvInt();
    kind = "Interne";
  }
  if (path.empty()) return;
  if (FileExists(path)) {
    // The warning names the backup it restores.
    const std::string name =
        NomSysteme(std::filesystem::path(PathSlashes(path)).filename().string());
    const std::string answer = backup::Message(
        "Probleme", t + kind,
        "@Attention@ vous avez demandé une @ "_cp + t + kind + " @ : @" + name +
            "@. Les Fichiers actuels vont être @ Ecrasés@ par ceux Sauvegardés lors de Cette "
            "Sauvegarde. @Contactez nous en cas de doute@. Si vous Renoncez, comme nous vous le "
            "conseillons si vous mesurez mal les conséquences, cliquez sur @ Annuler@"_cp);
    if (answer != "Ok") return;
    if (RestoreCompany(PathSlashes(path), t + kind)) {
      // The bottom line names the backup now in place, as a backup names its archive.
      backup::BottomLine("B", "Sauvegarde " + kind + " Reconstruite : " + name);
      backup::Message("Information", t + kind,
                      "Les Fichiers de l'Entreprise @" + kd.Cp() +
                          "@ sont ceux de la Sauvegarde @" + name + "@.");
      RecFichCom();
    }
  } else {
    backup::Message("Information", kind,
                    "Il n'existe pas de Sauvegarde " + kind + " : @" + path + " @");
  }
}

void RecFichCom() {
  KyDec kd;
  BracketListService listes;
  const std::string communs = kd.LFichCommun();
  if (communs.empty() || listes.NbListe(communs) == 0) return;
  const std::string answer = backup::Message(
      "Avertissement", "Reconstruction des Fichiers Communs",
      "Attention Vous venez de reconstruire les fichiers du Code entreprise @ " + kd.Cp() +
          "@. Si Vous désirez reconstruire les fichiers Communs de @ "_cp + kd.NomApp() +
          "@ résidents dans la sauvegarde, cliquez sur Ok. Les fichiers communs actuels seront "
          "@ écrasés@. Si vous désirez conserver ces derniers cliquez sur Annuler"_cp,
      "Annuler");
  if (answer != "Ok") return;
  const std::string archive = kd.DirEnt() + kd.Cp() + "Fich.Zip";
  if (!FileExists(archive)) {
    KyAno().AnoCom("Fichier " + archive + "Inexistant Pour Récuperation des Fichers Communs"_cp,
                   "RecFichCom");
  }
  const std::string title = "Reconstruction des Fichiers Communs";
  // Each common file with its index ("Tva.Dat" and "Tva.Dab"): all of them come back, or none.
  std::vector<std::string> masks;
  const std::int32_t n = listes.NbListe(communs);
  for (std::int32_t i = 1; i <= n; ++i) masks.push_back(listes.ProList(communs, i) + ".Da?");
  const std::string folder = WithoutTrailingSeparators(PathSlashes(kd.DirFich()));
  CallByNameV(backup::Records(), "FermeTout", {});
  try {
    if (ZipService().DezipChoix(folder, PathSlashes(archive), masks) == 0) {
      backup::Message("Probleme", title,
                      "L'archive @ " + archive + "@ ne contient aucun des fichiers communs " +
                          communs + ". Aucun fichier n'a été modifié."_cp);
    }
  } catch (const KyError& e) {
    backup::Message("Probleme", title,
                    "Les fichiers communs n'ont pas été reconstruits : "_cp + e.Description());
  }
}

}  // namespace ky
