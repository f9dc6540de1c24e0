// Where the slots of a set of units (the records or blocks of one file kept in memory) lie,
// found by unit number.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ky::records {

// Unit numbers below kDirect (every file of a company in practice) index an array of their own:
// the units of a file are numbers near one another, so neighbours share cache lines and a
// search is one read. Others go to open addressing by unit number, linear probing without
// tombstones, a power of two entries, each entry holding its unit beside its slot. A position
// below kDirect is the unit itself; above, kDirect plus the entry's index.
class SlotTable {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static constexpr std::size_t kDirect = std::size_t{1} << 22;
  void Clear() {
    std::fill(direct_.begin(), direct_.end(), 0u);
    table_.clear();
    hashed_ = 0;
  }
  static constexpr std::uint32_t kNoSlot = static_cast<std::uint32_t>(-1);
  std::uint32_t SlotAt(std::size_t pos) const {
    return pos < kDirect ? direct_[pos] - 1 : table_[pos - kDirect].slot - 1;
  }
  // The unit's slot, or kNoSlot: one read of the direct array for the usual unit numbers (an
  // empty entry holds 0, one below which is kNoSlot).
  std::uint32_t SlotOf(std::int32_t unit) const {
    const auto u = static_cast<std::size_t>(static_cast<std::uint32_t>(unit));
    if (u < direct_.size()) return direct_[u] - 1;
    if (u < kDirect || table_.empty()) return kNoSlot;
    const std::size_t mask = table_.size() - 1;
    for (std::size_t h = Home(unit);; h = (h + 1) & mask) {
      const Entry& x = table_[h];
      if (x.slot == 0) return kNoSlot;
      if (x.unit == unit) return x.slot - 1;
    }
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
  // A unit not in the table (never unit 0).
  void Place(std::int32_t unit, std::uint32_t slot) {
    const auto u = static_cast<std::size_t>(static_cast<std::uint32_t>(unit));
    if (u < direct_.size()) {
      direct_[u] = slot + 1;
      return;
    }
    PlaceFurther(unit, slot);
  }
  void RemoveAt(std::size_t pos);
  // The unit at a position (from Position) now lies in another slot.
  void MoveAt(std::size_t pos, std::uint32_t slot) {
    if (pos < kDirect) {
      direct_[pos] = slot + 1;
    } else {
      table_[pos - kDirect].slot = slot + 1;
    }
  }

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
  // Place beyond the direct array as it is: the array grown, or the hashed table.
  void PlaceFurther(std::int32_t unit, std::uint32_t slot);
  void PlaceHashed(Entry x);
  std::vector<std::uint32_t> direct_;  // by unit: slot + 1; 0: none
  std::vector<Entry> table_;           // at least twice the units it holds
  std::size_t hashed_ = 0;
};

}  // namespace ky::records
