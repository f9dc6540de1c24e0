// The mark of a run that leaves a recovery file behind (a closing, an opening, a batch, an
// integration): a value drawn at random when the run starts, written in its recovery file and in
// what that file acts on (the folder it made, a file beside it). A recovery file is acted on only
// when both agree, so a journal planted, restored from a backup or left by another run never
// acts on a folder or file it did not make.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/error.h"

namespace ky {

// A recovery file refused before anything was done (a link or special file, damaged, without a
// mark, or naming a folder or file its own run did not make): the description names the file
// and the cause and says that nothing was changed. A program shows it in a message box and goes
// back to its menu; it is not a fault of the program and never takes the anomaly road.
class RecoveryRefused : public KyError {
 public:
  RecoveryRefused(std::string description, std::string source)
      : KyError(kErrBadArgument, std::move(description), std::move(source)) {}
};

// A new mark: 32 lower-case hex digits from the system's random source.
std::string NewRunMark();

// Whether `text` has the form of a mark (32 hex digits): a line read from a file is checked
// before it is compared.
bool IsRunMark(std::string_view text);

// Writes `mark` as the whole of the new file `path` (created 0660 under a name nobody could have
// planted, synced, then renamed into place and its folder synced): 0, or the errno of the failure.
int WriteRunMark(const std::string& path, const std::string& mark);

// Whether `path` is a regular file (no link followed) holding exactly `mark` (a trailing line
// end allowed), and `mark` is a mark.
bool RunMarkMatches(const std::string& path, const std::string& mark);

// Removes the folders of `parent` whose name starts with `prefix` and that hold nothing but the
// mark `markName` (and the temporary of a mark cut short): a run that made its folder and its
// mark and stopped before its recovery file named them. A folder holding anything else, or
// reached through a link, stays.
void RemoveFoldersHoldingOnlyTheirMark(const std::string& parent, const std::string& prefix,
                                       const std::string& markName);

// Whether `name` (a file name, no folder) is a recovery file or the mark of a run: a file that
// drives a resumption in a company folder, that no backup carries and no restore brings back.
// The update journals ("*.Jnl", "*.Jnl.*"), the integration trace and the traces set aside
// ("*IntegCKy*"), the register's opening ("*OuvImo.txt"), the files a run keeps of what it replaces
// ("*.ouv") and the marks of runs ("*.Marque"). Case does not matter.
bool IsRecoveryFileName(std::string_view name);

// Why a recovery file could not be read (the errno of ReadRegular), as its refusal names it:
// "Lien ou Fichier Spécial" for a link or anything that is not a regular file, "Fichier
// Illisible" otherwise.
std::string UnreadableRecoveryCause(int err);

// The lines of a recovery file's text: cut at each line feed, a carriage return before it
// dropped; a last line without its line feed counts.
std::vector<std::string> RecoveryFileLines(std::string_view text);

}  // namespace ky
