// The buffer of a run, taken once: its bytes read a block at a time (never through a symbolic
// link) into a copy of the run alone, its fingerprint and its lines counted on the way, its
// identity on the disk kept. The verification and the posting read that copy, so that what is
// posted is what was verified; at the end only the file read is deleted, and a buffer written
// anew under its name meanwhile stays for the next integration. However large the buffer, no
// reader holds more than a block and one line of it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ledger/interface/integration/cg_integ_internal.h"
#include "ledger/interface/integration/cg_integration.h"
#include "platform/base/FileLayer.h"
#include "platform/base/block_reader.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"

namespace ky {
namespace integ {
namespace {

// The most bytes one reader of a buffer held at once.
std::size_t& Pic() {
  static std::size_t n = 0;
  return n;
}
void Note(std::size_t tenus) { Pic() = std::max(Pic(), tenus); }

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

// The lines before the end line, counted from the bytes as they come: only the start of the
// line in hand is kept, which is all the end line's test looks at.
class CompteurLignes {
 public:
  void Ajoute(std::string_view b) {
    while (!b.empty()) {
      const std::size_t i = b.find('\n');
      const std::string_view part = b.substr(0, i);
      Garde(part);
      enCours_ = true;
      if (i == std::string_view::npos) return;
      Ligne();
      b.remove_prefix(i + 1);
    }
  }
  std::int32_t Fin() {
    if (enCours_) Ligne();
    return lignes_;
  }
  std::size_t Tenus() const { return debut_.capacity(); }

 private:
  // The end line's test reads the first kTampLongDonnee bytes; one more tells a CR that ends
  // the line from a byte of it.
  static constexpr std::size_t kDebut = static_cast<std::size_t>(kTampLongDonnee) + 1;
  void Garde(std::string_view part) {
    longueur_ += part.size();
    if (debut_.size() < kDebut) debut_.append(part.substr(0, kDebut - debut_.size()));
  }
  void Ligne() {
    if (longueur_ <= debut_.size() && !debut_.empty() && debut_.back() == '\r') debut_.pop_back();
    if (!finVue_) {
      if (EstFinTamp(debut_)) {
        finVue_ = true;
      } else {
        ++lignes_;
      }
    }
    debut_.clear();
    longueur_ = 0;
    enCours_ = false;
  }
  std::string debut_;
  std::size_t longueur_ = 0;
  bool enCours_ = false, finVue_ = false;
  std::int32_t lignes_ = 0;
};

// The fingerprint of the file open on fd, read a block at a time; false on a read error.
bool EmpreinteFd(int fd, std::string& empreinte) {
  BlockReader lu(fd, kBlocTamp);
  Empreinte e;
  for (std::string_view bloc; lu.NextBytes(kBlocTamp, bloc);) {
    e.Ajoute(bloc);
    Note(lu.Held());
  }
  if (lu.Error() != 0) return false;
  empreinte = e.Texte();
  return true;
}

}  // namespace

void Empreinte::Ajoute(std::string_view octets) {
  for (char c : octets) {
    h_ ^= static_cast<unsigned char>(c);
    h_ *= 1099511628211ULL;
  }
}

std::string Empreinte::Texte() const {
  char t[20];
  std::snprintf(t, sizeof t, "%016llx", static_cast<unsigned long long>(h_));
  return t;
}

std::string EmpreinteTexte(std::string_view texte) {
  Empreinte e;
  e.Ajoute(texte);
  return e.Texte();
}

std::size_t PicOctetsTamp() { return Pic(); }
void RemetPicTamp() { Pic() = 0; }

TampPris::~TampPris() { Libere(); }

void TampPris::Libere() {
  if (fd_ >= 0 && fd_ != copie_.Descriptor()) ::close(fd_);
  fd_ = -1;
  copie_.Close();
}

bool TampPris::Prend(const std::string& chemin, bool copie) {
  Libere();
  chemin_ = chemin;
  empreinte_.clear();
  raison_.clear();
  lignes_ = 0;
  struct stat st {};
  const int fd = OuvreFichier(chemin, st);
  if (fd < 0) return false;
  // The copy: a file without a name in the company folder, readable and writable by this process
  // alone, gone when it is closed or the process dies.
  std::string dossier = KyDec().DirEnt();
  if (dossier.empty()) dossier = ".";
  TempFile prive(dossier);
  if (copie && !prive.Create()) {
    raison_ = "Copie de travail impossible dans "_cp + dossier + " : " +
              Utf8ToCp1252(std::strerror(errno));
    ::close(fd);
    return false;
  }
  BlockReader lecteur(fd, kBlocTamp);
  integ::Empreinte e;
  CompteurLignes compteur;
  bool lu = true;
  for (std::string_view bloc; lu && lecteur.NextBytes(kBlocTamp, bloc);) {
    e.Ajoute(bloc);
    compteur.Ajoute(bloc);
    if (copie && !prive.TryAppend(bloc.data(), bloc.size())) {
      raison_ = "Copie de travail impossible dans "_cp + KyDec().DirEnt() + " : " +
                Utf8ToCp1252(std::strerror(errno));
      lu = false;
    }
    Note(lecteur.Held() + compteur.Tenus());
  }
  if (lecteur.Error() != 0) lu = false;
  if (!lu) {
    ::close(fd);
    return false;
  }
  if (copie) {
    ::close(fd);
    copie_ = std::move(prive);
    fd_ = copie_.Descriptor();
  } else {
    fd_ = fd;
  }
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  empreinte_ = e.Texte();
  lignes_ = compteur.Fin();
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
  std::string empreinte;
  const int fd = OuvreFichier(aside, st);
  const bool meme = fd >= 0 && st.st_dev == dev_ && st.st_ino == ino_ &&
                    EmpreinteFd(fd, empreinte) && empreinte == empreinte_;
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

bool Lecteur::Suivante(TampLigne& l) {
  BlockReader::Line ligne;
  if (!lu_.NextLine(ligne, BlockReader::Ends::CrLf, kLigneTampGardee)) {
    if (lu_.Error() != 0) {
      throw KyError(kErrDeviceIo,
                    "Lecture impossible du fichier d'interface "_cp + chemin_ + " : " +
                        Utf8ToCp1252(std::strerror(lu_.Error())),
                    "IntegCKy");
    }
    return false;
  }
  Note(lu_.Held());
  l = LireLigneTamp(ligne.text, ++numero_);
  if (!ligne.Whole()) {
    // Only its start was kept: the fault tells its whole length.
    for (TampDefaut& f : l.defauts) {
      if (f.faute == TampFaute::LigneTropLongue) f.valeur = std::to_string(ligne.length);
    }
  }
  return true;
}

}  // namespace integ
}  // namespace ky
