// Making the backups: the common-files archive, the backup-name screen and the internal backup.
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/base/cp1252.h"
#include "platform/base/file_names.h"
#include "platform/base/safe_files.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/sysfile/SystemFileService.h"
#include "platform/zip/ZipService.h"
#include "shared/context/KyDec.h"
#include "shell/backup/backup_internal.h"
#include "ui/entry/KySaisie.h"

namespace ky {

namespace {

std::string CommonArchive() {
  KyDec kd;
  return PathSlashes(kd.DirEnt() + kd.Cp() + "Fich.Zip");
}

// Tells a failed backup; the archive of that name, when there was one, is still the previous
// one. The answer: "Ok" (Persister) or "Annuler".
std::string Failed(const std::string& archive, const KyError& e, bool had_previous) {
  return backup::Message(
      "Probleme", "Sauvegarde Non Effectuée"_cp,
      "La Sauvegarde @ " + archive + "@ n'a pas pu être faite : "_cp + e.Description() +
          (had_previous ? " . La sauvegarde précédente de ce nom est conservée."_cp
                        : std::string(".")));
}

bool ArchiveExists(const std::string& archive) {
  std::error_code ec;
  return std::filesystem::exists(NomDisque(archive), ec);
}

// The company's exercise written beside its files, for the archive: the file's path, or "" when
// the company record cannot be read (the backup then carries the files alone, as older ones).
// KyError when the file cannot be written.
std::string WriteExercise() {
  KyDec kd;
  std::optional<ExerciceSauvegarde> exercise;
  try {
    const std::string cp = TrimBlanksEnd(kd.Cp());
    for (const CompanyRecord& r : SystemFileService().Entreprises()) {
      if (r.code == cp) exercise = ExerciceSauvegarde{r.start, r.end, r.blocking};
    }
  } catch (const KyError&) {
    return {};
  }
  if (!exercise || !LitExercice(TexteExercice(*exercise))) return {};
  const std::string path = PathSlashes(kd.DirEnt() + kd.Cp() + std::string(kExerciceSauvegarde));
  const int err = WriteNewFile(NomDisque(path), TexteExercice(*exercise));
  if (err != 0) {
    const std::string refused = RefusedFileText(path, err);
    throw KyError(kErrZip,
                  refused.empty()
                      ? "Impossible d'écrire "_cp + path + " : " + Utf8ToCp1252(std::strerror(err))
                      : refused,
                  "SauvInt");
  }
  return path;
}

// Removes the file WriteExercise made, whatever the backup became.
class ExerciseWritten {
 public:
  ExerciseWritten() : path_(WriteExercise()) {}
  ~ExerciseWritten() {
    if (!path_.empty()) ::unlink(NomDisque(path_).c_str());
  }
  ExerciseWritten(const ExerciseWritten&) = delete;
  ExerciseWritten& operator=(const ExerciseWritten&) = delete;

 private:
  std::string path_;
};

}  // namespace

std::string NomAutomatique() {
  std::string jour, mois, annee;
  DateService().EclateDate(KyDec().Dat(), jour, mois, annee);
  return annee + "_" + mois + "." + jour;
}

std::string ProblemeNomSauvegarde(const std::string& nom) {
  if (nom.find('/') != std::string::npos || nom.find('\\') != std::string::npos) {
    return "pas de / ni de \\ dans le nom";
  }
  if (nom.find("..") != std::string::npos) return "pas de .. dans le nom";
  for (unsigned char c : nom) {
    if (c < 0x20 || c == 0x7F) return "pas de caractère de contrôle dans le nom"_cp;
  }
  if (!nom.empty() && nom.front() == '.') return "le nom ne doit pas commencer par un point";
  // Characters other file systems refuse: the backup must stay copyable anywhere.
  const std::size_t bad = nom.find_first_of(":*?\"<>|");
  if (bad != std::string::npos) {
    return "le caractère "_cp + nom[bad] + " ne peut pas figurer dans un nom de fichier"_cp;
  }
  // The name of the archive follows the rule of every file of an archive.
  const std::string problem = zip::NameProblem(KyDec().Cp() + nom + ".Zip");
  if (!problem.empty()) return "nom refusé ("_cp + problem + ")";
  return {};
}

void NomSauvInt(std::string& Nom, std::int16_t& TR) {
  KySaisie ks;
  ks.EffaceEcran(false);
  ks.Titre("Sauvegarde Interne");
  std::string champs = "[[NomSI,Nom de la Sauvegarde Interne,A,30]]";
  ks.Mates(champs);
  std::int32_t l = 0, c = 0;
  ks.PosAffRub("NomSI", l, c);
  ks.AffPos(l + 1);
  std::string aide =
      "[[[N,Le Système K-Y vous propose un ],[Bleu,Nom Automatique (Année Mois Jour),L],"
      "[N, pour votre]],[[Bleu,Sauvegarde Interne.,L],[N, Cela vous permet de disposer d'au "
      "moins une sauvegarde]],[[N,Interne ],[Bleu,différente par Mois Jour.,L],[N, Vous pouvez "
      "isoler une sauvegarde particulière en]],[[N,fournissant un ],[Marron,Nom significatif,L],"
      "[N, en lieu et place du Nom Automatique.]]]"_cp;
  ks.AffBloc("", aide, "D", false, true, true);
  Nom = NomAutomatique();
  for (;;) {
    ks.Sai("NomSI", Nom, TR, false, "[]", "B");
    if (EstSortie(TR)) return;
    Nom = TrimBlanksEnd(Nom);
    const std::string problem = ProblemeNomSauvegarde(Nom);
    if (problem.empty()) return;
    ks.MesBasEcran("Rouge", "Nom de Sauvegarde Refusé : "_cp + problem);
  }
}

bool SauvFichiersCommuns() {
  KyDec kd;
  if (kd.DirEnt().empty() || kd.Cp().empty()) {
    backup::Message("Probleme", "Sauvegarde Non Effectuée"_cp,
                    "Aucune entreprise en cours : rien n'a été sauvegardé."_cp);
    return false;
  }
  const std::string archive = CommonArchive();
  const bool had_previous = ArchiveExists(archive);
  try {
    ZipService().Zip(PathSlashes(kd.DirFich() + "*.*"), archive, false, false);
    return true;
  } catch (const KyError& e) {
    Failed(archive, e, had_previous);
    return false;
  }
}

void SauvDisq() {
  if (!backup::FilesWhole("Sauvegarde Non Effectuée"_cp,
                          "Les fichiers communs n'ont pas été sauvegardés"_cp)) {
    return;
  }
  if (SauvFichiersCommuns()) {
    backup::BottomLine("B", "Fichiers Communs Sauvegardés dans "_cp + CommonArchive());
  }
}

void SauvInt(const std::function<void()>& init_appel_prog) {
  KyDec kd;
  const std::string title = "Sauvegarde Non Effectuée"_cp;
  // Never torn files in an archive.
  if (!backup::FilesWhole(title, "Rien n'a été sauvegardé"_cp)) return;
  // The internal backup holds the common-files archive of this moment, or nothing is made.
  if (!SauvFichiersCommuns()) return;
  if (init_appel_prog) init_appel_prog();
  // A backup that could not be made may be named again ("Persister") or given up.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string nom;
    std::int16_t tr = 0;
    if (backup::TheHooks().name_screen) {
      backup::TheHooks().name_screen(nom, tr);
    } else {
      NomSauvInt(nom, tr);
    }
    nom = TrimBlanksEnd(nom);
    if (EstSortie(tr) || nom.empty()) return;
    // Never written through a link.
    const std::optional<std::string> sauv = backup::BackupFolder(title);
    if (!sauv) return;
    const std::string folder = *sauv;
    const std::string archive = folder + kd.Cp() + nom + ".Zip";
    const std::string problem = ProblemeNomSauvegarde(nom);
    if (!problem.empty()) {
      // Never used as a path: the user is told why and may type another name.
      const std::string answer =
          backup::Message("Probleme", "Sauvegarde Non Effectuée"_cp,
                          "Le nom @ " + nom + "@ ne peut pas être utilisé : "_cp + problem + ".");
      if (answer != "Ok") return;
      continue;
    }
    const bool had_previous = ArchiveExists(archive);
    try {
      std::error_code ec;
      if (!MakeDataFolders(kd.DirFich(), NomDisque(WithoutTrailingSeparators(folder)), ec)) {
        throw KyError(kErrZip,
                      (ec.value() == ELOOP ? "le dossier "_cp + folder + " est un lien"
                                           : "impossible de créer le dossier "_cp + folder + " (" +
                                                 Utf8ToCp1252(ec.message()) + ")"),
                      "SauvInt");
      }
      const ExerciseWritten exercise;
      ZipService().Zip(PathSlashes(kd.DirEnt() + kd.Cp() + "*.*"), archive, false, true);
    } catch (const KyError& e) {
      if (Failed(archive, e, had_previous) != "Ok") return;
      continue;
    }
    // Said on the bottom line and in a box, which the menu drawn again does not wipe out; the
    // name's screen cleared first, so that none of its text stands beside the box.
    if (!backup::TheHooks().name_screen) KySaisie().EffaceEcran(false);
    backup::BottomLine("B", "Sauvegarde Interne Effectuée : "_cp + archive);
    backup::Message("Information", "Sauvegarde Interne",
                    "Sauvegarde Interne Effectuée : @"_cp + archive + "@");
    return;
  }
}

}  // namespace ky
