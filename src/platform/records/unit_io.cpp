// One record or block of a data or index channel read or written: the cache and the update's
// held-back copies first, then the disk.
#include "platform/records/unit_io.h"

#include <algorithm>
#include <cstring>

#include "platform/base/cp1252.h"
#include "platform/records/paths.h"
#include "platform/records/system_calls.h"

namespace ky::records {

void RefuseNumber(std::int32_t e, const Channel& ch, std::string_view who) {
  throw KyError(kErrBadArgument,
                "Numéro d'enregistrement invalide ("_cp + std::to_string(e) + ") sur " + ch.path,
                std::string(who));
}

Channel& RecordChannelSlow(std::int16_t c, std::string_view who) {
  Channel& ch = ChannelTable::Get().At(c, who);
  if (ch.kind == Kind::Data || ch.kind == Kind::Index) EnsureOpen(ch, who);
  if (ch.fd < 0 || (ch.kind != Kind::Data && ch.kind != Kind::Index)) {
    throw KyError(
        kErrBadFileNumber,
        "Canal non ouvert en accès direct : "_cp + std::to_string(c) + " (" + ch.name + ")",
        std::string(who));
  }
  return ch;
}

void ReopenIfReplaced(Channel& ch) {
  if (ch.fd >= 0 && StillSameFile(ch)) return;
  if (ch.fd < 0 && !ch.detached) return;             // an index declared, not yet opened
  if (ch.fd >= 0) ChannelTable::Get().FlushFor(ch);  // to the file it was written for
  CloseFd(ch.fd);
  ChannelTable::Get().ClearCache(ch);
  ch.path = Resolve(ch.path);
  ch.fd = OpenReadWrite(ch.path);
  ch.detached = false;
}

std::int64_t DiskSize(Channel& ch) {
  ChannelTable& table = ChannelTable::Get();
  std::int64_t size = ch.knownSize;
  if (!table.writeBack || size < 0 || ch.knownGeneration != table.generation) {
    size = FileSize(ch.fd, ch.path);
    ch.knownSize = table.writeBack ? size : -1;
    ch.knownGeneration = table.generation;
  }
  return size;
}

void ReadUnit(Channel& ch, std::int32_t e, char* out, char fill, std::string_view who) {
  CheckNumber(e, ch, who);
  const std::size_t unit = static_cast<std::size_t>(ch.unit);
  // Held back, or kept clean (the cache keeps clean units only while it is on).
  if (const char* hit = ch.cache.Find(e)) {
    std::memcpy(out, hit, unit);
    ++ch.stats.cacheHits;
    ch.loc = e;
    return;
  }
  ChannelTable& table = ChannelTable::Get();
  const std::size_t cap = table.CacheUnits(ch);
  const bool cached = cap != 0;
  // Spilled by the update: the journal alone has it until the next commit.
  if (table.ReadSpilled(ch, e, out)) {
    ++ch.stats.reads;
    ch.loc = e;
    if (cached) {
      ch.cache.Put(e, out, unit, cap);
      table.Kept(unit);
    }
    return;
  }
  if (cached && ReadAheadDue(ch, cap) && ReadAround(ch, e, out, cap)) return;
  std::size_t n = ReadAt(ch, Offset(e, ch), out, unit);
  // Below a record held back (or spilled) beyond the end of the file lies what its write will
  // leave there: NUL bytes, as on the disk.
  if (n < unit && std::max(ch.cache.LastHeld(), table.SpilledLast(ch)) > e) fill = '\0';
  if (n < unit) std::memset(out + n, fill, unit - n);
  ++ch.stats.reads;
  ch.loc = e;
  // What lies beyond the end of the file is not kept: once the file grows past it, the disk
  // holds NUL bytes there, not the blanks a record read shows.
  if (cached && n == unit) {
    ch.cache.Put(e, out, unit, cap);
    table.Kept(unit);
  }
}

void WriteUnit(Channel& ch, std::int32_t e, const char* data, std::string_view who) {
  WriteUnit(ch, e, std::string_view(data, static_cast<std::size_t>(ch.unit)), who);
}

void WriteUnit(Channel& ch, std::int32_t e, std::string_view text, std::string_view who) {
  const std::size_t unit = static_cast<std::size_t>(ch.unit);
  if (text.size() > unit) PaddedRecord(ch, text, who);  // refused: cutting it would lose data
  CheckNumber(e, ch, who);
  ++ch.changes;  // counted first: a failed write may still have changed the file
  ChannelTable& table = ChannelTable::Get();
  if (table.writeBack) {
    // The held-back copy takes the place of the clean one (dropped writes leave the disk's
    // copy, as it is), the text padded with blanks where it lies.
    bool added = false;
    char* p = ch.cache.Hold(e, unit, added);
    std::memcpy(p, text.data(), text.size());
    std::memset(p + text.size(), ' ', unit - text.size());
    ++ch.stats.deferred;
    ch.loc = e;
    if (added) {
      // Counted in the budget as a unit kept is: the clean units give way as it grows.
      table.Dirtied(ch);
      table.Kept(unit);
    }
    if (table.WriteBackFull(0, unit)) table.FlushAll(FlushMode::Spill);
    return;
  }
  const char* data = text.size() == unit ? text.data() : PaddedRecord(ch, text, who);
  if (ch.cache.Held(e)) table.Cleaned(ch, 1);  // this write supersedes it
  ch.cache.Erase(e);                           // after a failed write only the disk knows the unit
  if (!table.spilled.empty()) {                // and no spilled copy may come over it
    if (auto it = table.spilled.find(ch.key); it != table.spilled.end()) it->second.at.Erase(e);
  }
  WriteAt(ch, Offset(e, ch), data, unit);
  ++ch.stats.writes;
  ch.loc = e;
  if (const std::size_t cap = table.CacheUnits(ch); cap != 0) {
    ch.cache.Put(e, data, unit, cap);
    table.Kept(unit);
  }
}

const char* PaddedRecord(const Channel& ch, std::string_view t, std::string_view who) {
  if (t.size() > static_cast<std::size_t>(ch.unit)) {
    throw KyError(kErrBadArgument,
                  "Enregistrement trop long (" + std::to_string(t.size()) + " > " +
                      std::to_string(ch.unit) + ") pour " + ch.path,
                  std::string(who));
  }
  thread_local std::string r;
  r.assign(t);
  r.resize(static_cast<std::size_t>(ch.unit), ' ');
  return r.data();
}

}  // namespace ky::records
