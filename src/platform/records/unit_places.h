// Where the units spilled into the journal lie: unit number to the offset of its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/records/probe_hole.h"

namespace ky::records {

// One entry a unit, 12 bytes (its number, never 0, and its offset in two halves), in open
// addressing with linear probing and no tombstones: a long update spills hundreds of thousands
// of units, and a node-based map took about 50 bytes for each. Three quarters full at most.
class UnitPlaces {
 public:
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  void clear() {
    table_.clear();
    count_ = 0;
  }
  // The unit's place, set or replaced.
  void Set(std::int32_t unit, std::uint64_t at) {
    if (4 * (count_ + 1) > 3 * table_.size()) Grow();
    std::size_t h = Home(unit);
    while (table_[h].unit != 0 && table_[h].unit != unit) h = (h + 1) & (table_.size() - 1);
    if (table_[h].unit == 0) ++count_;
    table_[h] = Entry{unit, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(at >> 32)};
  }
  // The unit's place into `at`; false when it has none.
  bool Find(std::int32_t unit, std::uint64_t& at) const {
    const std::size_t i = Index(unit);
    if (i == kNone) return false;
    at = table_[i].At();
    return true;
  }
  bool Contains(std::int32_t unit) const { return Index(unit) != kNone; }
  void Erase(std::int32_t unit);
  // f(unit, at) for each unit, in no order.
  template <class F>
  void ForEach(F f) const {
    for (const Entry& x : table_) {
      if (x.unit != 0) f(x.unit, x.At());
    }
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  struct Entry {
    std::int32_t unit = 0;  // 0: free
    std::uint32_t low = 0, high = 0;
    std::uint64_t At() const { return std::uint64_t{high} << 32 | low; }
  };
  std::size_t Home(std::int32_t unit) const {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(unit)) *
                                     0x9E3779B97F4A7C15ull) >>
                                    32) &
           (table_.size() - 1);
  }
  std::size_t Index(std::int32_t unit) const {
    if (table_.empty() || unit == 0) return kNone;
    for (std::size_t h = Home(unit);; h = (h + 1) & (table_.size() - 1)) {
      if (table_[h].unit == unit) return h;
      if (table_[h].unit == 0) return kNone;
    }
  }
  void Grow();

  std::vector<Entry> table_;  // a power of two entries
  std::size_t count_ = 0;
};

inline void UnitPlaces::Grow() {
  std::vector<Entry> old(table_.empty() ? 64 : table_.size() * 2);
  old.swap(table_);
  const std::size_t mask = table_.size() - 1;
  for (const Entry& x : old) {
    if (x.unit == 0) continue;
    std::size_t h = Home(x.unit);
    while (table_[h].unit != 0) h = (h + 1) & mask;
    table_[h] = x;
  }
}

inline void UnitPlaces::Erase(std::int32_t unit) {
  std::size_t i = Index(unit);
  if (i == kNone) return;
  --count_;
  CloseProbeHole(
      table_, i, [](const Entry& e) { return e.unit != 0; },
      [this](const Entry& e) { return Home(e.unit); });
}

}  // namespace ky::records
