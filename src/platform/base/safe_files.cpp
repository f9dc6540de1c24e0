// Opens by fixed names without following links; names read from a file confined to its folder.
#include "platform/base/safe_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/base/FileLayer.h"
#include "platform/base/file_names.h"

namespace ky {

int OpenRegular(const std::string& path, int flags, mode_t mode) {
  const int fd = Files().Open(path, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st;
  const bool seen = ::fstat(fd, &st) == 0;
  if (!seen || !S_ISREG(st.st_mode)) {
    const int err = seen ? EINVAL : errno;
    Files().Close(fd);
    errno = err;
    return -1;
  }
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    const int err = errno;
    Files().Close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

int CreateTempBeside(const std::string& target, std::string& tempPath) {
  std::string folder, last;
  SplitPath(PathSlashes(target), folder, last);
  std::vector<char> name;
  const std::string pattern = JoinPath(folder, "." + last + ".XXXXXX");
  name.assign(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  if (::fchmod(fd, kDataFileMode) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(name.data());
    errno = err;
    return -1;
  }
  tempPath.assign(name.data());
  return fd;
}

bool NameStaysInFolder(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  std::size_t start = 0;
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
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return std::nullopt;
    start = end + 1;
  }
  return path;
}

bool IsLink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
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
