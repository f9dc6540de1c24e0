// Inside of the record-file service: the process-wide channel table, the case-insensitive path
// resolution and the raw positioned I/O that every operation of the service goes through.
#pragma once

#include <sys/uio.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/file_names.h"
#include "platform/records/RecordFileService.h"

namespace ky::records {

enum class Kind { Data, Index, TextIn, TextOut };

// Where the slots of a set of units lie: open addressing by unit number (slot + 1, 0 empty; a
// power of two entries), linear probing without tombstones. The unit of each slot is kept by
// the owner, in `unitOf`.
class SlotTable {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  void Assign(std::size_t entries) { table_.assign(entries, 0); }
  void Clear() { std::fill(table_.begin(), table_.end(), 0); }
  std::size_t size() const { return table_.size(); }
  std::uint32_t SlotAt(std::size_t pos) const { return table_[pos] - 1; }
  // Position of the unit's slot, or kNone.
  std::size_t Position(std::int32_t unit, const std::vector<std::int32_t>& unitOf) const {
    if (table_.empty()) return kNone;
    const std::size_t mask = table_.size() - 1;
    for (std::size_t h = Home(unit);; h = (h + 1) & mask) {
      const std::uint32_t s = table_[h];
      if (s == 0) return kNone;
      if (unitOf[s - 1] == unit) return h;
    }
  }
  void Place(std::int32_t unit, std::uint32_t slot);
  void RemoveAt(std::size_t pos, const std::vector<std::int32_t>& unitOf);

 private:
  std::size_t Home(std::int32_t unit) const {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(unit)) *
                                     0x9E3779B97F4A7C15ull) >>
                                    32) &
           (table_.size() - 1);
  }
  std::vector<std::uint32_t> table_;
};

// Recently used records or blocks of one channel, kept as read or written (write-through).
// The slots live in one buffer, found through an open-addressing table and replaced in the
// order of a clock (a slot read since the hand last passed gets a second turn): nothing is
// allocated once the cache is full.
class BlockCache {
 public:
  // The unit's bytes, or nullptr when it is not cached. Valid until the next Put or Clear.
  const char* Find(std::int32_t block);
  // A unit put `cold` that was not kept yet is the first the clock takes back, unless it is
  // read before the hand comes (a flush puts what it wrote that way: new records appended
  // one after the other must not push out what is read again and again).
  void Put(std::int32_t block, const char* data, std::size_t size, std::size_t capacity,
           bool cold = false);
  void Erase(std::int32_t block);
  void Clear();

 private:
  void Init(std::size_t size, std::size_t capacity);
  // Position in the table of the block's slot, or SlotTable::kNone.
  std::size_t Position(std::int32_t block) const {
    return block == 0 ? SlotTable::kNone : table_.Position(block, blockOf_);
  }

  std::size_t unit_ = 0, capacity_ = 0, hand_ = 0, used_ = 0;
  std::vector<std::int32_t> blockOf_;  // per slot: its block, 0 when free
  std::vector<std::uint8_t> referenced_;
  std::vector<std::uint32_t> freeSlots_;
  std::vector<char> data_;  // unit_ bytes per slot taken so far
  SlotTable table_;         // twice the capacity
};

// Records or blocks of one channel written during an update and not yet on the disk. The
// units live in chunks of slots that are never moved (a unit's bytes stay where they are until
// it leaves the set), found through an open-addressing table: holding a unit back allocates
// nothing once the set has reached its size, and most reads of a unit that is not held back are
// answered by a bit map without a search.
class HeldUnits {
 public:
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  // The unit's bytes, or nullptr when it is not held back.
  const char* Find(std::int32_t block) const {
    if (count_ == 0 || !MayHold(block)) return nullptr;
    const std::size_t pos = table_.Position(block, blockOf_);
    return pos == SlotTable::kNone ? nullptr : Slot(table_.SlotAt(pos));
  }
  // Room for the unit's bytes (unit_ bytes, to be filled by the caller); `added` tells whether
  // the unit was not held back before.
  char* Take(std::int32_t block, std::size_t unit, bool& added);
  void Erase(std::int32_t block);
  void Clear();
  // The highest unit held back, 0 when none.
  std::int32_t Last() const;
  // The units held back, in ascending order.
  std::vector<std::int32_t> Sorted() const;

 private:
  static constexpr std::size_t kChunk = 256;        // slots per chunk
  static constexpr std::uint32_t kBits = 1u << 20;  // few false hits with 32,768 units held
  bool MayHold(std::int32_t block) const {
    const auto b = static_cast<std::uint32_t>(block) & (kBits - 1);
    return (bits_[b >> 6] >> (b & 63) & 1) != 0;
  }
  char* Slot(std::uint32_t s) const { return chunks_[s / kChunk].get() + (s % kChunk) * unit_; }
  void Grow();

  std::size_t unit_ = 0, count_ = 0, used_ = 0;
  mutable std::int32_t last_ = 0;
  mutable bool lastStale_ = false;
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::vector<std::int32_t> blockOf_;  // per slot: its unit, 0 when free
  std::vector<std::uint32_t> freeSlots_;
  SlotTable table_;  // at least twice count_
  // A unit whose bit (its number modulo kBits) is clear is not held back. Bits are cleared
  // only when the set empties.
  std::vector<std::uint64_t> bits_;  // kBits / 64 words once a unit was held
};

struct Channel {
  Kind kind = Kind::Data;
  std::string name;  // file name as declared ("01Ecrit.Dat", "01Pc.Dab")
  std::string base;  // data files: the name given to Donnee ("Ecrit"), for the codecs
  std::string path;  // resolved path on disk
  std::string key;   // folded path: the identity of the declaration
  int fd = -1;
  bool detached = false;  // declared, descriptor closed: reopened at the next use
  std::int32_t unit = 0;  // record length, or 1024 on an index channel
  std::int32_t loc = 0;   // last record or block read or written
  std::weak_ptr<Object> appl;

  std::string text;     // text read: the whole file
  std::size_t pos = 0;  // text read: next byte

  // Inside an update, the file's size in bytes as last learnt (-1: ask the system), valid while
  // the table's generation is knownGeneration: the company's files are then this process's
  // alone, and every write of the channel keeps it.
  std::int64_t knownSize = -1;
  std::uint64_t knownGeneration = 0;
  RecordFileService::Stats stats;
  std::uint64_t changes = 0;  // units written (through or held back), never reset
  BlockCache cache;
  // Write-back: records or blocks written during an update and not yet on the disk, by number.
  // Reads see them first; they reach the disk at the next flush.
  HeldUnits dirty;
};

class ChannelTable {
 public:
  static ChannelTable& Get();

  // The channel, or KyError when the number is not an open channel.
  Channel& At(std::int16_t c, std::string_view who);
  Channel* Find(std::int16_t c);
  std::int16_t FindKey(const std::string& key) const;

  // Gives the lowest free number of the pool and installs the channel there.
  std::int16_t Add(std::unique_ptr<Channel> ch);
  // Closes the descriptor and frees the number. Raises KyError when closing a written text
  // file fails; the channel is released all the same.
  void Close(std::int16_t c);
  void CloseAll();
  template <class F>
  void ForEach(F f) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i]) f(static_cast<std::int16_t>(i), *slots_[i]);
    }
  }
  int OpenCount() const;

  // Channels on a file that is deleted, renamed or replaced: their descriptor is closed and
  // they reopen the path at their next use (Detach), or they follow the new name (Move).
  void Detach(const std::string& key);
  void Move(const std::string& oldKey, const std::string& newPath);

  // Writes every held-back record and block of one channel, in the order that keeps its file
  // readable: on an index file the blocks beyond the end of the file first (new nodes), then
  // the others in block order, the header (block 1) last. A block written leaves the set; a
  // failure raises KyError and keeps the rest for the next flush.
  void Flush(Channel& ch);
  static constexpr std::size_t kRunBytes = 256 * 1024;  // at most one write of a flush
  static constexpr std::size_t kGapBytes = 16 * 1024;   // units in the cache bridged between two
  // Every channel: data files first, then index files, so that an index never names a record
  // that is not on the disk yet.
  void FlushAll();
  void DropDirty(Channel& ch);

  std::size_t cacheBlocks = 0;
  RecordFileService::WriteFault writeFault;
  bool writeBack = false;  // inside an update: writes are held back
  // Records and blocks held back before a flush.
  std::size_t writeBackLimit = RecordFileService::kDefaultWriteBackLimit;
  // Inside an update, when no cache is set (cacheBlocks 0), each channel keeps this many blocks,
  // or records in as many bytes, for the length of the update: the company's files are then
  // this process's alone, so what was read stays true until this process writes it. Emptied
  // when the update ends.
  std::size_t updateCache = RecordFileService::kDefaultUpdateCache;
  bool cacheForUpdate = false;  // cacheBlocks is the update's and goes back to 0 at its end
  // The units the channel's cache keeps: the set number, or inside an update the update's
  // cache, as many records of the channel as fit in the bytes of that many blocks.
  std::size_t CacheUnits(const Channel& ch) const {
    if (!cacheForUpdate || ch.unit <= 0) return cacheBlocks;
    return cacheBlocks * kBlockSize / static_cast<std::size_t>(ch.unit);
  }
  void ClearCaches() {
    ForEach([](std::int16_t, Channel& ch) { ch.cache.Clear(); });
  }
  std::size_t dirtyUnits = 0;  // records and blocks held back now, every channel
  // Changes whenever a block read earlier may no longer be what the files hold: a cache
  // emptied (channel reopened, detached, emptied, closed), held-back writes dropped, an update
  // begun or ended. Callers that keep what they read compare it (RecordFileService::Generation).
  std::uint64_t generation = 1;
  // Changes whenever a channel is added, closed or renamed, or a data file declared again:
  // what NoFichier answers may have changed (RecordFileService::DeclarationsVersion).
  std::uint64_t declarations = 1;

 private:
  std::vector<std::unique_ptr<Channel>> slots_;  // index = channel number
  std::unordered_map<std::string, std::int16_t> byKey_;
};

// The path with each component matched case-insensitively against its folder's entries; the
// components that match nothing keep their spelling (a file about to be created).
std::string Resolve(std::string_view path);
// Identity of a path for "same file" tests: resolved, lexically normal, folded.
std::string PathKey(std::string_view path);
// Refuses a company code or file name that could leave its folder.
void CheckPlainName(std::string_view name, std::string_view what);

// Positioned I/O on a channel: whole transfers or KyError.
// Reads up to size bytes at offset; returns the count read (short at the end of the file).
std::size_t ReadAt(Channel& ch, std::int64_t offset, char* data, std::size_t size);
void WriteAt(Channel& ch, std::int64_t offset, const char* data, std::size_t size);
// The parts one after the other from offset, in as few writes as the system allows (the parts
// are advanced past what was written).
void WriteAt(Channel& ch, std::int64_t offset, std::vector<iovec>& parts);
// Writes to a descriptor that is not a channel (copies), with the same fault hook and errors.
void WriteAllFd(int fd, const std::string& path, std::int64_t offset, const char* data,
                std::size_t size);

// Opens (creating when missing) the file of a data or index channel for reading and writing.
int OpenReadWrite(const std::string& path);
// Reopens a detached channel; raises KyError when the channel has no open file.
void EnsureOpen(Channel& ch, std::string_view who);
// True when the descriptor is still the file found at the channel's path.
bool StillSameFile(const Channel& ch);

[[noreturn]] void ThrowIo(std::string_view what, const std::string& path, int err);

}  // namespace ky::records
