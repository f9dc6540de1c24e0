// Files found in a company or data folder by a fixed name, or named by another file of that
// folder, may have been planted there or left by a crash: they are opened without following a
// link and only when they are regular files, and a name read from a file stays inside the folder
// that holds the file. Every open goes through the file layer in force, so tests can inject
// faults here too.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace ky {

// The modes of what the programs create in a data folder: owner and group only, so an office
// shares its companies through a group and no other local account reads them. A file or folder
// created here is given its mode after its creation, whatever the process's umask (a umask of
// 022 would otherwise leave the group without write); one that already existed keeps its own.
inline constexpr mode_t kDataFileMode = 0660;
inline constexpr mode_t kDataFolderMode = 0770;

// Opens `path` (flags of open(2): O_RDONLY, O_RDWR, O_WRONLY|O_CREAT ...) without following a
// link at its last component and without waiting on a FIFO: a descriptor of a regular file,
// or -1 with errno set: ELOOP for a link, EINVAL for anything that is not a regular file (a
// FIFO, a device, a folder), or what open(2) said. The descriptor is blocking and close-on-exec.
// With O_CREAT, a file this call creates gets exactly `mode`; an existing one keeps its mode.
int OpenRegular(const std::string& path, int flags, mode_t mode = kDataFileMode);

// Creates `path` new for writing (a temporary name, later renamed over its target): a regular
// file left at that name by a run cut short is deleted first; the file is then created with
// O_EXCL, so what is written goes only to a file this call made. A link or anything that is not
// a regular file found there is left alone and refused (ELOOP, EINVAL as OpenRegular). The
// descriptor, or -1 with errno set.
int CreateNew(const std::string& path, mode_t mode = kDataFileMode);

// Creates a new file beside `target` (same folder, so a rename replaces the target in one step)
// under a name of its own that nobody could have planted (mkostemp): mode that of the target
// when it is an existing regular file, kDataFileMode otherwise. Its descriptor, and its path in
// `tempPath`; -1 with errno set on a failure.
int CreateTempBeside(const std::string& target, std::string& tempPath);

// Creates the folder `path` and the missing folders above it, each new one given
// kDataFolderMode (folders that exist keep theirs). 0, or -1 with errno set (ENOTDIR when a
// component is a file, ELOOP when the last one is a link, or any one below `dataFolder`, the
// data folder the caller works in: nothing is created through it). An empty `dataFolder` checks
// only the last component.
int MakeDataFolders(const std::string& dataFolder, const std::string& path);
// The same, its failure in `ec`: true when the folder is there.
bool MakeDataFolders(const std::string& dataFolder, const std::string& path, std::error_code& ec);

// The text of a refusal by the functions above, naming the file: "Le fichier <path> est un
// lien : refusé" (ELOOP) or "... n'est pas un fichier ordinaire : refusé" (EINVAL, EISDIR);
// empty for any other error, which the caller words its own way.
std::string RefusedFileText(const std::string& path, int err);

// Writes `text` into `path` created new (CreateNew) and syncs it: 0, or the errno of the
// failure (the file then deleted, unless it was refused).
int WriteNewFile(const std::string& path, std::string_view text);

// Reads the whole regular file `path` (never through a link) into `text`: 0, or the errno of
// the failure (ENOENT when there is no such file; ELOOP, EINVAL as OpenRegular).
int ReadRegularFile(const std::string& path, std::string& text);

// Whether `name`, read from a file, names something inside the folder of that file: relative,
// not empty, no "." or ".." component, no NUL; "/" and "\" both separate components.
bool NameStaysInFolder(std::string_view name);

// The path of `name` inside `folder` when the name stays there (as above) and no component of
// it below the folder is a link (components that do not exist yet are allowed: a name to
// create); nothing otherwise.
std::optional<std::string> PathInFolder(const std::string& folder, std::string_view name);

// A folder beside `companyFolder` named by a recovery file of that company: by its name alone,
// which must start with `prefix` ("01-Cloture-"), or, as older files wrote it, by a full path
// naming that same place. Its path, unless the name leaves that place, lacks the prefix or goes
// through a link.
std::optional<std::string> FolderBesideCompany(const std::string& companyFolder,
                                               const std::string& value, const std::string& prefix);

// Whether `path` exists and is a link (never followed).
bool IsLink(const std::string& path);

// The first folder of `path` that lies below `dataFolder` (the data folder the caller works in,
// itself not looked at) and is a link, the path itself included; empty when none is, or when
// `path` is not below that folder. A folder the programs write in is never reached so.
std::string LinkBelowDataFolder(const std::string& dataFolder, const std::string& path);

// The text of a folder refused by MakeDataFolders or found by LinkBelowDataFolder, naming it:
// "Le dossier <path> est un lien : refusé" (ELOOP), "... n'est pas un dossier : refusé"
// (ENOTDIR); empty for any other error.
std::string RefusedFolderText(const std::string& path, int err);

// The whole of the regular file `path`, opened as OpenRegular opens it, into `bytes`: true; or
// false with errno set: ENOENT when there is none, ELOOP or EINVAL as OpenRegular says, EFBIG
// when it holds more than `limit` bytes, or what the read said. A small file that drives a
// resumption is read this way: never through a link, never waiting on a FIFO.
bool ReadRegular(const std::string& path, std::string& bytes, std::size_t limit = 1 << 20);

}  // namespace ky
