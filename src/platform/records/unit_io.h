// Reading and writing one record or block of a data or index channel: the cache first, the
// update's held-back copy, the read-ahead of long updates, the disk last.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/records/channels.h"

namespace ky::records {

// Refuses (KyError) a record or block number below 1.
[[noreturn]] void RefuseNumber(std::int32_t e, const Channel& ch, std::string_view who);
inline void CheckNumber(std::int32_t e, const Channel& ch, std::string_view who) {
  if (e < 1) [[unlikely]]
    RefuseNumber(e, ch, who);
}
inline std::int64_t Offset(std::int32_t e, const Channel& ch) {
  return static_cast<std::int64_t>(e - 1) * ch.unit;
}
// A data or index channel whose file is open (reopened when it was detached). Every read and
// write of a record or block passes here: the usual case, an open channel, is answered inline.
Channel& RecordChannelSlow(std::int16_t c, std::string_view who);
inline Channel& RecordChannel(std::int16_t c, std::string_view who) {
  Channel* ch = ChannelTable::Get().Find(c);
  if (ch != nullptr && ch->fd >= 0 && (ch->kind == Kind::Data || ch->kind == Kind::Index)) {
    return *ch;
  }
  return RecordChannelSlow(c, who);
}
// A declaration made again finds its file as it is now: a file deleted or replaced since the
// descriptor was opened is opened again (created when missing).
void ReopenIfReplaced(Channel& ch);
// The file's size in bytes (inside an update, as last learnt).
std::int64_t DiskSize(Channel& ch);

// Reads record or block E into `out` (ch.unit bytes), filling what lies beyond the end of the
// file with `fill` (NUL below a unit held back further on, as the disk will hold there).
void ReadUnit(Channel& ch, std::int32_t e, char* out, char fill, std::string_view who);
// Writes record or block E: held back inside an update, else to the disk at once.
void WriteUnit(Channel& ch, std::int32_t e, const char* data, std::string_view who);
// The same from a text of at most the unit's length, padded with blanks (a longer text is
// refused, KyError): inside an update padded where the unit is held back, without a copy.
void WriteUnit(Channel& ch, std::int32_t e, std::string_view text, std::string_view who);

// A record text padded with blanks to the record length, in a buffer of the thread's own that
// the next call reuses (a write copies it at once: nothing is allocated per record); a longer
// text is refused (KyError), since cutting it would lose data.
const char* PaddedRecord(const Channel& ch, std::string_view t, std::string_view who);

// ---- Read-ahead (read_ahead.cpp) ----
// A long update (and only an update: its files are this process's alone, their sizes known
// without asking the system) reads its files all over: once a channel has missed
// kReadAheadAfter units since its cache was emptied, a miss reads the whole window of
// kReadAheadBytes around the unit in one call, and keeps the others of the window cold (the
// first the clock takes back unless read). Short updates, small caches (below
// kReadAheadMinUnits) and files larger than the cache read unit by unit: there the window
// would push out units that are read again. So do channels whose windows' units mostly leave
// the cache unread (more than kReadAheadWaste for each one read, past kReadAheadGrace): but for
// every kReadAheadProbe-th miss, which still reads its window.
inline constexpr std::uint32_t kReadAheadAfter = 128;
inline constexpr std::uint32_t kReadAheadWaste = 4;
inline constexpr std::uint32_t kReadAheadGrace = 512;
inline constexpr std::uint32_t kReadAheadProbe = 64;
inline constexpr std::size_t kReadAheadBytes = 16384;
inline constexpr std::size_t kReadAheadMinUnits = 1024;
// True when a miss of the channel, whose cache keeps `cap` units, reads its window.
bool ReadAheadDue(Channel& ch, std::size_t cap);
// Reads the window of units that holds E; E into `out`. False, having kept nothing, when E
// does not lie whole on the disk (the caller reads it as a single unit).
bool ReadAround(Channel& ch, std::int32_t e, char* out, std::size_t cap);

}  // namespace ky::records
