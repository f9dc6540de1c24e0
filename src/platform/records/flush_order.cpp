// The order in which a flush writes what an update held back: data files before index files,
// and inside an index file the new blocks first and the header last, so that at every moment
// an index names only records and blocks that are on the disk.
#include <sys/uio.h>

#include <algorithm>
#include <climits>

#include "platform/records/FileLayer.h"
#include "platform/records/channels.h"
#include "platform/records/system_calls.h"

namespace ky::records {

void ChannelTable::Flush(Channel& ch) {
  if (ch.cache.HeldCount() == 0) return;
  EnsureOpen(ch, "Ecriture");
  const std::vector<std::int32_t> held = ch.cache.SortedHeld();
  std::vector<std::int32_t> order;
  order.reserve(held.size());
  if (ch.kind == Kind::Index) {
    const std::int64_t size = FileSize(ch.fd, ch.path);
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
  // its own for each held-back unit. A run leaves the set only once it is written. A file layer
  // that stops its caller between two writes (tests) sees every unit written on its own.
  const bool single = Files().OneUnitPerWrite();
  const std::size_t maxRun = single ? 1 : std::clamp<std::size_t>(kRunBytes / unit, 1, IOV_MAX);
  const std::int32_t maxGap =
      single || !cached ? 0 : static_cast<std::int32_t>(std::max<std::size_t>(1, kGapBytes / unit));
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

}  // namespace ky::records
