// The company in-use marker "@" + code + ".txt" in the data folder: its path and its release.
// Only codes of two characters 0-9 / A-Z ever reach a file name, so that a code holding "/" or
// ".." cannot name a file outside the data folder.
#include <filesystem>
#include <system_error>

#include "company/KyEnt.h"
#include "shared/context/KyDec.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// The marker as it exists on disk: the exact name first, else a name differing only in case
// (the files were made on a case-insensitive disk). Empty when there is none.
fs::path ExistingMarker(const std::string& path) {
  std::error_code ec;
  fs::path p(path);
  if (fs::is_regular_file(p, ec)) return p;
  fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  const std::string name = p.filename().string();
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (SameNameIgnoringCase(it->path().filename().string(), name) && it->is_regular_file(ec)) {
      return it->path();
    }
  }
  return {};
}

}  // namespace

std::string KyEnt::CodeSansFin(std::string_view c) {
  std::size_t n = c.size();
  while (n > 0 && static_cast<unsigned char>(c[n - 1]) <= 32) --n;
  return std::string(c.substr(0, n));
}

bool KyEnt::CodeValide(std::string_view code) {
  if (code.size() != 2) return false;
  for (char ch : code) {
    if (!((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z'))) return false;
  }
  return true;
}

std::string KyEnt::CheminMarqueur(std::string_view code) {
  if (!CodeValide(code)) return {};
  std::string dir = KyDec().DirFich();
  if (!dir.empty() && dir.back() == '\\') dir.back() = '/';
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + "@" + std::string(code) + ".txt";
}

void KyEnt::DeBlocage(const std::string& c) {
  try {
    const std::string code = CodeSansFin(c);
    if (code != CodeSansFin(KyDec().Cp())) return;
    const std::string path = CheminMarqueur(code);
    if (path.empty()) return;
    fs::path marker = ExistingMarker(path);
    if (marker.empty()) return;
    std::error_code ec;
    fs::remove(marker, ec);  // a marker that cannot be removed stays; the release says nothing
  } catch (...) {
    // The release runs on the anomaly road: it must never fail.
  }
}

}  // namespace ky
