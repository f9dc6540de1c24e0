// The process-wide table of channels: numbers given out, declarations found by path, channels
// closed, detached from a file replaced behind them or following a renamed one.
#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/base/FileLayer.h"
#include "platform/base/cp1252.h"
#include "platform/records/channels.h"
#include "platform/records/paths.h"
#include "platform/records/system_calls.h"

namespace ky::records {

Channel& ChannelTable::At(std::int16_t c, std::string_view who) {
  Channel* ch = Find(c);
  if (ch == nullptr) {
    throw KyError(kErrBadFileNumber, "Canal de fichier non ouvert : " + std::to_string(c),
                  std::string(who));
  }
  return *ch;
}

std::int16_t ChannelTable::FindKey(const std::string& key) const {
  auto it = byKey_.find(key);
  return it == byKey_.end() ? 0 : it->second;
}

std::int16_t ChannelTable::Add(std::unique_ptr<Channel> ch) {
  ++declarations;
  const bool index = ch->kind == Kind::Index;
  const int first = index ? kFirstIndexChannel : kFirstDataChannel;
  const int last = index ? kLastIndexChannel : INT16_MAX;
  for (int c = first; c <= last; ++c) {
    if (static_cast<std::size_t>(c) >= slots_.size()) slots_.resize(c + 1);
    if (!slots_[c]) {
      if (!ch->key.empty()) byKey_[ch->key] = static_cast<std::int16_t>(c);
      if (index) indexChannels_[static_cast<std::size_t>(c)] = ch.get();
      slots_[c] = std::move(ch);
      return static_cast<std::int16_t>(c);
    }
  }
  throw KyError(kErrBadFileNumber,
                index ? "Trop de fichiers d'index ouverts" : "Trop de fichiers ouverts",
                "RecordFileService");
}

void ChannelTable::Close(std::int16_t c) {
  Channel* ch = Find(c);
  if (ch == nullptr) return;
  // What the channel holds back goes to its file first; when the disk refuses, the channel is
  // closed all the same and the failure is reported.
  std::string flushError;
  try {
    FlushFor(*ch);
  } catch (const KyError& e) {
    flushError = e.Description();
  }
  DropDirty(*ch);
  ++declarations;
  std::unique_ptr<Channel> owned = std::move(slots_[c]);
  if (FindIndex(c) != nullptr) indexChannels_[static_cast<std::size_t>(c)] = nullptr;
  if (!owned->key.empty()) {
    auto it = byKey_.find(owned->key);
    if (it != byKey_.end() && it->second == c) byKey_.erase(it);
  }
  int err = 0;
  if (owned->fd >= 0) {
    if (Files().Close(owned->fd) != 0 && owned->kind == Kind::TextOut) err = errno;
    owned->fd = -1;
  }
  if (!flushError.empty()) throw KyError(kErrDeviceIo, flushError, "RecordFileService");
  if (err != 0) ThrowIo("Erreur d'écriture sur "_cp, owned->path, err);
}

void ChannelTable::CloseAll() {
  // Every channel is closed even when one of them fails; the first failure is reported.
  std::string first;
  try {
    FlushAll(FlushMode::Durable);  // data files before index files, then synced
  } catch (const KyError& e) {
    first = e.Description();
  }
  for (std::size_t c = 0; c < slots_.size(); ++c) {
    if (!slots_[c]) continue;
    try {
      Close(static_cast<std::int16_t>(c));
    } catch (const KyError& e) {
      if (first.empty()) first = e.Description();
    }
  }
  slots_.clear();
  indexChannels_.fill(nullptr);
  byKey_.clear();
  ++declarations;
  if (!first.empty()) throw KyError(kErrDeviceIo, first, "FermeTout");
}

int ChannelTable::OpenCount() const {
  int n = 0;
  for (const auto& s : slots_) n += s ? 1 : 0;
  return n;
}

void ChannelTable::Detach(const std::string& key) {
  spilled.erase(key);  // what was spilled for the file went with it
  for (auto& s : slots_) {
    if (!s || s->key != key || s->fd < 0) continue;
    if (s->kind != Kind::Data && s->kind != Kind::Index) continue;
    // The file is gone or replaced: what was held back for it went with it, as a write to the
    // old file would have.
    DropDirty(*s);
    CloseFd(s->fd);
    s->detached = true;
    ClearCache(*s);
  }
}

void ChannelTable::Move(const std::string& oldKey, const std::string& newPath) {
  ++declarations;
  const std::string newKey = PathKey(newPath);
  for (std::size_t c = 0; c < slots_.size(); ++c) {
    auto& s = slots_[c];
    if (!s || s->key != oldKey) continue;
    s->path = newPath;
    s->key = newKey;
    byKey_.erase(oldKey);
    byKey_[newKey] = static_cast<std::int16_t>(c);
  }
}

}  // namespace ky::records

namespace ky::records {

void ChannelTable::KeepBudget() {
  keptSinceBudget = 0;
  if (!cacheForUpdate && !cacheForRun) return;
  const std::size_t floor = cacheBudget / 8;
  const std::size_t allowed =
      std::max(cacheBudget > dirtyBytes ? cacheBudget - dirtyBytes : 0, floor);
  std::size_t clean = 0, cold = 0;
  ForEach([&](std::int16_t, Channel& ch) {
    clean += ch.cache.CleanBytes();
    cold += ch.cache.ColdBytes();
  });
  // A step below what is allowed: each check takes back about what came since the last one.
  const std::size_t target = allowed > 2 * kBudgetStep ? allowed - kBudgetStep : allowed / 2;
  if (clean > allowed) {
    if (cold != 0) {
      // The units not read since their clock's hand last passed go first, from every channel
      // in proportion to those it keeps: the records an update only wrote, blocks read ahead
      // and never asked for. What is read again (index blocks, accounts, their totals) stays.
      const double coldShare =
          std::min(1.0, static_cast<double>(clean - target) / static_cast<double>(cold));
      clean = 0;
      ForEach([&](std::int16_t, Channel& ch) {
        if (const std::size_t n = ch.cache.ColdCount(); n != 0) {
          ch.cache.DropCold(static_cast<std::size_t>(static_cast<double>(n) * coldShare + 0.999));
        }
        clean += ch.cache.CleanBytes();
      });
    }
  }
  if (clean > allowed) {
    // Not enough: every channel gives back clean units in proportion to what it keeps, by its
    // clock.
    const double share = static_cast<double>(target) / static_cast<double>(clean);
    ForEach([&](std::int16_t, Channel& ch) {
      if (ch.unit <= 0 || ch.cache.CleanBytes() == 0) return;
      const auto units = static_cast<std::size_t>(static_cast<double>(ch.cache.CleanBytes()) *
                                                  share / static_cast<double>(ch.unit));
      ch.cache.TrimTo(units);
    });
  }
  // The slots' memory given back only when the caches take more than the budget and an eighth
  // of it: below that a cache keeps its slots for the units that come next, which a fresh page
  // would cost more. What is held back is inside the budget (it spills at three quarters of
  // it), so the slots beyond are room left by units gone from one file while another's grew: given
  // back to the system, not kept in the heap for the next allocations of any size.
  std::size_t slots = 0;
  ForEach([&](std::int16_t, Channel& ch) { slots += ch.cache.SlotBytes(); });
  if (slots > cacheBudget + cacheBudget / 8) {
    ForEach([](std::int16_t, Channel& ch) { ch.cache.Compact(); });
    ::malloc_trim(0);
  }
}

}  // namespace ky::records
