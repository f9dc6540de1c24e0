// Names and paths of the zip service: masks, case-insensitive resolution, entry name checks.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/base/cp1252.h"
#include "platform/zip/zip_internal.h"

namespace ky::zip {

namespace {
ZipService::Fault& TheFault() {
  static ZipService::Fault fault;
  return fault;
}
}  // namespace

bool MatchMask(std::string_view mask, std::string_view name) {
  const std::string m = FoldName(mask), n = FoldName(name);
  if (m == "*.*") return true;
  std::size_t mi = 0, ni = 0, star = std::string::npos, back = 0;
  while (ni < n.size()) {
    if (mi < m.size() && (m[mi] == '?' || m[mi] == n[ni])) {
      ++mi;
      ++ni;
    } else if (mi < m.size() && m[mi] == '*') {
      star = mi++;
      back = ni;
    } else if (star != std::string::npos) {
      mi = star + 1;
      ni = ++back;
    } else {
      return false;
    }
  }
  while (mi < m.size() && m[mi] == '*') ++mi;
  // "01*.*" also takes "01ABC", as the suite's masks always did.
  if (mi + 2 == m.size() && m[mi] == '.' && m[mi + 1] == '*') mi = m.size();
  return mi == m.size();
}

std::string NameProblem(std::string_view name) {
  if (name.empty()) return "nom vide";
  if (name == "." || name == "..") return "nom de dossier";
  for (unsigned char c : name) {
    if (c == '/' || c == '\\') return "chemin de dossier";
    if (c == ':') return "lecteur";
    if (c < 0x20 || c == 0x7F) return "caractère de contrôle"_cp;
  }
  if (name.find("..") != std::string_view::npos) return "\"..\" dans le nom";
  return {};
}

std::string Slashes(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '\\') c = '/';
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  return out;
}

std::string Resolve(std::string_view path) {
  const std::string p = Slashes(path);
  std::string out;
  std::size_t i = 0;
  if (!p.empty() && p[0] == '/') {
    out = "/";
    i = 1;
  }
  while (i <= p.size()) {
    std::size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string part = p.substr(i, j - i);
    if (!part.empty()) {
      const std::string folder = out.empty() ? "." : out;
      struct stat st;
      if (part != "." && part != ".." &&
          ::stat(Join(folder, part).c_str(), &st) != 0) {  // not there as spelled
        if (DIR* d = ::opendir(folder.c_str())) {
          const std::string folded = FoldName(part);
          while (dirent* e = ::readdir(d)) {
            if (FoldName(e->d_name) == folded) {
              part = e->d_name;
              break;
            }
          }
          ::closedir(d);
        }
      }
      out = out.empty() ? part : Join(out, part);
    }
    if (j == p.size()) break;
    i = j + 1;
  }
  if (!p.empty() && p.back() == '/' && !out.empty() && out.back() != '/') out += '/';
  return out;
}

void SplitPath(const std::string& path, std::string& folder, std::string& last) {
  const std::string p = Slashes(path);
  const std::size_t slash = p.rfind('/');
  if (slash == std::string::npos) {
    folder = ".";
    last = p;
  } else {
    folder = p.substr(0, slash == 0 ? 1 : slash);
    last = p.substr(slash + 1);
  }
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder == ".") return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::vector<std::string> FilesMatching(const std::string& folder, std::string_view mask) {
  std::vector<std::string> out;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == ".." || !MatchMask(mask, name)) continue;
      if (IsRegularFile(Join(folder, name))) out.push_back(name);
    }
    ::closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Faulted(std::string_view step, const std::string& file) {
  return TheFault() && TheFault()(step, file);
}

void Fail(const std::string& message) { throw KyError(kErrZip, message, "ZipService"); }

std::string ErrnoText(int err) { return Utf8ToCp1252(std::strerror(err)); }

}  // namespace ky::zip

namespace ky {
void ZipService::SetFault(Fault fault) { zip::TheFault() = std::move(fault); }
}  // namespace ky
