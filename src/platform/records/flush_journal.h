// The journal of the flushes of an update (flush_journal.cpp): what each flush is about to write,
// appended to one file and synced before any of it reaches its own file; and its replay after a
// stop (flush_recovery.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/records/channels.h"

namespace ky::records {

// ExtraWrite (a write that goes with the next flush: bytes at an offset of a file that is not a
// channel's) and Journal (the journal this process writes: its file, where the next segment
// goes, its number, the files its segments wrote) are in channels.h.

// The journal a flush writes in `folder`.
std::string JournalPath(const std::string& folder);
// The name of the file `path` relative to `folder` ("/" between the folders below it), when the
// file lies inside it, by their spelling (both as resolved); nothing otherwise. A journal names
// its files so.
std::optional<std::string> NameInFolder(const std::string& folder, const std::string& path);
// Appends to the journal the segment of one flush (every unit the channels hold back, and the
// writes) and syncs it. A commit segment says that the files are to be as it and the segments
// before it leave them: once this returns, a commit cut short is finished from the journal at the
// next opening. A spill segment only keeps units (and writes) out of memory until a commit;
// `spilled` receives the offset in the journal of each unit's bytes, in the order of the channels
// and of their units, then of each write's bytes. The journal's end and number move only once it is
// synced. A commit given `appended` (one for each channel) leaves out of the journal each channel's
// units from its `first` on, already written to the file (after AppendSizes): the segment names
// them and carries the CRC-32 of their bytes, and its sync syncs those files with the journal.
// `alongside` (when given) runs while the segment's body is gathered and written, on another
// thread where the file layer allows it, before its header: a commit's sizes synced and its units
// past the files' ends written.
void AppendSegment(Journal& j, const std::vector<Channel*>& channels,
                   const std::vector<ExtraWrite>& writes, bool commit,
                   std::vector<std::uint64_t>* spilled = nullptr,
                   const std::vector<Appended>* appended = nullptr,
                   const std::function<void()>& alongside = {});
// Appends to the journal the sizes of the files before a commit that writes past their ends
// beside the journal: until that commit is whole in the journal, the next opening cuts the files
// back to them. Synced (SyncSizes) before the first byte past an end is written.
// `end`: where the commit's units past the end stop (the size it leaves).
struct SizeBefore {
  std::string path;
  std::int64_t size = 0, end = 0;
};
void AppendSizes(Journal& j, const std::vector<SizeBefore>& sizes);
void SyncSizes(Journal& j);
// Reads `size` bytes of the journal at `offset` (a spilled unit).
void ReadJournal(const Journal& j, std::uint64_t offset, char* out, std::size_t size);
// The files the journal's segments wrote are synced, then the journal is removed (and so no
// longer replayed).
void EndJournal(Journal& j);
// A journal left in the folder by flushes cut short: every name it holds is checked to stay in
// the folder, and the journal checked to be a regular file (else KyError, and nothing written
// or removed); the files it names checked to be those it was written for (else it is removed,
// nothing written, and the reason kept for TakeNotice); then its whole segments up to the last
// commit are replayed in order (their units written to their files, which are synced, channels open
// on them reading them anew); what follows (spills of a commit that never came, a segment cut while
// written) is dropped, the files written past their ends by a commit that never came are cut
// back, and the journal removed. True when a commit was replayed. The journal `skip` (the one this
// process is writing) is left alone.
bool RecoverJournal(const std::string& folder, const std::string& skip);
// The same for the folder of a file about to be declared: a flush cut short there is finished
// or dropped before anything reads its files.
void RecoverBefore(const std::string& filePath);
// The journal left in `folder` removed without being replayed (unless it is `skip`).
void DropJournal(const std::string& folder, const std::string& skip);
// The reason the last journal was dropped without being replayed, once; empty when none was.
std::string TakeNotice();

}  // namespace ky::records
