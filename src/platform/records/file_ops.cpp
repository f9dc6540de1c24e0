// Files and folders as the programs see them: existence, listings, copies, renames, deletions,
// all with names resolved case-insensitively inside their folder.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/base/FileLayer.h"
#include "platform/base/cp1252.h"
#include "platform/base/file_names.h"
#include "platform/base/safe_files.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/records/channels.h"
#include "platform/records/paths.h"
#include "platform/records/system_calls.h"

namespace ky {

using records::ChannelTable;
using records::FlushMode;

namespace {

// One match of Matching, with the stat taken while listing: the detailed ListeFichiers gets size
// and date from it without asking the disk again, and the copy opens the file by `path`.
struct Entry {
  std::string name;
  std::string path;
  struct stat st;
};

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// Regular files of a folder matching a mask (a plain name matches itself in any case),
// sorted by name without case.
std::vector<Entry> Matching(const std::string& maskPath) {
  std::string folder, mask;
  SplitPath(maskPath, folder, mask);
  folder = records::Resolve(folder);
  std::vector<Entry> out;
  // A path that ends in a separator leaves no mask, which selects nothing rather than the whole
  // folder.
  if (mask.empty()) return out;
  // A folder that cannot be opened gives an empty result, so callers cannot tell it from a folder
  // without a match.
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == ".." || !MatchNameMask(mask, name)) continue;
      Entry en{name, JoinPath(folder, name), {}};
      // stat follows links, so a link to a regular file is listed with its target's size and date;
      // an entry that vanished since readdir is skipped.
      if (::stat(en.path.c_str(), &en.st) == 0 && S_ISREG(en.st.st_mode)) out.push_back(en);
    }
    ::closedir(d);
  }
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
    const std::string fa = FoldName(a.name), fb = FoldName(b.name);
    // Two names that differ only in case, such as "A.txt" and "a.txt", fold to the same text;
    // comparing their bytes then keeps the order the same from one call to the next.
    return fa != fb ? fa < fb : a.name < b.name;
  });
  return out;
}

bool IsDir(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies one file to a target path through a temporary file in the target's folder, renamed
// over the target once complete. Returns false when anything failed; nothing is left behind.
bool CopyOne(const std::string& source, const std::string& target) {
  FileLayer& files = Files();
  int in = OpenRegular(source, O_RDONLY);
  if (in < 0) return false;
  std::string tmpl;
  int out = CreateTempBeside(target, tmpl);
  if (out < 0) {
    files.Close(in);
    return false;
  }
  bool ok = true;
  try {
    std::vector<char> buf(1 << 16);
    std::int64_t offset = 0;
    for (;;) {
      ssize_t n = files.ReadAt(in, source, buf.data(), buf.size(), offset);
      // An interrupted read moved nothing: the same offset is tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ok = false;
        break;
      }
      if (n == 0) break;
      records::WriteAllFd(out, target, offset, buf.data(), static_cast<std::size_t>(n));
      offset += n;
    }
    // The bytes must be on the disk before the rename, or a stop could leave the target's name on
    // an incomplete file.
    if (ok && files.Sync(out, target) != 0) ok = false;
  } catch (const KyError&) {
    ok = false;
  }
  files.Close(in);
  // A late write error may show up only at close, so it cancels the rename too.
  if (files.Close(out) != 0) ok = false;
  // Both names are in one folder, so the rename swaps the file in one step: readers find the old
  // target or the full copy.
  if (ok && files.Rename(tmpl, target) != 0) ok = false;
  if (!ok) {
    ::unlink(tmpl.c_str());
    return false;
  }
  // A descriptor opened before the rename still refers to the old file, hence the detach of the
  // target's channel.
  ChannelTable::Get().Detach(records::PathKey(target));
  return true;
}

// Pads with a zero to two digits, 7 giving "07"; the buffer has room for the longest int, sign
// included.
std::string TwoDigits(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

}  // namespace

bool RecordFileService::ExisteFichier(const std::string& Chemin) const {
  if (Chemin.empty()) return false;
  struct stat st;
  return ::stat(records::Resolve(Chemin).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RecordFileService::ExisteRep(const std::string& Rep) const {
  if (Rep.empty()) return false;
  return IsDir(records::Resolve(Rep));
}

// Cuts at the last dot, provided it lies in the last part of the path: "a/b.tar.gz" gives
// "a/b.tar", while "dir.v2/file" is returned whole because its dot (3) comes before its slash (6).
std::string RecordFileService::NomSansExt(const std::string& Nom) {
  const std::size_t slash = Nom.find_last_of("/\\");
  const std::size_t dot = Nom.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return Nom;
  return Nom.substr(0, dot);
}

std::string RecordFileService::ListeFichiers(const std::string& Masque, std::int32_t) const {
  ChannelTable::Get().FlushAll(FlushMode::Durable);  // the files as the update left them
  std::string list = "[";
  for (const Entry& e : Matching(Masque)) {
    // A size above 1 means a name already follows the opening bracket; with no match the result is
    // "[]".
    if (list.size() > 1) list += ',';
    list += EscapeListText(e.name);
  }
  return list + "]";
}

// Builds one inner list per file, [name,dd/mm/yyyy,size,hh:mm:ss], in local time with the size in
// bytes.
void RecordFileService::ListeFichiers(const std::string& Masque, std::string& Liste, bool) const {
  ChannelTable::Get().FlushAll(FlushMode::Durable);  // sizes and dates as the update left them
  std::string list = "[";
  for (const Entry& e : Matching(Masque)) {
    std::tm tm{};
    const std::time_t t = e.st.st_mtime;
    ::localtime_r(&t, &tm);
    // tm_mon counts from 0 and tm_year from 1900: mday 5, mon 2, year 124 give "05/03/2024".
    const std::string date = TwoDigits(tm.tm_mday) + "/" + TwoDigits(tm.tm_mon + 1) + "/" +
                             std::to_string(tm.tm_year + 1900);
    const std::string time =
        TwoDigits(tm.tm_hour) + ":" + TwoDigits(tm.tm_min) + ":" + TwoDigits(tm.tm_sec);
    if (list.size() > 1) list += ',';
    list += '[';
    list += EscapeListText(e.name);
    list += ',';
    list += date;
    list += ',';
    list += std::to_string(static_cast<long long>(e.st.st_size));
    list += ',';
    list += time;
    list += ']';
  }
  // Assigned only at the end, so an exception on the way leaves the caller's list as it was.
  Liste = list + "]";
}

bool RecordFileService::CopieFichier(const std::string& Source, const std::string& Cible) {
  std::string folder, name;
  SplitPath(Source, folder, name);
  bool ok = false;
  return CopieFichier(folder, name, Cible, ok);
}

bool RecordFileService::CopieFichier(const std::string& Rep, const std::string& Masque,
                                     const std::string& Cible, bool& Ok) {
  // Set first, so that each early return below reports a failure.
  Ok = false;
  try {
    ChannelTable::Get().FlushAll(FlushMode::Durable);  // a copy takes what the update wrote
  } catch (const KyError&) {
    return false;
  }
  const std::vector<Entry> files = Matching(JoinPath(PathSlashes(Rep), Masque));
  const std::string target = records::Resolve(Cible);
  // A trailing separator says a folder is meant, even when none is found under that name.
  const bool intoFolder =
      IsDir(target) || (!Cible.empty() && (Cible.back() == '/' || Cible.back() == '\\'));
  if (files.empty()) {
    Ok = HasWildcard(Masque);  // an empty selection copies nothing and fails nothing
    return Ok;
  }
  // Several files copied to one name would replace each other, leaving just the last.
  if (!intoFolder && files.size() != 1) return false;
  bool all = true;
  for (const Entry& e : files) {
    // Resolved again with the file's name, so that a copy already there in another case is
    // replaced rather than doubled.
    const std::string dest = intoFolder ? records::Resolve(JoinPath(target, e.name)) : target;
    // A failed copy does not stop the others; it only turns the final result to false.
    if (!CopyOne(e.path, dest)) all = false;
  }
  Ok = all;
  return all;
}

bool RecordFileService::SupRep(const std::string& Rep) {
  const std::string path = records::Resolve(Rep);
  if (Rep.empty() || !IsDir(path)) return false;
  ChannelTable::Get().FlushAll(FlushMode::Durable);
  // Normalizing first removes "..", so "/data/.." becomes "/" and is caught by the root test
  // below.
  const std::filesystem::path abs = std::filesystem::absolute(path).lexically_normal();
  if (abs == abs.root_path()) {
    throw KyError(kErrPathAccess, "Suppression du dossier racine refusée"_cp, "SupRep");
  }
  const std::string prefix = FoldName(abs.string());
  ChannelTable& table = ChannelTable::Get();
  // Keys are gathered first and detached afterwards, so the table is not changed while ForEach
  // walks it.
  std::vector<std::string> keys;
  table.ForEach([&](std::int16_t, records::Channel& ch) {
    // The added slash keeps neighbours out: the prefix "/d/a" matches "/d/a/x" but not "/d/ab/x".
    if (ch.key.rfind(prefix + "/", 0) == 0) keys.push_back(ch.key);
  });
  for (const auto& k : keys) table.Detach(k);
  records::ForgetResolvedFolders();
  std::error_code ec;
  // On an error part of the folder may already be gone, and the channels below it stay detached.
  std::filesystem::remove_all(abs, ec);
  if (ec) {
    throw KyError(kErrPathAccess,
                  "Impossible de supprimer le dossier " + path + " (" + ec.message() + ")",
                  "SupRep");
  }
  return true;
}

// Returns false when there is no such regular file, but throws when the file exists and cannot be
// deleted; its channel is detached only after the deletion succeeded.
bool RecordFileService::SupprimeFichier(const std::string& Chemin) {
  const std::string path = records::Resolve(Chemin);
  struct stat st;
  if (Chemin.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  ChannelTable::Get().FlushAll(FlushMode::Durable);
  const std::string key = records::PathKey(path);
  if (Files().Unlink(path) != 0) {
    records::ThrowIo("Impossible de supprimer le fichier ", path, errno);
  }
  ChannelTable::Get().Detach(key);
  return true;
}

void RecordFileService::RenommeFichier(const std::string& Ancien, const std::string& Nouveau) {
  const std::string from = records::Resolve(Ancien);
  struct stat a;
  if (Ancien.empty() || ::stat(from.c_str(), &a) != 0 || !S_ISREG(a.st_mode)) {
    throw KyError(kErrFileNotFound, "Fichier introuvable : " + Ancien, "RenommeFichier");
  }
  ChannelTable::Get().FlushAll(FlushMode::Durable);
  std::string folder, name;
  SplitPath(Nouveau, folder, name);
  records::CheckPlainName(name, "Nom de fichier");
  // Only the folder is resolved: the new name keeps the case the caller gave it.
  const std::string to = JoinPath(records::Resolve(folder), name);
  struct stat b;
  const std::string existing = records::Resolve(to);
  // The name is looked up in any case, but a hit on the same device and inode is the source
  // itself, so renaming "a.txt" to "A.txt" is allowed.
  if (::stat(existing.c_str(), &b) == 0 && !(a.st_dev == b.st_dev && a.st_ino == b.st_ino)) {
    throw KyError(kErrFileExists, "Le fichier existe déjà : "_cp + existing, "RenommeFichier");
  }
  const std::string oldKey = records::PathKey(from);
  if (Files().Rename(from, to) != 0) {
    records::ThrowIo("Impossible de renommer le fichier ", from, errno);
  }
  ChannelTable::Get().Move(oldKey, to);
}

// Unlike RenommeFichier, takes the place of an existing target instead of refusing it.
void RecordFileService::RemplaceFichier(const std::string& Source, const std::string& Cible) {
  ChannelTable::Get().FlushAll(
      FlushMode::Durable);  // both files as the update left them, before the rename
  const std::string from = records::Resolve(Source);
  struct stat a;
  if (Source.empty() || ::stat(from.c_str(), &a) != 0 || !S_ISREG(a.st_mode)) {
    throw KyError(kErrFileNotFound, "Fichier introuvable : " + Source, "RemplaceFichier");
  }
  std::string folder, name;
  SplitPath(Cible, folder, name);
  records::CheckPlainName(name, "Nom de fichier");
  // The name is resolved too, so a target stored as "DATA.TXT" is replaced when "data.txt" is
  // asked for, with its spelling on the disk kept.
  const std::string to = records::Resolve(JoinPath(records::Resolve(folder), name));
  if (Files().Rename(from, to) != 0) {
    records::ThrowIo("Impossible de remplacer le fichier ", to, errno);
  }
  ChannelTable& table = ChannelTable::Get();
  // Both channels go: the target's descriptor would point to the replaced file, and the source's
  // name no longer exists.
  table.Detach(records::PathKey(to));
  table.Detach(records::PathKey(from));
  // The rename itself reaches the disk with its folder.
  std::string dir, last;
  SplitPath(to, dir, last);
  Files().SyncFolder(dir);
}

// Gives an empty string when no channel has this number.
std::string RecordFileService::CheminFichier(std::int16_t C) const {
  const records::Channel* ch = ChannelTable::Get().Find(C);
  return ch ? ch->path : std::string();
}

}  // namespace ky
