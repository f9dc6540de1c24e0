// A file read a block at a time at offsets and cut into lines, or into records of a fixed size,
// wherever its blocks happen to end: however large the file, the reader holds a block and the
// line in hand (a line may be kept only in part, its whole length still told).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace ky {

class BlockReader {
 public:
  static constexpr std::size_t kBlock = std::size_t{64} << 10;
  static constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();

  // How a line ends. The last line of a file may have no end; bytes after the last end are a
  // line, nothing after it is none.
  enum class Ends {
    Lf,    // at LF; the line keeps every other byte, a CR before the LF included
    CrLf,  // at LF, a CR before it (or last in a file without an end) taken off the line
    AnyCr  // at LF, CR LF, CR alone or CR CR LF, as some programs write their lines
  };

  struct Line {
    std::string_view text;     // the line without its end (its first `keep` bytes at most),
                               // valid until the reader's next call
    std::uint64_t start = 0;   // where it begins in the file
    std::uint64_t length = 0;  // its whole length, without its end
    bool Whole() const { return text.size() == length; }
  };

  // Reads the open file fd (not closed here) with pread(2), from its start.
  explicit BlockReader(int fd, std::size_t block = kBlock);
  // The same through the file layer in force, the file named `path` there (a test's layer may
  // fail or shorten those reads).
  BlockReader(int fd, std::string path, std::size_t block = kBlock);
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  // The next line, its first `keep` bytes kept; false at the end of the file, or when a read
  // failed (Error() then says why).
  bool NextLine(Line& line, Ends ends = Ends::Lf, std::size_t keep = kWhole);
  // The next `size` bytes (a record of that size; fewer only at the end of the file), valid
  // until the next call; false at the end of the file or when a read failed.
  bool NextBytes(std::size_t size, std::string_view& bytes);
  // Reads everything left without cutting it, to learn whether the file reads to its end;
  // false when a read failed.
  bool ReadToEnd();
  // The next read begins at `offset`; the block held is kept when it holds that byte.
  void Seek(std::uint64_t offset);

  // The errno of the read that failed; 0 while none did.
  int Error() const { return error_; }
  // The bytes held now: the block read and what is kept of the line in hand.
  std::size_t Held() const { return buf_.capacity() + kept_.capacity(); }

 private:
  // Reads at least one more byte behind what is held, the bytes already taken dropped first,
  // into a room of `room` bytes at least; false at the end of the file or on a failed read.
  bool Fill(std::size_t room);
  // At least `n` bytes held from the next one, unless the file ends or a read fails first.
  void Need(std::size_t n);
  std::size_t Available() const { return end_ - next_; }

  int fd_;
  std::string path_;
  bool layer_;
  std::size_t block_;
  std::string buf_;       // bytes of the file from `at_`
  std::uint64_t at_ = 0;  // where buf_ begins in the file
  std::size_t next_ = 0;  // the next byte to hand in buf_
  std::size_t end_ = 0;   // the bytes of buf_ read
  std::string kept_;      // the start of a line longer than what it keeps
  bool eof_ = false;
  bool afterCr_ = false;  // the last line ended at a CR: an LF or CR LF after it goes with it
  int error_ = 0;
};

}  // namespace ky
