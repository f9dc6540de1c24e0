// Restores: the archive is checked and extracted whole into a temporary folder inside the target
// before any file of the target is touched; the files replaced are moved aside, the new ones moved
// in, and a failure on the way puts everything back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "platform/base/cp1252.h"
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
      zip::Fail("L'archive "_cp + path + " contient un nom refusé (" + problem + ") : " + name);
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
      zip::Fail("L'archive "_cp + path + " contient un fichier chiffré : " + name);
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
  const int fd =
      out.empty() ? -1 : ::open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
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
    if (fd >= 0) {
      const char* p = buf;
      std::size_t left = static_cast<std::size_t>(got);
      while (left > 0) {
        const ssize_t w = ::write(fd, p, left);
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
  if (failure.empty() && (st.valid & ZIP_STAT_SIZE) && total != st.size) {
    failure = Damaged(path, name + " : longueur incorrecte");
  }
  if (failure.empty() && zip::Faulted("extraction", name)) {
    failure = "Impossible d'extraire "_cp + name + " : " + zip::ErrnoText(EIO);
  }
  if (zip_fclose(zf) != 0 && failure.empty()) failure = Damaged(path, name + " : CRC");
  if (fd >= 0) {
    if (failure.empty() && ::fsync(fd) != 0) {
      failure = "Impossible d'extraire "_cp + name + " : " + zip::ErrnoText(errno);
    }
    ::close(fd);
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
  }
  ~WorkFolder() {
    if (keep_) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  void Keep() { keep_ = true; }

 private:
  std::string path_;
  bool keep_ = false;
};

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

void Restore(const std::string& Rep, const std::string& ArchivePath,
             const std::optional<std::string>& exact_mask) {
  const std::string archive = zip::Resolve(ArchivePath);
  const std::string target = zip::Resolve(Rep);
  if (!zip::IsDirectory(target)) {
    zip::Fail("Le Répertoire "_cp + Rep + " où reconstruire la sauvegarde n'existe pas");
  }
  Archive za = OpenChecked(archive);
  const std::vector<std::string> names = CheckedNames(za.get(), archive);

  // 1. Every entry extracted: nothing of the target is touched before the archive read whole.
  WorkFolder staged(target, "restore");
  for (std::size_t i = 0; i < names.size(); ++i) {
    ExtractEntry(za.get(), static_cast<zip_int64_t>(i), names[i],
                 JoinPath(staged.path(), names[i]), archive);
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
    if (replaced || dropped) aside_names.push_back(f);
  }
  WorkFolder aside(target, "aside");
  std::vector<std::string> moved, placed;
  std::string failure;
  for (const std::string& f : aside_names) {
    if (std::rename(JoinPath(target, f).c_str(), JoinPath(aside.path(), f).c_str()) != 0) {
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
      if (std::rename(JoinPath(staged.path(), n).c_str(), dest.c_str()) != 0) {
        failure = "Impossible de mettre en place "_cp + n + " : " + zip::ErrnoText(errno);
        break;
      }
      placed.push_back(n);
    }
  }
  if (!failure.empty()) {
    // Everything back as it was: the new files out, the old ones in.
    std::string lost;
    for (const std::string& n : placed) std::remove(JoinPath(target, n).c_str());
    for (const std::string& f : moved) {
      if (std::rename(JoinPath(aside.path(), f).c_str(), JoinPath(target, f).c_str()) != 0) {
        lost += " " + f;
      }
    }
    if (!lost.empty()) {
      // Never deleted: the folder stays for the user to recover the files from.
      std::string keep = JoinPath(target, "Recuperation");
      std::error_code ec;
      fs::rename(aside.path(), keep, ec);
      if (ec) keep = aside.path();
      aside.Keep();
      failure += ". Fichiers non remis en place, conservés dans "_cp + keep + " :" + lost;
    }
    SyncFolder(target);
    zip::Fail(failure + ". Les fichiers actuels sont conservés."_cp);
  }
  SyncFolder(target);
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

void ZipService::Dezip(const std::string& Rep, const std::string& Archive) {
  Restore(Rep, Archive, std::nullopt);
}

void ZipService::DezipExact(const std::string& Rep, const std::string& Archive,
                            const std::string& Remplace) {
  Restore(Rep, Archive, Remplace);
}

}  // namespace ky
