// Case-insensitive resolution of paths and the identity of a file for the channel table.
#include "platform/records/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/file_names.h"
#include "platform/base/object.h"

namespace ky::records {

std::string Resolve(std::string_view path) {
  const std::string p = PathSlashes(path);
  if (p.empty()) return p;
  std::string out = p[0] == '/' ? "/" : "";
  bool searching = true;  // false once a component is missing: nothing below it exists
  std::size_t i = p[0] == '/' ? 1 : 0;
  while (i <= p.size()) {
    std::size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string part = p.substr(i, j - i);
    if (!part.empty()) {
      std::string candidate = out + part;
      if (searching && part != "." && part != "..") {
        struct stat st;
        if (::lstat(candidate.c_str(), &st) != 0) {
          // Look for the same name in another case in the folder.
          const std::string folder = out.empty() ? "." : out;
          const std::string want = FoldName(part);
          bool found = false;
          if (DIR* d = ::opendir(folder.c_str())) {
            while (dirent* e = ::readdir(d)) {
              if (FoldName(e->d_name) == want) {
                candidate = out + e->d_name;
                found = true;
                break;
              }
            }
            ::closedir(d);
          }
          if (!found) searching = false;
        }
      }
      out = candidate;
      if (j < p.size()) out += '/';
    }
    i = j + 1;
  }
  return out;
}

std::string PathKey(std::string_view path) {
  std::string r = Resolve(path);
  std::filesystem::path abs = std::filesystem::absolute(std::filesystem::path(r));
  return FoldName(abs.lexically_normal().string());
}

void CheckPlainName(std::string_view name, std::string_view what) {
  const bool bad = name == "." || name == ".." || name.find('/') != std::string_view::npos ||
                   name.find('\\') != std::string_view::npos ||
                   name.find('\0') != std::string_view::npos;
  if (bad) {
    throw KyError(kErrBadArgument, std::string(what) + " refusé : \""_cp + std::string(name) + "\"",
                  "RecordFileService");
  }
}

}  // namespace ky::records
