// Inside of the record-file service: the channels and the process-wide table that holds them.
// The cache of a channel (block_cache.h), path resolution (paths.h) and the system calls
// (system_calls.h) have headers of their own.
#pragma once

#include <sys/uio.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/records/RecordFileService.h"
#include "platform/records/block_cache.h"
#include "platform/records/unit_places.h"

namespace ky::records {

// The journal of the flushes (flush_journal.h).
struct ExtraWrite {
  std::string path;
  std::int64_t offset = 0;
  std::string bytes;
};
struct Journal {
  std::string path;           // empty: the journal holds nothing
  int fd = -1;                // open while it holds something
  bool folderSynced = false;  // its folder says on the disk that it exists
  // The sync of its folder, started with the journal where the file layer allows threads (by
  // the process folderSyncBy): the error it met, 0 when none.
  std::future<int> folderSync;
  int folderSyncBy = 0;
  std::uint64_t end = 0;  // bytes of the segments appended
  std::uint32_t sequence = 0;
  std::vector<std::string> written;  // files written since the journal began, not yet synced
  // A commit that failed after writing units past a file's end could not cut the file back:
  // the journal's next commits journal every unit.
  bool journalAll = false;
};
// What a commit writes to a file beside its journal: the units past the file's end (from unit
// `first`; 0: none), which no reader or replay takes from the file until the commit is whole.
// `oldSize` is the file's size before the commit, to which a commit that does not come back
// cuts it.
struct Appended {
  std::int64_t oldSize = 0;
  std::int32_t first = 0;
};
// The units of one file that a spill took out of memory before the update's next commit: they
// are in the journal alone (at the offsets kept here), and reads find them there.
struct SpilledFile {
  std::string path;
  std::int32_t unit = 0;
  UnitPlaces at;          // unit number: offset of its bytes
  std::int32_t last = 0;  // the highest unit spilled
};
// What a flush does. A spill empties memory of what an update holds back, into the journal
// only: the files stay as the last commit left them. A commit writes what the update wrote
// since the last one (spilled and held back) to the files, after the journal says so. A durable
// commit also syncs the files and ends the journal.
enum class FlushMode { Spill, Commit, Durable };

enum class Kind { Data, Index, TextIn, TextOut };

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
  // Its members Lire<base> and Ecrire<base> (data files), found by name at their first call and
  // then called directly while the application and its members stay the same.
  BoundMember reader, writer;

  std::string text;     // text read: the whole file
  std::size_t pos = 0;  // text read: next byte

  // Inside an update, the file's size in bytes as last learnt (-1: ask the system), valid while
  // the table's generation is knownGeneration: the company's files are then this process's
  // alone, and every write of the channel keeps it.
  std::int64_t knownSize = -1;
  std::uint64_t knownGeneration = 0;
  RecordFileService::Stats stats;
  std::uint64_t changes = 0;  // units written (through or held back), never reset
  // Written (or emptied) through this channel since its file was last synced: a sync of every
  // channel leaves out those with nothing to send.
  bool unsynced = false;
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
  Channel* Find(std::int16_t c) {
    if (c <= 0 || static_cast<std::size_t>(c) >= slots_.size()) return nullptr;
    return slots_[static_cast<std::size_t>(c)].get();
  }
  std::int16_t FindKey(const std::string& key) const;
  // An index channel by number, nullptr when the number is not one (1 .. 400) or not declared:
  // for the B-tree engine's block reads, without the table's guard or a vector's bounds. Kept
  // by Add, Close and CloseAll.
  static Channel* FindIndex(std::int16_t c) {
    if (c < kFirstIndexChannel || c > kLastIndexChannel) return nullptr;
    return indexChannels_[static_cast<std::size_t>(c)];
  }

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

  // ---- Flushes (flush_order.cpp) ----
  // Writes every held-back record and block of one channel, in the order that keeps its file
  // readable: on an index file the blocks beyond the end of the file first (new nodes), then
  // the others in block order, the header (block 1) last. A block written leaves the set; a
  // failure raises KyError and keeps the rest for the next flush.
  // Units from `first` on (0: none) are in the file already: they only leave the set.
  void Flush(Channel& ch, std::int32_t first = 0);
  // The same, touching the channel alone (never the table): `written` counts the units that
  // left what is held back, for the caller to count in the table, also after a failure. With
  // `appendedOnly`, only the units from `first` on are written, one run of units that follow one
  // another per write, and they stay held back.
  void WriteHeld(Channel& ch, std::size_t& written, std::int32_t first = 0,
                 bool appendedOnly = false) const;
  // The files' part of a commit, once its journal is on the disk: every channel's held-back
  // units written (but those `appended` says are in their files already), and when the commit
  // ends the journal, each file's bytes started for the disk. Several files are written at
  // once, on up to kWriteThreads threads, when the file layer allows it.
  void WriteCommitted(const std::vector<Channel*>& held, bool ending,
                      const std::vector<Appended>* appended = nullptr);
  // A commit's units past their files' ends, written beside its journal before its segment:
  // each file's size before the commit and its first unit past it (none when the journal takes
  // every unit); true when some file has units there.
  bool PlanAppended(const std::vector<Channel*>& held, std::vector<Appended>& appended);
  void WriteAppended(const std::vector<Channel*>& held, const std::vector<Appended>& appended);
  // The files cut back to their sizes before a commit that failed.
  void CutBack(const std::vector<Channel*>& held, const std::vector<Appended>& appended);
  static constexpr std::size_t kWriteThreads = 4;
  static constexpr std::size_t kRunBytes = 256 * 1024;  // at most one write of a flush
  // The system's pages: a write that changes one byte of a page sends the whole page to the
  // disk, so clean units are bridged only inside pages a write changes anyway.
  static constexpr std::int64_t kPageBytes = 4096;
  // Every channel: data files first, then index files, so that an index never names a record
  // that is not on the disk yet. More than one unit (or any unit while the journal holds
  // something) go through the journal (flush_journal.cpp): what an update wrote between two
  // commits reaches the disk whole or not at all. Commits come when the update ends, before
  // anything outside the service touches the files, and where a program says its files are
  // consistent (FlushWriteBack); the bound of what is held back spills.
  void FlushAll(FlushMode mode) {
    FlushUnits(mode);
    // What was held back is now kept clean: the budget of the clean units holds again.
    if (cacheForUpdate || cacheForRun) KeepBudget();
  }
  void FlushUnits(FlushMode mode);
  // Before what the channel holds back leaves it (closed, reopened): a commit of every
  // channel, as the program closing a file says it is consistent.
  void FlushFor(Channel& ch) {
    if (ch.cache.HeldCount() != 0) FlushAll(FlushMode::Commit);
  }
  // ---- Units spilled to the journal (flush_order.cpp) ----
  // The channel's file's spilled units, or nullptr.
  const SpilledFile* SpilledOf(const Channel& ch) const {
    if (spilled.empty()) return nullptr;
    auto it = spilled.find(ch.key);
    return it == spilled.end() ? nullptr : &it->second;
  }
  std::int32_t SpilledLast(const Channel& ch) const {
    const SpilledFile* s = SpilledOf(ch);
    return s ? s->last : 0;
  }
  // Unit e of the channel as spilled into `out`; false when it was not spilled.
  bool ReadSpilled(const Channel& ch, std::int32_t e, char* out);
  // A spill of what the channels hold back (a segment of the journal without the commit mark).
  void Spill(const std::vector<Channel*>& held);
  // The channels a spill takes, inside an update with its own budget: first the data files
  // whose units held back lie mostly past their file's end (records only written, appended: the
  // next units do not change them again), then the others, most bytes first, until what stays held
  // back is at most three quarters of the bound; the index blocks and totals that the next writes
  // change again stay held back rather than go to the journal at each spill. Otherwise (a bound
  // of units, no budget of the update's own) every channel.
  std::vector<Channel*> ToSpill(const std::vector<Channel*>& held);
  // The spilled units, then the spilled writes, written to their files, at a commit.
  void WriteSpilled();
  void WriteSpilledUnits(std::vector<char>& buf, std::vector<iovec>& parts);
  // The journal's path, in the update's folder or else that of the first file flushed.
  void SetJournalPath(const std::string& firstFile);
  std::unordered_map<std::string, SpilledFile> spilled;  // by file key
  // Writes that go with the next commit (extraWrites), spilled to the journal once they pass
  // WritesBound(): their bytes lie in the journal alone, at `at`, until that commit writes them
  // to their files (WriteSpilled, after the units spilled).
  struct SpilledWrite {
    std::string path;
    std::int64_t offset = 0;
    std::uint64_t at = 0;
    std::size_t size = 0;
  };
  std::vector<SpilledWrite> spilledWrites;
  // The writes of the journal's folder spilled, those of other folders kept for the commit.
  void SpillWrites();
  // The bytes of writes kept in memory past which they spill: inside an update with its own
  // cache, an eighth of its budget, at most kWritesBytes.
  static constexpr std::size_t kWritesBytes = std::size_t{1} << 20;
  std::size_t WritesBound() const {
    return cacheForUpdate ? std::min(kWritesBytes, cacheBudget / 8) : kWritesBytes;
  }
  // The folder whose journal the flushes of the update use (empty, or missing: the folder of the
  // first file flushed); the journal this process writes; the writes that go with the next
  // commit.
  std::string journalFolder;
  Journal journal;
  std::vector<ExtraWrite> extraWrites;
  // The journal grown past this is ended at the commit's end (its files synced).
  static constexpr std::uint64_t kJournalBytes = std::uint64_t{64} << 20;
  // What the channel held back is given up (its file emptied, deleted or replaced).
  void DropDirty(Channel& ch);

  // ---- Caches ----
  // The channel's clean units are forgotten (its file may have changed behind it).
  void ClearCache(Channel& ch) {
    ++generation;
    ch.cache.Clear();
  }
  void ClearCaches() {
    ForEach([this](std::int16_t, Channel& ch) { ClearCache(ch); });
  }
  std::size_t cacheBlocks = 0;
  bool writeBack = false;  // inside an update: writes are held back
  // Records and blocks held back before a flush.
  std::size_t writeBackLimit = RecordFileService::kDefaultWriteBackLimit;
  // Inside an update, when no cache is set (cacheBlocks 0), each channel keeps this many blocks,
  // or records in as many bytes, for the length of the update: the company's files are then
  // this process's alone, so what was read stays true until this process writes it. Emptied
  // when the update ends.
  std::size_t updateCache = RecordFileService::kDefaultUpdateCache;
  bool cacheForUpdate = false;  // cacheBlocks is the update's and goes back to 0 at its end
  // Outside an update, when no cache is set, a read run (RecordFileService::BeginReadRun) keeps
  // as much as an update would, until the outermost run ends.
  int readRuns = 0;
  bool cacheForRun = false;  // cacheBlocks is the read run's and goes back to 0 at its end
  // The units the channel's cache keeps: the set number, or inside an update (or a read run)
  // its cache, as many records of the channel as fit in the bytes of that many blocks.
  std::size_t CacheUnits(const Channel& ch) const {
    if ((!cacheForUpdate && !cacheForRun) || ch.unit <= 0) return cacheBlocks;
    return cacheBlocks * kBlockSize / static_cast<std::size_t>(ch.unit);
  }
  // Inside an update (or a read run) with its own cache, the clean units of every channel
  // together take at most cacheBudget bytes less what the update holds back (never less than an
  // eighth of it): the memory of an update does not grow with the number of its files, nor with
  // their sizes. Checked each time kBudgetStep bytes more were kept (Kept), and after each
  // flush: the cold units of every channel go first (those not read since their clock's hand
  // last passed: records only written, blocks read ahead and never asked for); when they are
  // not enough, each channel gives back clean units in proportion to what it keeps, by its
  // clock; then the memory of the slots no longer needed.
  std::size_t cacheBudget = RecordFileService::kUpdateCacheBytes;
  static constexpr std::size_t kBudgetStep = std::size_t{256} << 10;
  std::size_t keptSinceBudget = 0;
  void Kept(std::size_t bytes) {
    keptSinceBudget += bytes;
    if (keptSinceBudget >= kBudgetStep) KeepBudget();
  }
  void KeepBudget();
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
    return dirtyUnits + more > writeBackLimit || dirtyBytes + more * unitBytes > HeldBound();
  }
  // The bytes held back past which they spill. Inside an update with its own cache, what is held
  // back counts in the cache's budget: it spills once it passes three quarters of it. An index
  // leaf or a total an update changes is read first and changed where it lies: the clean copy
  // becomes the held-back one, so the budget's bytes serve the next reads either way, and the more
  // of them may be held back, the fewer of the blocks changed again and again go to the journal
  // at each spill (with half of the budget, the two indexes of movements by account spilled
  // about a block a movement). The clean units keep the rest, never less than an eighth of the
  // budget (KeepBudget): the inner nodes, accounts and windows read.
  std::size_t HeldBound() const {
    return cacheForUpdate ? std::min(RecordFileService::kWriteBackBytes, cacheBudget / 4 * 3)
                          : RecordFileService::kWriteBackBytes;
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
  static inline constinit std::array<Channel*, kLastIndexChannel + 1> indexChannels_{};
  std::unordered_map<std::string, std::int16_t> byKey_;
};

}  // namespace ky::records
