// The temporary file: O_TMPFILE where the file system has it, else a named file removed at once.
#include "platform/base/temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/run_sort.h"

namespace ky {
namespace {

// Holds scratch data in a file that keeps no name once created, so it vanishes when its descriptor
// is closed, and decodes values from a byte buffer. The file is made on the first write: Append
// and WriteAt throw when that fails, while TryAppend returns false. size_ marks the end of the
// data, where both appends write. Clear empties the file but keeps the descriptor; Close gives it
// up, and a later write starts a new file.
[[noreturn]] void Fail(const std::string& what, int err) {
  throw KyError(kErrDeviceIo, what + " : " + std::strerror(err), "FichierTemporaire");
}

}  // namespace

std::string TempFile::Folder() const {
  if (!folder_.empty()) return folder_;
  const char* t = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  return t != nullptr && *t != '\0' ? std::string(t) : std::string("/tmp");
}

TempFile::~TempFile() { Close(); }

// The source is left with descriptor -1, so its destructor does not close the file now held here.
TempFile::TempFile(TempFile&& other) noexcept
    : folder_(std::move(other.folder_)),
      fd_(std::exchange(other.fd_, -1)),
      size_(std::exchange(other.size_, 0)) {}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
  // Without this test a self-assignment would close its own file and lose the data.
  if (this != &other) {
    Close();
    folder_ = std::move(other.folder_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

bool TempFile::Create() {
  if (fd_ >= 0) return true;
  const std::string folder = Folder();
#ifdef O_TMPFILE
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ >= 0) return true;
#endif
  // A file system without unnamed files: a name of our own, removed at once.
  std::string name = folder + (!folder.empty() && folder.back() == '/' ? "" : "/") + "ky-XXXXXX";
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  // errno is left as mkostemp set it; Open reads it for its message.
  if (fd_ < 0) return false;
  ::unlink(name.c_str());
  return true;
}

void TempFile::Open() {
  if (!Create()) {
    const int err = errno;
    Fail("Impossible de créer un fichier temporaire dans "_cp + Folder(), err);
  }
}

bool TempFile::TryAppend(const void* data, std::size_t size) {
  if (!Create()) return false;
  const char* p = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd_, p + done, size - done, static_cast<off_t>(size_ + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // Raised only after the whole block is written: a failed call leaves size_ alone, and the next
  // append overwrites the partial bytes.
  size_ += size;
  return true;
}

std::uint64_t TempFile::Append(const void* data, std::size_t size) {
  const std::uint64_t at = size_;
  WriteAt(at, data, size);
  return at;
}

void TempFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
  Open();
  const char* p = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd_, p + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Ecriture impossible dans un fichier temporaire"_cp, errno);
    }
    done += static_cast<std::size_t>(n);
  }
  // Rewriting inside the data never shrinks it: with size_ at 100, 10 bytes at 20 leave 100, and
  // 10 bytes at 95 give 105.
  if (offset + size > size_) size_ = offset + size;
}

void TempFile::ReadAt(std::uint64_t offset, void* data, std::size_t size) const {
  char* p = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n =
        fd_ < 0 ? 0 : ::pread(fd_, p + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // Reading past the end, or before any file exists, gives 0 bytes and is reported as EIO; a
    // request for 0 bytes never gets here.
    if (n <= 0) ReadFailed(n < 0 ? errno : EIO);
    done += static_cast<std::size_t>(n);
  }
}

void TempFile::ReadFailed(int err) { Fail("Lecture impossible dans un fichier temporaire", err); }

void TempFile::Clear() {
  if (fd_ >= 0 && size_ > 0 && ::ftruncate(fd_, 0) != 0) {
    Fail("Ecriture impossible dans un fichier temporaire"_cp, errno);
  }
  size_ = 0;
}

void TempFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

void RunSortDamaged() {
  throw KyError(kErrDeviceIo, "Fichier temporaire endommagé"_cp, "FichierTemporaire");
}

std::uint8_t ByteReader::U8() {
  std::uint8_t v = 0;
  Raw(&v, 1);
  return v;
}

std::string ByteReader::Text() {
  // A text is a 32-bit byte count followed by that many bytes, with no terminator; a count of 0
  // gives an empty string.
  const std::uint32_t n = U32();
  std::string s(n, '\0');
  Raw(s.data(), n);
  return s;
}

void ByteReader::Raw(void* p, std::size_t n) {
  if (at_ + n > in_.size()) {
    throw KyError(kErrDeviceIo, "Fichier temporaire endommagé"_cp, "FichierTemporaire");
  }
  std::memcpy(p, in_.data() + at_, n);
  at_ += n;
}

}  // namespace ky
