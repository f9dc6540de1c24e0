// Names and paths of the zip service: masks, case-insensitive resolution, entry name checks.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/zip/zip_internal.h"

namespace ky::zip {

namespace {
// Decides which names the zip service accepts and finds them on disk. Resolve first gives a path
// the spelling the disk uses, then FilesMatching lists a folder's regular files through a mask;
// NameProblem screens names on their own, without looking at the disk. The fault hook is one
// object for the whole process, set by SetFault and asked by Faulted.
ZipService::Fault& TheFault() {
  static ZipService::Fault fault;
  return fault;
}
}  // namespace

bool MatchMask(std::string_view mask, std::string_view name) {
  return MatchNameMask(mask, name, MaskExtension::Optional);
}

namespace {

// Device names a Windows share reads as devices, with or without an extension ("COM1.Dat").
bool ReservedDevice(std::string_view name) {
  // Cut at the first point, so "com1.tar.gz" is judged as "COM1"; a name without a point is taken
  // whole.
  std::string base = TrimBlanksEnd(name.substr(0, name.find('.')));
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  // Exactly four characters: "LPT9" is reserved, "COM0" and "COM10" are not.
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
         base[3] >= '1' && base[3] <= '9';
}

}  // namespace

std::string NameProblem(std::string_view name) {
  if (name.empty()) return "nom vide";
  if (name == "." || name == "..") return "nom de dossier";
  // Unsigned, because an accented letter above 0x7F could be negative as a plain char and be
  // refused as a control character.
  for (unsigned char c : name) {
    if (c == '/' || c == '\\') return "chemin de dossier";
    if (c == ':') return "lecteur";
    if (c < 0x20 || c == 0x7F) return "caractère de contrôle"_cp;
    if (c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*') {
      return "caractère interdit"_cp;
    }
  }
  if (name.find("..") != std::string_view::npos) return "\"..\" dans le nom";
  if (name.front() == '.') return "nom caché"_cp;
  // A share drops a final point or blank: "01Pc.Dat." would replace "01Pc.Dat".
  if (name.back() == '.' || name.back() == ' ') return "point ou blanc final";
  if (ReservedDevice(name)) return "nom de périphérique réservé"_cp;
  return {};
}

std::string Resolve(std::string_view path) {
  // Names are written on disk in UTF-8.
  const std::string p = NomDisque(PathSlashes(path));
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
      // The exact spelling wins; the folder is searched only when it is absent, so "Tva.Dat" is
      // not mistaken for a "TVA.DAT" beside it.
      if (part != "." && part != ".." &&
          ::stat(JoinPath(folder, part).c_str(), &st) != 0) {  // not there as spelled
        if (DIR* d = ::opendir(folder.c_str())) {
          const std::string folded = FoldName(part);
          while (dirent* e = ::readdir(d)) {
            // With several spellings on disk, the first one readdir returns is taken, and its
            // order is not defined.
            if (FoldName(e->d_name) == folded) {
              part = e->d_name;
              break;
            }
          }
          ::closedir(d);
        }
      }
      out = out.empty() ? part : JoinPath(out, part);
    }
    if (j == p.size()) break;
    i = j + 1;
  }
  // Empty parts are skipped above, so "a/b/" arrives here as "a/b" and gets its final slash back.
  if (!p.empty() && p.back() == '/' && !out.empty() && out.back() != '/') out += '/';
  return out;
}

std::vector<std::string> FilesMatching(const std::string& folder, std::string_view mask) {
  std::vector<std::string> out;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == ".." || !MatchMask(mask, name)) continue;
      if (IsRegularFile(JoinPath(folder, name))) out.push_back(name);
    }
    ::closedir(d);
  }
  // readdir gives no fixed order; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  // lstat, unlike the stat of IsDirectory, does not follow a link: a linked folder is accepted, a
  // linked file is not.
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Faulted(std::string_view step, const std::string& file) {
  // Tested first because calling an empty std::function throws.
  return TheFault() && TheFault()(step, file);
}

void Fail(const std::string& message) { throw KyError(kErrZip, message, "ZipService"); }

std::string ErrnoText(int err) { return Utf8ToCp1252(std::strerror(err)); }

}  // namespace ky::zip

namespace ky {
void ZipService::SetFault(Fault fault) { zip::TheFault() = std::move(fault); }
}  // namespace ky
