// File names and paths as the suite writes them: "\" or "/" as separators, masks with "*" and
// "?", letters compared without case.
#pragma once

#include <string>
#include <string_view>

namespace ky {

// How a mask ending in ".*" reads: as "any extension" only, or also as "no extension at all"
// ("01*.*" then takes "01ABC", as the backup masks always did).
enum class MaskExtension { Required, Optional };

// "*" any run of characters, "?" one character; letters compare without case.
bool MatchNameMask(std::string_view mask, std::string_view name,
                   MaskExtension ext = MaskExtension::Required);

// "\" becomes "/", repeated separators collapse.
std::string PathSlashes(std::string_view path);
// Folder and last component of a path ("." for a bare name).
void SplitPath(const std::string& path, std::string& folder, std::string& last);
// A name inside a folder ("." or an empty folder gives the bare name).
std::string JoinPath(const std::string& folder, const std::string& name);
// Without the separators ("/" or "\") at its end; a path of separators alone keeps its first,
// the root: "a//" -> "a", "/" -> "/", "" -> "".
std::string WithoutTrailingSeparators(std::string_view path);

}  // namespace ky
