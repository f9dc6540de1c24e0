// The journal of the flushes of an update: what an update wrote reaches the disk across all its
// files together or not at all (flush_journal.cpp describes the file and the steps).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ky {

// The journal's file name, in its folder.
inline constexpr std::string_view kJournalMaj = "Maj.Jnl";

// The folder where the flushes of the update under way write their journal: the company's
// folder, given by the start notice of an updating program. Empty (or a folder that does not
// exist): the folder of the first file each flush writes.
void DossierJournalMaj(const std::string& folder);
// A journal left in the folder by a flush cut short: finished when it is whole, dropped when it
// was cut while written, or written for other files than those of the folder (a backup
// restored over them, a copy changed since). True when a flush was finished. KyError, nothing
// written, for a journal that names a file outside its folder or is no regular file. The
// declaration of a file does the same for its folder.
bool RepriseJournalMaj(const std::string& folder);
// The take of a company's files (their declarations one after the other): while one lives
// (nested ones count as one), a declaration looks for a journal left in its file's folder only
// the first time that folder comes, and each folder of the paths declared is resolved once.
// A journal planted in a folder after its files were taken is found by the next take.
class PriseFichiers {
 public:
  PriseFichiers();
  ~PriseFichiers();
  PriseFichiers(const PriseFichiers&) = delete;
  PriseFichiers& operator=(const PriseFichiers&) = delete;
};
// Removes the journal left in the folder (never the one of the update under way here), without
// replaying it: the files it was written for were replaced.
void SupprimeJournalMaj(const std::string& folder);
// Why the last journal was dropped without being replayed, once (for the user); empty when none
// was.
std::string AvisJournalMaj();
// Bytes written at `offset` of the file `path` (not a record or index file) with the next flush
// of the update, in its journal: they reach the disk together with what the update wrote before,
// or not at all. A trace that names what was posted says so exactly.
void EcritAvecFlush(const std::string& path, std::int64_t offset, std::string bytes);

}  // namespace ky
