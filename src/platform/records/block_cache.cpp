// The cache of one channel: slots in chunks, the clock that takes clean units back, and the
// units held back by an update.
#include "platform/records/block_cache.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace ky::records {

BlockCache::Chunk BlockCache::MapChunk(std::size_t bytes) {
  bytes = (bytes + 4095) / 4096 * 4096;
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return Chunk(static_cast<char*>(p), Unmap{bytes});
}

void BlockCache::Unmap::operator()(char* p) const {
  if (p != nullptr) ::munmap(p, bytes);
}

void BlockCache::Reset(std::size_t size) {
  unit_ = size;
  used_ = live_ = held_ = hand_ = cold_ = 0;
  misses_ = 0;
  aheadRead_ = aheadUnread_ = 0;
  last_ = 0;
  lastStale_ = false;
  chunks_.clear();
  blockOf_.clear();
  flags_.clear();
  freeSlots_.clear();
  table_.Clear();
}

std::uint32_t BlockCache::GrowSlot() {
  const auto s = static_cast<std::uint32_t>(used_++);
  if (s / kChunk >= chunks_.size()) chunks_.push_back(MapChunk(kChunk * unit_));
  if (blockOf_.size() < used_) {
    const std::size_t n = std::max<std::size_t>(used_, blockOf_.size() * 2);
    blockOf_.resize(n, 0);
    flags_.resize(n, 0);
  }
  return s;
}

void BlockCache::Release(std::uint32_t s) {
  table_.RemoveAt(table_.Position(blockOf_[s]));
  if ((flags_[s] & kHeld) != 0) {
    --held_;
    if (blockOf_[s] == last_) lastStale_ = true;
  } else if ((flags_[s] & kReferenced) == 0) {
    --cold_;
  }
  if ((flags_[s] & kAhead) != 0) {
    ++aheadUnread_;
    ++aheadUnreadTotal_;
    AheadAged();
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
      SetFlags(s, static_cast<std::uint8_t>(flags_[s] & ~kReferenced));
      continue;
    }
    Release(s);
  }
}

void BlockCache::DropCold(std::size_t n) {
  // The count is exact: the hand meets the cold units within one turn. Two turns at most, so that
  // a count gone wrong costs a pass, never a loop without end.
  n = std::min(n, cold_);
  for (std::size_t steps = 2 * used_; n != 0 && steps != 0; --steps) {
    if (hand_ >= used_) hand_ = 0;
    const std::uint32_t s = static_cast<std::uint32_t>(hand_++);
    if (blockOf_[s] == 0 || !Cold(flags_[s])) continue;
    Release(s);
    --n;
  }
}

void BlockCache::Put(std::int32_t block, const char* data, std::size_t size, std::size_t capacity,
                     bool cold) {
  if (block == 0) return;
  if (size != unit_) {
    if (held_ != 0) return;  // never two unit sizes on one channel
    Reset(size);
  }
  std::uint32_t s = SlotOf(block);
  if (s != SlotTable::kNoSlot) {
    if ((flags_[s] & kHeld) != 0) return;  // the held-back copy is newer
  } else {
    if (capacity == 0) return;
    s = NewSlot(block);
  }
  std::memcpy(Slot(s), data, size);
  // A unit read ahead and put again (read, or written through) was not read from its window.
  std::uint8_t f = static_cast<std::uint8_t>(flags_[s] & ~(kChecked | kReferenced | kAhead));
  if (!cold) f |= kReferenced;
  SetFlags(s, f);
  // What was just put stays unless it came cold: the hand starts past it.
  if (live_ - held_ > capacity) Trim(capacity);
}

char* BlockCache::Hold(std::int32_t block, std::size_t size, bool& added) {
  if (size != unit_) {
    // Units of another size (never two sizes on one channel, but a reused cache starts clean).
    Reset(size);
  }
  std::uint32_t s = SlotOf(block);
  if (s == SlotTable::kNoSlot) s = NewSlot(block);
  added = (flags_[s] & kHeld) == 0;
  if ((flags_[s] & kAhead) != 0) AheadUsed(s);
  // The caller changes the bytes: the checked mark goes; the clock's stays as it was.
  SetFlags(s, static_cast<std::uint8_t>((flags_[s] & ~kChecked) | kHeld));
  if (added) {
    ++held_;
    if (!lastStale_) last_ = std::max(last_, block);
  }
  return Slot(s);
}

void BlockCache::Written(std::int32_t block, std::size_t capacity) {
  const std::uint32_t s = SlotOf(block);
  if (s == SlotTable::kNoSlot || (flags_[s] & kHeld) == 0) return;
  // Clean; the bytes are those held back, the marks those it had.
  SetFlags(s, static_cast<std::uint8_t>(flags_[s] & ~kHeld));
  --held_;
  if (block == last_) lastStale_ = true;
  Trim(capacity);
}

void BlockCache::Compact() {
  const std::size_t keep = (live_ + kChunk - 1) / kChunk;
  // A chunk of room is left for the units that come next, so that a cache at its size does not
  // move its units at each pass.
  if (keep + 1 >= chunks_.size()) return;
  const std::size_t limit = keep * kChunk;
  std::vector<std::uint32_t> room;  // the free slots below the limit
  for (std::size_t s = std::min(used_, limit); s < limit; ++s) {
    room.push_back(static_cast<std::uint32_t>(s));
  }
  for (const std::uint32_t s : freeSlots_) {
    if (s < limit) room.push_back(s);
  }
  for (std::size_t s = limit; s < used_; ++s) {
    const std::int32_t block = blockOf_[s];
    if (block == 0) continue;
    const std::uint32_t t = room.back();
    room.pop_back();
    std::memcpy(Slot(t), Slot(static_cast<std::uint32_t>(s)), unit_);
    blockOf_[t] = block;
    flags_[t] = flags_[s];
    table_.MoveAt(table_.Position(block), t);
  }
  chunks_.resize(keep);
  used_ = limit;
  freeSlots_.assign(room.begin(), room.end());
  blockOf_.resize(limit);
  blockOf_.shrink_to_fit();
  flags_.resize(limit);
  flags_.shrink_to_fit();
  if (hand_ >= used_) hand_ = 0;
}

void BlockCache::Erase(std::int32_t block) {
  if (const std::uint32_t s = SlotOf(block); s != SlotTable::kNoSlot) Release(s);
}

void BlockCache::Clear() {
  misses_ = 0;
  aheadRead_ = aheadUnread_ = 0;
  if (live_ == held_) return;
  if (held_ == 0) {
    // Nothing held back: every slot goes at once, the chunks stay for the next units.
    table_.Clear();
    std::fill(blockOf_.begin(), blockOf_.end(), 0);
    std::fill(flags_.begin(), flags_.end(), std::uint8_t{0});
    freeSlots_.clear();
    used_ = live_ = hand_ = cold_ = 0;
    last_ = 0;
    lastStale_ = false;
    return;
  }
  for (std::uint32_t s = 0; s < used_; ++s) {
    if (blockOf_[s] != 0 && (flags_[s] & kHeld) == 0) Release(s);
  }
  aheadRead_ = aheadUnread_ = 0;  // what the windows were worth is counted afresh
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

}  // namespace ky::records
