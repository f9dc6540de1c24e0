// Case-insensitive resolution of paths and the identity of a file for the channel table.
#include "platform/records/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/file_names.h"
#include "platform/base/object.h"

namespace ky::records {

namespace {

// The folders found by resolutions while held: spelling up to the component -> resolved path.
struct Folders {
  std::mutex lock;
  int held = 0;
  std::unordered_map<std::string, std::string> found;
};
Folders& Remembered() {
  static Folders f;
  return f;
}

// At most this many folders are remembered; beyond, they are forgotten and found again.
constexpr std::size_t kFoldersRemembered = 256;

}  // namespace

void HoldResolvedFolders(bool hold) {
  Folders& f = Remembered();
  std::lock_guard<std::mutex> g(f.lock);
  f.held += hold ? 1 : -1;
  if (f.held <= 0) {
    f.held = 0;
    f.found.clear();
  }
}

void ForgetResolvedFolders() {
  Folders& f = Remembered();
  std::lock_guard<std::mutex> g(f.lock);
  f.found.clear();
}

std::string Resolve(std::string_view path) {
  const std::string p = PathSlashes(path);
  if (p.empty()) return p;
  std::string out = p[0] == '/' ? "/" : "";
  bool searching = true;  // false once a component is missing: nothing below it exists
  std::size_t i = p[0] == '/' ? 1 : 0;
  Folders& folders = Remembered();
  std::unique_lock<std::mutex> g(folders.lock);
  // Only absolute paths: a relative one depends on the working folder.
  const bool held = folders.held > 0 && p[0] == '/';
  if (!held) g.unlock();
  // The longest folder of the path remembered: the resolution goes on below it.
  if (held) {
    for (std::size_t j = p.rfind('/'); j != std::string::npos && j >= i; j = p.rfind('/', j - 1)) {
      if (auto it = folders.found.find(p.substr(0, j)); it != folders.found.end()) {
        out = it->second + '/';
        i = j + 1;
        break;
      }
      if (j == 0) break;
    }
  }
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
        // A folder found (a component with more below it) is remembered while held.
        if (held && searching && j < p.size()) {
          if (folders.found.size() >= kFoldersRemembered) folders.found.clear();
          folders.found.emplace(p.substr(0, j), candidate);
        }
      }
      out = candidate;
      if (j < p.size()) out += '/';
    }
    i = j + 1;
  }
  return out;
}

std::string PathKey(std::string_view path) { return KeyOfResolved(Resolve(path)); }

std::string KeyOfResolved(const std::string& resolved) {
  std::filesystem::path abs = std::filesystem::absolute(std::filesystem::path(resolved));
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
