// The write-fault hook of the tests, as a file layer: the hook sees every write (with its
// offset and size), every sync of a file (offset -2, size 0) and every rename (the new name,
// offset -3, size 0) before it is made; returning true makes it fail as a disk error would.
// The journal of the updates' flushes is written through the same layer: the hook sees its
// writes too, and a spill that goes to the journal can be cut like any other write.
#include <cerrno>

#include "platform/base/FileLayer.h"
#include "platform/records/RecordFileService.h"

namespace ky {

namespace {

class WriteFaultLayer : public FileLayer {
 public:
  explicit WriteFaultLayer(RecordFileService::WriteFault fault) : fault_(std::move(fault)) {}

  ssize_t WriteAt(int fd, const std::string& path, const char* data, std::size_t size,
                  std::int64_t offset) override {
    if (Refused(path, offset, size)) return -1;
    return FileLayer::WriteAt(fd, path, data, size, offset);
  }
  ssize_t WriteVAt(int fd, const std::string& path, const iovec* parts, int count,
                   std::int64_t offset) override {
    std::size_t size = 0;
    for (int i = 0; i < count; ++i) size += parts[i].iov_len;
    if (Refused(path, offset, size)) return -1;
    return FileLayer::WriteVAt(fd, path, parts, count, offset);
  }
  int Sync(int fd, const std::string& path) override {
    if (Refused(path, -2, 0)) return -1;
    return FileLayer::Sync(fd, path);
  }
  int Rename(const std::string& from, const std::string& to) override {
    if (Refused(to, -3, 0)) return -1;
    return FileLayer::Rename(from, to);
  }
  // The hook may stop its caller between any two writes.
  bool OneUnitPerWrite() const override { return true; }

 private:
  bool Refused(const std::string& path, std::int64_t offset, std::size_t size) {
    if (!fault_(path, offset, size)) return false;
    errno = EIO;
    return true;
  }
  RecordFileService::WriteFault fault_;
};

}  // namespace

void RecordFileService::SetWriteFault(WriteFault fault) {
  SetFileLayer(fault ? std::make_shared<WriteFaultLayer>(std::move(fault)) : nullptr);
}

}  // namespace ky
