// Work files put in place together, under a journal.
//
// Journal "<company folder>Recons.Jnl": records of 1024 bytes, blank-padded. Records 1 to n:
// the work file's name, a TAB, the target's name, both in the journal's own folder (a journal
// written before gave their full paths there; a file of another folder is still given by its
// full path, and such a journal is refused when it is read back). Last record: "FIN". The journal
// is written only once every work file is on the disk, and the renames start only once the journal
// with its "FIN" is on the disk: a journal with "FIN" is a promise that every listed work file is
// complete, a journal without it was stopped before the promise and its work files are thrown
// away.
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/file_names.h"
#include "platform/base/run_mark.h"
#include "platform/base/safe_files.h"
#include "platform/base/text_fit.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "system/rebuild/Reconstruction.h"

namespace ky {
namespace {

constexpr int kRecJournal = 1024;

void SplitDir(const std::string& path, std::string& dir, std::string& name) {
  const std::size_t k = path.find_last_of('/');
  dir = k == std::string::npos ? std::string() : path.substr(0, k + 1);
  name = k == std::string::npos ? path : path.substr(k + 1);
}

}  // namespace

std::string JournalRecons(const std::string& dir_ent) {
  std::string d = dir_ent;
  if (!d.empty() && d.back() != '/') d += '/';
  return d + "Recons.Jnl";
}

void Remplacements::Ajoute(const std::string& travail, const std::string& cible) {
  paires_.emplace_back(travail, cible);
}

void Remplacements::Valide() {
  RecordFileService rf;
  // 1. Every work file on the disk (the caller keeps them open until now).
  rf.SynchroDisque();
  // 2. The journal, then on the disk.
  rf.SupprimeFichier(journal_);
  std::string dir, name;
  SplitDir(journal_, dir, name);
  std::int16_t j = 0;
  rf.Donnee(false, RecordFileService::NomSansExt(name), kRecJournal, j, nullptr, {}, dir, ".Jnl",
            false);
  std::int32_t e = 0;
  // Each name relative to the journal's folder when the file is there.
  const auto nom = [&dir](const std::string& chemin) {
    std::string dossier, n;
    SplitPath(chemin, dossier, n);
    std::error_code ec;
    return std::filesystem::equivalent(dossier.empty() ? "." : dossier, dir.empty() ? "." : dir, ec)
               ? n
               : chemin;
  };
  for (const auto& [travail, cible] : paires_) {
    rf.EcrireFichier(j, ++e, nom(travail) + "\t" + nom(cible));
  }
  rf.EcrireFichier(j, ++e, "FIN");
  rf.SynchroDisque();
  rf.LibereFichier(j);
  // 3. The renames, then the journal goes.
  for (const auto& [travail, cible] : paires_) rf.RemplaceFichier(travail, cible);
  rf.SupprimeFichier(journal_);
  paires_.clear();
}

namespace {

// A name of the journal as a path of the journal's folder: a name of that folder reached
// without a link, or the full path a journal written before gave to such a file.
std::optional<std::string> DansLeDossier(const std::string& dossier, const std::string& nom) {
  std::string n = nom;
  if (!nom.empty() && (nom.front() == '/' || nom.front() == '\\')) {
    std::string parent;
    SplitPath(PathSlashes(nom), parent, n);
    if (WithoutTrailingSeparators(parent) != dossier) return std::nullopt;
  }
  if (n.find_first_of("/\\") != std::string::npos) return std::nullopt;
  return PathInFolder(dossier, n);
}

}  // namespace

int RepriseRecons(const std::string& journal, const std::vector<std::string>& orphelins,
                  std::string* refus) {
  RecordFileService rf;
  int placed = 0;
  auto drop_orphans = [&] {
    for (const std::string& o : orphelins) rf.SupprimeFichier(o);
  };
  // Anything under the journal's name is read (and refused when it is not a regular file).
  struct stat st;
  if (::lstat(journal.c_str(), &st) != 0) {
    drop_orphans();
    return 0;
  }
  // The journal folder, and the refusal of a journal planted there or left by a copy: nothing
  // of it is renamed or deleted.
  std::string dossier, nomJournal;
  SplitPath(PathSlashes(journal), dossier, nomJournal);
  dossier = WithoutTrailingSeparators(dossier);
  const auto refuse = [&](const std::string& pourquoi) {
    const std::string texte = "Journal de Reconstruction "_cp + journal + " Refusé : "_cp +
                              pourquoi + ". Aucun fichier n'a été modifié."_cp;
    SystemFileService().Anomalie(texte, "ReConsBA", true);
    if (refus != nullptr) *refus = texte;
    return 0;
  };
  std::string octets;
  if (!ReadRegular(journal, octets, std::size_t{16} << 20)) {
    return refuse(UnreadableRecoveryCause(errno));
  }
  std::vector<std::pair<std::string, std::string>> paires;
  bool fin = false;
  for (std::size_t k = 0; k + kRecJournal <= octets.size(); k += kRecJournal) {
    const std::string t = TrimEnd(std::string_view(octets).substr(k, kRecJournal), kBlankAndNul);
    if (t == "FIN") {
      fin = true;
      break;
    }
    const std::size_t tab = t.find('\t');
    if (tab == std::string::npos) break;
    // Every name of the journal must lie in the company folder that holds it, and each work
    // file be "<file>.Rcs" beside its target.
    const std::optional<std::string> travail = DansLeDossier(dossier, t.substr(0, tab)),
                                     cible = DansLeDossier(dossier, t.substr(tab + 1));
    if (!travail || !cible || *travail != Remplacements::Travail(*cible)) {
      return refuse("Fichier Hors du Dossier de l'Entreprise : "_cp + t.substr(tab + 1));
    }
    paires.emplace_back(*travail, *cible);
  }
  for (const auto& [travail, cible] : paires) {
    if (!rf.ExisteFichier(travail)) continue;  // already in place
    if (fin) {
      rf.RemplaceFichier(travail, cible);
      ++placed;
    } else {
      rf.SupprimeFichier(travail);
    }
  }
  rf.SupprimeFichier(journal);
  drop_orphans();
  return placed;
}

}  // namespace ky
