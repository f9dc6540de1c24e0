// A file layer for tests, POSIX underneath: it counts the calls it sees and, as the test asks,
// fails the n-th read of a file, cuts after k changes of the disk (the process killed, as a
// crash would; every later change failing, as a disk gone; or the caller stopped by an
// exception), or returns short reads. Installed for the length of a scope.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/FileLayer.h"

namespace ky::testing {

class FaultyFiles : public FileLayer {
 public:
  enum class Cut { Kill, Fail, Throw, FailOnce };
  struct Stopped {};  // thrown by Cut::Throw

  // The n-th read (from 1) of a file whose path holds `part` fails with EIO; 0: none.
  void FailRead(int n, std::string part = {}) {
    failRead_ = n;
    readPart_ = std::move(part);
    reads_ = 0;
  }
  // After k changes of files whose path holds `part` (writes, syncs of files and folders,
  // renames, removals, truncations), the next one does not happen: Kill ends the process with
  // SIGKILL, Fail makes it and every later change fail with EIO, FailOnce makes it alone fail
  // with EIO (a fault that passes), Throw throws Stopped. k < 0: no cut.
  void CutAfter(int k, Cut how, std::string part = {}) {
    cutAfter_ = k;
    how_ = how;
    cutPart_ = std::move(part);
    changes_ = 0;
  }
  // Every read returns at most n bytes (0: as much as asked).
  void ShortReads(std::size_t n) { shortReads_ = n; }
  // Syncs of files and folders are counted and may be cut as any change, but do not wait for the
  // disk: a process killed leaves what it wrote in the system's cache, so a kill test sees the
  // same files, in less time.
  void SkipSyncs(bool skip) { skipSyncs_ = skip; }

  // What was seen since the layer was made: reads (count and bytes asked) and changes.
  struct Seen {
    int reads = 0;
    std::size_t readBytes = 0;
    int writes = 0, syncs = 0, renames = 0, startedSyncs = 0;
    std::vector<std::string> changed;  // the path of each change, in order
  };
  const Seen& seen() const { return seen_; }
  void Forget() { seen_ = {}; }

  ssize_t ReadAt(int fd, const std::string& path, char* data, std::size_t size,
                 std::int64_t offset) override {
    ++seen_.reads;
    seen_.readBytes += size;
    if (failRead_ > 0 && Holds(path, readPart_) && ++reads_ == failRead_) {
      errno = EIO;
      return -1;
    }
    if (shortReads_ != 0 && size > shortReads_) size = shortReads_;
    return FileLayer::ReadAt(fd, path, data, size, offset);
  }
  ssize_t WriteAt(int fd, const std::string& path, const char* data, std::size_t size,
                  std::int64_t offset) override {
    if (!Change(path)) return -1;
    ++seen_.writes;
    return FileLayer::WriteAt(fd, path, data, size, offset);
  }
  ssize_t WriteVAt(int fd, const std::string& path, const iovec* parts, int count,
                   std::int64_t offset) override {
    if (!Change(path)) return -1;
    ++seen_.writes;
    return FileLayer::WriteVAt(fd, path, parts, count, offset);
  }
  int Sync(int fd, const std::string& path) override {
    if (!Change(path)) return -1;
    ++seen_.syncs;
    return skipSyncs_ ? 0 : FileLayer::Sync(fd, path);
  }
  // Only starts the disk on what was written: no change of its own, never cut.
  int StartSync(int fd, const std::string& path, std::int64_t offset, std::int64_t size) override {
    ++seen_.startedSyncs;
    return skipSyncs_ ? 0 : FileLayer::StartSync(fd, path, offset, size);
  }
  int Rename(const std::string& from, const std::string& to) override {
    if (!Change(to)) return -1;
    ++seen_.renames;
    return FileLayer::Rename(from, to);
  }
  int Unlink(const std::string& path) override {
    if (!Change(path)) return -1;
    return FileLayer::Unlink(path);
  }
  int Truncate(int fd, const std::string& path, std::int64_t size) override {
    if (!Change(path)) return -1;
    return FileLayer::Truncate(fd, path, size);
  }
  int SyncFolder(const std::string& folder) override {
    if (!Change(folder)) return -1;
    return skipSyncs_ ? 0 : FileLayer::SyncFolder(folder);
  }
  // A cut falls between any two records or blocks.
  bool OneUnitPerWrite() const override { return cutAfter_ >= 0; }

 private:
  static bool Holds(const std::string& path, const std::string& part) {
    return part.empty() || path.find(part) != std::string::npos;
  }
  // False (errno set) when the change must not happen.
  bool Change(const std::string& path) {
    if (cutAfter_ < 0 || !Holds(path, cutPart_)) {
      seen_.changed.push_back(path);
      return true;
    }
    if (changes_ < cutAfter_) {
      ++changes_;
      seen_.changed.push_back(path);
      return true;
    }
    switch (how_) {
      case Cut::Kill:
        ::kill(::getpid(), SIGKILL);
        break;
      case Cut::Throw:
        throw Stopped{};
      case Cut::FailOnce:
        cutAfter_ = -1;
        break;
      case Cut::Fail:
        break;
    }
    errno = EIO;
    return false;
  }

  int failRead_ = 0, reads_ = 0;
  std::string readPart_;
  int cutAfter_ = -1, changes_ = 0;
  Cut how_ = Cut::Fail;
  std::string cutPart_;
  std::size_t shortReads_ = 0;
  bool skipSyncs_ = false;
  Seen seen_;
};

// The layer in force for the length of a scope; the one before it comes back at the end.
class ScopedFiles {
 public:
  ScopedFiles() : layer_(std::make_shared<FaultyFiles>()), before_(SetFileLayer(layer_)) {}
  ~ScopedFiles() { SetFileLayer(before_); }
  ScopedFiles(const ScopedFiles&) = delete;
  ScopedFiles& operator=(const ScopedFiles&) = delete;
  FaultyFiles* operator->() { return layer_.get(); }
  FaultyFiles& operator*() { return *layer_; }

 private:
  std::shared_ptr<FaultyFiles> layer_;
  std::shared_ptr<FileLayer> before_;
};

}  // namespace ky::testing
