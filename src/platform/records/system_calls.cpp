// Positioned reads and writes, opening and sizes of the channels' files, each through the file
// layer in force, looping over interrupted calls and short transfers.
#include "platform/records/system_calls.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/base/FileLayer.h"
#include "platform/base/cp1252.h"
#include "platform/base/safe_files.h"
#include "platform/records/paths.h"

namespace ky::records {

// Moves bytes between memory and the channels' files, looping until the transfer is complete, a
// read meets the end of the file, or an error is raised. Failures other than EINTR leave through
// ThrowIo, which adds the system's text unless the error code is 0. Channel writes also maintain
// knownSize and unsynced, which DiskSize and SynchroDisque rely on. The transfers use the
// descriptor as it stands, so a detached channel must pass through EnsureOpen first.
void ThrowIo(std::string_view what, const std::string& path, int err) {
  std::string text = std::string(what) + path;
  if (err != 0) text += " (" + std::string(std::strerror(err)) + ")";
  throw KyError(kErrDeviceIo, text, "RecordFileService");
}

std::size_t ReadAt(Channel& ch, std::int64_t offset, char* data, std::size_t size) {
  FileLayer& files = Files();
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = files.ReadAt(ch.fd, ch.path, data + done, size - done,
                                   offset + static_cast<std::int64_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowIo("Erreur de lecture sur ", ch.path, errno);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void WriteAllFd(int fd, const std::string& path, std::int64_t offset, const char* data,
                std::size_t size) {
  FileLayer& files = Files();
  std::size_t done = 0;
  while (done < size) {
    // A negative offset goes down as -1 on every pass, never advanced by done; EcrireFichSeq
    // writes its lines this way.
    const ssize_t n = files.WriteAt(fd, path, data + done, size - done,
                                    offset < 0 ? -1 : offset + static_cast<std::int64_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowIo("Erreur d'écriture sur "_cp, path, errno);
    }
    // Without this a write that moves nothing would loop forever.
    if (n == 0) ThrowIo("Erreur d'écriture sur "_cp, path, ENOSPC);
    done += static_cast<std::size_t>(n);
  }
}

void WriteAt(Channel& ch, std::int64_t offset, const char* data, std::size_t size) {
  const std::int64_t known = ch.knownSize;
  ch.knownSize = -1;  // a failed write may have grown the file
  ch.unsynced = true;
  WriteAllFd(ch.fd, ch.path, offset, data, size);
  // With 4096 known, 512 bytes at 1024 leave 4096 and at 4096 give 4608. A negative offset leaves
  // the size unknown, to be asked of the system again.
  if (known >= 0 && offset >= 0) {
    ch.knownSize = std::max(known, offset + static_cast<std::int64_t>(size));
  }
}

void WriteAt(Channel& ch, std::int64_t offset, std::vector<iovec>& parts) {
  FileLayer& files = Files();
  std::size_t size = 0;
  for (const iovec& p : parts) size += p.iov_len;
  const std::int64_t known = ch.knownSize;
  ch.knownSize = -1;  // a failed write may have grown the file
  ch.unsynced = true;
  // Taken now, because offset moves forward in the loop.
  const std::int64_t end = offset + static_cast<std::int64_t>(size);
  iovec* v = parts.data();
  int left = static_cast<int>(parts.size());
  while (left > 0) {
    const ssize_t n = files.WriteVAt(ch.fd, ch.path, v, std::min(left, IOV_MAX), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowIo("Erreur d'écriture sur "_cp, ch.path, errno);
    }
    if (n == 0) ThrowIo("Erreur d'écriture sur "_cp, ch.path, ENOSPC);
    offset += n;
    // Past what was written: whole parts, then into the part where the write stopped.
    for (auto done = static_cast<std::size_t>(n); done > 0;) {
      // After 120 bytes of parts of 100 and 50, the first is passed and the second restarts 20
      // bytes in, with 30 left.
      if (done >= v->iov_len) {
        done -= v->iov_len;
        ++v;
        --left;
      } else {
        v->iov_base = static_cast<char*>(v->iov_base) + done;
        v->iov_len -= done;
        done = 0;
      }
    }
  }
  if (known >= 0) ch.knownSize = std::max(known, end);
}

std::int64_t FileSize(int fd, const std::string& path) {
  std::int64_t size = 0;
  if (Files().Size(fd, size) != 0) ThrowIo("Erreur de lecture sur ", path, errno);
  return size;
}

int OpenReadWrite(const std::string& path) {
  const int fd = OpenRegular(path, O_RDWR | O_CREAT);
  if (fd < 0) {
    // Saved first, since the calls that build the message may change errno.
    const int err = errno;
    const std::string refused = RefusedFileText(path, err);
    if (!refused.empty()) throw KyError(kErrPathAccess, refused, "RecordFileService");
    ThrowIo("Impossible d'ouvrir le fichier ", path, err);
  }
  return fd;
}

// Resetting the caller's variable makes a second close harmless.
void CloseFd(int& fd) {
  if (fd >= 0) Files().Close(fd);
  fd = -1;
}

void EnsureOpen(Channel& ch, std::string_view who) {
  if (ch.fd >= 0) return;
  if (!ch.detached) {
    throw KyError(kErrBadFileNumber, "Fichier non ouvert : " + ch.path, std::string(who));
  }
  ch.path = Resolve(ch.path);
  ch.fd = OpenReadWrite(ch.path);
  // Cleared only once the open has succeeded: after a throw the channel is still detached and can
  // be tried again.
  ch.detached = false;
}

bool StillSameFile(const Channel& ch) {
  if (ch.fd < 0) return false;
  struct stat a, b;
  if (::fstat(ch.fd, &a) != 0 || ::stat(Resolve(ch.path).c_str(), &b) != 0) return false;
  // Device and inode together identify a file, so one replaced under the same name differs.
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace ky::records
