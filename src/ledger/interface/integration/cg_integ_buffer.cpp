// The buffer of a run, taken once: its bytes read into memory (never through a symbolic link),
// its fingerprint and its identity on the disk. The verification and the posting read those
// bytes, so that what is posted is what was verified; at the end only that file is deleted, and
// a buffer written anew under its name meanwhile stays for the next integration.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ledger/interface/integration/cg_integ_internal.h"
#include "ledger/interface/integration/cg_integration.h"
#include "platform/base/FileLayer.h"
#include "platform/base/cp1252.h"
#include "platform/sysfile/SystemFileService.h"

namespace ky {
namespace integ {
namespace {

// The whole file open on fd; false on a read error.
bool LitTout(int fd, std::string& texte) {
  texte.clear();
  char b[65536];
  for (;;) {
    const ssize_t n = ::read(fd, b, sizeof b);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    texte.append(b, static_cast<std::size_t>(n));
  }
}

// Opens a regular file for reading without following a symbolic link at its last step; -1
// otherwise. `st` receives its identity.
int OuvreFichier(const std::string& chemin, struct stat& st) {
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool TampPris::Prend(const std::string& chemin) {
  chemin_ = chemin;
  texte_.clear();
  empreinte_.clear();
  struct stat st {};
  const int fd = OuvreFichier(chemin, st);
  if (fd < 0) return false;
  const bool lu = LitTout(fd, texte_);
  ::close(fd);
  if (!lu) return false;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  empreinte_ = EmpreinteTexte(texte_);
  return true;
}

TampPris::Fin TampPris::Supprime(std::string& raison) const {
  raison.clear();
  // Whatever lies under the name is first taken aside in one step, so that nothing written
  // there afterwards can be deleted in its place; then it is looked at.
  const std::string aside = chemin_ + "." + std::to_string(::getpid()) + ".Integre";
  if (Files().Rename(chemin_, aside) != 0) {
    if (errno == ENOENT) return Fin::Absent;
    // A folder the user may read but not change, a file made immutable, a share that refuses:
    // the file stays where it was, as it was.
    raison = Utf8ToCp1252(std::strerror(errno));
    return Fin::NonSupprime;
  }
  struct stat st {};
  std::string texte;
  const int fd = OuvreFichier(aside, st);
  const bool meme = fd >= 0 && st.st_dev == dev_ && st.st_ino == ino_ && LitTout(fd, texte) &&
                    EmpreinteTexte(texte) == empreinte_;
  if (fd >= 0) ::close(fd);
  if (meme) {
    // Taken aside, it is no longer a buffer anyone would integrate, even if it stays.
    Files().Unlink(aside);
    return Fin::Supprime;
  }
  // Another buffer was written under the name during the run: it goes back, unless yet another
  // one took the name meanwhile, in which case it stays beside it and the anomaly says where.
  if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, chemin_.c_str(), RENAME_NOREPLACE) != 0) {
    SystemFileService().Anomalie(
        "Fichier d'Interface Ecrit Pendant l'Intégration Conservé Sous "_cp + aside, "IntegCKy",
        false);
  }
  return Fin::Remplace;
}

}  // namespace integ
}  // namespace ky
