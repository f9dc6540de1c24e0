// The outside services and replaceable screens of the backups.
#include <memory>

#include "platform/base/cp1252.h"
#include "platform/base/file_names.h"
#include "platform/base/safe_files.h"
#include "platform/dates/DateService.h"
#include "platform/records/FlushJournal.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/context/contexte_entreprise.h"
#include "shell/backup/backup_internal.h"
#include "ui/entry/KySaisie.h"
#include "ui/screen/message/KyMessage.h"

namespace ky {
namespace backup {

// Supplies what the backup and restore code shares: message box, record-file service, replaceable
// name screen, backup-folder check and the exercise text. Services of the shared context are used
// first, with local ones as fallback. Callers run FilesWhole before archiving and BackupFolder
// before using the folder, and stop when either one refuses.
Hooks& TheHooks() {
  static Hooks hooks;
  return hooks;
}

std::string Message(const std::string& type, const std::string& title, const std::string& text,
                    const std::string& focus) {
  KyDec kd;
  const ObjectRef box = kd.DllMessage() ? kd.DllMessage() : std::make_shared<KyMessage>();
  return AsText(
      CallByNameV(box, "Message",
                  {Value(type), Value(title), Value(text), Value(focus), Value(std::int64_t{0})}));
}

ObjectRef Records() {
  KyDec kd;
  if (kd.DllFic()) return kd.DllFic();
  // Built on the first call that finds no shared service, then kept, so later fallback calls reach
  // the same object. The context is asked again each time and takes precedence once it has a
  // service.
  static const ObjectRef own = std::make_shared<RecordFileService>(DossiersFichiersCourants);
  return own;
}

void BottomLine(const std::string& colour, const std::string& text) {
  if (!KyDec().KyF()) return;
  KySaisie().MesBasEcran(colour, text);
}

std::optional<std::string> BackupFolder(const std::string& title) {
  const std::string folder = PathSlashes(KyDec().DirEnt() + "Sauv/");
  // The trailing separator goes before the link test, because a path ending in a slash would
  // resolve to the link's target.
  const std::string bare = NomDisque(WithoutTrailingSeparators(folder));
  if (IsLink(bare)) {
    Message("Probleme", title,
            "Le dossier des sauvegardes @ " + folder +
                "@ est un lien : refusé. Aucune sauvegarde n'y est lue ni écrite."_cp);
    return std::nullopt;
  }
  return folder;
}

bool FilesWhole(const std::string& title, const std::string& refused) {
  KyDec kd;
  try {
    // Only an update cut short (its journal left in the company's folder or the data folder) has
    // anything to finish: then no channel keeps what the journal is about to write. Otherwise the
    // files declared stay open for the program that goes on.
    const auto laisse = [](const std::string& folder) {
      std::string f = folder;
      if (!f.empty() && f.back() != '/') f += '/';
      // An empty folder counts as having no journal; otherwise the bare journal name would be
      // looked up in the current directory.
      return !folder.empty() && RecordFileService().ExisteFichier(f + std::string(kJournalMaj));
    };
    if (laisse(kd.DirEnt()) || laisse(kd.DirFich())) {
      CallByNameV(Records(), "FermeTout", {});
      RepriseJournalMaj(kd.DirEnt());
      if (!kd.DirFich().empty()) RepriseJournalMaj(kd.DirFich());
    }
  } catch (const KyError& e) {
    Message("Probleme", title,
            refused + " : une mise à jour interrompue des fichiers de l'entreprise @ "_cp +
                kd.Cp() + "@ n'a pas pu être terminée. Cause : "_cp + e.Description());
    return false;
  }
  // A notice only warns: the result stays true and the backup goes on.
  const std::string notice = AvisJournalMaj();
  if (!notice.empty()) Message("Avertissement", title, notice);
  return true;
}

}  // namespace backup

// Dates are written unchecked; WriteExercise passes the text through LitExercice before saving it.
std::string TexteExercice(const ExerciceSauvegarde& e) {
  return "Debut=" + e.debut + "\nFin=" + e.fin + "\nBlocage=" + e.blocage + "\n";
}

std::optional<ExerciceSauvegarde> LitExercice(std::string_view texte) {
  ExerciceSauvegarde e;
  const std::pair<std::string_view, std::string*> lines[] = {
      {"Debut=", &e.debut}, {"Fin=", &e.fin}, {"Blocage=", &e.blocage}};
  for (const auto& [label, value] : lines) {
    // For "Debut=01/01/2026\n", end is 16 and the label takes 6, leaving the 10 characters of the
    // date. Labels must come in table order.
    const std::size_t end = texte.find('\n');
    if (end == std::string_view::npos || !texte.starts_with(label)) return std::nullopt;
    *value = std::string(texte.substr(label.size(), end - label.size()));
    texte.remove_prefix(end + 1);
    // Comparing addresses singles out the blocking date; an empty start or end goes on to the date
    // check.
    if (value->empty() && value == &e.blocage) continue;
    if (!dates::Parse(*value, false)) return std::nullopt;
  }
  // Text left after the third line is refused. Both dates parsed in the loop, so they can be
  // dereferenced; equal ones are accepted.
  if (!texte.empty() || *dates::Parse(e.debut, false) > *dates::Parse(e.fin, false)) {
    return std::nullopt;
  }
  return e;
}

void SetEcranNomSauvegarde(EcranNomSauvegarde screen) {
  backup::TheHooks().name_screen = std::move(screen);
}

}  // namespace ky
