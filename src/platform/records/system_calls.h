// The record-file service's I/O on its channels, through the file layer in force: whole
// transfers or KyError naming the file.
#pragma once

#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/channels.h"

namespace ky::records {

[[noreturn]] void ThrowIo(std::string_view what, const std::string& path, int err);

// Reads up to size bytes at offset; returns the count read (short at the end of the file).
std::size_t ReadAt(Channel& ch, std::int64_t offset, char* data, std::size_t size);
void WriteAt(Channel& ch, std::int64_t offset, const char* data, std::size_t size);
// The parts one after the other from offset, in as few writes as the system allows (the parts
// are advanced past what was written).
void WriteAt(Channel& ch, std::int64_t offset, std::vector<iovec>& parts);
// Writes to a descriptor that is not a channel (copies), through the same layer and errors.
void WriteAllFd(int fd, const std::string& path, std::int64_t offset, const char* data,
                std::size_t size);
// The file's size in bytes, from its descriptor.
std::int64_t FileSize(int fd, const std::string& path);

// Opens (creating when missing) the file of a data or index channel for reading and writing.
int OpenReadWrite(const std::string& path);
void CloseFd(int& fd);
// Closes the descriptor it holds when it goes out of scope (-1 holds nothing).
struct FdCloser {
  int fd = -1;
  FdCloser() = default;
  explicit FdCloser(int held) : fd(held) {}
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  ~FdCloser() { CloseFd(fd); }
};
// Reopens a detached channel; raises KyError when the channel has no open file.
void EnsureOpen(Channel& ch, std::string_view who);
// True when the descriptor is still the file found at the channel's path.
bool StillSameFile(const Channel& ch);

}  // namespace ky::records
