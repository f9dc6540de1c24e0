// Work files put in place together, under a journal.
//
// Journal "<company folder>Recons.Jnl": records of 1024 bytes, blank-padded. Records 1 to n:
// the work file's path, a TAB, the target's path. Last record: "FIN". The journal is written
// only once every work file is on the disk, and the renames start only once the journal with
// its "FIN" is on the disk: a journal with "FIN" is a promise that every listed work file is
// complete, a journal without it was stopped before the promise and its work files are thrown
// away.
#include <filesystem>
#include <sstream>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/safe_files.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "system/rebuild/Reconstruction.h"

namespace ky {
namespace {

constexpr int kRecJournal = 1024;

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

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
  for (const auto& [travail, cible] : paires_) rf.EcrireFichier(j, ++e, travail + "\t" + cible);
  rf.EcrireFichier(j, ++e, "FIN");
  rf.SynchroDisque();
  rf.LibereFichier(j);
  // 3. The renames, then the journal goes.
  for (const auto& [travail, cible] : paires_) rf.RemplaceFichier(travail, cible);
  rf.SupprimeFichier(journal_);
  paires_.clear();
}

namespace {

// The folder of a path, as the disk resolves it (a link on the way leads where it leads).
std::string DossierReel(const std::string& chemin) {
  std::error_code ec;
  const std::filesystem::path p =
      std::filesystem::weakly_canonical(std::filesystem::path(chemin).parent_path(), ec);
  return ec ? std::string() : p.string();
}

// A pair of the journal as the rebuild writes it: a file of the journal's own folder and its
// work file beside it. Anything else was not written by a rebuild.
bool PaireDuDossier(const std::string& dossier, const std::string& travail,
                    const std::string& cible) {
  const std::filesystem::path c(cible);
  const std::string nom = c.filename().string();
  if (nom.empty() || nom == "." || nom == ".." || cible.find('\\') != std::string::npos) {
    return false;
  }
  return travail == Remplacements::Travail(cible) && !dossier.empty() &&
         DossierReel(cible) == dossier && DossierReel(travail) == dossier;
}

}  // namespace

int RepriseRecons(const std::string& journal, const std::vector<std::string>& orphelins,
                  std::string* refus) {
  RecordFileService rf;
  int placed = 0;
  auto drop_orphans = [&] {
    for (const std::string& o : orphelins) rf.SupprimeFichier(o);
  };
  if (!rf.ExisteFichier(journal)) {
    drop_orphans();
    return 0;
  }
  std::string contenu;
  if (const int err = ReadRegularFile(journal, contenu); err != 0) {
    const std::string texte = RefusedFileText(journal, err);
    if (!texte.empty()) {
      SystemFileService().Anomalie(texte, "ReConsBA", true);
      if (refus != nullptr) *refus = texte;
      return 0;
    }
  }
  std::istringstream in(contenu);
  std::vector<std::pair<std::string, std::string>> paires;
  bool fin = false;
  std::string rec(kRecJournal, ' ');
  while (in.read(rec.data(), kRecJournal)) {
    const std::string t = Trim(rec);
    if (t == "FIN") {
      fin = true;
      break;
    }
    const std::size_t tab = t.find('\t');
    if (tab == std::string::npos) break;
    paires.emplace_back(t.substr(0, tab), t.substr(tab + 1));
  }
  // Every path of the journal must lie in the company folder beside it: a journal planted
  // there must not make the resumption delete or replace any other file.
  const std::string dossier = DossierReel(journal);
  for (const auto& [travail, cible] : paires) {
    if (PaireDuDossier(dossier, travail, cible)) continue;
    const std::string texte = "Journal de Reconstruction "_cp + journal +
                              " Refusé : Fichier Hors du Dossier de l'Entreprise : "_cp + cible;
    SystemFileService().Anomalie(texte, "ReConsBA", true);
    if (refus != nullptr) *refus = texte;
    return 0;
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
