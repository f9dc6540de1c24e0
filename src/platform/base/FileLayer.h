// The system calls under the services that keep files (records, backups and restores), behind one
// small interface: every open, positioned read and write, sync, truncation, size and rename of a
// data, index, text, copied or restored file goes through the layer in force. The default is POSIX;
// a test puts a layer of its own in its place (a read that fails, writes cut after the k-th, short
// reads) and lets the others through to the POSIX one it derives from.
//
// Each operation returns what its system call returns: a count or 0, and -1 with errno set on a
// failure. The service loops over interrupted calls and short transfers, and turns failures
// into KyError naming the file; the layer itself never throws, unless a test layer throws to
// stop its caller there, as a crash would.
#pragma once

#include <sys/types.h>
#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

namespace ky {

class FileLayer {
 public:
  virtual ~FileLayer() = default;

  // open(2): a descriptor, or -1.
  virtual int Open(const std::string& path, int flags, mode_t mode);
  virtual int Close(int fd);
  // pread(2): up to size bytes at offset; fewer at the end of the file (0 beyond it).
  virtual ssize_t ReadAt(int fd, const std::string& path, char* data, std::size_t size,
                         std::int64_t offset);
  // pwrite(2) at offset, or write(2) at the end of the file when offset is -1.
  virtual ssize_t WriteAt(int fd, const std::string& path, const char* data, std::size_t size,
                          std::int64_t offset);
  // pwritev(2): the parts one after the other from offset.
  virtual ssize_t WriteVAt(int fd, const std::string& path, const iovec* parts, int count,
                           std::int64_t offset);
  // fdatasync(2) of an open file: its bytes and its size reach the disk (its times may not).
  virtual int Sync(int fd, const std::string& path);
  // Starts sending to the disk what was written to the open file (from offset, size bytes; 0:
  // to its end) and returns without waiting: several files' bytes then travel together, and a
  // Sync after it has less left to wait for. It promises nothing: only Sync makes the bytes
  // durable. 0, or -1 with errno set (a failure here is seen again by the Sync that follows).
  virtual int StartSync(int fd, const std::string& path, std::int64_t offset, std::int64_t size);
  // The folder's entries (a file created, renamed or removed there) reach the disk.
  virtual int SyncFolder(const std::string& folder);
  virtual int Truncate(int fd, const std::string& path, std::int64_t size);
  // The size in bytes of an open file.
  virtual int Size(int fd, std::int64_t& size);
  // rename(2): in one step, the new name replacing any file it named.
  virtual int Rename(const std::string& from, const std::string& to);
  // The same, refused (EEXIST) when the new name is taken; EINVAL or ENOSYS where the file system
  // cannot refuse in the same step.
  virtual int RenameNoReplace(const std::string& from, const std::string& to);
  virtual int Unlink(const std::string& path);
  // True when every record or block must be written by a call of its own (a layer that stops
  // its caller between two writes): the service then never gathers neighbouring units.
  virtual bool OneUnitPerWrite() const { return false; }
  // True when the layer may be called from several threads at once: the service then writes and
  // syncs several files together. A layer of a test counts or cuts the calls it sees in their
  // order, so a layer derived from this one is called from one thread at a time unless it says
  // otherwise.
  virtual bool ManyThreads() const { return typeid(*this) == typeid(FileLayer); }
};

// The layer in force.
FileLayer& Files();
// The same, kept alive for as long as the caller holds it (work done on another thread while
// the layer in force may change).
std::shared_ptr<FileLayer> FilesInForce();
// Puts a layer in force (nullptr: the POSIX one) and returns the one it replaces.
std::shared_ptr<FileLayer> SetFileLayer(std::shared_ptr<FileLayer> layer);

}  // namespace ky
