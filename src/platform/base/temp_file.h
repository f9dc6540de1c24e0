// A temporary file of the process: created on the first write in the temporary folder, without
// a name on the disk (it disappears when closed, also when the process is killed), written and
// read at offsets. Long reports keep there what would otherwise grow in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace ky {

class TempFile {
 public:
  TempFile() = default;
  // Created in `folder` rather than the temporary folder (a copy of a company's file kept beside
  // it, on its disk).
  explicit TempFile(std::string folder) : folder_(std::move(folder)) {}
  ~TempFile();
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Appends bytes; returns the offset they were written at. A failure is a KyError (57).
  std::uint64_t Append(const void* data, std::size_t size);
  void WriteAt(std::uint64_t offset, const void* data, std::size_t size);
  // Reads exactly `size` bytes; a short read is a KyError (57).
  void ReadAt(std::uint64_t offset, void* data, std::size_t size) const;
  // The KyError (57) of a read of such a file that failed with errno `err`, for a reader of its
  // descriptor.
  [[noreturn]] static void ReadFailed(int err);
  std::uint64_t Size() const { return size_; }
  // Empties the file (it keeps its descriptor).
  void Clear();
  // Gives the file back.
  void Close();

  // Creates the file now; false, with errno set, when it cannot be.
  bool Create();
  // Appends bytes; false, with errno set, when they cannot all be written.
  bool TryAppend(const void* data, std::size_t size);
  // Where it is created, and its descriptor (-1 until created), to read it at offsets.
  std::string Folder() const;
  int Descriptor() const { return fd_; }

 private:
  void Open();
  std::string folder_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// Bytes of records written one after the other, and read back in the same order.
class ByteWriter {
 public:
  void U8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void I16(std::int16_t v) { Raw(&v, sizeof v); }
  void I32(std::int32_t v) { Raw(&v, sizeof v); }
  void U32(std::uint32_t v) { Raw(&v, sizeof v); }
  void Text(const std::string& s) {
    U32(static_cast<std::uint32_t>(s.size()));
    out_.append(s);
  }
  void Raw(const void* p, std::size_t n) { out_.append(static_cast<const char*>(p), n); }
  const std::string& Bytes() const { return out_; }
  void Clear() { out_.clear(); }

 private:
  std::string out_;
};

class ByteReader {
 public:
  explicit ByteReader(const std::string& in) : in_(in) {}
  std::uint8_t U8();
  std::int16_t I16() { return Get<std::int16_t>(); }
  std::int32_t I32() { return Get<std::int32_t>(); }
  std::uint32_t U32() { return Get<std::uint32_t>(); }
  std::string Text();
  void Raw(void* p, std::size_t n);

 private:
  template <typename T>
  T Get() {
    T v{};
    Raw(&v, sizeof v);
    return v;
  }
  const std::string& in_;
  std::size_t at_ = 0;
};

}  // namespace ky
