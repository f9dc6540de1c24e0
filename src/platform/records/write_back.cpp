// Closing of channels, the synchronisation with the disk, the caches and the write-back of
// updates, and the figures the service keeps for tests and benchmarks.
#include <cerrno>
#include <cstring>

#include "platform/base/FileLayer.h"
#include "platform/base/cp1252.h"
#include "platform/base/file_names.h"
#include "platform/records/RecordFileService.h"
#include "platform/records/channels.h"
#include "platform/records/flush_journal.h"
#include "platform/records/read_run.h"
#include "platform/records/system_calls.h"

namespace ky {

using records::Channel;
using records::ChannelTable;
using records::FlushMode;

void RecordFileService::CloDonnee(std::int16_t C) { ChannelTable::Get().Close(C); }

void RecordFileService::FermeTout() { ChannelTable::Get().CloseAll(); }

void RecordFileService::FermeFichiers() { ChannelTable::Get().CloseAll(); }

// The shell's turn starts with no channel of the previous program left: every program
// declares its files again, so the numbers given out stay few.
void RecordFileService::FermeCanaux() { ChannelTable::Get().CloseAll(); }

void RecordFileService::FinCanaux(bool) { ChannelTable::Get().CloseAll(); }

void RecordFileService::SynchroDisque() {
  ChannelTable& t = ChannelTable::Get();
  try {
    t.FlushAll(FlushMode::Durable);  // what an update holds back goes to the files first
  } catch (const KyError& e) {
    throw KyError(kErrDeviceIo, e.Description(), "SynchroDisque");
  }
  std::string failed;
  int err = 0;
  FileLayer& files = Files();
  // A file's sync costs the disk a flush of its cache even with nothing to write: only the
  // channels written since their file's last sync are synced (the update's end has just synced
  // every file its journal wrote).
  t.ForEach([&](std::int16_t, Channel& ch) {
    if (ch.fd < 0 || !ch.unsynced || !failed.empty()) return;
    if (files.Sync(ch.fd, ch.path) != 0) {
      failed = ch.path;
      err = errno;
      return;
    }
    ch.unsynced = false;
  });
  if (!failed.empty()) {
    throw KyError(kErrDeviceIo,
                  "Impossible d'écrire sur le disque le fichier "_cp + failed + " (" +
                      Utf8ToCp1252(std::strerror(err)) + ")",
                  "SynchroDisque");
  }
}

// ---- Observability ----------------------------------------------------------------------------

RecordFileService::Stats RecordFileService::ChannelStats(std::int16_t C) {
  Channel* ch = ChannelTable::Get().Find(C);
  if (ch == nullptr) return Stats{};
  Stats s = ch->stats;
  s.aheadRead = ch->cache.AheadReadTotal();
  s.aheadUnread = ch->cache.AheadUnreadTotal();
  return s;
}

void RecordFileService::ResetStats() {
  ChannelTable::Get().ForEach([](std::int16_t, Channel& ch) {
    ch.stats = {};
    ch.cache.ResetAheadTotals();
  });
}

void RecordFileService::SetBlockCache(std::size_t blocks) {
  ChannelTable& t = ChannelTable::Get();
  t.cacheBlocks = blocks;
  t.cacheForUpdate = false;
  t.cacheForRun = false;
  t.ClearCaches();
  if (blocks == 0 && t.writeBack && t.updateCache != 0) {  // inside an update: its own cache
    t.cacheBlocks = t.updateCache;
    t.cacheForUpdate = true;
  }
}

void RecordFileService::SetUpdateCache(std::size_t units) {
  ChannelTable& t = ChannelTable::Get();
  t.updateCache = units;
  if (t.cacheForUpdate || t.cacheForRun) {
    t.cacheBlocks = units;
    t.ClearCaches();
  }
}

void RecordFileService::SetUpdateCacheBytes(std::size_t bytes) {
  ChannelTable& t = ChannelTable::Get();
  t.cacheBudget = bytes;
  t.KeepBudget();
}

bool RecordFileService::CacheOn() { return ChannelTable::Get().cacheBlocks != 0; }

std::size_t RecordFileService::BlockCache() {
  const ChannelTable& t = ChannelTable::Get();
  return t.cacheForUpdate || t.cacheForRun ? 0 : t.cacheBlocks;
}

int RecordFileService::OpenChannelCount() { return ChannelTable::Get().OpenCount(); }

void RecordFileService::BeginWriteBack() {
  ChannelTable& t = ChannelTable::Get();
  if (t.writeBack) return;
  ++t.generation;
  t.writeBack = true;
  if (t.cacheForRun) {
    // What a read run kept was read before this process had the files to itself: the update
    // starts from the disk, and its cache, of the same size, goes when the update ends.
    t.ClearCaches();
    t.cacheForRun = false;
    t.cacheForUpdate = true;
  } else if (t.cacheBlocks == 0 && t.updateCache != 0) {
    t.ClearCaches();
    t.cacheBlocks = t.updateCache;
    t.cacheForUpdate = true;
  }
}

void RecordFileService::EndWriteBack() {
  ChannelTable& t = ChannelTable::Get();
  if (t.writeBack) ++t.generation;
  t.writeBack = false;
  // The update's cache goes with it, written or not: outside an update another process may
  // change the files.
  struct EndCache {
    ChannelTable& t;
    ~EndCache() {
      if (!t.cacheForUpdate) return;
      t.cacheForUpdate = false;
      t.cacheBlocks = 0;
      t.ClearCaches();
    }
  } end{t};
  t.FlushAll(FlushMode::Durable);
}

void RecordFileService::AbandonneMaj() noexcept {
  ChannelTable& t = ChannelTable::Get();
  // Nothing held back, spilled or waiting for the next flush is written: every channel forgets
  // it, and what it kept of its file (the clean copies of units spilled or written by a commit
  // that failed may differ from the disk).
  t.ForEach([&](std::int16_t, Channel& ch) {
    t.DropDirty(ch);
    t.ClearCache(ch);
    ch.knownSize = -1;
  });
  t.dirtyUnits = 0;
  t.dirtyBytes = 0;
  t.spilled.clear();
  t.spilledWrites.clear();
  t.extraWrites.clear();
  // The journal stays on the disk as a stop leaves it: its whole commits, then the spills and
  // the segment cut that followed them. This process lets it go, then finishes it as the next
  // opening would: the commits replayed (one whose files were not all written is finished), the
  // rest dropped, the files written past their ends by a commit that never came cut back.
  records::Journal& j = t.journal;
  const std::string path = j.path;
  records::CloseFd(j.fd);
  j = records::Journal{};
  ++t.generation;
  if (path.empty()) return;
  std::string folder, name;
  SplitPath(path, folder, name);
  try {
    records::RecoverJournal(folder, {});
  } catch (...) {
    // The journal stays: the next declaration of a file of the folder finishes it.
  }
}

void BeginReadRun() {
  ChannelTable& t = ChannelTable::Get();
  if (t.readRuns++ > 0) return;
  if (t.writeBack || t.cacheBlocks != 0 || t.updateCache == 0) return;
  t.ClearCaches();
  t.cacheBlocks = t.updateCache;
  t.cacheForRun = true;
}

void EndReadRun() {
  ChannelTable& t = ChannelTable::Get();
  if (t.readRuns == 0 || --t.readRuns > 0) return;
  if (!t.cacheForRun) return;
  t.cacheForRun = false;
  t.cacheBlocks = 0;
  t.ClearCaches();
}

void RecordFileService::FlushWriteBack() {
  ChannelTable::Get().FlushAll(records::FlushMode::Commit);
}

bool RecordFileService::WriteBackActive() { return ChannelTable::Get().writeBack; }

std::uint64_t RecordFileService::Generation() { return ChannelTable::Get().generation; }

std::uint64_t RecordFileService::DeclarationsVersion() { return ChannelTable::Get().declarations; }

std::uint64_t RecordFileService::Changes(std::int16_t C) {
  const Channel* ch = ChannelTable::Get().Find(C);
  return ch ? ch->changes : 0;
}

std::size_t RecordFileService::CachedBytes() {
  std::size_t n = 0;
  ChannelTable::Get().ForEach([&](std::int16_t, Channel& ch) { n += ch.cache.SlotBytes(); });
  return n;
}

std::size_t RecordFileService::PendingWrites() { return ChannelTable::Get().dirtyUnits; }

std::size_t RecordFileService::PendingBytes() { return ChannelTable::Get().dirtyBytes; }

void RecordFileService::SetWriteBackLimit(std::size_t units) {
  ChannelTable::Get().writeBackLimit = units;
}

}  // namespace ky
