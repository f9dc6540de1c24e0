// The zip service: backups of a set of files of one folder into a zip archive, and their restore.
//
// Archives hold plain file names only (no folder part), compressed with deflate. Writing goes to
// "<archive>.tmp" in the archive's folder (created with the archive's mode, 0660 for a new one;
// libzip's own temporary "<archive>.tmp.XXXXXX" takes that mode), renamed over the old archive
// only once complete, so a failed backup leaves the previous archive of the same name as it was.
// The temporaries a backup cut short left in the archive's folder are removed by the next backup
// into that folder, which must not be a link. No backup takes a temporary of a backup nor a
// recovery file (IsRecoveryFileName: an update journal, the mark of a run ...).
//
// A restore checks the whole archive before any file of the target folder is touched: every
// entry must be a regular file with a plain name (zip::NameProblem; no symbolic link, no two
// names differing only in case) and must read back whole (lengths and CRC). Before anything is
// extracted, the archive is refused when its files would not fit the disk with a margin
// (kRestoreMargin, and a tenth of their size) or when a large entry (over kRatioFloor bytes)
// unpacks to more than kMaxRatio times its packed size; an entry that unpacks to more than it
// declares is damaged, and its extraction stops there. The entries are extracted into a temporary
// folder inside the target, the files they replace are moved aside, then the new files are moved in
// one by one; a failure puts every file back as it was. Every failure raises KyError (kErrZip) with
// a French message.
//
// Names resolve case-insensitively inside their folder, as everywhere in the suite; "\" in a
// composed path is a separator.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/object.h"

namespace ky {

inline constexpr long kErrZip = 1301;                         // a backup or a restore failed
inline constexpr std::uint64_t kRestoreMargin = 64ull << 20;  // bytes left free after a restore
inline constexpr std::uint64_t kRatioFloor = 8ull << 20;      // smaller entries: any ratio
inline constexpr std::uint64_t kMaxRatio = 200;  // record files of blanks pack to about 1 : 100

class ZipService : public Object {
 public:
  std::string_view ClassName() const override { return "ZipService"; }

  // Writes every regular file matching the mask ("folder/*.*": "*" and "?" without case, "*.*"
  // also takes names without a point) into the archive, replacing it once complete. The archive
  // itself, temporaries of backups and recovery files are never taken. The two flags are accepted
  // and change nothing. Returns the number of files archived.
  int Zip(const std::string& Masque, const std::string& Archive, bool = false, bool = false);

  // Every file of the archive into the folder Rep, replacing files of the same name (any case).
  void Dezip(const std::string& Rep, const std::string& Archive);
  // The same, and afterwards the files of Rep matching Remplace ("01*.*") are exactly those of
  // the archive: a matching file the archive does not hold is removed (kept aside until every
  // file of the archive is in place, and put back on failure).
  void DezipExact(const std::string& Rep, const std::string& Archive, const std::string& Remplace);

  // Only the archive's files matching one of the masks ("Tva.Da?"), into Rep: all of them or,
  // on a failure, none. Returns the number of files restored.
  int DezipChoix(const std::string& Rep, const std::string& Archive,
                 const std::vector<std::string>& Masques);

  // Undoes a restore into Rep that was cut off (machine stopped, process killed): the files it
  // moved in are taken out and those it moved aside put back, so Rep is as before that restore.
  // Also clears what a completed restore had no time to remove. Returns the number of restores
  // undone (0 when there was none); raises KyError when a file could not be put back (it stays
  // in the folder the message names). Every restore calls it first on its target. The work
  // folders of a restore still running, here or on another workstation, are left alone.
  int Reprise(const std::string& Rep);

  // The names of the archive's entries, after the checks of a restore (every entry read whole).
  std::vector<std::string> Contenu(const std::string& Archive);
  // The content of the archive's file `Nom` (any case), after the checks of a restore of its
  // names; nothing when the archive holds no such file. A file of more than `Limite` bytes is
  // refused (KyError), as a damaged one is.
  std::optional<std::string> LitFichier(const std::string& Archive, const std::string& Nom,
                                        std::size_t Limite);

  // Tests: called before each step with its kind and the file concerned: "ajout" (a file read
  // into the archive), "ecriture" (the archive completed), "progression" (libzip writing the
  // archive, asked many times), "extraction" (an entry extracted),
  // "miseDeCote" (a file of the target moved aside), "placement" (a restored file moved into
  // place), "validation" (the restore about to be marked complete), "remise" (a file moved aside
  // being put back), "nettoyage" (the work folders of a complete restore about to be removed: a
  // fault leaves them). Returning true makes that step fail as a disk error would. Empty: no
  // fault.
  using Fault = std::function<bool(std::string_view step, const std::string& file)>;
  static void SetFault(Fault fault);
  // Tests: the free bytes of the disk holding a folder, in place of the system's figure. Empty:
  // the system's figure.
  using FreeSpace = std::function<std::uint64_t(const std::string& folder)>;
  static void SetFreeSpace(FreeSpace probe);

 protected:
  const MemberTable& Members() const override;
};

namespace zip {
// "*" any run, "?" one character, letters without case; "*.*" matches every name.
bool MatchMask(std::string_view mask, std::string_view name);
// The reason a name cannot be a file of an archive, or empty when it is a plain file name. One
// rule for the backup and the restore, and for the names of backups typed by the user: no folder
// part, drive, control character, "..", < > " | ? *, no leading point, no final point or blank,
// no device name (CON, PRN, AUX, NUL, COM1..9, LPT1..9, with or without an extension): the folder
// may live on a Windows share, which would mishandle them.
std::string NameProblem(std::string_view name);
}  // namespace zip

}  // namespace ky
