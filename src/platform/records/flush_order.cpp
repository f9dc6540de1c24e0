// The order in which a flush writes what an update held back: data files before index files,
// and inside an index file the new blocks first and the header last, so that at every moment
// an index names only records and blocks that are on the disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>
#include <map>
#include <memory>
#include <utility>

#include "platform/base/FileLayer.h"
#include "platform/base/cp1252.h"
#include "platform/base/file_names.h"
#include "platform/base/safe_files.h"
#include "platform/records/channels.h"
#include "platform/records/flush_journal.h"
#include "platform/records/in_parallel.h"
#include "platform/records/system_calls.h"

namespace ky::records {

void ChannelTable::Flush(Channel& ch, std::int32_t first) {
  std::size_t written = 0;
  struct Count {
    ChannelTable& table;
    Channel& ch;
    std::size_t& n;
    ~Count() { table.Cleaned(ch, n); }
  } count{*this, ch, written};
  WriteHeld(ch, written, first);
}

void ChannelTable::WriteHeld(Channel& ch, std::size_t& written, std::int32_t first,
                             bool appendedOnly) const {
  if (ch.cache.HeldCount() == 0) return;
  EnsureOpen(ch, "Ecriture");
  std::vector<std::int32_t> held = ch.cache.SortedHeld();
  std::vector<std::int32_t> order;
  order.reserve(held.size());
  if (first != 0) {
    const auto beyond = std::lower_bound(held.begin(), held.end(), first);
    if (appendedOnly) {
      order.assign(beyond, held.end());
    } else {
      // In the file already, synced with the journal: they only leave what is held back.
      const std::size_t capacity = CacheUnits(ch);
      for (auto it = beyond; it != held.end(); ++it) {
        ++ch.stats.writes;
        ch.cache.Written(*it, capacity);
        ++written;
      }
      held.erase(beyond, held.end());
      if (held.empty()) return;
    }
  }
  if (appendedOnly) {
    // the order of the file: past its end, nothing reads them before the commit is whole
  } else if (ch.kind == Kind::Index) {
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
  // a little apart when every unit between them is in the cache, which then holds what the disk
  // holds (the cache follows every write of this process, and inside an update the company's
  // files are its alone), and lies in the pages that the two writes change anyway: those bytes
  // rewritten unchanged cost a copy in memory where a write of their own would cost a call, and
  // send the disk no page it would not be sent. A run leaves the set only once it is written.
  // A file layer that stops its caller between two writes (tests) sees every unit written on
  // its own.
  const bool single = Files().OneUnitPerWrite();
  const std::size_t maxRun = single ? 1 : std::clamp<std::size_t>(kRunBytes / unit, 1, IOV_MAX);
  const auto bridgeable = [&](std::int32_t from, std::int32_t to) {
    if (single || !cached || appendedOnly) return false;
    // The last byte of unit `from` and the first of unit `to`, in the same page or in two
    // neighbouring pages.
    const std::int64_t last = std::int64_t{from} * ch.unit - 1;
    const std::int64_t first = std::int64_t{to - 1} * ch.unit;
    if (first / kPageBytes > last / kPageBytes + 1) return false;
    for (std::int32_t e = from + 1; e < to; ++e) {
      if (!ch.cache.Has(e)) return false;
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
      WriteAt(ch, offset, ch.cache.Bytes(order[i]), unit);
    } else {
      // Gathered from where the units lie: nothing is copied before the write.
      run.clear();
      for (std::int32_t e = order[i]; e <= order[j - 1]; ++e) {
        run.push_back(iovec{const_cast<char*>(ch.cache.Bytes(e)), unit});
      }
      WriteAt(ch, offset, run);
    }
    forget.armed = false;
    if (appendedOnly) {
      i = j;
      continue;
    }
    const std::size_t capacity = CacheUnits(ch);
    for (std::size_t k = i; k < j; ++k) {
      ++ch.stats.writes;
      ch.cache.Written(order[k], capacity);
      ++written;
    }
    i = j;
  }
}

namespace {

// Opens, creating it when missing, a file that a commit writes to apart from its channels.
int OpenForWrites(const std::string& path) {
  const int fd = OpenRegular(path, O_WRONLY | O_CREAT);
  if (fd < 0) ThrowIo("Impossible d'ouvrir le fichier ", path, errno);
  return fd;
}

// A write given to a commit, to its file.
void WriteExtra(const ExtraWrite& x) {
  const FdCloser file(OpenForWrites(x.path));
  WriteAllFd(file.fd, x.path, x.offset, x.bytes.data(), x.bytes.size());
}

}  // namespace

void ChannelTable::FlushUnits(FlushMode mode) {
  std::vector<Channel*> held;
  std::size_t units = 0;
  for (Kind kind : {Kind::Data, Kind::Index}) {
    for (auto& s : slots_) {
      if (s && s->kind == kind && s->cache.HeldCount() != 0) {
        held.push_back(s.get());
        units += s->cache.HeldCount();
      }
    }
  }
  const bool commit = mode != FlushMode::Spill;
  if (held.empty() &&
      (!commit || (extraWrites.empty() && spilled.empty() && spilledWrites.empty()))) {
    if (mode == FlushMode::Durable) EndJournal(journal);
    return;
  }
  // One record or block is written in one call, whole or not at all; with nothing in the
  // journal, nothing replayed later can come over it.
  if (commit && units == 1 && extraWrites.empty() && spilled.empty() && spilledWrites.empty() &&
      journal.path.empty()) {
    Flush(*held.front());
    return;
  }
  if (journal.path.empty()) {
    SetJournalPath(held.empty() ? extraWrites.front().path : held.front()->path);
  }
  // The journal names only files inside its folder. Those outside it: a spill leaves them held
  // back; a commit gives each of their folders a journal of its own, for this commit alone,
  // written and synced before the commit's own.
  std::string home, last;
  SplitPath(journal.path, home, last);
  std::vector<Channel*> outside;
  std::vector<ExtraWrite> outsideWrites;
  {
    std::vector<Channel*> inside;
    for (Channel* ch : held) (NameInFolder(home, ch->path) ? inside : outside).push_back(ch);
    held.swap(inside);
    std::vector<ExtraWrite> insideWrites;
    for (ExtraWrite& x : extraWrites) {
      (NameInFolder(home, x.path) ? insideWrites : outsideWrites).push_back(std::move(x));
    }
    extraWrites.swap(insideWrites);
  }
  if (!commit) {
    extraWrites.insert(extraWrites.end(), std::make_move_iterator(outsideWrites.begin()),
                       std::make_move_iterator(outsideWrites.end()));
    if (!held.empty()) Spill(ToSpill(held));
    return;
  }
  std::vector<std::unique_ptr<Journal>> others;
  if (!outside.empty() || !outsideWrites.empty()) {
    std::map<std::string, std::pair<std::vector<Channel*>, std::vector<ExtraWrite>>> byFolder;
    for (Channel* ch : outside) {
      std::string folder, name;
      SplitPath(ch->path, folder, name);
      byFolder[folder].first.push_back(ch);
    }
    for (const ExtraWrite& x : outsideWrites) {
      std::string folder, name;
      SplitPath(x.path, folder, name);
      byFolder[folder].second.push_back(x);
    }
    for (const auto& [folder, what] : byFolder) {
      others.push_back(std::make_unique<Journal>());
      others.back()->path = JournalPath(folder);
      others.back()->journalAll = true;
      AppendSegment(*others.back(), what.first, what.second, true);
    }
  }
  if (held.empty() && extraWrites.empty() && spilled.empty() && spilledWrites.empty()) {
    WriteCommitted(outside, true, nullptr);
    for (const ExtraWrite& x : outsideWrites) WriteExtra(x);
    for (auto& other : others) EndJournal(*other);
    if (mode == FlushMode::Durable) EndJournal(journal);
    return;
  }
  // Units past their files' ends go to the files beside the journal, which only names them:
  // their sizes before the commit first, on the disk, so that a commit that never comes is cut
  // back from them; the files synced with the journal's segment. A failure before the segment
  // is on the disk cuts them back at once: the units stay held back for the next commit.
  std::vector<Appended> appended;
  const bool beside = PlanAppended(held, appended);
  if (beside) {
    std::vector<SizeBefore> sizes;
    for (std::size_t i = 0; i < held.size(); ++i) {
      if (appended[i].first == 0) continue;
      sizes.push_back({held[i]->path, appended[i].oldSize,
                       std::int64_t{held[i]->cache.LastHeld()} * held[i]->unit});
    }
    const std::uint64_t end = journal.end;
    const std::uint32_t sequence = journal.sequence;
    try {
      AppendSizes(journal, sizes);
      // The sizes on the disk, then the units past the ends, while the segment is written.
      AppendSegment(journal, held, extraWrites, true, nullptr, &appended, [&] {
        SyncSizes(journal);
        WriteAppended(held, appended);
      });
    } catch (...) {
      // The journal goes on from where it was; the files are cut back.
      journal.end = end;
      journal.sequence = sequence;
      CutBack(held, appended);
      throw;
    }
  } else {
    AppendSegment(journal, held, extraWrites, true);
  }
  // From here on the journal holds the commit: a failure leaves the rest held back (and
  // spilled) for the next commit, whose segment comes after this one, and a stop leaves it to
  // the next opening. What was spilled is older than what is held back: it goes first (never
  // over a unit held back, so never over those written beside the journal).
  WriteSpilled();
  // A commit that ends the journal syncs the files next: each file's bytes start for the disk
  // as soon as they are written, while the next file's are.
  const bool ending = mode == FlushMode::Durable || journal.end > kJournalBytes;
  WriteCommitted(held, ending, beside ? &appended : nullptr);
  for (const ExtraWrite& x : extraWrites) WriteExtra(x);
  extraWrites.clear();
  // The files outside the journal's folder, then the journals of their folders ended.
  WriteCommitted(outside, true, nullptr);
  for (const ExtraWrite& x : outsideWrites) WriteExtra(x);
  for (auto& other : others) EndJournal(*other);
  if (mode == FlushMode::Durable || journal.end > kJournalBytes) EndJournal(journal);
}

bool ChannelTable::PlanAppended(const std::vector<Channel*>& held,
                                std::vector<Appended>& appended) {
  appended.assign(held.size(), Appended{});
  if (journal.journalAll) return false;
  bool any = false;
  for (std::size_t i = 0; i < held.size(); ++i) {
    Channel& ch = *held[i];
    if (ch.unit <= 0) continue;
    EnsureOpen(ch, "Ecriture");
    const std::int64_t size = FileSize(ch.fd, ch.path);
    // A unit the end cuts is journaled: the file holds part of it. So is every unit up to the
    // last one spilled since the last commit: the next opening replays the spills before the
    // commit, and an older copy spilled must never come over a newer one written beside it.
    const std::int64_t first =
        std::max<std::int64_t>((size + ch.unit - 1) / ch.unit + 1, SpilledLast(ch) + 1);
    if (first > std::numeric_limits<std::int32_t>::max() || ch.cache.LastHeld() < first) continue;
    appended[i] = {size, static_cast<std::int32_t>(first)};
    any = true;
  }
  return any;
}

void ChannelTable::WriteAppended(const std::vector<Channel*>& held,
                                 const std::vector<Appended>& appended) {
  std::vector<std::size_t> which;
  for (std::size_t i = 0; i < held.size(); ++i) {
    if (appended[i].first != 0) which.push_back(i);
  }
  const auto write = [&](std::size_t k) {
    std::size_t none = 0;
    WriteHeld(*held[which[k]], none, appended[which[k]].first, true);
  };
  if (which.size() < 2 || !Files().ManyThreads()) {
    for (std::size_t k = 0; k < which.size(); ++k) write(k);
  } else {
    InParallel(which.size(), kWriteThreads, write);
  }
}

void ChannelTable::CutBack(const std::vector<Channel*>& held,
                           const std::vector<Appended>& appended) {
  for (std::size_t i = 0; i < held.size(); ++i) {
    if (appended[i].first == 0) continue;
    Channel& ch = *held[i];
    ch.knownSize = -1;
    if (ch.fd < 0 || Files().Truncate(ch.fd, ch.path, appended[i].oldSize) != 0) {
      // Bytes past the size the journal's sizes say may stay: the journal's next commits take
      // every unit, and its end leaves no bytes a commit did not write.
      journal.journalAll = true;
    }
  }
}

void ChannelTable::WriteCommitted(const std::vector<Channel*>& held, bool ending,
                                  const std::vector<Appended>* appended) {
  FileLayer& files = Files();
  const auto first = [&](std::size_t i) { return appended ? (*appended)[i].first : 0; };
  if (held.size() < 2 || !files.ManyThreads()) {
    for (std::size_t i = 0; i < held.size(); ++i) {
      Flush(*held[i], first(i));
      if (ending) files.StartSync(held[i]->fd, held[i]->path, 0, 0);
    }
    return;
  }
  // The journal holds the commit and is on the disk: from here the files may take their units
  // in any order, a stop being finished from the journal. Each file is written by one thread
  // (its channel's cache, descriptor and figures touched by that thread alone), the largest
  // first; what the table counts is counted once all have ended, failed or not.
  std::vector<Channel*> order = held;
  std::stable_sort(order.begin(), order.end(), [](const Channel* a, const Channel* b) {
    return a->cache.HeldCount() * static_cast<std::size_t>(a->unit) >
           b->cache.HeldCount() * static_cast<std::size_t>(b->unit);
  });
  std::vector<std::int32_t> firsts(order.size(), 0);
  for (std::size_t k = 0; k < order.size(); ++k) {
    const auto at = std::find(held.begin(), held.end(), order[k]) - held.begin();
    firsts[k] = first(static_cast<std::size_t>(at));
  }
  for (Channel* ch : order) EnsureOpen(*ch, "Ecriture");
  std::vector<std::size_t> written(order.size(), 0);
  struct Count {
    ChannelTable& table;
    const std::vector<Channel*>& order;
    const std::vector<std::size_t>& written;
    ~Count() {
      for (std::size_t i = 0; i < order.size(); ++i) table.Cleaned(*order[i], written[i]);
    }
  } count{*this, order, written};
  InParallel(order.size(), kWriteThreads, [&](std::size_t i) {
    WriteHeld(*order[i], written[i], firsts[i]);
    if (ending) files.StartSync(order[i]->fd, order[i]->path, 0, 0);
  });
}

void ChannelTable::SetJournalPath(const std::string& firstFile) {
  std::string folder = journalFolder, name;
  struct stat st;
  if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SplitPath(firstFile, folder, name);
  }
  journal.path = JournalPath(folder);
}

void ChannelTable::SpillWrites() {
  if (extraWrites.empty()) return;
  if (journal.path.empty()) SetJournalPath(extraWrites.front().path);
  std::string home, last;
  SplitPath(journal.path, home, last);
  std::vector<ExtraWrite> inside, outside;
  for (ExtraWrite& x : extraWrites) {
    (NameInFolder(home, x.path) ? inside : outside).push_back(std::move(x));
  }
  extraWrites.swap(outside);
  if (inside.empty()) return;
  std::vector<std::uint64_t> at;
  try {
    AppendSegment(journal, {}, inside, false, &at);
  } catch (...) {
    // Kept for the commit, in their order, before those of other folders.
    extraWrites.insert(extraWrites.begin(), std::make_move_iterator(inside.begin()),
                       std::make_move_iterator(inside.end()));
    throw;
  }
  for (std::size_t i = 0; i < inside.size(); ++i) {
    spilledWrites.push_back({inside[i].path, inside[i].offset, at[i], inside[i].bytes.size()});
  }
}

std::vector<Channel*> ChannelTable::ToSpill(const std::vector<Channel*>& held) {
  // Under a bound of units (tests), or outside the update's own budget, everything goes.
  if (!cacheForUpdate || writeBackLimit != RecordFileService::kDefaultWriteBackLimit ||
      held.size() < 2) {
    return held;
  }
  struct Choice {
    Channel* ch;
    // A data file most of whose units held back lie past its file's end: records appended. An
    // index's new nodes are not: the next keys go into them.
    bool onlyWritten;
    std::size_t bytes;
  };
  std::vector<Choice> choices;
  choices.reserve(held.size());
  for (Channel* ch : held) {
    const std::size_t count = ch->cache.HeldCount();
    std::size_t past = 0;
    if (ch->kind == Kind::Data && ch->unit > 0) {
      EnsureOpen(*ch, "Ecriture");
      const std::int64_t size = FileSize(ch->fd, ch->path);
      const std::int64_t end = (size + ch->unit - 1) / ch->unit;  // the file's last unit
      const std::vector<std::int32_t> units = ch->cache.SortedHeld();
      past = static_cast<std::size_t>(
          units.end() - std::upper_bound(units.begin(), units.end(), end,
                                         [](std::int64_t e, std::int32_t u) { return e < u; }));
    }
    choices.push_back({ch, 2 * past >= count, count * static_cast<std::size_t>(ch->unit)});
  }
  std::stable_sort(choices.begin(), choices.end(), [](const Choice& a, const Choice& b) {
    if (a.onlyWritten != b.onlyWritten) return a.onlyWritten;
    return a.bytes > b.bytes;
  });
  const std::size_t bound = HeldBound();
  const std::size_t keep = bound / 4 * 3;
  std::vector<Channel*> out;
  std::size_t left = dirtyBytes;
  for (const Choice& c : choices) {
    if (left <= keep) break;
    out.push_back(c.ch);
    left -= std::min(left, c.bytes);
  }
  // Data files before index files, as in every segment.
  std::vector<Channel*> ordered;
  for (Channel* ch : held) {
    if (std::find(out.begin(), out.end(), ch) != out.end()) ordered.push_back(ch);
  }
  return ordered;
}

void ChannelTable::Spill(const std::vector<Channel*>& held) {
  std::vector<std::uint64_t> at;
  AppendSegment(journal, held, {}, false, &at);
  // The units leave what is held back and stay as clean copies, the first the clock takes
  // back: a read of one that is gone finds it in the journal.
  std::size_t k = 0;
  for (Channel* ch : held) {
    SpilledFile& f = spilled[ch->key];
    f.path = ch->path;
    f.unit = ch->unit;
    const std::size_t capacity = CacheUnits(*ch);
    const std::vector<std::int32_t> units = ch->cache.SortedHeld();  // as in the segment
    for (std::int32_t e : units) {
      f.at.Set(e, at[k++]);
      f.last = std::max(f.last, e);
      ch->cache.Written(e, capacity);
      ++ch->stats.writes;
    }
    Cleaned(*ch, units.size());
  }
}

bool ChannelTable::ReadSpilled(const Channel& ch, std::int32_t e, char* out) {
  const SpilledFile* f = SpilledOf(ch);
  if (f == nullptr) return false;
  std::uint64_t at = 0;
  if (!f->at.Find(e, at)) return false;
  ReadJournal(journal, at, out, static_cast<std::size_t>(f->unit));
  return true;
}

void ChannelTable::WriteSpilled() {
  std::vector<char> buf;
  std::vector<iovec> parts;
  WriteSpilledUnits(buf, parts);
  // The writes, in their order, a run of the journal at a time.
  for (const SpilledWrite& x : spilledWrites) {
    const FdCloser file(OpenForWrites(x.path));
    for (std::size_t done = 0; done < x.size;) {
      const std::size_t n = std::min(x.size - done, kRunBytes);
      buf.resize(n);
      ReadJournal(journal, x.at + done, buf.data(), n);
      WriteAllFd(file.fd, x.path, x.offset + static_cast<std::int64_t>(done), buf.data(), n);
      done += n;
    }
    if (std::find(journal.written.begin(), journal.written.end(), x.path) ==
        journal.written.end()) {
      journal.written.push_back(x.path);
    }
  }
  spilledWrites.clear();
}

void ChannelTable::WriteSpilledUnits(std::vector<char>& buf, std::vector<iovec>& parts) {
  if (spilled.empty()) return;
  for (auto& [key, f] : spilled) {
    // Through the channel open on the file when there is one (its size follows), else on a
    // descriptor of its own.
    Channel* ch = Find(FindKey(key));
    if (ch != nullptr && ch->kind != Kind::Data && ch->kind != Kind::Index) ch = nullptr;
    if (ch != nullptr) EnsureOpen(*ch, "Ecriture");
    FdCloser own;
    if (ch == nullptr) own.fd = OpenReadWrite(f.path);
    std::vector<std::pair<std::int32_t, std::uint64_t>> units;
    units.reserve(f.at.size());
    f.at.ForEach([&](std::int32_t u, std::uint64_t at) {
      if (ch == nullptr || !ch->cache.Held(u)) units.emplace_back(u, at);  // newer ones follow
    });
    std::sort(units.begin(), units.end());
    // Units that follow one another in the file and were spilled one after the other (their
    // bytes 8 apart in the journal, the room of each unit's number) go in one read of the
    // journal and one write of the file.
    const std::uint64_t unit = static_cast<std::uint64_t>(f.unit);
    const std::size_t maxRun = std::clamp<std::size_t>(kRunBytes / unit, 1, IOV_MAX);
    for (std::size_t i = 0; i < units.size();) {
      std::size_t j = i + 1;
      while (j < units.size() && j - i < maxRun && units[j].first == units[j - 1].first + 1 &&
             units[j].second == units[j - 1].second + unit + 8) {
        ++j;
      }
      const std::uint64_t from = units[i].second;
      buf.resize(static_cast<std::size_t>(units[j - 1].second + unit - from));
      ReadJournal(journal, from, buf.data(), buf.size());
      parts.clear();
      for (std::size_t k = i; k < j; ++k) {
        parts.push_back(
            iovec{buf.data() + (units[k].second - from), static_cast<std::size_t>(unit)});
      }
      const std::int64_t to = static_cast<std::int64_t>(units[i].first - 1) * f.unit;
      if (ch != nullptr) {
        WriteAt(*ch, to, parts);
        ch->stats.writes += j - i;
      } else {
        Channel probe;
        probe.fd = own.fd;
        probe.path = f.path;
        WriteAt(probe, to, parts);
      }
      i = j;
    }
    if (std::find(journal.written.begin(), journal.written.end(), f.path) ==
        journal.written.end()) {
      journal.written.push_back(f.path);
    }
  }
  spilled.clear();
}

void ChannelTable::DropDirty(Channel& ch) {
  ++generation;
  Cleaned(ch, ch.cache.HeldCount());
  ch.cache.DropHeld();
}

}  // namespace ky::records
