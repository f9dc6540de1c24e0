// The POSIX file layer, in force unless a test sets another.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/base/FileLayer.h"

namespace ky {

// Passes file operations straight to the system calls and holds the layer that the rest of the
// program goes through. Callers reach that layer by Files or FilesInForce, and SetFileLayer puts
// another in its place. Results follow the system's convention: -1 with the cause in errno on
// failure, and reads and writes may move fewer bytes than asked, which the caller must handle. The
// path given beside a descriptor is not used here, as the descriptor is enough.
int FileLayer::Open(const std::string& path, int flags, mode_t mode) {
  return ::open(path.c_str(), flags, mode);
}

int FileLayer::Close(int fd) { return ::close(fd); }

ssize_t FileLayer::ReadAt(int fd, const std::string&, char* data, std::size_t size,
                          std::int64_t offset) {
  return ::pread(fd, data, size, offset);
}

ssize_t FileLayer::WriteAt(int fd, const std::string&, const char* data, std::size_t size,
                           std::int64_t offset) {
  // A negative offset means the descriptor's own position (the end of the file if opened with
  // O_APPEND), which then advances; pwrite leaves that position alone.
  return offset < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, offset);
}

ssize_t FileLayer::WriteVAt(int fd, const std::string&, const iovec* parts, int count,
                            std::int64_t offset) {
  return ::pwritev(fd, parts, count, offset);
}

// The bytes and the size of the file, not its times: what a reader after a stop needs, one
// write of the inode fewer at every sync where only the times changed.
int FileLayer::Sync(int fd, const std::string&) { return ::fdatasync(fd); }

int FileLayer::StartSync(int fd, const std::string&, std::int64_t offset, std::int64_t size) {
  // Only starts the writing of the range's dirty pages, without waiting for it or saving the
  // file's size, so Sync is still needed before the data can be relied on after a stop. A size of
  // 0 means up to the end of the file.
  return ::sync_file_range(fd, offset, size, SYNC_FILE_RANGE_WRITE);
}

// Makes names created, renamed or removed in the folder durable, which syncing the files
// themselves does not promise. An empty name means the current folder.
int FileLayer::SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  const int r = ::fsync(fd);
  // Kept aside because close may overwrite the errno of a failed fsync.
  const int err = errno;
  ::close(fd);
  errno = err;
  return r;
}

int FileLayer::Truncate(int fd, const std::string&, std::int64_t size) {
  return ::ftruncate(fd, size);
}

int FileLayer::Size(int fd, std::int64_t& size) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return -1;
  size = st.st_size;
  return 0;
}

int FileLayer::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
}

int FileLayer::RenameNoReplace(const std::string& from, const std::string& to) {
  // Fails with EEXIST when `to` exists, in one step, so no file can appear between a check and the
  // rename.
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
}

int FileLayer::Unlink(const std::string& path) { return ::unlink(path.c_str()); }

namespace {

std::shared_ptr<FileLayer>& Current() {
  static std::shared_ptr<FileLayer> layer = std::make_shared<FileLayer>();
  return layer;
}

}  // namespace

// The reference holds no ownership: a caller that may outlive a change of layer takes
// FilesInForce, whose pointer keeps the layer alive.
FileLayer& Files() { return *Current(); }

std::shared_ptr<FileLayer> FilesInForce() { return Current(); }

std::shared_ptr<FileLayer> SetFileLayer(std::shared_ptr<FileLayer> layer) {
  if (!layer) layer = std::make_shared<FileLayer>();
  // After the swap `layer` holds the previous one, returned so that the caller can put it back; a
  // null argument has already become a fresh default layer.
  std::swap(Current(), layer);
  return layer;
}

}  // namespace ky
