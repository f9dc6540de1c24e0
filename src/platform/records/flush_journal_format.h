// What the writing of the update journal (flush_journal.cpp) and its replay after a stop
// (flush_recovery.cpp) share: the segment header's marks and sizes, the little-endian numbers, the
// check, and what identifies a file. flush_journal.cpp describes the file byte by byte.
#pragma once

#include <libdeflate.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/records/system_calls.h"

namespace ky::records::jnl {

inline constexpr char kMagic[8] = {'K', 'Y', 'J', 'N', 'L', 'S', 'G', '3'};
// The layouts before: files named by absolute paths, no first bytes ("KYJNLSG2"); and before
// units past the files' ends were left out, no sizes segments, and no size, runs and check in a
// file's description ("KYJNLSEG").
inline constexpr char kMagicPaths[8] = {'K', 'Y', 'J', 'N', 'L', 'S', 'G', '2'};
inline constexpr char kMagicBefore[8] = {'K', 'Y', 'J', 'N', 'L', 'S', 'E', 'G'};
enum Layout { kLayoutBefore, kLayoutPaths, kLayoutNames };
inline constexpr std::size_t kHeader = 32;
// The first bytes of a file that a segment keeps to know it again.
inline constexpr std::size_t kIdentityBytes = 32;
inline constexpr std::size_t kStage = std::size_t{1} << 20;  // bytes gathered before each write

inline void Put(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::uint64_t Get(const char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

// The CRC-32 of zip and gzip (zlib's crc32), computed by libdeflate, which uses the processor's
// carry-less multiplication where it has one: a flush checks every byte it journals.
inline std::uint32_t Crc(std::uint32_t crc, const char* data, std::size_t size) {
  return ::libdeflate_crc32(crc, data, size);
}

struct Fd {
  int fd = -1;
  ~Fd() { CloseFd(fd); }
};

enum SegmentKind : std::uint32_t { kSpill = 0, kCommit = 1, kSizes = 2 };

// The folder of a path.
std::string FolderOf(const std::string& path);
// What identifies a file as a segment finds it on the disk: its size (8 bytes), the count of its
// first bytes kept (1 byte) and those bytes. A file that does not exist has size 0. `fd`: a
// descriptor open on it, or -1.
std::string Identity(int fd, const std::string& path);
// The journal goes, and its folder says so on the disk: it is never replayed again.
void Remove(const std::string& path);

}  // namespace ky::records::jnl
