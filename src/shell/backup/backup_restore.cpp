// Restores: a company backup brought back whole (its files become exactly those of the archive),
// then, on request, the application's common files from the company's common-files archive.

#include <unistd.h>

#include <filesystem>

#include "platform/base/cp1252.h"
#include "platform/base/file_names.h"
#include "platform/base/run_mark.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/FlushJournal.h"
#include "platform/sysfile/SystemFileService.h"
#include "platform/zip/ZipService.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shell/backup/backup_internal.h"
#include "ui/screen/message/markup.h"

namespace ky {

namespace {

bool FileExists(const std::string& path) {
  return AsBool(CallByNameV(backup::Records(), "ExisteFichier", {Value(path)}));
}

bool StartsWithCode(const std::string& name, const std::string& cp) {
  return name.size() >= cp.size() && FoldName(name.substr(0, cp.size())) == FoldName(cp);
}

// The file name of an entry, whatever folder part it has.
std::string EntryFileName(const std::string& entry) {
  const std::size_t slash = entry.find_last_of("/\\");
  return slash == std::string::npos ? entry : entry.substr(slash + 1);
}

// The company record's exercise and blocking dates made those the backup carried; the text
// that tells it, or "" when they were already those (or the record is not there).
std::string PutExerciseBack(const ExerciceSauvegarde& e) {
  KyDec kd;
  const std::string cp = TrimBlanksEnd(kd.Cp());
  SystemFileService sf;
  for (const CompanyRecord& r : sf.Entreprises()) {
    if (r.code != cp) continue;
    if (r.start == e.debut && r.end == e.fin && r.blocking == e.blocage) return {};
    sf.EcrireEnt(r.code, r.name, r.further1, e.debut, e.fin, e.blocage, r.password_hash, r.further2,
                 r.further3);
    sf.ExisteEnt(cp);  // the shared context takes the dates back
    return " L'exercice est celui de la sauvegarde : du "_cp + e.debut + " au " + e.fin +
           (e.blocage.empty() ? std::string() : ", saisie bloquée jusqu'au "_cp + e.blocage) + ".";
  }
  return {};
}

// The company's files replaced by those of the archive; false (after a "Probleme" message)
// when nothing was restored. `told` receives what the restore changed beside the files.
bool RestoreCompany(const std::string& archive, const std::string& title, std::string& told) {
  KyDec kd;
  const std::string cp = kd.Cp();
  std::string folder = kd.DirEnt();
  if (!folder.empty()) folder.pop_back();
  ZipService zip;
  std::optional<ExerciceSauvegarde> exercise;
  const std::string exercise_name = cp + std::string(kExerciceSauvegarde);
  try {
    // An archive of another company, or an empty one, would wipe this company's files.
    const std::vector<std::string> names = zip.Contenu(archive);
    std::string stranger, recovery;
    for (const std::string& n : names) {
      if (!StartsWithCode(n, cp)) stranger = n;
      if (IsRecoveryFileName(EntryFileName(n))) recovery = n;
    }
    // A journal or the mark of a run, restored, would act on files it was not written for.
    if (!recovery.empty()) {
      backup::Message("Probleme", title,
                      "L'archive @ " + message::Literal(archive) +
                          "@ contient un fichier de reprise d'un traitement interrompu (@ " +
                          message::Literal(recovery) +
                          "@), qu'aucune sauvegarde ne contient : refusée. Aucun fichier n'a été "
                          "modifié."_cp);
      return false;
    }
    if (names.empty() || !stranger.empty()) {
      backup::Message("Probleme", title,
                      "L'archive @ " + message::Literal(archive) +
                          "@ n'est pas une sauvegarde de l'entreprise @ " + cp + "@" +
                          (names.empty() ? " (elle est vide)"
                                         : " (fichier " + message::Literal(stranger) + ")") +
                          ". Aucun fichier n'a été modifié."_cp);
      return false;
    }
    // The exercise the backup carries, checked before any change.
    if (const std::optional<std::string> text = zip.LitFichier(archive, exercise_name, 4096)) {
      exercise = LitExercice(*text);
      if (!exercise) {
        backup::Message("Probleme", title,
                        "L'archive @ " + archive + "@ contient un fichier @ " + exercise_name +
                            "@ illisible. Aucun fichier n'a été modifié."_cp);
        return false;
      }
    }
    // No channel may keep a file that is about to be replaced.
    CallByNameV(backup::Records(), "FermeTout", {});
    // An update cut short is finished first: a restore itself cut short puts back whole files.
    RepriseJournalMaj(kd.DirEnt());
    zip.DezipExact(folder, archive, cp + "*.*");
    // A journal written for the files replaced is never replayed over those of the archive.
    SupprimeJournalMaj(kd.DirEnt());
  } catch (const KyError& e) {
    backup::Message("Probleme", title,
                    "La Reconstruction n'a pas été faite : "_cp + e.Description() +
                        " @Les fichiers de l'entreprise n'ont pas été modifiés.@"_cp);
    return false;
  }
  // The file that carried the exercise was the backup's, not one of the company's.
  ::unlink(NomDisque(PathSlashes(kd.DirEnt() + exercise_name)).c_str());
  if (!exercise) return true;
  try {
    told = PutExerciseBack(*exercise);
  } catch (const KyError& e) {
    backup::Message("Probleme", title,
                    "Les fichiers de l'entreprise sont ceux de la sauvegarde, mais son exercice "
                    "(du "_cp +
                        exercise->debut + " au " + exercise->fin +
                        ") n'a pas pu être remis dans la fiche de l'entreprise : "_cp +
                        e.Description());
  }
  return true;
}

}  // namespace

std::string GestSauvInt() {
  // The list stays inside the company's backup folder, never reached through a link.
  const std::optional<std::string> folder = backup::BackupFolder("Sauvegardes Internes");
  if (!folder) return {};
  KyDec kd;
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
    std::string told;
    if (RestoreCompany(PathSlashes(path), t + kind, told)) {
      // The bottom line names the backup now in place, as a backup names its archive.
      backup::BottomLine("B", "Sauvegarde " + kind + " Reconstruite : " + name);
      backup::Message("Information", t + kind,
                      "Les Fichiers de l'Entreprise @" + kd.Cp() +
                          "@ sont ceux de la Sauvegarde @" + name + "@." + told);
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
    // An update of the common files cut short is finished before they are replaced.
    RepriseJournalMaj(kd.DirFich());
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
