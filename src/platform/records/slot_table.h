// Where the slots of a set of units (the records or blocks of one file kept in memory) lie,
// found by unit number.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ky::records {

// Unit numbers below kDirect (every file of a company in practice) index an array of their own,
// in pages of kPage units: the units of a file are numbers near one another, so neighbours share
// cache lines and a search is two reads. A page is taken when a unit of its range comes and
// given back when its last one goes, so that the table takes memory for the ranges the cache
// keeps, not for every unit of a file of millions of records. Others go to open addressing by
// unit number, linear probing without tombstones, a power of two entries, each entry holding its
// unit beside its slot. A position below kDirect is the unit itself; above, kDirect plus the
// entry's index.
class SlotTable {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static constexpr std::size_t kDirect = std::size_t{1} << 22;
  void Clear() {
    pages_.clear();
    counts_.clear();
    table_.clear();
    hashed_ = 0;
  }
  static constexpr std::uint32_t kNoSlot = static_cast<std::uint32_t>(-1);
  std::uint32_t SlotAt(std::size_t pos) const {
    return pos < kDirect ? pages_[pos / kPage][pos % kPage] - 1 : table_[pos - kDirect].slot - 1;
  }
  // The unit's slot, or kNoSlot: two reads of the direct pages for the usual unit numbers (an
  // empty entry holds 0, one below which is kNoSlot).
  std::uint32_t SlotOf(std::int32_t unit) const {
    const auto u = static_cast<std::size_t>(static_cast<std::uint32_t>(unit));
    if (u < kDirect) {
      const std::uint32_t* page = u / kPage < pages_.size() ? pages_[u / kPage].get() : nullptr;
      return page != nullptr ? page[u % kPage] - 1 : kNoSlot;
    }
    if (table_.empty()) return kNoSlot;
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
    if (u < kDirect) return SlotOf(unit) != kNoSlot ? u : kNone;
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
    if (u < kDirect && u / kPage < pages_.size() && pages_[u / kPage] != nullptr) {
      std::uint32_t& x = pages_[u / kPage][u % kPage];
      counts_[u / kPage] += x == 0 ? 1 : 0;
      x = slot + 1;
      return;
    }
    PlaceFurther(unit, slot);
  }
  void RemoveAt(std::size_t pos);
  // The bytes the table takes in memory.
  std::size_t Bytes() const {
    std::size_t kept = 0;
    for (const auto& p : pages_) kept += p != nullptr ? 1 : 0;
    return kept * kPage * sizeof(std::uint32_t) + pages_.capacity() * sizeof(pages_[0]) +
           counts_.capacity() * sizeof(std::uint32_t) + table_.capacity() * sizeof(Entry);
  }
  // The unit at a position (from Position) now lies in another slot.
  void MoveAt(std::size_t pos, std::uint32_t slot) {
    if (pos < kDirect) {
      pages_[pos / kPage][pos % kPage] = slot + 1;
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
  static constexpr std::size_t kPage = 4096;  // units a page of the direct array
  // By unit, a page at a time: slot + 1; 0: none. A page is null while no unit of it is kept.
  std::vector<std::unique_ptr<std::uint32_t[]>> pages_;
  std::vector<std::uint32_t> counts_;  // by page: its units kept
  std::vector<Entry> table_;           // at least twice the units it holds
  std::size_t hashed_ = 0;
};

}  // namespace ky::records
