// The records or blocks of one channel held in memory: clean copies (read, or written through)
// and units written during an update and not yet on the disk (held back).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/records/slot_table.h"

namespace ky::records {

// One copy of each unit: those read or written through (clean: at most the capacity given,
// replaced in the order of a clock, where a slot read since the hand last passed gets a second
// turn), and those written during an update and not yet on the disk (held back: never dropped
// until written or given up). A clean unit not read since the hand last passed is cold: a unit
// only written (appended, then on the disk), a unit read ahead and not asked for; the cache
// counts them as their marks change, so that the budget of several caches takes them first
// (DropCold) without looking at every slot. A unit held back takes the slot of its clean copy, and
// once written it stays there, clean. The slots live in chunks that are never moved, found through
// a slot table: nothing is allocated once the cache has reached its size, and a unit's bytes stay
// where they are until it leaves.
class BlockCache {
 public:
  // The unit's bytes, clean or held back, or nullptr. Valid until the unit leaves the cache
  // (a Put or Hold of another unit may take its slot when it is clean).
  const char* Find(std::int32_t block) {
    const std::uint32_t s = SlotOf(block);
    if (s == SlotTable::kNoSlot) return nullptr;
    Reference(s);
    return Slot(s);
  }
  // The unit's bytes for a write of them to the disk, or nullptr: the clock is not told (a
  // unit written is not a unit read again).
  const char* Bytes(std::int32_t block) const {
    const std::uint32_t s = SlotOf(block);
    return s == SlotTable::kNoSlot ? nullptr : Slot(s);
  }
  // The same, and whether the unit is marked checked.
  const char* Find(std::int32_t block, bool& checked) {
    const std::uint32_t s = SlotOf(block);
    checked = false;
    if (s == SlotTable::kNoSlot) return nullptr;
    Reference(s);
    checked = (flags_[s] & kChecked) != 0;
    return Slot(s);
  }
  // The bytes of a unit already held back, for the caller to change at once (its checked mark
  // goes), or nullptr when the unit is not held back.
  char* ChangeHeld(std::int32_t block) {
    if (held_ == 0) return nullptr;
    const std::uint32_t s = SlotOf(block);
    if (s == SlotTable::kNoSlot || (flags_[s] & kHeld) == 0) return nullptr;
    flags_[s] = static_cast<std::uint8_t>((flags_[s] & ~kChecked) | kReferenced);  // held: not cold
    return Slot(s);
  }
  // True when the cache keeps the unit, clean or held back (the clock is not told).
  bool Has(std::int32_t block) const { return SlotOf(block) != SlotTable::kNoSlot; }
  // True when the unit is held back.
  bool Held(std::int32_t block) const {
    if (held_ == 0) return false;
    const std::uint32_t s = SlotOf(block);
    return s != SlotTable::kNoSlot && (flags_[s] & kHeld) != 0;
  }
  // A clean copy of the unit, as read or written through. A unit put `cold` that was not kept
  // yet is the first the clock takes back, unless it is read before the hand comes. Capacity 0
  // keeps no clean unit. Not for a unit held back (Erase it first).
  void Put(std::int32_t block, const char* data, std::size_t size, std::size_t capacity,
           bool cold = false);
  // The n units from `first`, end to end at data (size bytes each), put cold as Put does, but
  // those the cache keeps already (a copy kept is as new or newer) and those skip(unit) names.
  // A read-ahead window: one pass, the clock run once at the end. Each unit it brings is marked
  // as read ahead until it is asked for (counted read) or leaves unread (counted unread).
  template <class Skip>
  void PutColdRun(std::int32_t first, const char* data, std::int32_t n, std::size_t size,
                  std::size_t capacity, Skip skip) {
    if (capacity == 0 || n <= 0 || first <= 0) return;
    if (size != unit_) {
      if (held_ != 0) return;  // never two unit sizes on one channel
      Reset(size);
    }
    for (std::int32_t k = 0; k < n; ++k) {
      const std::int32_t u = first + k;
      if (SlotOf(u) != SlotTable::kNoSlot || skip(u)) continue;
      const std::uint32_t s = NewSlot(u);  // cold, not checked
      flags_[s] = kAhead;
      std::memcpy(Slot(s), data + static_cast<std::size_t>(k) * size, size);
    }
    if (live_ - held_ > capacity) Trim(capacity);
  }
  // Room for the unit held back (size bytes, to be filled by the caller): where the cache keeps
  // it, else a new slot; `added` tells whether it was not held back before. A unit read before
  // keeps its mark of the clock; a new one has none.
  char* Hold(std::int32_t block, std::size_t size, bool& added);
  // The unit held back is now on the disk: it stays as a clean copy, cold unless it was read
  // since the hand last passed (an index block or a total changed where it was read stays; a
  // record only written is the first to go).
  void Written(std::int32_t block, std::size_t capacity);
  void Erase(std::int32_t block);  // clean or held back
  void Clear();                    // the clean units; those held back stay
  void DropHeld();                 // the units held back
  // A mark a reader may set on a unit it has checked: gone as soon as the unit's bytes change.
  bool Checked(std::int32_t block) const {
    const std::uint32_t s = SlotOf(block);
    return s != SlotTable::kNoSlot && (flags_[s] & kChecked) != 0;
  }
  void MarkChecked(std::int32_t block) {
    const std::uint32_t s = SlotOf(block);
    if (s != SlotTable::kNoSlot) flags_[s] |= kChecked;
  }
  // Counts a unit read from the disk because the cache did not hold it; the number since the
  // cache was last emptied.
  std::uint32_t NoteMiss() { return ++misses_; }
  // The units read-ahead windows brought since the cache was last emptied that were asked for
  // before they left (or were written: held back), and those that left unread. The counts are
  // halved once their sum passes kAheadMemory, so that they follow what the update does now.
  std::uint32_t AheadRead() const { return aheadRead_; }
  std::uint32_t AheadUnread() const { return aheadUnread_; }
  static constexpr std::uint32_t kAheadMemory = 1u << 14;
  // The same, neither halved nor emptied with the cache, for the service's figures: since the
  // last ResetAheadTotals.
  std::uint64_t AheadReadTotal() const { return aheadReadTotal_; }
  std::uint64_t AheadUnreadTotal() const { return aheadUnreadTotal_; }
  void ResetAheadTotals() { aheadReadTotal_ = aheadUnreadTotal_ = 0; }
  std::size_t HeldCount() const { return held_; }
  // The bytes of the clean units kept.
  std::size_t CleanBytes() const { return (live_ - held_) * unit_; }
  // The clean units not read since the hand last passed, and their bytes.
  std::size_t ColdCount() const { return cold_; }
  std::size_t ColdBytes() const { return cold_ * unit_; }
  // At most n cold units go, the first the hand meets; the units read keep their marks.
  void DropCold(std::size_t n);
  // The bytes the cache takes in memory: its chunks of slots, used or not.
  std::size_t SlotBytes() const { return chunks_.size() * kChunk * unit_; }
  // The bytes of its table of units, which follows the ranges of units it keeps.
  std::size_t TableBytes() const { return table_.Bytes(); }
  // Clean units beyond `capacity` go, by the clock.
  void TrimTo(std::size_t capacity) {
    if (live_ - held_ > capacity) Trim(capacity);
  }
  // The units kept moved into the lowest slots and the chunks left empty given back to the
  // system: a cache trimmed far below what it once held no longer takes that memory. Units
  // move: what Find gave before is no longer valid.
  void Compact();
  // The highest unit held back, 0 when none.
  std::int32_t LastHeld() const;
  // The units held back, in ascending order.
  std::vector<std::int32_t> SortedHeld() const;

 private:
  static constexpr std::size_t kChunk = 256;  // slots per chunk
  // kAhead: brought by a read-ahead window and not asked for since.
  static constexpr std::uint8_t kReferenced = 1, kHeld = 2, kChecked = 4, kAhead = 8;
  // A clean unit not read since the hand last passed (the slot in use).
  static constexpr bool Cold(std::uint8_t f) { return (f & (kReferenced | kHeld)) == 0; }
  // The unit is read: marked for the clock, and no longer cold.
  void Reference(std::uint32_t s) {
    if (Cold(flags_[s])) --cold_;
    if ((flags_[s] & kAhead) != 0) AheadUsed(s);
    flags_[s] |= kReferenced;
  }
  // A unit read ahead is asked for (or written): the window was worth it for this unit.
  void AheadUsed(std::uint32_t s) {
    flags_[s] = static_cast<std::uint8_t>(flags_[s] & ~kAhead);
    ++aheadRead_;
    ++aheadReadTotal_;
    AheadAged();
  }
  void AheadAged() {
    if (aheadRead_ + aheadUnread_ > kAheadMemory) {
      aheadRead_ /= 2;
      aheadUnread_ /= 2;
    }
  }
  // The slot's marks changed to f, the count of cold units with them.
  void SetFlags(std::uint32_t s, std::uint8_t f) {
    if (Cold(flags_[s])) --cold_;
    if (Cold(f)) ++cold_;
    flags_[s] = f;
  }
  // The unit's slot, or SlotTable::kNoSlot (unit 0 is never kept, so never found).
  std::uint32_t SlotOf(std::int32_t block) const { return table_.SlotOf(block); }
  char* Slot(std::uint32_t s) const { return chunks_[s / kChunk].get() + (s % kChunk) * unit_; }
  void Reset(std::size_t size);
  // A slot for a unit not in the cache (never unit 0), entered in the table: a free slot, the
  // next unused one, or one the cache grows for.
  std::uint32_t NewSlot(std::int32_t block) {
    std::uint32_t s = 0;
    if (!freeSlots_.empty()) {
      s = freeSlots_.back();
      freeSlots_.pop_back();
    } else if (used_ < blockOf_.size() && used_ < chunks_.size() * kChunk) {
      s = static_cast<std::uint32_t>(used_++);
    } else {
      s = GrowSlot();
    }
    blockOf_[s] = block;
    flags_[s] = 0;  // clean and cold until put or held
    ++cold_;
    table_.Place(block, s);
    ++live_;
    return s;
  }
  // The next unused slot, with a chunk and per-slot entries made for it.
  std::uint32_t GrowSlot();
  void Release(std::uint32_t s);
  // Clean units beyond the capacity go, by the clock.
  void Trim(std::size_t capacity);

  std::size_t unit_ = 0, used_ = 0, live_ = 0, held_ = 0, hand_ = 0;
  std::size_t cold_ = 0;           // clean units in use not read since the hand last passed
  mutable std::int32_t last_ = 0;  // highest unit held back, when not stale
  mutable bool lastStale_ = false;
  std::uint32_t misses_ = 0;
  std::uint32_t aheadRead_ = 0, aheadUnread_ = 0;
  std::uint64_t aheadReadTotal_ = 0, aheadUnreadTotal_ = 0;
  // A chunk is a mapping of its own, given back to the system when the cache lets it go: chunks
  // of every size taken and given back as the caches grow and shrink would otherwise leave
  // holes in the heap that stay resident.
  struct Unmap {
    std::size_t bytes = 0;
    void operator()(char* p) const;
  };
  using Chunk = std::unique_ptr<char[], Unmap>;
  static Chunk MapChunk(std::size_t bytes);
  std::vector<Chunk> chunks_;
  std::vector<std::int32_t> blockOf_;  // per slot: its unit, 0 when free
  std::vector<std::uint8_t> flags_;    // per slot: kReferenced, kHeld, kChecked
  std::vector<std::uint32_t> freeSlots_;
  SlotTable table_;
};

}  // namespace ky::records
