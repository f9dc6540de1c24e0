// File primitives of the system-file service (POSIX), and day numbers of date texts.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/run_state.h"
#include "platform/base/safe_files.h"
#include "platform/base/text_fit.h"
#include "platform/sysfile/sysfile_internal.h"

namespace ky::sysfile {
namespace {

// The error number is passed in because the callers' close and unlink may change errno before the
// message is built. A text from RefusedFileText replaces the general message.
[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
  const std::string refused = RefusedFileText(path, err);
  throw KyError(kErrPathAccess,
                refused.empty() ? what + " " + path + " : " + std::strerror(err) : refused,
                "SystemFileService");
}

// write may accept only part of the data: if 4096 of 10000 bytes go through, the loop continues
// with the other 5904. On false, errno is still that of the failed write.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string Folder(const std::string& path) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

// Syncing the file saves its contents but not its new name, which belongs to the folder; without
// this a power cut could bring the old file back.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the rename is done; a folder that cannot be opened is not synced
  ::fsync(fd);
  ::close(fd);
}

std::function<void(const std::string&)>& BeforeRename() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

}  // namespace

// An empty function removes the hook; WriteFileAtomic tests for that before calling it.
void SetBeforeRenameHook(std::function<void(const std::string& path)> hook) {
  BeforeRename() = std::move(hook);
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  const int fd = OpenRegular(path, O_RDONLY);
  if (fd < 0) {
    // Only a missing file counts as nothing. Any other error must be raised, or an unreadable
    // register would pass for an empty one and be overwritten by the next change.
    if (errno == ENOENT) return std::nullopt;
    Fail("Lecture Impossible de"_cp, path, errno);
  }
  std::string out;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, since close may overwrite errno.
      const int err = errno;
      ::close(fd);
      Fail("Lecture Impossible de"_cp, path, err);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

void WriteFileAtomic(const std::string& path, std::string_view data) {
  const std::string folder = Folder(path);
  std::error_code ec;
  // The result in ec is not tested: if the folder could not be made, creating the temporary file
  // fails next and raises the error.
  MakeDataFolders(RunState().DirFich(), folder, ec);
  std::string temp;
  // Created beside the target because rename cannot cross file systems.
  const int fd = CreateTempBeside(path, temp);
  if (fd < 0) Fail("Ecriture Impossible de"_cp, path, errno);
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (!WriteAll(fd, data) || ::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    Fail("Ecriture Impossible de"_cp, path, err);
  }
  // Some file systems report a failed write only at close, so this is checked while the old file
  // is still in place.
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    Fail("Ecriture Impossible de"_cp, path, err);
  }
  if (BeforeRename()) BeforeRename()(path);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    Fail("Ecriture Impossible de"_cp, path, err);
  }
  SyncFolder(folder);
}

void AppendToFile(const std::string& path, std::string_view line) {
  std::error_code ec;
  MakeDataFolders(RunState().DirFich(), Folder(path), ec);
  // With O_APPEND each write goes to the end of the file as it is at that moment, so lines already
  // added by other processes are not overwritten.
  const int fd = OpenRegular(path, O_WRONLY | O_CREAT | O_APPEND);
  if (fd < 0) Fail("Ecriture Impossible de"_cp, path, errno);
  if (!WriteAll(fd, line) || ::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    Fail("Ecriture Impossible de"_cp, path, err);
  }
  ::close(fd);
}

void RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    Fail("Suppression Impossible de"_cp, path, errno);
  }
}

FileLock::FileLock(const std::string& path) {
  std::error_code ec;
  MakeDataFolders(RunState().DirFich(), Folder(path), ec);
  fd_ = OpenRegular(path, O_RDWR | O_CREAT);
  if (fd_ < 0) Fail("Verrouillage Impossible de"_cp, path, errno);
  // Waits without time limit until the other holder releases the lock; a wait cut short by a
  // signal is started again.
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      // A constructor that throws gets no destructor call, so the descriptor has to be closed
      // here.
      const int err = errno;
      ::close(fd_);
      Fail("Verrouillage Impossible de"_cp, path, err);
    }
  }
}

// The lock file itself stays. If it were deleted, one process could hold the old file while
// another locked a new one of the same name.
FileLock::~FileLock() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
}

std::optional<std::int32_t> DayNumber(std::string_view date) {
  date = TrimView(date, kBlank);
  if (date.empty()) return 0;
  // Length and slashes are checked first, so the digit reads below stay within the text;
  // "1/2/2024" is refused for its length.
  if (date.size() != 10 || date[2] != '/' || date[5] != '/') return std::nullopt;
  auto digits = [&](std::size_t from, std::size_t n) -> int {
    int v = 0;
    for (std::size_t i = from; i < from + n; ++i) {
      if (date[i] < '0' || date[i] > '9') return -1;
      v = v * 10 + (date[i] - '0');
    }
    return v;
  };
  const int d = digits(0, 2), m = digits(3, 2), y = digits(6, 4);
  if (d < 0 || m < 0 || y < 0) return std::nullopt;
  using namespace std::chrono;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
  // Refuses days the calendar lacks, such as 31/02/2024, or 29/02/1900, which was no leap year.
  if (!ymd.ok()) return std::nullopt;
  // 31/12/1899 gives 1 and 01/01/1900 gives 2; earlier dates are negative. 30/12/1899 itself gives
  // 0, the same as an empty date.
  constexpr sys_days kEpoch = sys_days{year{1899} / December / 30};
  return static_cast<std::int32_t>((sys_days{ymd} - kEpoch).count());
}

State& GetState() {
  static State state;
  return state;
}

}  // namespace ky::sysfile
