// The process-wide channel table, path resolution and positioned I/O of the record-file service.
#include "platform/records/channels.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include "platform/base/cp1252.h"

namespace ky::records {

// ---- Slot tables ----------------------------------------------------------------------------

void SlotTable::Place(std::int32_t unit, std::uint32_t slot) {
  const auto u = static_cast<std::size_t>(static_cast<std::uint32_t>(unit));
  if (u < kDirect) {
    if (u >= direct_.size()) {
      direct_.resize(std::min(kDirect, std::max(u + 1, 2 * direct_.size())), 0u);
    }
    direct_[u] = slot + 1;
    return;
  }
  if (2 * (hashed_ + 1) > table_.size()) {
    std::vector<Entry> old(std::max<std::size_t>(table_.size() * 2, 64));
    old.swap(table_);
    for (const Entry& x : old) {
      if (x.slot != 0) PlaceHashed(x);
    }
  }
  PlaceHashed(Entry{unit, slot + 1});
  ++hashed_;
}

void SlotTable::PlaceHashed(Entry x) {
  const std::size_t mask = table_.size() - 1;
  std::size_t h = Home(x.unit);
  while (table_[h].slot != 0) h = (h + 1) & mask;
  table_[h] = x;
}

void SlotTable::RemoveAt(std::size_t pos) {
  if (pos < kDirect) {
    direct_[pos] = 0;
    return;
  }
  --hashed_;
  // The entries after the hole that cannot be found without it move back into it.
  const std::size_t mask = table_.size() - 1;
  std::size_t i = pos - kDirect;
  table_[i] = Entry{};
  for (std::size_t j = (i + 1) & mask; table_[j].slot != 0; j = (j + 1) & mask) {
    const std::size_t k = Home(table_[j].unit);
    const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
    if (stays) continue;
    table_[i] = table_[j];
    table_[j] = Entry{};
    i = j;
  }
}

// ---- Block cache ----------------------------------------------------------------------------

void BlockCache::Reset(std::size_t size) {
  unit_ = size;
  used_ = live_ = held_ = hand_ = 0;
  misses_ = 0;
  last_ = 0;
  lastStale_ = false;
  chunks_.clear();
  blockOf_.clear();
  flags_.clear();
  freeSlots_.clear();
  table_.Clear();
}

std::uint32_t BlockCache::NewSlot(std::int32_t block) {
  std::uint32_t s = 0;
  if (!freeSlots_.empty()) {
    s = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    s = static_cast<std::uint32_t>(used_++);
    if (s / kChunk >= chunks_.size())
      chunks_.push_back(std::make_unique_for_overwrite<char[]>(kChunk * unit_));
    if (blockOf_.size() < used_) {
      const std::size_t n = std::max<std::size_t>(used_, blockOf_.size() * 2);
      blockOf_.resize(n, 0);
      flags_.resize(n, 0);
    }
  }
  blockOf_[s] = block;
  flags_[s] = 0;
  table_.Place(block, s);
  ++live_;
  return s;
}

void BlockCache::Release(std::uint32_t s) {
  table_.RemoveAt(table_.Position(blockOf_[s]));
  if ((flags_[s] & kHeld) != 0) {
    --held_;
    if (blockOf_[s] == last_) lastStale_ = true;
  }
  blockOf_[s] = 0;
  flags_[s] = 0;
  freeSlots_.push_back(s);
  --live_;
}

void BlockCache::Trim(std::size_t capacity) {
  // The hand passes over free slots and units held back; there is a clean unit to take while
  // more are kept than the capacity.
  while (live_ - held_ > capacity) {
    if (hand_ >= used_) hand_ = 0;
    const std::uint32_t s = static_cast<std::uint32_t>(hand_++);
    if (blockOf_[s] == 0 || (flags_[s] & kHeld) != 0) continue;
    if ((flags_[s] & kReferenced) != 0) {
      flags_[s] &= static_cast<std::uint8_t>(~kReferenced);
      continue;
    }
    Release(s);
  }
}

void BlockCache::Put(std::int32_t block, const char* data, std::size_t size, std::size_t capacity,
                     bool cold) {
  if (block == 0) return;
  if (size != unit_) {
    if (held_ != 0) return;  // never two unit sizes on one channel
    Reset(size);
  }
  std::uint32_t s = 0;
  if (const std::size_t pos = Position(block); pos != SlotTable::kNone) {
    s = table_.SlotAt(pos);
    if ((flags_[s] & kHeld) != 0) return;  // the held-back copy is newer
  } else {
    if (capacity == 0) return;
    s = NewSlot(block);
  }
  std::memcpy(Slot(s), data, size);
  flags_[s] &= static_cast<std::uint8_t>(~kChecked);
  if (cold) {
    flags_[s] &= static_cast<std::uint8_t>(~kReferenced);
  } else {
    flags_[s] |= kReferenced;
  }
  if (live_ - held_ > capacity) {
    // What was just put stays unless it came cold: the hand starts past it.
    if (!cold) flags_[s] |= kReferenced;
    Trim(capacity);
  }
}

char* BlockCache::Hold(std::int32_t block, std::size_t size, bool& added) {
  if (size != unit_) {
    // Units of another size (never two sizes on one channel, but a reused cache starts clean).
    Reset(size);
  }
  std::uint32_t s = 0;
  if (const std::size_t pos = Position(block); pos != SlotTable::kNone) {
    s = table_.SlotAt(pos);
  } else {
    s = NewSlot(block);
  }
  added = (flags_[s] & kHeld) == 0;
  flags_[s] &= static_cast<std::uint8_t>(~kChecked);  // the caller changes the bytes
  if (added) {
    flags_[s] |= kHeld;
    ++held_;
    if (!lastStale_) last_ = std::max(last_, block);
  }
  flags_[s] |= kReferenced;
  return Slot(s);
}

void BlockCache::Written(std::int32_t block, std::size_t capacity) {
  const std::size_t pos = Position(block);
  if (pos == SlotTable::kNone) return;
  const std::uint32_t s = table_.SlotAt(pos);
  if ((flags_[s] & kHeld) == 0) return;
  flags_[s] &= kChecked;  // clean, and cold; the bytes are those held back
  --held_;
  if (block == last_) lastStale_ = true;
  Trim(capacity);
}

void BlockCache::Erase(std::int32_t block) {
  const std::size_t pos = Position(block);
  if (pos != SlotTable::kNone) Release(table_.SlotAt(pos));
}

void BlockCache::Clear() {
  ++ChannelTable::Get().generation;
  misses_ = 0;
  if (live_ == held_) return;
  for (std::uint32_t s = 0; s < used_; ++s) {
    if (blockOf_[s] != 0 && (flags_[s] & kHeld) == 0) Release(s);
  }
}

void BlockCache::DropHeld() {
  if (held_ == 0) return;
  for (std::uint32_t s = 0; s < used_ && held_ != 0; ++s) {
    if (blockOf_[s] != 0 && (flags_[s] & kHeld) != 0) Release(s);
  }
  last_ = 0;
  lastStale_ = false;
}

std::int32_t BlockCache::LastHeld() const {
  if (held_ == 0) return 0;
  if (lastStale_) {
    last_ = 0;
    for (std::size_t s = 0; s < used_; ++s) {
      if ((flags_[s] & kHeld) != 0) last_ = std::max(last_, blockOf_[s]);
    }
    lastStale_ = false;
  }
  return last_;
}

std::vector<std::int32_t> BlockCache::SortedHeld() const {
  std::vector<std::int32_t> out;
  out.reserve(held_);
  for (std::size_t s = 0; s < used_ && out.size() < held_; ++s) {
    if ((flags_[s] & kHeld) != 0) out.push_back(blockOf_[s]);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// ---- Channel table --------------------------------------------------------------------------

Channel* ChannelTable::Find(std::int16_t c) {
  if (c <= 0 || static_cast<std::size_t>(c) >= slots_.size()) return nullptr;
  return slots_[c].get();
}

Channel& ChannelTable::At(std::int16_t c, std::string_view who) {
  Channel* ch = Find(c);
  if (ch == nullptr) {
    throw KyError(kErrBadFileNumber, "Canal de fichier non ouvert : " + std::to_string(c),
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
  throw KyError(kErrBadFileNumber,
                index ? "Trop de fichiers d'index ouverts" : "Trop de fichiers ouverts",
                "RecordFileService");
}

void ChannelTable::Flush(Channel& ch) {
  if (ch.cache.HeldCount() == 0) return;
  EnsureOpen(ch, "Ecriture");
  const std::vector<std::int32_t> held = ch.cache.SortedHeld();
  std::vector<std::int32_t> order;
  order.reserve(held.size());
  if (ch.kind == Kind::Index) {
    struct stat st;
    const std::int64_t size = ::fstat(ch.fd, &st) == 0 ? st.st_size : 0;
    const auto onDisk = static_cast<std::int32_t>(size / ch.unit);
    for (std::int32_t e : held) {
      if (e > onDisk) order.push_back(e);
    }
    for (std::int32_t e : held) {
      if (e <= onDisk && e != 1) order.push_back(e);
    }
    if (held.front() == 1 && onDisk >= 1) order.push_back(1);
  } else {
    order = held;
  }
  const std::size_t unit = static_cast<std::size_t>(ch.unit);
  const bool cached = cacheBlocks != 0;
  // Units that follow one another on the disk go in one write, in the order above; so do units
  // a few places apart when every unit between them is in the cache, which then holds what the
  // disk holds (the cache follows every write of this process, and inside an update the
  // company's files are its alone): rewriting those bytes unchanged costs less than a write of
  // its own for each held-back unit. A run leaves the set only once it is written. A fault hook
  // (tests) sees every unit written on its own, so that it can stop the flush between any two.
  const std::size_t maxRun = writeFault ? 1 : std::clamp<std::size_t>(kRunBytes / unit, 1, IOV_MAX);
  const std::int32_t maxGap =
      writeFault || !cached ? 0
                            : static_cast<std::int32_t>(std::max<std::size_t>(1, kGapBytes / unit));
  const auto bridgeable = [&](std::int32_t from, std::int32_t to) {
    // Units from+1 .. to-1, all in the cache.
    if (to - from - 1 > maxGap) return false;
    for (std::int32_t e = from + 1; e < to; ++e) {
      if (ch.cache.Find(e) == nullptr) return false;
    }
    return true;
  };
  std::vector<iovec> run;
  for (std::size_t i = 0; i < order.size();) {
    std::size_t j = i + 1;
    while (j < order.size() && order[j] > order[j - 1] &&
           static_cast<std::size_t>(order[j] - order[i]) < maxRun &&
           (order[j] == order[j - 1] + 1 || bridgeable(order[j - 1], order[j]))) {
      ++j;
    }
    const std::int64_t offset = static_cast<std::int64_t>(order[i] - 1) * ch.unit;
    // After a failed write only the disk knows what the clean units bridged in the run hold;
    // the units held back stay for the next flush.
    struct Forget {
      Channel& ch;
      std::int32_t first, last;
      bool armed = true;
      ~Forget() {
        if (!armed) return;
        for (std::int32_t e = first; e <= last; ++e) {
          if (!ch.cache.Held(e)) ch.cache.Erase(e);
        }
      }
    } forget{ch, order[i], order[j - 1]};
    if (j - i == 1) {
      WriteAt(ch, offset, ch.cache.Find(order[i]), unit);
    } else {
      // Gathered from where the units lie: nothing is copied before the write.
      run.clear();
      for (std::int32_t e = order[i]; e <= order[j - 1]; ++e) {
        run.push_back(iovec{const_cast<char*>(ch.cache.Find(e)), unit});
      }
      WriteAt(ch, offset, run);
    }
    forget.armed = false;
    const std::size_t capacity = CacheUnits(ch);
    for (std::size_t k = i; k < j; ++k) {
      ++ch.stats.writes;
      ch.cache.Written(order[k], capacity);
      Cleaned(ch, 1);
    }
    i = j;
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
  Cleaned(ch, ch.cache.HeldCount());
  ch.cache.DropHeld();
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
  if (!flushError.empty()) throw KyError(kErrDeviceIo, flushError, "RecordFileService");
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
  if (!first.empty()) throw KyError(kErrDeviceIo, first, "FermeTout");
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
    throw KyError(kErrBadFileNumber, "Fichier non ouvert : " + ch.path, std::string(who));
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
  throw KyError(kErrDeviceIo, text, "RecordFileService");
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
  const std::int64_t known = ch.knownSize;
  ch.knownSize = -1;  // a failed write may have grown the file
  WriteAllFd(ch.fd, ch.path, offset, data, size);
  if (known >= 0 && offset >= 0) {
    ch.knownSize = std::max(known, offset + static_cast<std::int64_t>(size));
  }
}

void WriteAt(Channel& ch, std::int64_t offset, std::vector<iovec>& parts) {
  std::size_t size = 0;
  for (const iovec& p : parts) size += p.iov_len;
  auto& fault = ChannelTable::Get().writeFault;
  if (fault && fault(ch.path, offset, size)) ThrowIo("Erreur d'écriture sur "_cp, ch.path, EIO);
  const std::int64_t known = ch.knownSize;
  ch.knownSize = -1;  // a failed write may have grown the file
  const std::int64_t end = offset + static_cast<std::int64_t>(size);
  iovec* v = parts.data();
  int left = static_cast<int>(parts.size());
  while (left > 0) {
    const ssize_t n = ::pwritev(ch.fd, v, std::min(left, IOV_MAX), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowIo("Erreur d'écriture sur "_cp, ch.path, errno);
    }
    if (n == 0) ThrowIo("Erreur d'écriture sur "_cp, ch.path, ENOSPC);
    offset += n;
    // Past what was written: whole parts, then into the part where the write stopped.
    for (auto done = static_cast<std::size_t>(n); done > 0;) {
      if (done >= v->iov_len) {
        done -= v->iov_len;
        ++v;
        --left;
      } else {
        v->iov_base = static_cast<char*>(v->iov_base) + done;
        v->iov_len -= done;
        done = 0;
      }
    }
  }
  if (known >= 0) ch.knownSize = std::max(known, end);
}

}  // namespace ky::records
