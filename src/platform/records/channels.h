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

// Where the slots of a set of units lie. Unit numbers below kDirect (every file of a company
// in practice) index an array of their own: the units of a file are numbers near one another,
// so neighbours share cache lines and a search is one read. Others go to open addressing by
// unit number, linear probing without tombstones, a power of two entries, each entry holding
// its unit beside its slot. A position below kDirect is the unit itself; above, kDirect plus
// the entry's index.
class SlotTable {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static constexpr std::size_t kDirect = std::size_t{1} << 22;
  void Clear() {
    std::fill(direct_.begin(), direct_.end(), 0u);
    table_.clear();
    hashed_ = 0;
  }
  std::uint32_t SlotAt(std::size_t pos) const {
    return pos < kDirect ? direct_[pos] - 1 : table_[pos - kDirect].slot - 1;
  }
  // Position of the unit's entry, or kNone.
  std::size_t Position(std::int32_t unit) const {
    const auto u = static_cast<std::size_t>(static_cast<std::uint32_t>(unit));
    if (u < kDirect) return u < direct_.size() && direct_[u] != 0 ? u : kNone;
    if (table_.empty()) return kNone;
    const std::size_t mask = table_.size() - 1;
    for (std::size_t h = Home(unit);; h = (h + 1) & mask) {
      const Entry& x = table_[h];
      if (x.slot == 0) return kNone;
      if (x.unit == unit) return kDirect + h;
    }
  }
  // A unit not in the table.
  void Place(std::int32_t unit, std::uint32_t slot);
  void RemoveAt(std::size_t pos);

 private:
  struct Entry {
    std::int32_t unit = 0;
    std::uint32_t slot = 0;  // slot + 1; 0: free
  };
  std::size_t Home(std::int32_t unit) const {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(unit)) *
                                     0x9E3779B97F4A7C15ull) >>
                                    32) &
           (table_.size() - 1);
  }
  void PlaceHashed(Entry x);
  std::vector<std::uint32_t> direct_;  // by unit: slot + 1; 0: none
  std::vector<Entry> table_;           // at least twice the units it holds
  std::size_t hashed_ = 0;
};

// The records or blocks of one channel held in memory, one copy of each: those read or written
// through (clean: at most the capacity given, replaced in the order of a clock, where a slot
// read since the hand last passed gets a second turn), and those written during an update and
// not yet on the disk (held back: never dropped until written or given up). A unit held back
// takes the slot of its clean copy, and once written it stays there, clean. The slots live in
// chunks that are never moved, found through an open-addressing table: nothing is allocated
// once the cache has reached its size, and a unit's bytes stay where they are until it leaves.
class BlockCache {
 public:
  // The unit's bytes, clean or held back, or nullptr. Valid until the unit leaves the cache
  // (a Put or Hold of another unit may take its slot when it is clean).
  const char* Find(std::int32_t block) {
    const std::size_t pos = Position(block);
    if (pos == SlotTable::kNone) return nullptr;
    const std::uint32_t s = table_.SlotAt(pos);
    flags_[s] |= kReferenced;
    return Slot(s);
  }
  // The same, and whether the unit is marked checked.
  const char* Find(std::int32_t block, bool& checked) {
    const std::size_t pos = Position(block);
    checked = false;
    if (pos == SlotTable::kNone) return nullptr;
    const std::uint32_t s = table_.SlotAt(pos);
    flags_[s] |= kReferenced;
    checked = (flags_[s] & kChecked) != 0;
    return Slot(s);
  }
  // True when the cache keeps the unit, clean or held back (the clock is not told).
  bool Has(std::int32_t block) const { return Position(block) != SlotTable::kNone; }
  // True when the unit is held back.
  bool Held(std::int32_t block) const {
    if (held_ == 0) return false;
    const std::size_t pos = Position(block);
    return pos != SlotTable::kNone && (flags_[table_.SlotAt(pos)] & kHeld) != 0;
  }
  // A clean copy of the unit, as read or written through. A unit put `cold` that was not kept
  // yet is the first the clock takes back, unless it is read before the hand comes. Capacity 0
  // keeps no clean unit. Not for a unit held back (Erase it first).
  void Put(std::int32_t block, const char* data, std::size_t size, std::size_t capacity,
           bool cold = false);
  // Room for the unit held back (size bytes, to be filled by the caller): where the cache keeps
  // it, else a new slot; `added` tells whether it was not held back before.
  char* Hold(std::int32_t block, std::size_t size, bool& added);
  // The unit held back is now on the disk: it stays as a clean copy put cold.
  void Written(std::int32_t block, std::size_t capacity);
  void Erase(std::int32_t block);  // clean or held back
  void Clear();                    // the clean units; those held back stay
  void DropHeld();                 // the units held back
  // A mark a reader may set on a unit it has checked: gone as soon as the unit's bytes change.
  bool Checked(std::int32_t block) const {
    const std::size_t pos = Position(block);
    return pos != SlotTable::kNone && (flags_[table_.SlotAt(pos)] & kChecked) != 0;
  }
  void MarkChecked(std::int32_t block) {
    const std::size_t pos = Position(block);
    if (pos != SlotTable::kNone) flags_[table_.SlotAt(pos)] |= kChecked;
  }
  // Counts a unit read from the disk because the cache did not hold it; the number since the
  // cache was last emptied.
  std::uint32_t NoteMiss() { return ++misses_; }
  std::size_t HeldCount() const { return held_; }
  // The highest unit held back, 0 when none.
  std::int32_t LastHeld() const;
  // The units held back, in ascending order.
  std::vector<std::int32_t> SortedHeld() const;

 private:
  static constexpr std::size_t kChunk = 256;  // slots per chunk
  static constexpr std::uint8_t kReferenced = 1, kHeld = 2, kChecked = 4;
  std::size_t Position(std::int32_t block) const {
    return block == 0 ? SlotTable::kNone : table_.Position(block);
  }
  char* Slot(std::uint32_t s) const { return chunks_[s / kChunk].get() + (s % kChunk) * unit_; }
  void Reset(std::size_t size);
  // A slot for a unit not in the cache, entered in the table.
  std::uint32_t NewSlot(std::int32_t block);
  void Release(std::uint32_t s);
  // Clean units beyond the capacity go, by the clock.
  void Trim(std::size_t capacity);

  std::size_t unit_ = 0, used_ = 0, live_ = 0, held_ = 0, hand_ = 0;
  mutable std::int32_t last_ = 0;  // highest unit held back, when not stale
  mutable bool lastStale_ = false;
  std::uint32_t misses_ = 0;
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::vector<std::int32_t> blockOf_;  // per slot: its unit, 0 when free
  std::vector<std::uint8_t> flags_;    // per slot: kReferenced, kHeld, kChecked
  std::vector<std::uint32_t> freeSlots_;
  SlotTable table_;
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
  // Records or blocks read or written through, and those written during an update and held
  // back (write-back) until the next flush.
  BlockCache cache;
};

class ChannelTable {
 public:
  static ChannelTable& Get() {
    static ChannelTable table;
    return table;
  }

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
  std::size_t dirtyBytes = 0;  // and their bytes
  void Dirtied(const Channel& ch) {
    ++dirtyUnits;
    dirtyBytes += static_cast<std::size_t>(ch.unit);
  }
  void Cleaned(const Channel& ch, std::size_t units) {
    dirtyUnits -= units;
    dirtyBytes -= units * static_cast<std::size_t>(ch.unit);
  }
  // True when `more` units of `unitBytes` more would pass the limits of what is held back.
  bool WriteBackFull(std::size_t more, std::size_t unitBytes) const {
    return dirtyUnits + more > writeBackLimit ||
           dirtyBytes + more * unitBytes > RecordFileService::kWriteBackBytes;
  }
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
