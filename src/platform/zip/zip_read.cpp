// Restores: the archive is checked and extracted whole into a temporary folder inside the target
// before any file of the target is touched; the files replaced are moved aside, the new ones moved
// in, and a failure on the way puts everything back.
//
// A restore cut off (machine stopped, process killed) is undone by the next Reprise on the same
// folder. The hidden folders of a restore, inside the target:
//   .kyrestore.XXXXXX  the archive's files, extracted; each leaves it only by being moved in;
//   .kyaside.XXXXXX    the target's files moved aside, and ".journal", written (and synced)
//                      before the first move: "kyrestore 1", the staging folder's name, "N <n>"
//                      and the archive's names, "M <m>" and the names to move aside, a line each,
//                      then "H <host> <process id>" of the restore;
//   .kyold.XXXXXX      the aside folder renamed once every new file is in place: the restore is
//                      complete, and what it holds is only to be removed.
// A restore holds an exclusive flock on each of its work folders until it ends; the system drops
// the lock of a process that dies. Reprise takes the lock before it touches a folder and leaves
// alone the folders of a restore still running, on this workstation or another one sharing the
// folder. Where the lock may not reach another workstation (a network share), an aside folder less
// than an hour old is left alone too when its restore is another host's, or a live process's here.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "platform/base/FileLayer.h"
#include "platform/base/cp1252.h"
#include "platform/base/safe_files.h"
#include "platform/zip/zip_internal.h"

namespace ky {

namespace {

namespace fs = std::filesystem;

struct Closer {
  void operator()(zip_t* za) const { zip_discard(za); }
};
using Archive = std::unique_ptr<zip_t, Closer>;

std::string Damaged(const std::string& archive, const std::string& why) {
  return "L'archive "_cp + archive + " est illisible ou endommagée ("_cp + why + ")";
}

Archive OpenChecked(const std::string& path) {
  if (!zip::IsRegularFile(path)) zip::Fail("L'archive "_cp + path + " n'existe pas");
  int zerr = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
  if (!za) {
    zip_error_t e;
    zip_error_init_with_code(&e, zerr);
    const std::string why = Utf8ToCp1252(zip_error_strerror(&e));
    zip_error_fini(&e);
    zip::Fail(Damaged(path, why));
  }
  return Archive(za);
}

// The entry names, refused when one of them is not a plain regular file that may be restored.
std::vector<std::string> CheckedNames(zip_t* za, const std::string& path) {
  std::vector<std::string> names;
  std::map<std::string, std::string> seen;  // folded name -> name
  const zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* raw = zip_get_name(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!raw) zip::Fail(Damaged(path, Utf8ToCp1252(zip_strerror(za))));
    const std::string name = raw;
    const std::string problem = zip::NameProblem(name);
    if (!problem.empty()) {
      zip::Fail("L'archive "_cp + path + " contient un nom refusé ("_cp + problem + ") : " + name);
    }
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, static_cast<zip_uint64_t>(i), 0, &opsys,
                                         &attributes) == 0 &&
        opsys == ZIP_OPSYS_UNIX) {
      const mode_t mode = static_cast<mode_t>(attributes >> 16);
      if (S_ISLNK(mode)) {
        zip::Fail("L'archive "_cp + path + " contient un lien symbolique : " + name);
      }
      if ((mode & S_IFMT) != 0 && !S_ISREG(mode)) {
        zip::Fail("L'archive "_cp + path + " contient autre chose qu'un fichier : " + name);
      }
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0) {
      zip::Fail(Damaged(path, Utf8ToCp1252(zip_strerror(za))));
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
      zip::Fail("L'archive "_cp + path + " contient un fichier chiffré : "_cp + name);
    }
    if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE)) {
      zip::Fail(Damaged(path, name + " : longueur inconnue"));
    }
    if (st.size > kRatioFloor && st.size / std::max<zip_uint64_t>(st.comp_size, 1) > kMaxRatio) {
      zip::Fail("L'archive "_cp + path + " contient un fichier au taux de compression " +
                "invraisemblable, refusé avant toute extraction : "_cp + name + " (" +
                std::to_string(st.size) + " octets pour " + std::to_string(st.comp_size) +
                " compressés)"_cp);
    }
    const std::string folded = FoldName(name);
    if (!seen.emplace(folded, name).second) {
      zip::Fail("L'archive "_cp + path + " contient deux fois le fichier " + name);
    }
    names.push_back(name);
  }
  return names;
}

// Reads entry i whole into `out` (a new file); the CRC is checked by libzip at the end of the
// entry.
void ExtractEntry(zip_t* za, zip_int64_t i, const std::string& name, const std::string& out,
                  const std::string& path) {
  zip_stat_t st;
  zip_stat_init(&st);
  zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
  zip_file_t* zf = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
  if (!zf) zip::Fail(Damaged(path, name + " : " + Utf8ToCp1252(zip_strerror(za))));
  FileLayer& files = Files();
  const int fd = out.empty() ? -1 : OpenRegular(out, O_WRONLY | O_CREAT | O_EXCL);
  if (!out.empty() && fd < 0) {
    const int err = errno;
    zip_fclose(zf);
    zip::Fail("Impossible d'extraire "_cp + name + " : " + zip::ErrnoText(err));
  }
  char buf[65536];
  zip_uint64_t total = 0;
  std::string failure;
  for (;;) {
    const zip_int64_t got = zip_fread(zf, buf, sizeof buf);
    if (got < 0) {
      failure = Damaged(path, name + " : " + Utf8ToCp1252(zip_file_strerror(zf)));
      break;
    }
    if (got == 0) break;
    total += static_cast<zip_uint64_t>(got);
    if (total > st.size) {  // more than the entry declares: never written past that
      failure = Damaged(path, name + " : longueur incorrecte");
      break;
    }
    if (fd >= 0) {
      const char* p = buf;
      std::size_t left = static_cast<std::size_t>(got);
      while (left > 0) {
        const ssize_t w = files.WriteAt(fd, out, p, left, -1);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
          failure = "Impossible d'extraire "_cp + name + " : " + zip::ErrnoText(errno);
          break;
        }
        p += w;
        left -= static_cast<std::size_t>(w);
      }
      if (!failure.empty()) break;
    }
  }
  if (failure.empty() && total != st.size) {
    failure = Damaged(path, name + " : longueur incorrecte");
  }
  if (failure.empty() && zip::Faulted("extraction", name)) {
    failure = "Impossible d'extraire "_cp + name + " : " + zip::ErrnoText(EIO);
  }
  if (zip_fclose(zf) != 0 && failure.empty()) failure = Damaged(path, name + " : CRC");
  if (fd >= 0) {
    if (failure.empty() && files.Sync(fd, out) != 0) {
      failure = "Impossible d'extraire "_cp + name + " : " + zip::ErrnoText(errno);
    }
    files.Close(fd);
  }
  if (!failure.empty()) zip::Fail(failure);
}

// A hidden work folder inside the target, removed with everything in it when the restore ends.
class WorkFolder {
 public:
  WorkFolder(const std::string& target, const char* kind) {
    std::string tmpl = JoinPath(target, std::string(".ky") + kind + ".XXXXXX");
    if (!::mkdtemp(tmpl.data())) {
      zip::Fail("Impossible de créer un dossier de travail dans "_cp + target + " : " +
                zip::ErrnoText(errno));
    }
    path_ = tmpl;
    // Held until the restore ends: Reprise leaves a locked folder alone.
    lock_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock_ >= 0) ::flock(lock_, LOCK_EX);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  ~WorkFolder() {
    if (!keep_) {
      std::error_code ec;
      fs::remove_all(path_, ec);
    }
    if (lock_ >= 0) ::close(lock_);
  }
  const std::string& path() const { return path_; }
  void Keep() { keep_ = true; }
  // The folder was renamed: what it now is called is what goes at the end.
  void MovedTo(std::string path) { path_ = std::move(path); }

 private:
  std::string path_;
  bool keep_ = false;
  int lock_ = -1;
};

// The lock of a work folder found by Reprise: taken only when no running restore holds it.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  FolderLock(FolderLock&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

void SyncFolder(const std::string& folder) { Files().SyncFolder(folder); }

constexpr const char* kJournal = ".journal";
constexpr const char* kJournalHeader = "kyrestore 1";

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string ThisHost() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return "?";
  std::string h = host;
  for (char& c : h) {
    if (c == ' ' || c == '\n') c = '_';
  }
  return h.empty() ? "?" : h;
}

// The journal of a restore, written whole and synced before the first file is moved aside.
void WriteJournal(const std::string& aside, const std::string& staged,
                  const std::vector<std::string>& names, const std::vector<std::string>& moves) {
  std::string text = std::string(kJournalHeader) + "\n" + BaseName(staged) + "\n";
  text += "N " + std::to_string(names.size()) + "\n";
  for (const std::string& n : names) text += n + "\n";
  text += "M " + std::to_string(moves.size()) + "\n";
  for (const std::string& m : moves) text += m + "\n";
  text += "H " + ThisHost() + " " + std::to_string(::getpid()) + "\n";
  const std::string tmp = JoinPath(aside, std::string(kJournal) + ".tmp");
  FileLayer& files = Files();
  const int fd = OpenRegular(tmp, O_WRONLY | O_CREAT | O_EXCL);
  int err = fd >= 0 ? 0 : errno;
  const char* p = text.data();
  std::size_t left = text.size();
  while (err == 0 && left > 0) {
    const ssize_t w = files.WriteAt(fd, tmp, p, left, -1);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      err = w < 0 ? errno : EIO;
    } else {
      p += w;
      left -= static_cast<std::size_t>(w);
    }
  }
  if (fd >= 0) {
    if (err == 0 && files.Sync(fd, tmp) != 0) err = errno;
    files.Close(fd);
  }
  if (err == 0 && files.Rename(tmp, JoinPath(aside, kJournal)) != 0) err = errno;
  if (err != 0) {
    zip::Fail("Impossible d'écrire le journal de la reconstruction dans "_cp + aside + " : " +
              zip::ErrnoText(err));
  }
  SyncFolder(aside);
}

struct Journal {
  std::string staged;              // the staging folder's name, inside the target
  std::vector<std::string> names;  // the archive's files, as they are moved in
  std::vector<std::string> moves;  // the target's files moved aside
  std::string host;                // who ran the restore; empty when the journal does not say
  long pid = 0;
};

// The journal of an aside folder; nothing when it is missing (then nothing of the target was
// moved aside: the journal is written whole under another name, then renamed). A journal that
// is there but is not a regular file, or that names a file out of its folders or through a
// link, was not written by a restore: it is refused before anything is moved.
std::optional<Journal> ReadJournal(const std::string& target, const std::string& aside) {
  const std::string path = JoinPath(aside, kJournal);
  const auto refuse = [&path](const std::string& why) {
    zip::Fail("Le journal de la reconstruction "_cp + path + " est refusé ("_cp + why +
              ") : aucun fichier n'a été modifié"_cp);
  };
  std::string text;
  if (!ReadRegular(path, text, std::size_t{64} << 20)) {
    if (errno == ENOENT) return std::nullopt;
    refuse(errno == ELOOP || errno == EINVAL ? "lien ou fichier spécial"_cp
                                             : zip::ErrnoText(errno));
  }
  std::istringstream in(text);
  std::string line;
  Journal j;
  if (!std::getline(in, line) || line != kJournalHeader) refuse("en-tête inconnu"_cp);
  // The staging folder is one of ours, hidden by its leading point.
  if (!std::getline(in, j.staged) || !j.staged.starts_with(".kyrestore.") ||
      !zip::NameProblem(j.staged.substr(1)).empty() || !PathInFolder(target, j.staged)) {
    refuse("dossier de travail hors du dossier : "_cp + j.staged);
  }
  for (auto [tag, list] : {std::pair{'N', &j.names}, std::pair{'M', &j.moves}}) {
    if (!std::getline(in, line) || line.size() < 3 || line[0] != tag || line[1] != ' ') {
      refuse("liste incompl\xE8te");
    }
    std::size_t count = 0;
    for (std::size_t k = 2; k < line.size(); ++k) {
      if (line[k] < '0' || line[k] > '9' || count > 100000000) refuse("nombre illisible");
      count = count * 10 + static_cast<std::size_t>(line[k] - '0');
    }
    for (std::size_t k = 0; k < count; ++k) {
      if (!std::getline(in, line)) refuse("liste incompl\xE8te");
      if (!zip::NameProblem(line).empty() || !PathInFolder(target, line) ||
          (tag == 'M' && !PathInFolder(aside, line))) {
        refuse("fichier hors du dossier : "_cp + line);
      }
      list->push_back(line);
    }
  }
  if (std::getline(in, line) && line.rfind("H ", 0) == 0) {
    const std::size_t blank = line.rfind(' ');
    if (blank > 2) {
      j.host = line.substr(2, blank - 2);
      j.pid = std::strtol(line.c_str() + blank + 1, nullptr, 10);
    }
  }
  return j;
}

// True when the restore of this aside folder may still be running where its lock cannot tell:
// on another host, or in a live process of this one, and begun less than an hour ago.
bool MayStillRun(const std::string& target, const std::string& aside) {
  const std::optional<Journal> j = ReadJournal(target, aside);
  if (!j || j->host.empty()) return false;
  struct stat st;
  if (::stat(JoinPath(aside, kJournal).c_str(), &st) != 0) return false;
  if (std::time(nullptr) - st.st_mtime >= 3600) return false;
  if (j->host != ThisHost()) return true;
  if (j->pid <= 0 || j->pid == ::getpid()) return false;
  return ::kill(static_cast<pid_t>(j->pid), 0) == 0 || errno == EPERM;
}

// Moves a file kept aside back into place, never over a file standing there: a rollback retried
// later must not replace what the user has written since. False when it stays aside.
bool PutBack(const std::string& from, const std::string& to) {
  if (Files().RenameNoReplace(from, to) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the exclusive rename: the same check, done just before.
  return !Exists(to) && Files().Rename(from, to) == 0;
}

// A folder of files that could not be put back is never deleted: renamed "Recuperation" when that
// name is free, it stays for the user to recover them. Returns where it stays.
std::string KeepForRecovery(const std::string& target, const std::string& folder) {
  const std::string keep = JoinPath(target, "Recuperation");
  if (Exists(keep)) return folder;
  return Files().Rename(folder, keep) == 0 ? keep : folder;
}

// Undoes the restore whose aside folder is `aside_name`: the files it moved in are taken out, the
// files it moved aside put back, and the aside folder removed once empty. Returns the names that
// could not be put back (the folder then stays).
std::string RollBack(const std::string& target, const std::string& aside_name) {
  const std::string aside = JoinPath(target, aside_name);
  std::string lost;
  const std::optional<Journal> journal = ReadJournal(target, aside);
  if (!journal) {
    // Cut off before its journal was complete: nothing was moved aside yet. A file found there
    // all the same goes back when its name is free.
    for (const std::string& f : zip::FilesMatching(aside, "*")) {
      if (f == std::string(kJournal) + ".tmp") continue;
      if (!PutBack(JoinPath(aside, f), JoinPath(target, f))) lost += " " + f;
    }
  } else {
    const std::string staged = JoinPath(target, journal->staged);
    std::set<std::string> had_old, old_still_aside;  // folded names
    for (const std::string& m : journal->moves) {
      had_old.insert(FoldName(m));
      if (Exists(JoinPath(aside, m))) old_still_aside.insert(FoldName(m));
    }
    for (const std::string& n : journal->names) {
      if (Exists(JoinPath(staged, n))) continue;  // never moved in
      const std::string folded = FoldName(n);
      // Moved in over an old file that was already put back (a failed restore cut off while
      // undoing itself): what stands there now is the old file.
      if (had_old.count(folded) && !old_still_aside.count(folded)) continue;
      std::remove(JoinPath(target, n).c_str());
    }
    for (const std::string& m : journal->moves) {
      const std::string from = JoinPath(aside, m);
      if (!Exists(from)) continue;  // never moved aside, or already put back
      if (zip::Faulted("remise", m) || !PutBack(from, JoinPath(target, m))) lost += " " + m;
    }
  }
  SyncFolder(target);
  if (lost.empty()) {
    std::error_code ec;
    fs::remove_all(aside, ec);
  }
  return lost;
}

bool StartsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

// Undoes every restore of `target` that was cut off, and clears what finished ones left.
// Returns the number undone.
int Resume(const std::string& target) {
  std::vector<std::string> asides, leftovers;
  std::set<std::string> kept_staging;  // staging folders of asides left alone: still needed
  std::vector<FolderLock> locks;       // held until every folder is dealt with
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(target, ec)) {
    const std::string name = e.path().filename().string();
    std::error_code ec2;
    if (e.is_symlink(ec2) || !e.is_directory(ec2)) continue;
    const bool aside = StartsWith(name, ".kyaside.");
    if (!aside && !StartsWith(name, ".kyrestore.") && !StartsWith(name, ".kyold.")) continue;
    FolderLock lock(JoinPath(target, name));
    if (!lock.Held()) continue;  // a restore running now
    if (aside && MayStillRun(target, JoinPath(target, name))) {
      if (const auto j = ReadJournal(target, JoinPath(target, name))) {
        kept_staging.insert(j->staged);
      }
      continue;
    }
    locks.push_back(std::move(lock));
    (aside ? asides : leftovers).push_back(name);
  }
  std::string lost, kept;
  for (const std::string& a : asides) {
    const std::string missing = RollBack(target, a);
    if (!missing.empty()) {
      lost += missing;
      kept = KeepForRecovery(target, JoinPath(target, a));
    }
  }
  // The staging folders go only once every rollback has read them.
  for (const std::string& l : leftovers) {
    if (!kept_staging.count(l)) fs::remove_all(JoinPath(target, l), ec);
  }
  SyncFolder(target);
  if (!lost.empty()) {
    zip::Fail(
        "Une reconstruction interrompue n'a pas pu être annulée : fichiers non remis en place, "
        "conservés dans "_cp +
        kept + " :" + lost);
  }
  return static_cast<int>(asides.size());
}

ZipService::FreeSpace& TheFreeSpace() {
  static ZipService::FreeSpace probe;
  return probe;
}

// The files to extract must fit the disk of the target, keeping a margin: the staging copy and
// the files it replaces live there together until the end of the restore.
void CheckRoom(zip_t* za, const std::vector<std::size_t>& taken, const std::string& archive,
               const std::string& target) {
  std::uint64_t total = 0;
  for (std::size_t i : taken) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) == 0) total += st.size;
  }
  std::uint64_t free = 0;
  if (TheFreeSpace()) {
    free = TheFreeSpace()(target);
  } else {
    struct statvfs vfs;
    if (::statvfs(target.c_str(), &vfs) != 0) {
      zip::Fail("Impossible de connaître la place libre dans "_cp + target + " : " +
                zip::ErrnoText(errno));
    }
    free = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  }
  const std::uint64_t needed = total + total / 10 + kRestoreMargin;
  if (needed > free) {
    zip::Fail("L'archive "_cp + archive + " demande " + std::to_string(total) +
              " octets une fois extraite, et il n'y a que " + std::to_string(free) +
              " octets libres dans " + target +
              " : reconstruction refusée avant toute "
              "extraction"_cp);
  }
}

// Restores the archive's files into Rep, or with `selection` only those matching one of its
// masks; returns the number of files restored.
int Restore(const std::string& Rep, const std::string& ArchivePath,
            const std::optional<std::string>& exact_mask,
            const std::vector<std::string>* selection = nullptr) {
  const std::string archive = zip::Resolve(ArchivePath);
  const std::string target = zip::Resolve(Rep);
  if (!zip::IsDirectory(target)) {
    zip::Fail("Le Répertoire "_cp + Rep + " où reconstruire la sauvegarde n'existe pas"_cp);
  }
  Resume(target);  // a restore cut off here before is undone first
  Archive za = OpenChecked(archive);
  const std::vector<std::string> entries = CheckedNames(za.get(), archive);

  std::vector<std::size_t> taken;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (selection) {
      bool match = false;
      for (const std::string& mask : *selection) match = match || zip::MatchMask(mask, entries[i]);
      if (!match) continue;
    }
    taken.push_back(i);
  }
  CheckRoom(za.get(), taken, archive, target);

  // 1. Every entry taken extracted: nothing of the target is touched before they are read whole.
  WorkFolder staged(target, "restore");
  std::vector<std::string> names;
  for (std::size_t i : taken) {
    ExtractEntry(za.get(), static_cast<zip_int64_t>(i), entries[i],
                 JoinPath(staged.path(), entries[i]), archive);
    names.push_back(entries[i]);
  }
  za.reset();

  // 2. The files replaced (same name in any case), and with an exact restore every file of the
  //    mask, moved aside.
  std::map<std::string, bool> incoming;  // folded names of the archive
  for (const std::string& n : names) incoming[FoldName(n)] = true;
  std::vector<std::string> aside_names;
  for (const std::string& f : zip::FilesMatching(target, "*")) {
    const bool replaced = incoming.count(FoldName(f)) != 0;
    const bool dropped = exact_mask && zip::MatchMask(*exact_mask, f);
    if (!(replaced || dropped)) continue;
    if (!zip::NameProblem(f).empty()) {
      zip::Fail("Le fichier "_cp + f + " de " + target +
                " porte un nom qui ne peut être remplacé"_cp);
    }
    aside_names.push_back(f);
  }
  WorkFolder aside(target, "aside");
  WriteJournal(aside.path(), staged.path(), names, aside_names);
  std::vector<std::string> moved, placed;
  std::string failure;
  for (const std::string& f : aside_names) {
    if (zip::Faulted("miseDeCote", f)) {
      failure = "Impossible de mettre de côté "_cp + f + " : " + zip::ErrnoText(EIO);
      break;
    }
    if (Files().Rename(JoinPath(target, f), JoinPath(aside.path(), f)) != 0) {
      failure = "Impossible de mettre de côté "_cp + f + " : " + zip::ErrnoText(errno);
      break;
    }
    moved.push_back(f);
  }
  // 3. The new files moved in, one by one.
  if (failure.empty()) {
    for (const std::string& n : names) {
      const std::string dest = JoinPath(target, n);
      if (zip::Faulted("placement", n)) {
        failure = "Impossible de mettre en place "_cp + n + " : " + zip::ErrnoText(EIO);
        break;
      }
      if (Files().Rename(JoinPath(staged.path(), n), dest) != 0) {
        failure = "Impossible de mettre en place "_cp + n + " : " + zip::ErrnoText(errno);
        break;
      }
      placed.push_back(n);
    }
  }
  if (failure.empty() && zip::Faulted("validation", {})) {
    failure = "Impossible de valider la reconstruction : "_cp + zip::ErrnoText(EIO);
  }
  if (failure.empty()) {
    // Every new file in place: the aside folder renamed is the mark of a complete restore.
    SyncFolder(target);
    const std::string done = JoinPath(target, ".kyold." + BaseName(aside.path()).substr(9));
    if (Files().Rename(aside.path(), done) != 0) {
      failure = "Impossible de valider la reconstruction : "_cp + zip::ErrnoText(errno);
    } else {
      aside.MovedTo(done);
      SyncFolder(target);
      if (zip::Faulted("nettoyage", {})) aside.Keep();  // left for the next Reprise
      return static_cast<int>(names.size());
    }
  }
  // Everything back as it was: the new files out, the old ones in.
  const std::string lost = RollBack(target, BaseName(aside.path()));
  if (!lost.empty()) {
    // Never deleted: the folder stays for the user to recover the files from.
    aside.Keep();
    failure += ". Fichiers non remis en place, conservés dans "_cp +
               KeepForRecovery(target, aside.path()) + " :" + lost;
  }
  zip::Fail(failure + ". Les fichiers actuels sont conservés."_cp);
}

}  // namespace

std::vector<std::string> ZipService::Contenu(const std::string& ArchivePath) {
  const std::string archive = zip::Resolve(ArchivePath);
  Archive za = OpenChecked(archive);
  std::vector<std::string> names = CheckedNames(za.get(), archive);
  for (std::size_t i = 0; i < names.size(); ++i) {
    ExtractEntry(za.get(), static_cast<zip_int64_t>(i), names[i], {}, archive);
  }
  return names;
}

std::optional<std::string> ZipService::LitFichier(const std::string& ArchivePath,
                                                  const std::string& Nom, std::size_t Limite) {
  const std::string archive = zip::Resolve(ArchivePath);
  Archive za = OpenChecked(archive);
  const std::vector<std::string> names = CheckedNames(za.get(), archive);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (FoldName(names[i]) != FoldName(Nom)) continue;
    zip_stat_t st;
    zip_stat_init(&st);
    zip_stat_index(za.get(), i, 0, &st);
    if (st.size > Limite) {
      zip::Fail("L'archive "_cp + archive + " contient un fichier " + names[i] + " trop long (" +
                std::to_string(st.size) + " octets)");
    }
    zip_file_t* zf = zip_fopen_index(za.get(), i, 0);
    if (!zf) zip::Fail(Damaged(archive, names[i] + " : " + Utf8ToCp1252(zip_strerror(za.get()))));
    std::string text(static_cast<std::size_t>(st.size), '\0');
    const zip_int64_t got = text.empty() ? 0 : zip_fread(zf, text.data(), text.size());
    char more = 0;
    const bool whole = got == static_cast<zip_int64_t>(text.size()) && zip_fread(zf, &more, 1) == 0;
    // The CRC is checked at the end of the entry.
    if (zip_fclose(zf) != 0 || !whole) zip::Fail(Damaged(archive, names[i] + " : CRC"));
    return text;
  }
  return std::nullopt;
}

void ZipService::SetFreeSpace(FreeSpace probe) { TheFreeSpace() = std::move(probe); }

int ZipService::Reprise(const std::string& Rep) {
  const std::string target = zip::Resolve(Rep);
  if (!zip::IsDirectory(target)) return 0;
  return Resume(target);
}

int ZipService::DezipChoix(const std::string& Rep, const std::string& Archive,
                           const std::vector<std::string>& Masques) {
  return Restore(Rep, Archive, std::nullopt, &Masques);
}

void ZipService::Dezip(const std::string& Rep, const std::string& Archive) {
  Restore(Rep, Archive, std::nullopt);
}

void ZipService::DezipExact(const std::string& Rep, const std::string& Archive,
                            const std::string& Remplace) {
  Restore(Rep, Archive, Remplace);
}

}  // namespace ky
