// The read-ahead of long updates: a miss reads the window of units around the unit missed in
// one call and keeps the others of the window cold, while the windows' units are read.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/records/system_calls.h"
#include "platform/records/unit_io.h"

namespace ky::records {

bool ReadAheadDue(Channel& ch, std::size_t cap) {
  if (cap < kReadAheadMinUnits || !ChannelTable::Get().writeBack) return false;
  const std::uint32_t misses = ch.cache.NoteMiss();
  if (misses <= kReadAheadAfter) return false;
  // Windows whose units mostly leave unread (the leaves of an index reached at random, larger
  // than what the budget keeps) cost a copy of the window and push out units read again: the
  // channel reads unit by unit, every kReadAheadProbe-th miss still reading its window, so that
  // a walk that starts is seen.
  const std::uint64_t read = ch.cache.AheadRead(), unread = ch.cache.AheadUnread();
  return unread <= kReadAheadWaste * read + kReadAheadGrace || misses % kReadAheadProbe == 0;
}

bool ReadAround(Channel& ch, std::int32_t e, char* out, std::size_t cap) {
  const std::size_t unit = static_cast<std::size_t>(ch.unit);
  const std::int32_t per =
      static_cast<std::int32_t>(std::max<std::size_t>(kReadAheadBytes / unit, 1));
  if (per < 2) return false;
  const std::int64_t size = DiskSize(ch);
  if (size / static_cast<std::int64_t>(unit) > static_cast<std::int64_t>(cap)) return false;
  const std::int32_t first = (e - 1) / per * per + 1;
  // The window, cut at the end of the file: one call reads it all.
  const std::int64_t at0 = Offset(first, ch);
  if (at0 >= size) return false;
  const SpilledFile* spilled = ChannelTable::Get().SpilledOf(ch);
  thread_local std::vector<char> window;
  window.resize(static_cast<std::size_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(per) * ch.unit, size - at0)));
  const std::size_t n = ReadAt(ch, at0, window.data(), window.size());
  const std::size_t at = static_cast<std::size_t>(e - first) * unit;
  if (n < at + unit) return false;
  std::memcpy(out, window.data() + at, unit);
  ++ch.stats.reads;
  ch.loc = e;
  // The units wholly read (what lies beyond the end of the file is never kept), but e, put
  // last, and those spilled (newer in the journal).
  const auto whole = static_cast<std::int32_t>(n / unit);
  ch.cache.PutColdRun(first, window.data(), whole, unit, cap, [&](std::int32_t u) {
    return u == e || (spilled != nullptr && spilled->at.Contains(u));
  });
  ch.cache.Put(e, out, unit, cap);
  ChannelTable::Get().Kept(n);
  return true;
}

}  // namespace ky::records
