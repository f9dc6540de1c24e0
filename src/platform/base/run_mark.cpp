// Marks of runs, and the names of the files that drive a resumption.
#include "platform/base/run_mark.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/base/safe_files.h"

namespace ky {

namespace {

// Draws, writes and checks the marks that tie a recovery file to the run that made it, and
// recognises and splits such files. NewRunMark gives the text that WriteRunMark puts in place and
// RunMarkMatches later compares. Folders left with nothing but a mark are cleared by
// RemoveFoldersHoldingOnlyTheirMark. Names are compared without regard to case for ASCII letters
// only.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  const std::string_view tail = text.substr(text.size() - end.size());
  for (std::size_t i = 0; i < end.size(); ++i)
    if (Lower(tail[i]) != Lower(end[i])) return false;
  return true;
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
  if (part.size() > text.size()) return false;
  // Tries each place where `part` could end, by testing the text cut there; an empty `part` is
  // found in any text.
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
    if (EndsWithNoCase(text.substr(0, i + part.size()), part)) return true;
  return false;
}

int SyncFolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  // The slash is kept so that a file at the root, "/x", gives "/" and not an empty name.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int r = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return r;
}

}  // namespace

std::string NewRunMark() {
  std::array<unsigned char, 16> bytes{};
  std::size_t got = 0;
  while (got < bytes.size()) {
    // getrandom may be interrupted or give fewer bytes than asked, so the loop goes on from what
    // it has.
    const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  std::string mark;
  mark.reserve(32);
  static constexpr char kHex[] = "0123456789abcdef";
  for (unsigned char b : bytes) {
    // High half first: the byte 0xAF becomes "af", and 16 bytes make 32 digits.
    mark.push_back(kHex[b >> 4]);
    mark.push_back(kHex[b & 15]);
  }
  return mark;
}

bool IsRunMark(std::string_view text) {
  if (text.size() != 32) return false;
  // Upper-case digits are refused, since NewRunMark writes only lower case.
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

int WriteRunMark(const std::string& path, const std::string& mark) {
  std::string temp;
  const int fd = CreateTempBeside(path, temp);
  if (fd < 0) return errno;
  const std::string text = mark + "\n";
  std::size_t done = 0;
  int err = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // The content is synced before the rename, so that after a stop `path` does not name a file
  // whose bytes never reached the disk.
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return err;
  }
  // An error from here comes after the rename: the mark is already at `path`, but its folder entry
  // may not survive a stop.
  return SyncFolderOf(path);
}

bool RunMarkMatches(const std::string& path, const std::string& mark) {
  // Checked first, so that an empty `mark` cannot match an empty file.
  if (!IsRunMark(mark)) return false;
  std::string bytes;
  if (!ReadRegular(path, bytes, 256)) return false;
  while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
  return bytes == mark;
}

void RemoveFoldersHoldingOnlyTheirMark(const std::string& parent, const std::string& prefix,
                                       const std::string& markName) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const auto& folder : fs::directory_iterator(parent, ec)) {
    const std::string name = folder.path().filename().string();
    std::error_code ec2;
    // Every name starts with an empty prefix, so an empty one is made to select nothing.
    if (name.rfind(prefix, 0) != 0 || prefix.empty()) continue;
    // symlink_status looks at the link itself, so a link to a folder is not taken for a folder.
    if (!fs::is_directory(fs::symlink_status(folder.path(), ec2))) continue;
    std::vector<fs::path> own;
    bool onlyMark = true;
    for (const auto& e : fs::directory_iterator(folder.path(), ec2)) {
      const std::string n = e.path().filename().string();
      const bool temp = n.rfind("." + markName + ".", 0) == 0;
      std::error_code ec3;
      if ((n != markName && !temp) || !fs::is_regular_file(fs::symlink_status(e.path(), ec3))) {
        onlyMark = false;
        break;
      }
      own.push_back(e.path());
    }
    // A listing that failed proves nothing about the content, so the folder stays.
    if (ec2 || !onlyMark) continue;
    for (const fs::path& f : own) fs::remove(f, ec2);
    // remove takes a folder only when it is empty, so a file added since the listing keeps it in
    // place.
    fs::remove(folder.path(), ec2);
  }
}

bool IsRecoveryFileName(std::string_view name) {
  // Both separators are cut, so "Data\Compta.JNL" is judged as "Compta.JNL" and matches ".Jnl".
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name = name.substr(slash + 1);
  return EndsWithNoCase(name, ".Jnl") || ContainsNoCase(name, ".Jnl.") ||
         ContainsNoCase(name, "IntegCKy") || EndsWithNoCase(name, "OuvImo.txt") ||
         EndsWithNoCase(name, ".ouv") || EndsWithNoCase(name, ".Marque");
}

std::string UnreadableRecoveryCause(int err) {
  // ELOOP is what opening a link with O_NOFOLLOW reports.
  return err == ELOOP || err == EINVAL ? "Lien ou Fichier Spécial"_cp : "Fichier Illisible"_cp;
}

std::vector<std::string> RecoveryFileLines(std::string_view text) {
  std::vector<std::string> lines;
  // Stops at the end of the text, so a final line feed adds no empty line: "a\r\n\nb\n" gives "a",
  // "" and "b", and an empty text gives no lines.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace ky
