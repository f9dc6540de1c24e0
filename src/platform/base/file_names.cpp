/*
 * Tests names against masks and cuts, joins and tidies paths as plain strings, without looking at
 * the disk. SplitPath passes its path through PathSlashes first; JoinPath and
 * WithoutTrailingSeparators take theirs as given.
 */
#include "platform/base/file_names.h"

#include "platform/base/object.h"

namespace ky {

bool MatchNameMask(std::string_view mask, std::string_view name, MaskExtension ext) {
  const std::string m = FoldName(mask), n = FoldName(name);
  if (ext == MaskExtension::Optional && m == "*.*") return true;
  std::size_t mi = 0, ni = 0, star = std::string::npos, back = 0;
  while (ni < n.size()) {
    if (mi < m.size() && (m[mi] == '?' || m[mi] == n[ni])) {
      ++mi;
      ++ni;
    } else if (mi < m.size() && m[mi] == '*') {
      star = mi++;
      back = ni;
    } else if (star != std::string::npos) {
      // The last star takes one character more and matching resumes after it: "*ab" on "aab" fails
      // at the second a, then succeeds with the star holding the first.
      mi = star + 1;
      ni = ++back;
    } else {
      return false;
    }
  }
  while (mi < m.size() && m[mi] == '*') ++mi;
  // "01*.*" on "01ABC" ends with the star holding "ABC" and ".*" left over, which is accepted
  // here.
  if (ext == MaskExtension::Optional && mi + 2 == m.size() && m[mi] == '.' && m[mi + 1] == '*') {
    mi = m.size();
  }
  return mi == m.size();
}

std::string PathSlashes(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '\\') c = '/';
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  return out;
}

void SplitPath(const std::string& path, std::string& folder, std::string& last) {
  const std::string p = PathSlashes(path);
  const std::size_t slash = p.rfind('/');
  if (slash == std::string::npos) {
    folder = ".";
    last = p;
  } else {
    // A slash at 0 is the root and stays: "/a" gives "/" and "a".
    folder = p.substr(0, slash == 0 ? 1 : slash);
    last = p.substr(slash + 1);
  }
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder == ".") return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string WithoutTrailingSeparators(std::string_view path) {
  std::size_t n = path.size();
  while (n > 1 && (path[n - 1] == '/' || path[n - 1] == '\\')) --n;
  return std::string(path.substr(0, n));
}

}  // namespace ky
