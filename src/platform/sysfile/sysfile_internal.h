// Private helpers of the system-file service: whole-file reads, atomic replacement, appends,
// advisory locks, day numbers, and the process-wide state of the service.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ky::sysfile {

// Error numbers raised by the service.
inline constexpr long kErrBadFormat = 321;  // a file of the service is damaged
inline constexpr long kErrBadValue = 5;     // a value the service cannot store

// The whole file, or nothing when it does not exist. Raises KyError 75 when it exists but cannot
// be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// A company code: two characters of [0-9A-Z], the only names a company folder may have.
bool ValidCode(std::string_view code);

// Replaces the file with `data`: written to a temporary file of the same folder, synced, renamed
// over the old file, and the folder synced. The folder is created when missing. On failure the old
// file is untouched, the temporary file removed, and KyError 75 raised.
void WriteFileAtomic(const std::string& path, std::string_view data);

// Appends `line` (which must end with "\n") in one write, then syncs. Raises KyError 75.
void AppendToFile(const std::string& path, std::string_view line);

// Removes a file; a missing file is not an error. Raises KyError 75 on any other failure.
void RemoveFile(const std::string& path);

// An exclusive advisory lock (flock) on `path` (created when missing), held for the object's life,
// so that workstations sharing the folder change the company records one at a time.
class FileLock {
 public:
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

// Day number of a "DD/MM/YYYY" date (days since 30/12/1899), or nothing when the text is no valid
// date. The empty text (or blanks) gives 0.
std::optional<std::int32_t> DayNumber(std::string_view date);

// The number at the start of a text, "." or "," as decimal point, 0 when there is none; the whole
// number is the nearest one, halves going to the even neighbour.
float ParseSingle(const std::string& text);
std::int32_t ParseLong(const std::string& text);

// Test hook: called with the path just before a temporary file is renamed over it.
void SetBeforeRenameHook(std::function<void(const std::string& path)> hook);

// The process-wide state of the service.
struct State {
  bool params_loaded = false;
  std::string params_path;  // the KYWin.dat the parameters were loaded from
  std::optional<std::int32_t> pending_removal;
  std::int32_t last_no = 0;
  int depth = 0;
  std::string mark_path;        // written by the outermost start notice of this process
  bool mark_was_there = false;  // that file was already there (left by a run that stopped)
};
State& GetState();

}  // namespace ky::sysfile
