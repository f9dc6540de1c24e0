// Opens by fixed names without following links; names read from a file confined to its folder.
#include "platform/base/safe_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/base/FileLayer.h"
#include "platform/base/file_names.h"

namespace ky {

namespace {

// The descriptor kept only when it is a regular file, made blocking again.
int KeepRegular(int fd) {
  // A failed open passes straight through, with errno still holding its reason.
  if (fd < 0) return -1;
  struct stat st;
  const bool seen = ::fstat(fd, &st) == 0;
  if (!seen || !S_ISREG(st.st_mode)) {
    // A wrong file type sets no errno of its own, hence EINVAL. The value is saved before Close,
    // which may change errno, and put back after it.
    const int err = seen ? EINVAL : errno;
    Files().Close(fd);
    errno = err;
    return -1;
  }
  // O_NONBLOCK served only to keep the open from waiting. Reading the flags first lets the others,
  // such as O_APPEND, survive the change.
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    const int err = errno;
    Files().Close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

// A file just created given exactly `mode`, whatever the umask.
int GiveMode(int fd, mode_t mode) {
  // The mode passed to open is cut by the umask (0660 under 022 gives 0640), while fchmod sets the
  // bits as they are.
  if (::fchmod(fd, mode) == 0) return fd;
  const int err = errno;
  Files().Close(fd);
  errno = err;
  return -1;
}

// O_NOFOLLOW covers the last component only. Links among the folders above are still followed
// here, which is why PathInFolder and LinkBelowDataFolder test each component.
constexpr int kSafeFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// The data folder, without its final separator; empty when none is given.
std::string DataRoot(const std::string& dataFolder) {
  return dataFolder.empty() ? std::string() : WithoutTrailingSeparators(PathSlashes(dataFolder));
}

// Whether `part` (a clean path) lies strictly below the folder `root`.
bool Below(const std::string& part, const std::string& root) {
  if (root.empty() || part.size() <= root.size() || part.compare(0, root.size(), root) != 0) {
    return false;
  }
  // A matching prefix is not enough: with root "/data", "/data2/x" has '2' where the separator
  // must be and is refused. Root "/" already ends with its separator, so there the next character
  // is a name.
  return root == "/" || part[root.size()] == '/';
}

}  // namespace

int OpenRegular(const std::string& path, int flags, mode_t mode) {
  if ((flags & O_CREAT) == 0) return KeepRegular(Files().Open(path, flags | kSafeFlags, 0));
  if ((flags & O_EXCL) != 0) {
    const int fd = Files().Open(path, flags | kSafeFlags, mode);
    // With O_EXCL success proves the file is new, so setting its mode cannot touch a file that
    // existed before.
    return fd < 0 ? -1 : KeepRegular(GiveMode(fd, mode));
  }
  // Created by this call (then given its mode) or already there (then kept as it is): the two
  // are told apart by trying to create it first. A file removed between the two tries is
  // tried again.
  for (int round = 0;; ++round) {
    int fd = Files().Open(path, flags | O_EXCL | kSafeFlags, mode);
    if (fd >= 0) return KeepRegular(GiveMode(fd, mode));
    if (errno != EEXIST) return -1;
    // O_CREAT is dropped so that this try can only open what is there. A dangling link gives
    // EEXIST above and ELOOP here, so it ends as a refusal, not a retry.
    fd = Files().Open(path, (flags & ~(O_CREAT | O_EXCL)) | kSafeFlags, 0);
    if (fd >= 0) return KeepRegular(fd);
    // Rounds 0 to 3 make four tries at most, so a file that keeps appearing and vanishing cannot
    // hold the caller here for ever.
    if (errno != ENOENT || round == 3) return -1;
  }
}

int CreateNew(const std::string& path, mode_t mode) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      errno = ELOOP;
      return -1;
    }
    if (!S_ISREG(st.st_mode)) {
      errno = EINVAL;
      return -1;
    }
    // ENOENT means the leftover went away by itself since the lstat, which is just as good.
    if (Files().Unlink(path) != 0 && errno != ENOENT) return -1;
  }
  // If something takes the name after the unlink, O_EXCL fails with EEXIST instead of writing into
  // it.
  return OpenRegular(path, O_WRONLY | O_CREAT | O_EXCL, mode);
}

int CreateTempBeside(const std::string& target, std::string& tempPath) {
  std::string folder, last;
  SplitPath(PathSlashes(target), folder, last);
  std::vector<char> name;
  // For a target whose last part is "a.dat" the pattern ends in ".a.dat.XXXXXX". mkostemp replaces
  // the six X in place, so it needs a writable buffer ending in a NUL.
  const std::string pattern = JoinPath(folder, "." + last + ".XXXXXX");
  name.assign(pattern.begin(), pattern.end());
  name.push_back('\0');
  mode_t mode = kDataFileMode;
  struct stat st;
  // Only the nine permission bits are taken over; set-user-ID, set-group-ID and sticky are left
  // out.
  if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) mode = st.st_mode & 0777;
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  if (::fchmod(fd, mode) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(name.data());
    errno = err;
    return -1;
  }
  tempPath.assign(name.data());
  return fd;
}

int MakeDataFolders(const std::string& dataFolder, const std::string& path) {
  const std::string clean = WithoutTrailingSeparators(PathSlashes(path));
  if (clean.empty()) return 0;
  // From the top down: each missing folder made, then given its mode through a descriptor that
  // cannot have followed a link put in its place meanwhile.
  // Below the data folder no component may be a link: mkdir would create through it.
  const std::string root = DataRoot(dataFolder);
  // Starting at 1 steps over the leading separator: "/a/b" then yields "/a" and "/a/b".
  std::size_t end = clean.front() == '/' ? 1 : 0;
  for (;;) {
    end = clean.find('/', end);
    const std::string part = clean.substr(0, end);
    if (!part.empty() && part != "/") {
      // Below is strict, so the data folder itself and the folders above it may be links on the
      // way down.
      if (Below(part, root) && IsLink(part)) {
        errno = ELOOP;
        return -1;
      }
      if (::mkdir(part.c_str(), kDataFolderMode) == 0) {
        const int fd = ::open(part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return -1;
        const bool given = ::fchmod(fd, kDataFolderMode) == 0;
        const int err = errno;
        ::close(fd);
        if (!given) {
          errno = err;
          return -1;
        }
      } else if (errno != EEXIST) {
        // EEXIST is let through without asking what exists: a plain file midway makes the next
        // mkdir fail with ENOTDIR, and one at the end is caught by the lstat after the loop.
        return -1;
      }
    }
    if (end == std::string::npos) break;
    ++end;
  }
  struct stat st;
  if (::lstat(clean.c_str(), &st) != 0) return -1;
  if (S_ISLNK(st.st_mode)) {
    errno = ELOOP;
    return -1;
  }
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return -1;
  }
  return 0;
}

bool MakeDataFolders(const std::string& dataFolder, const std::string& path, std::error_code& ec) {
  ec.clear();
  if (MakeDataFolders(dataFolder, path) == 0) return true;
  ec = std::error_code(errno, std::generic_category());
  return false;
}

std::string RefusedFileText(const std::string& path, int err) {
  // \xE9 is "é" as one Windows-1252 byte. A hex escape swallows any hex digits after it, so it has
  // to stay last in its literal.
  if (err == ELOOP) return "Le fichier " + path + " est un lien : refus\xE9";
  if (err == EINVAL || err == EISDIR) {
    return "Le fichier " + path + " n'est pas un fichier ordinaire : refus\xE9";
  }
  return {};
}

int WriteNewFile(const std::string& path, std::string_view text) {
  const int fd = CreateNew(path);
  if (fd < 0) return errno;
  FileLayer& files = Files();
  int err = 0;
  std::size_t done = 0;
  while (err == 0 && done < text.size()) {
    const ssize_t n = files.WriteAt(fd, path, text.data() + done, text.size() - done, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno; treating it as a full disk keeps the loop from
      // spinning.
      err = n < 0 ? errno : ENOSPC;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  if (err == 0 && files.Sync(fd, path) != 0) err = errno;
  // Close runs even after a failure, and its own error counts only when nothing failed earlier.
  if (files.Close(fd) != 0 && err == 0) err = errno;
  // Reached only once CreateNew has succeeded, so the file deleted is the one made by this call.
  if (err != 0) files.Unlink(path);
  return err;
}

int ReadRegularFile(const std::string& path, std::string& text) {
  // Passing max_size lifts the default cap of 1 MiB that ReadRegular puts on small files.
  return ReadRegular(path, text, std::string().max_size()) ? 0 : errno;
}

bool NameStaysInFolder(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  std::size_t start = 0;
  // The <= gives a trailing separator its empty last component: for "a/" start becomes 2, equal to
  // the size, and the name is refused.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == ".." || part.find('\0') != part.npos) return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::string> PathInFolder(const std::string& folder, std::string_view name) {
  if (!NameStaysInFolder(name)) return std::nullopt;
  const std::string relative = PathSlashes(name);
  std::string path = folder;
  std::size_t start = 0;
  while (start < relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    path = JoinPath(path, relative.substr(start, end - start));
    struct stat st;
    // A failed lstat counts as no link, which is what lets a name to be created through.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return std::nullopt;
    start = end + 1;
  }
  return path;
}

std::optional<std::string> FolderBesideCompany(const std::string& companyFolder,
                                               const std::string& value,
                                               const std::string& prefix) {
  std::string parent, company;
  SplitPath(WithoutTrailingSeparators(PathSlashes(companyFolder)), parent, company);
  std::string name = value;
  if (!value.empty() && (value.front() == '/' || value.front() == '\\')) {
    std::string folder;
    SplitPath(PathSlashes(value), folder, name);
    // An emptied name can never be longer than the prefix, so the test below refuses it.
    if (WithoutTrailingSeparators(folder) != parent) name.clear();
  }
  // The name must go beyond the prefix: with "01-Cloture-" as prefix, "01-Cloture-" alone is
  // refused.
  if (name.size() <= prefix.size() || !name.starts_with(prefix) ||
      name.find_first_of("/\\") != std::string::npos) {
    return std::nullopt;
  }
  return PathInFolder(parent, name);
}

bool IsLink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string LinkBelowDataFolder(const std::string& dataFolder, const std::string& path) {
  const std::string clean = WithoutTrailingSeparators(PathSlashes(path));
  const std::string root = DataRoot(dataFolder);
  if (!Below(clean, root)) return {};
  // Begins just past the separator after the root: for root "/d" and path "/d/a/b" the parts
  // tested are "/d/a", then "/d/a/b".
  std::size_t end = root.size() + 1;
  for (;;) {
    end = clean.find('/', end);
    const std::string part = clean.substr(0, end);
    if (IsLink(part)) return part;
    if (end == std::string::npos) return {};
    ++end;
  }
}

std::string RefusedFolderText(const std::string& path, int err) {
  if (err == ELOOP) return "Le dossier " + path + " est un lien : refus\xE9";
  if (err == ENOTDIR) return "Le dossier " + path + " n'est pas un dossier : refus\xE9";
  return {};
}

bool ReadRegular(const std::string& path, std::string& bytes, std::size_t limit) {
  bytes.clear();
  const int fd = OpenRegular(path, O_RDONLY);
  if (fd < 0) return false;
  int err = 0;
  char block[8192];
  for (;;) {
    const ssize_t n =
        Files().ReadAt(fd, path, block, sizeof block, static_cast<std::int64_t>(bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      break;
    }
    if (n == 0) break;
    // Counts the bytes really read, not a size asked beforehand, so a file that grows meanwhile is
    // still stopped. Exactly `limit` bytes are accepted.
    if (bytes.size() + static_cast<std::size_t>(n) > limit) {
      err = EFBIG;
      break;
    }
    bytes.append(block, static_cast<std::size_t>(n));
  }
  Files().Close(fd);
  if (err != 0) {
    bytes.clear();
    errno = err;
    return false;
  }
  return true;
}

}  // namespace ky
