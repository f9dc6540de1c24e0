#include "ledger/core/textexport/texte_export.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "platform/base/error.h"
#include "platform/base/safe_files.h"
#include "platform/records/RecordFileService.h"

namespace ky {
namespace {

// Lines are handed to the service by blocks of about this many bytes: one write each.
constexpr std::size_t kBloc = std::size_t{1} << 18;

}  // namespace

FichierTexteExport::FichierTexteExport(std::string cible, const std::string& dossierDonnees)
    : cible_(std::move(cible)) {
  // A folder in the target's place could never be replaced: said now, before any line.
  struct stat st;
  if (::lstat(cible_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    throw KyError(kErrPathAccess, RefusedFileText(cible_, EISDIR), "FichierTexteExport");
  }
  // Nor is a file for other software written in a folder of the data reached through a link
  // (the company folder made a link to a folder elsewhere).
  const std::size_t fin = cible_.find_last_of("/\\");
  const std::string lien = fin == std::string::npos
                               ? std::string()
                               : LinkBelowDataFolder(dossierDonnees, cible_.substr(0, fin));
  if (!lien.empty()) {
    throw KyError(kErrPathAccess, RefusedFolderText(lien, ELOOP), "FichierTexteExport");
  }
  RecordFileService().OuvseqNouveau(Temporaire(), canal_);
  tampon_.reserve(kBloc + 1024);
}

FichierTexteExport::~FichierTexteExport() {
  if (fini_) return;
  try {
    Abandonne();
  } catch (...) {
    // Nothing more can be done from a destructor: the target is untouched all the same.
  }
}

void FichierTexteExport::Ligne(std::string_view ligne) {
  tampon_ += ligne;
  tampon_ += "\r\n";
  octets_ += static_cast<std::int64_t>(ligne.size()) + 2;
  if (tampon_.size() >= kBloc) Vide();
}

// The service's text writer adds the line end itself: the block goes without its last CR LF,
// and one write puts every line of it on the file.
void FichierTexteExport::Vide() {
  if (tampon_.empty()) return;
  tampon_.resize(tampon_.size() - 2);
  RecordFileService().EcrireFichSeq(canal_, tampon_);
  tampon_.clear();
}

void FichierTexteExport::Termine() {
  if (fini_) return;
  RecordFileService rf;
  try {
    Vide();
    rf.SynchroDisque();
    rf.CloDonnee(canal_);
    canal_ = 0;
    rf.RemplaceFichier(Temporaire(), cible_);
  } catch (...) {
    Abandonne();
    throw;
  }
  fini_ = true;
}

void FichierTexteExport::Abandonne() {
  if (fini_) return;
  fini_ = true;
  tampon_.clear();
  RecordFileService rf;
  if (canal_ != 0) {
    const std::int16_t c = std::exchange(canal_, 0);
    rf.CloDonnee(c);
  }
  rf.SupprimeFichier(Temporaire());
}

}  // namespace ky
