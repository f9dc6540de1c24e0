// Inside of the zip service: paths resolved without case, the fault hook and the errors.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/file_names.h"
#include "platform/zip/ZipService.h"

namespace ky::zip {

// Each component of the path matched case-insensitively against its folder's entries; the
// components that match nothing keep their spelling.
std::string Resolve(std::string_view path);
// Regular files of a folder (names as on disk) whose name matches the mask.
std::vector<std::string> FilesMatching(const std::string& folder, std::string_view mask);
bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);

// Whether a file name is a temporary of a backup: "<name>.Zip.tmp", or libzip's own
// "<name>.Zip.tmp.XXXXXX" (any case).
bool IsBackupTemporary(std::string_view name);
// Removes from `folder` every temporary a backup cut short left there (a link at such a name is
// removed, never followed); the number removed.
int RemoveBackupTemporaries(const std::string& folder);

// True when the test hook makes this step fail.
bool Faulted(std::string_view step, const std::string& file);

[[noreturn]] void Fail(const std::string& message);
// The system's text of an errno value, in the suite's encoding.
std::string ErrnoText(int err);

}  // namespace ky::zip
