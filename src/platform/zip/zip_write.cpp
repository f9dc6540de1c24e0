// Backups: the files of a mask written into a zip archive under a temporary name, renamed over the
// old archive only once the new one is complete and synced.
//
// The temporary name is "<archive>.tmp", made by us (CreateNew, the archive's mode) before
// libzip opens it: libzip writes the archive into a file of its own beside it,
// "<archive>.tmp.XXXXXX", which it creates with the mode of the file it replaces, so that file too
// is never readable by other accounts. What a backup killed leaves (both temporaries, of any
// archive of the folder) is removed by the next backup into that folder.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>

#include "platform/base/FileLayer.h"
#include "platform/base/cp1252.h"
#include "platform/base/run_mark.h"
#include "platform/base/safe_files.h"
#include "platform/zip/zip_internal.h"

namespace ky {

namespace {

// The end-of-archive record of a zip without entries (libzip writes no file for an empty
// archive, yet a backup of an empty folder must replace the old one all the same).
constexpr char kEmptyZip[22] = {'P', 'K', 5, 6};

[[noreturn]] void FailWriting(const std::string& path, int err) {
  const std::string refused = RefusedFileText(path, err);
  zip::Fail(refused.empty()
                ? "Impossible d'écrire l'archive "_cp + path + " : " + zip::ErrnoText(err)
                : refused);
}

void WriteEmptyArchive(const std::string& tmp) {
  FileLayer& files = Files();
  const int fd = CreateNew(tmp);
  if (fd < 0) FailWriting(tmp, errno);
  if (files.WriteAt(fd, tmp, kEmptyZip, sizeof kEmptyZip, 0) !=
      static_cast<ssize_t>(sizeof kEmptyZip)) {
    const int err = errno;
    files.Close(fd);
    FailWriting(tmp, err);
  }
  files.Close(fd);
}

// The archive written under its temporary name given its mode (that of the archive it
// replaces, or the data files' one: libzip leaves the umask's) and synced.
void SyncFile(const std::string& path, mode_t mode) {
  FileLayer& files = Files();
  const int fd = OpenRegular(path, O_RDONLY);
  if (fd < 0 || ::fchmod(fd, mode) != 0 || files.Sync(fd, path) != 0) {
    const int err = errno;
    if (fd >= 0) files.Close(fd);
    FailWriting(path, err);
  }
  files.Close(fd);
}

void SyncFolder(const std::string& folder) { Files().SyncFolder(folder); }

// libzip asks, while it writes the archive, whether to go on: each question is a step where the
// tests may make the writing fail (or stop the process).
int Cancelled(zip_t*, void* target) {
  return zip::Faulted("progression", *static_cast<const std::string*>(target)) ? 1 : 0;
}

}  // namespace

bool zip::IsBackupTemporary(std::string_view name) {
  // "<archive>.tmp", or libzip's "<archive>.tmp." and six characters.
  const std::string folded = FoldName(std::string(name));
  const std::size_t at = folded.rfind(".zip.tmp");
  if (at == std::string::npos || at == 0) return false;
  const std::string_view rest = std::string_view(folded).substr(at + 8);
  return rest.empty() || (rest.size() == 7 && rest.front() == '.');
}

int zip::RemoveBackupTemporaries(const std::string& folder) {
  std::vector<std::string> found;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (IsBackupTemporary(e->d_name)) found.emplace_back(e->d_name);
    }
    ::closedir(d);
  }
  int removed = 0;
  for (const std::string& name : found) {
    // A link is removed itself, never what it names; a folder of that name stays.
    const std::string path = JoinPath(folder, name);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

int ZipService::Zip(const std::string& Masque, const std::string& Archive, bool, bool) {
  std::string folder, mask, arch_folder, arch_name;
  SplitPath(Masque, folder, mask);
  SplitPath(Archive, arch_folder, arch_name);
  folder = zip::Resolve(folder);
  arch_folder = zip::Resolve(arch_folder);
  if (arch_name.empty() || !zip::NameProblem(arch_name).empty()) {
    zip::Fail("Nom d'archive incorrect : "_cp + Archive);
  }
  // The folder a backup writes in is never reached through a link.
  if (IsLink(WithoutTrailingSeparators(arch_folder))) {
    zip::Fail("Le Répertoire "_cp + arch_folder + " de l'archive " + arch_name +
              " est un lien : refusé"_cp);
  }
  if (!zip::IsDirectory(arch_folder)) {
    zip::Fail("Le Répertoire "_cp + arch_folder + " de l'archive " + arch_name + " n'existe pas");
  }
  // The archive keeps the spelling of an existing file of the same name in another case.
  const std::string target = zip::Resolve(JoinPath(arch_folder, arch_name));
  const std::string tmp = target + ".tmp";
  std::vector<std::string> files;
  if (zip::IsDirectory(folder)) files = zip::FilesMatching(folder, mask);
  // Neither the archive nor a temporary of a backup, nor a file that drives the resumption of a
  // run (restored, it would act on files it was not written for).
  std::erase_if(files, [&](const std::string& f) {
    const std::string p = JoinPath(folder, f);
    return FoldName(p) == FoldName(target) || zip::IsBackupTemporary(f) || IsRecoveryFileName(f);
  });
  // A file the restore would refuse makes a backup that can never come back: said now.
  for (const std::string& f : files) {
    const std::string problem = zip::NameProblem(f);
    if (!problem.empty()) {
      zip::Fail("Le fichier "_cp + JoinPath(folder, f) + " porte un nom refusé ("_cp + problem +
                ") : renommez-le ou retirez-le avant de sauvegarder");
    }
  }
  // A file left by a backup cut short goes; a link planted at that name is refused.
  if (IsLink(tmp)) zip::Fail(RefusedFileText(tmp, ELOOP));
  zip::RemoveBackupTemporaries(arch_folder);
  mode_t mode = kDataFileMode;
  struct stat old;
  if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) mode = old.st_mode & 0777;

  if (files.empty()) {
    WriteEmptyArchive(tmp);
  } else {
    // Made here with its mode: libzip gives its own temporary the mode of this file.
    const int fd = CreateNew(tmp, mode);
    if (fd < 0) FailWriting(tmp, errno);
    Files().Close(fd);
    int zerr = 0;
    zip_t* za = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
    if (!za) {
      zip_error_t e;
      zip_error_init_with_code(&e, zerr);
      const std::string why = zip_error_strerror(&e);
      zip_error_fini(&e);
      std::remove(tmp.c_str());
      zip::Fail("Impossible de créer l'archive "_cp + tmp + " : " + Utf8ToCp1252(why));
    }
    zip_register_cancel_callback_with_state(za, Cancelled, nullptr,
                                            const_cast<std::string*>(&target));
    for (const std::string& f : files) {
      const std::string path = JoinPath(folder, f);
      zip_source_t* src =
          zip::Faulted("ajout", path) ? nullptr : zip_source_file(za, path.c_str(), 0, -1);
      if (!src || zip_file_add(za, f.c_str(), src, ZIP_FL_ENC_GUESS) < 0) {
        if (src) zip_source_free(src);
        zip_discard(za);
        std::remove(tmp.c_str());
        zip::Fail("Impossible d'ajouter le fichier "_cp + path + " à l'archive "_cp + target);
      }
    }
    // libzip reads the files and writes the archive here.
    if (zip::Faulted("ecriture", target) || zip_close(za) != 0) {
      const std::string why = zip_strerror(za);
      zip_discard(za);
      std::remove(tmp.c_str());
      zip::Fail("Impossible d'écrire l'archive "_cp + target + " : " + Utf8ToCp1252(why));
    }
  }
  SyncFile(tmp, mode);
  if (Files().Rename(tmp, target) != 0) {
    const int err = errno;
    std::remove(tmp.c_str());
    zip::Fail("Impossible de remplacer l'archive "_cp + target + " : " + zip::ErrnoText(err));
  }
  SyncFolder(arch_folder);
  return static_cast<int>(files.size());
}

}  // namespace ky
