// The process-wide channel table, path resolution and positioned I/O of the record-file service.
#include "platform/records/channels.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/base/cp1252.h"

namespace ky::records {

namespace {

constexpr long kErrBadChannel = 52;  // channel number that is not open
constexpr long kErrIo = 57;          // the disk refused a read or a write

}  // namespace

// ---- Block cache ----------------------------------------------------------------------------

const std::string* BlockCache::Find(std::int32_t block) {
  auto it = index_.find(block);
  if (it == index_.end()) return nullptr;
  lru_.splice(lru_.begin(), lru_, it->second);
  return &it->second->second;
}

void BlockCache::Put(std::int32_t block, const char* data, std::size_t size, std::size_t capacity) {
  if (capacity == 0) return;
  auto it = index_.find(block);
  if (it != index_.end()) {
    it->second->second.assign(data, size);
    lru_.splice(lru_.begin(), lru_, it->second);
    return;
  }
  lru_.emplace_front(block, std::string(data, size));
  index_[block] = lru_.begin();
  while (lru_.size() > capacity) {
    index_.erase(lru_.back().first);
    lru_.pop_back();
  }
}

void BlockCache::Erase(std::int32_t block) {
  auto it = index_.find(block);
  if (it == index_.end()) return;
  lru_.erase(it->second);
  index_.erase(it);
}

void BlockCache::Clear() {
  ++ChannelTable::Get().generation;
  lru_.clear();
  index_.clear();
}

// ---- Channel table --------------------------------------------------------------------------

ChannelTable& ChannelTable::Get() {
  static ChannelTable table;
  return table;
}

Channel* ChannelTable::Find(std::int16_t c) {
  if (c <= 0 || static_cast<std::size_t>(c) >= slots_.size()) return nullptr;
  return slots_[c].get();
}

Channel& ChannelTable::At(std::int16_t c, std::string_view who) {
  Channel* ch = Find(c);
  if (ch == nullptr) {
    throw KyError(kErrBadChannel, "Canal de fichier non ouvert : " + std::to_string(c),
                  std::string(who));
  }
  return *ch;
}

std::int16_t ChannelTable::FindKey(const std::string& key) const {
  auto it = byKey_.find(key);
  return it == byKey_.end() ? 0 : it->second;
}

std::int16_t ChannelTable::Add(std::unique_ptr<Channel> ch) {
  ++declarations;
  const bool index = ch->kind == Kind::Index;
  const int first = index ? kFirstIndexChannel : kFirstDataChannel;
  const int last = index ? kLastIndexChannel : INT16_MAX;
  for (int c = first; c <= last; ++c) {
    if (static_cast<std::size_t>(c) >= slots_.size()) slots_.resize(c + 1);
    if (!slots_[c]) {
      if (!ch->key.empty()) byKey_[ch->key] = static_cast<std::int16_t>(c);
      slots_[c] = std::move(ch);
      return static_cast<std::int16_t>(c);
    }
  }
  throw KyError(kErrBadChannel,
                index ? "Trop de fichiers d'index ouverts" : "Trop de fichiers ouverts",
                "RecordFileService");
}

void ChannelTable::Flush(Channel& ch) {
  if (ch.dirty.empty()) return;
  EnsureOpen(ch, "Ecriture");
  std::vector<std::int32_t> order;
  order.reserve(ch.dirty.size());
  if (ch.kind == Kind::Index) {
    struct stat st;
    const std::int64_t size = ::fstat(ch.fd, &st) == 0 ? st.st_size : 0;
    const auto onDisk = static_cast<std::int32_t>(size / ch.unit);
    for (const auto& [e, b] : ch.dirty) {
      if (e > onDisk) order.push_back(e);
    }
    for (const auto& [e, b] : ch.dirty) {
      if (e <= onDisk && e != 1) order.push_back(e);
    }
    if (ch.dirty.count(1) != 0 && onDisk >= 1) order.push_back(1);
  } else {
    for (const auto& [e, b] : ch.dirty) order.push_back(e);
  }
  const std::size_t unit = static_cast<std::size_t>(ch.unit);
  const bool cached = cacheBlocks != 0 && ch.kind == Kind::Index;
  for (std::int32_t e : order) {
    auto it = ch.dirty.find(e);
    WriteAt(ch, static_cast<std::int64_t>(e - 1) * ch.unit, it->second.data(), unit);
    ++ch.stats.writes;
    if (cached) ch.cache.Put(e, it->second.data(), unit, cacheBlocks);
    ch.dirty.erase(it);
    --dirtyUnits;
  }
}

void ChannelTable::FlushAll() {
  for (Kind kind : {Kind::Data, Kind::Index}) {
    for (auto& s : slots_) {
      if (s && s->kind == kind) Flush(*s);
    }
  }
}

void ChannelTable::DropDirty(Channel& ch) {
  ++generation;
  dirtyUnits -= ch.dirty.size();
  ch.dirty.clear();
}

void ChannelTable::Close(std::int16_t c) {
  Channel* ch = Find(c);
  if (ch == nullptr) return;
  // What the channel holds back goes to its file first; when the disk refuses, the channel is
  // closed all the same and the failure is reported.
  std::string flushError;
  try {
    Flush(*ch);
  } catch (const KyError& e) {
    flushError = e.Description();
  }
  DropDirty(*ch);
  ++declarations;
  std::unique_ptr<Channel> owned = std::move(slots_[c]);
  if (!owned->key.empty()) {
    auto it = byKey_.find(owned->key);
    if (it != byKey_.end() && it->second == c) byKey_.erase(it);
  }
  int err = 0;
  if (owned->fd >= 0) {
    if (::close(owned->fd) != 0 && owned->kind == Kind::TextOut) err = errno;
    owned->fd = -1;
  }
  if (!flushError.empty()) throw KyError(kErrIo, flushError, "RecordFileService");
  if (err != 0) ThrowIo("Erreur d'écriture sur "_cp, owned->path, err);
}

void ChannelTable::CloseAll() {
  // Every channel is closed even when one of them fails; the first failure is reported.
  std::string first;
  try {
    FlushAll();  // data files before index files
  } catch (const KyError& e) {
    first = e.Description();
  }
  for (std::size_t c = 0; c < slots_.size(); ++c) {
    if (!slots_[c]) continue;
    try {
      Close(static_cast<std::int16_t>(c));
    } catch (const KyError& e) {
      if (first.empty()) first = e.Description();
    }
  }
  slots_.clear();
  byKey_.clear();
  ++declarations;
  if (!first.empty()) throw KyError(kErrIo, first, "FermeTout");
}

int ChannelTable::OpenCount() const {
  int n = 0;
  for (const auto& s : slots_) n += s ? 1 : 0;
  return n;
}

void ChannelTable::Detach(const std::string& key) {
  for (auto& s : slots_) {
    if (!s || s->key != key || s->fd < 0) continue;
    if (s->kind != Kind::Data && s->kind != Kind::Index) continue;
    // The file is gone or replaced: what was held back for it went with it, as a write to
    // the old file would have.
    DropDirty(*s);
    ::close(s->fd);
    s->fd = -1;
    s->detached = true;
    s->cache.Clear();
  }
}

void ChannelTable::Move(const std::string& oldKey, const std::string& newPath) {
  ++declarations;
  const std::string newKey = PathKey(newPath);
  for (std::size_t c = 0; c < slots_.size(); ++c) {
    auto& s = slots_[c];
    if (!s || s->key != oldKey) continue;
    s->path = newPath;
    s->key = newKey;
    byKey_.erase(oldKey);
    byKey_[newKey] = static_cast<std::int16_t>(c);
  }
}

int OpenReadWrite(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) ThrowIo("Impossible d'ouvrir le fichier ", path, errno);
  return fd;
}

void EnsureOpen(Channel& ch, std::string_view who) {
  if (ch.fd >= 0) return;
  if (!ch.detached) {
    throw KyError(kErrBadChannel, "Fichier non ouvert : " + ch.path, std::string(who));
  }
  ch.path = Resolve(ch.path);
  ch.fd = OpenReadWrite(ch.path);
  ch.detached = false;
}

bool StillSameFile(const Channel& ch) {
  if (ch.fd < 0) return false;
  struct stat a, b;
  if (::fstat(ch.fd, &a) != 0 || ::stat(Resolve(ch.path).c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// ---- Paths ----------------------------------------------------------------------------------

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

// ---- Positioned I/O -------------------------------------------------------------------------

void ThrowIo(std::string_view what, const std::string& path, int err) {
  std::string text = std::string(what) + path;
  if (err != 0) text += " (" + std::string(std::strerror(err)) + ")";
  throw KyError(kErrIo, text, "RecordFileService");
}

std::size_t ReadAt(Channel& ch, std::int64_t offset, char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(ch.fd, data + done, size - done, offset + static_cast<std::int64_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowIo("Erreur de lecture sur ", ch.path, errno);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void WriteAllFd(int fd, const std::string& path, std::int64_t offset, const char* data,
                std::size_t size) {
  auto& fault = ChannelTable::Get().writeFault;
  if (fault && fault(path, offset, size)) ThrowIo("Erreur d'écriture sur "_cp, path, EIO);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = offset < 0 ? ::write(fd, data + done, size - done)
                           : ::pwrite(fd, data + done, size - done,
                                      offset + static_cast<std::int64_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowIo("Erreur d'écriture sur "_cp, path, errno);
    }
    if (n == 0) ThrowIo("Erreur d'écriture sur "_cp, path, ENOSPC);
    done += static_cast<std::size_t>(n);
  }
}

void WriteAt(Channel& ch, std::int64_t offset, const char* data, std::size_t size) {
  WriteAllFd(ch.fd, ch.path, offset, data, size);
}

}  // namespace ky::records
