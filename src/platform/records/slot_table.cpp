// The slot table of a channel's cache: a direct array for the usual unit numbers, open
// addressing for the others.
#include "platform/records/slot_table.h"

#include "platform/records/probe_hole.h"

namespace ky::records {

void SlotTable::PlaceFurther(std::int32_t unit, std::uint32_t slot) {
  const auto u = static_cast<std::size_t>(static_cast<std::uint32_t>(unit));
  if (u < kDirect) {
    // The unit's page is not there: taken, zero-filled.
    const std::size_t p = u / kPage;
    if (p >= pages_.size()) {
      pages_.resize(p + 1);
      counts_.resize(p + 1, 0u);
    }
    pages_[p] = std::make_unique<std::uint32_t[]>(kPage);
    pages_[p][u % kPage] = slot + 1;
    counts_[p] = 1;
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
    pages_[pos / kPage][pos % kPage] = 0;
    if (--counts_[pos / kPage] == 0) pages_[pos / kPage].reset();  // its last unit went
    return;
  }
  --hashed_;
  CloseProbeHole(
      table_, pos - kDirect, [](const Entry& e) { return e.slot != 0; },
      [this](const Entry& e) { return Home(e.unit); });
}

}  // namespace ky::records
