// The block reader: bytes read behind those not yet handed, a line handed as a view of them when
// it lies there whole, its start kept apart only when it is longer than what it keeps.
#include "platform/base/block_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/base/FileLayer.h"

namespace ky {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Where the first line end of p[0, n) lies, or kNone. A CR is looked for only before the first
// LF, by windows of a few lines, so that a text of LF alone is not searched to its end for a CR
// at each line (nor a text of CR alone for an LF).
std::size_t FindEnd(const char* p, std::size_t n, BlockReader::Ends ends) {
  if (ends != BlockReader::Ends::AnyCr) {
    const void* lf = std::memchr(p, '\n', n);
    return lf == nullptr ? kNone : static_cast<std::size_t>(static_cast<const char*>(lf) - p);
  }
  constexpr std::size_t kWindow = 512;
  for (std::size_t a = 0; a < n; a += kWindow) {
    const std::size_t w = std::min(kWindow, n - a);
    const void* lf = std::memchr(p + a, '\n', w);
    const std::size_t upTo =
        lf == nullptr ? w : static_cast<std::size_t>(static_cast<const char*>(lf) - (p + a));
    const void* cr = std::memchr(p + a, '\r', upTo);
    if (cr != nullptr) return static_cast<std::size_t>(static_cast<const char*>(cr) - p);
    if (lf != nullptr) return a + upTo;
  }
  return kNone;
}

}  // namespace

BlockReader::BlockReader(int fd, std::size_t block)
    : fd_(fd), layer_(false), block_(std::max<std::size_t>(1, block)) {}

BlockReader::BlockReader(int fd, std::string path, std::size_t block)
    : fd_(fd), path_(std::move(path)), layer_(true), block_(std::max<std::size_t>(1, block)) {}

bool BlockReader::Fill(std::size_t room) {
  if (eof_ || error_ != 0) return false;
  if (next_ > 0) {
    std::memmove(buf_.data(), buf_.data() + next_, end_ - next_);
    at_ += next_;
    end_ -= next_;
    next_ = 0;
  }
  // What is read goes into the room left behind the bytes held; the buffer grows, by a block at
  // least, only when that room is smaller than asked (a line longer than half a block in hand).
  if (buf_.size() - end_ < room) buf_.resize(end_ + std::max(room, block_));
  for (;;) {
    const std::size_t free = buf_.size() - end_;
    const std::uint64_t offset = at_ + end_;
    const ssize_t n = layer_ ? Files().ReadAt(fd_, path_, buf_.data() + end_, free,
                                              static_cast<std::int64_t>(offset))
                             : ::pread(fd_, buf_.data() + end_, free, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = errno != 0 ? errno : EIO;
      return false;
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    end_ += static_cast<std::size_t>(n);
    return true;
  }
}

void BlockReader::Need(std::size_t n) {
  while (Available() < n && Fill(n - Available())) {
  }
}

bool BlockReader::NextLine(Line& line, Ends ends, std::size_t keep) {
  kept_.clear();
  if (afterCr_) {
    // The end of the line handed last: an LF, or a CR LF, after its CR.
    afterCr_ = false;
    Need(2);
    if (Available() >= 1 && buf_[next_] == '\n') {
      next_ += 1;
    } else if (Available() >= 2 && buf_[next_] == '\r' && buf_[next_ + 1] == '\n') {
      next_ += 2;
    }
  }
  if (error_ != 0) return false;
  line.start = at_ + next_;
  std::uint64_t passed = 0;  // bytes of the line passed over once kept_ holds its start
  char last = '\0';          // the last of them
  std::size_t searched = 0;  // bytes from next_ known to hold no line end
  std::string_view raw;      // the line's bytes still held
  char end = '\0';           // the byte that ended it ('\0': the end of the file)
  for (;;) {
    const char* b = buf_.data() + next_;
    const std::size_t n = Available();
    const std::size_t e = FindEnd(b + searched, n - searched, ends);
    if (e != kNone) {
      raw = std::string_view(b, searched + e);
      end = b[searched + e];
      next_ += searched + e + 1;
      break;
    }
    if (keep != kWhole && (passed > 0 || n > keep)) {
      // Longer than what is kept: its start is put aside, the rest only counted.
      if (passed == 0) kept_.assign(b, keep);
      passed += n;
      if (n > 0) last = b[n - 1];
      next_ = end_;
      searched = 0;
    } else {
      searched = n;
    }
    if (!Fill(std::max<std::size_t>(1, block_ / 2))) {
      if (error_ != 0) return false;
      if (Available() == 0 && passed == 0) return false;  // no byte after the last line end
      raw = std::string_view(buf_.data() + next_, Available());
      next_ = end_;
      break;
    }
  }
  std::string_view text = raw;
  std::uint64_t length = raw.size();
  if (!raw.empty()) last = raw.back();
  if (passed > 0) {
    text = kept_;
    length += passed;
  }
  if (ends == Ends::CrLf && length > 0 && last == '\r') {
    --length;
    if (text.size() > length) text.remove_suffix(1);
  }
  if (text.size() > keep) text = text.substr(0, keep);
  if (ends == Ends::AnyCr && end == '\r') afterCr_ = true;
  line.text = text;
  line.length = length;
  return true;
}

bool BlockReader::NextBytes(std::size_t size, std::string_view& bytes) {
  afterCr_ = false;
  kept_.clear();
  Need(size);
  if (error_ != 0) return false;
  const std::size_t n = std::min(size, Available());
  if (n == 0) return false;
  bytes = std::string_view(buf_.data() + next_, n);
  next_ += n;
  return true;
}

bool BlockReader::ReadToEnd() {
  afterCr_ = false;
  next_ = end_;
  while (Fill(1)) next_ = end_;
  return error_ == 0;
}

void BlockReader::Seek(std::uint64_t offset) {
  afterCr_ = false;
  kept_.clear();
  if (offset >= at_ && offset < at_ + end_) {
    next_ = static_cast<std::size_t>(offset - at_);
    return;
  }
  at_ = offset;
  next_ = end_ = 0;
  eof_ = false;
}

}  // namespace ky
