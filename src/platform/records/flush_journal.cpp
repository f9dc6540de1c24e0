// The journal of the flushes of an update. What an update wrote between two commits reaches its
// files whole or not at all. A commit (the end of the update, a point where the program says its
// files are consistent, anything outside the service about to touch the files) first appends
// what it is about to write to one journal file in the company's folder, as one segment, and
// syncs it; only then do the units go to their own files. A spill (what is held back passing its
// bound in the middle of the work) appends the units to the journal without the commit mark and
// lets them go from memory; reads find them there, and the next commit writes them to their
// files; the writes that go with the next commit (EcritAvecFlush) spill the same way once they
// pass their bound. The files are synced, and the journal removed, at the end of the update, before
// any copy, rename or deletion of files, and when the journal passes kJournalBytes at a commit:
// until then the journal alone makes each commit durable, with one sync. A stop at any point (the
// process killed, the machine stopped) leaves whole segments and at most one cut while it was
// written; the next declaration of a file of that folder (and the taking of the company, before
// anything else reads or copies its files) replays, in order, the segments up to the last commit,
// and drops the rest: spills of a commit that never came, and the cut segment.
//
// The journal names its files relative to the folder that holds it and is replayed into that
// folder only: a folder copied or moved whole takes its journal along, and a journal found in a
// folder (left by a crash, or planted) writes nowhere else. A name that is absolute, holds "..",
// or leaves the folder through a link, and a journal that is not a regular file, are damage: the
// journal is refused, naming it, and nothing is written or removed. A file of an update outside
// the journal's folder goes through a journal of its own folder, for the commit alone.
// Each segment also says what identifies each file it names, as it found it on the disk: its size
// and its first bytes. Before anything is written, the files must be those: the size between the
// smallest the journal found and the largest end it knows, the first bytes that no segment writes
// as the first segment found them. Other files (a backup restored over the company's, a copy
// whose files changed since) never take the journal: it is dropped, and the reason kept for the
// next notice (AvisJournalMaj).
//
// Units past a file's end (records and blocks the update adds) are not journaled by a commit:
// nothing on the disk can be lost by writing them to the file at once. The commit first appends
// a sizes segment holding each such file's size and syncs it; then those units go to their
// files; then the commit segment, naming them with the CRC-32 of their bytes, is written, and
// the journal and those files are synced together. The next opening cuts each file back to the
// sizes that follow the last commit, a commit being dropped (and its files cut back) when it is
// the journal's last segment and its units past the ends do not read back whole from the files:
// no stop leaves bytes past a file's end that a reader or a rebuild would take for records or
// blocks, and a commit whole in the journal finds them whole in the files.
//
// File "Maj.Jnl": segments one after the other from byte 0 (numbers little-endian).
//   Segment header, 32 bytes
//     0   8   "KYJNLSG3". The layouts before, still read: "KYJNLSG2" (files named by absolute
//             paths, no first bytes), "KYJNLSEG" (the same, before units past the ends were left
//             out: no sizes segments, a file described by its path and unit alone). Their paths
//             are taken only when every one lies inside the journal's folder; else the journal
//             is refused.
//     8   8   length of the segment in bytes, header included
//     16  4   sequence number: 1 for the first segment of the journal, then one more each
//     20  4   1 for a commit, 0 for a spill, 2 for sizes
//     24  4   CRC-32 of the segment's bytes 32 .. length - 1
//     28  4   CRC-32 of bytes 0 .. 27
//   Body
//     4       number of files; for each file:
//       2       length n of the name
//       n       the file's name in the journal's folder ("/" between folders below it)
//       4       unit length: record length, or 1024 for an index file (0 for a file that only
//               takes writes)
//       8       the file's size on the disk when the segment was written
//       1       count m of its first bytes (at most 32, fewer in a smaller file)
//       m       those bytes, as on the disk when the segment was written
//       4       number of runs of units written to the file beside the journal (none in a
//               spill); for each run: 4 its first unit, 4 its count of units
//       4       CRC-32 of the bytes of those units, one after the other in the order of the runs
//     4       number of units in the journal; for each unit, in the order they are written:
//       4       the unit's file, from 0 in the order above
//       4       unit number E, from 1: its bytes go to byte (E - 1) * unit length of the file
//       length  the unit's bytes
//     4       number of writes (in a spill, those that go with the commit that follows); for
//             each write:
//       4       its file
//       8       offset in the file
//       4       length n
//       n       the bytes
//   Body of sizes
//     4       number of files; for each file:
//       2       length n of the name
//       n       the file's name, as above
//       8       its size before the commit that follows
//       8       its size after that commit's units past its end (not in "KYJNLSG2")
//       1, m    its first bytes, as above
//   In "KYJNLSG2" a file's entry has no first bytes (and its path is absolute); in "KYJNLSEG"
//   it has neither size, first bytes, runs nor check.
// An empty file is no journal (a stop between its creation and its first segment leaves one).
// The segments end at the first one that is shorter than its length, fails a check or breaks
// the numbering: nothing after it can have been written.
#include "platform/records/flush_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/base/FileLayer.h"
#include "platform/base/background.h"
#include "platform/base/cp1252.h"
#include "platform/base/file_names.h"
#include "platform/base/safe_files.h"
#include "platform/records/FlushJournal.h"
#include "platform/records/flush_journal_format.h"
#include "platform/records/in_parallel.h"
#include "platform/records/paths.h"
#include "platform/records/system_calls.h"

namespace ky::records {

using namespace jnl;

namespace {

std::string Header(std::uint64_t length, std::uint32_t sequence, SegmentKind kind,
                   std::uint32_t bodyCrc) {
  std::string h(kMagic, sizeof kMagic);
  Put(h, length, 8);
  Put(h, sequence, 4);
  Put(h, kind, 4);
  Put(h, bodyCrc, 4);
  Put(h, Crc(0, h.data(), h.size()), 4);
  return h;
}

// Writes a segment's body in order from `start` + kHeader, gathered in a staging buffer.
class Writer {
 public:
  Writer(int fd, const std::string& path, std::uint64_t start)
      : fd_(fd), path_(path), at_(start + kHeader) {
    stage_.reserve(kStage);
  }
  void Add(const char* data, std::size_t size) {
    length_ += size;
    while (size > 0) {
      const std::size_t n = std::min(size, kStage - stage_.size());
      stage_.append(data, n);
      data += n;
      size -= n;
      if (stage_.size() == kStage) Out();
    }
  }
  void Add(const std::string& s) { Add(s.data(), s.size()); }
  void Out() {
    if (stage_.empty()) return;
    // The check runs over the staged bytes in one call: most pieces added are a few bytes long.
    crc_ = Crc(crc_, stage_.data(), stage_.size());
    WriteAllFd(fd_, path_, static_cast<std::int64_t>(at_), stage_.data(), stage_.size());
    // The disk takes these bytes while the next ones are gathered: the commit's sync then
    // waits for little more than the last of them.
    Files().StartSync(fd_, path_, static_cast<std::int64_t>(at_),
                      static_cast<std::int64_t>(stage_.size()));
    at_ += stage_.size();
    stage_.clear();
  }
  std::uint64_t length() const { return kHeader + length_; }
  // Where the next byte added goes in the journal.
  std::uint64_t Next() const { return at_ + stage_.size(); }
  // Once every byte is out.
  std::uint32_t crc() const { return crc_; }

 private:
  int fd_;
  const std::string& path_;
  std::string stage_;
  std::uint64_t at_;
  std::uint64_t length_ = 0;
  std::uint32_t crc_ = 0;
};

void SyncOrThrow(int fd, const std::string& path) {
  if (Files().Sync(fd, path) != 0) {
    ThrowIo("Impossible d'écrire sur le disque le fichier "_cp, path, errno);
  }
}

}  // namespace

std::string jnl::FolderOf(const std::string& path) {
  std::string folder, name;
  SplitPath(path, folder, name);
  return folder;
}

std::string jnl::Identity(int fd, const std::string& path) {
  Fd own;
  if (fd < 0) {
    own.fd = Files().Open(path, O_RDONLY | O_CLOEXEC, 0);
    if (own.fd < 0 && errno != ENOENT) ThrowIo("Impossible d'ouvrir le fichier ", path, errno);
    fd = own.fd;
  }
  const std::int64_t size = fd < 0 ? 0 : FileSize(fd, path);
  std::string id;
  Put(id, static_cast<std::uint64_t>(size), 8);
  char head[kIdentityBytes];
  std::size_t n = 0;
  if (size > 0) {
    Channel probe;
    probe.fd = fd;
    probe.path = path;
    n = ReadAt(probe, 0, head,
               static_cast<std::size_t>(std::min<std::int64_t>(size, kIdentityBytes)));
  }
  id += static_cast<char>(n);
  id.append(head, n);
  return id;
}

void jnl::Remove(const std::string& path) {
  if (Files().Unlink(path) != 0 && errno != ENOENT) {
    ThrowIo("Impossible de supprimer le fichier ", path, errno);
  }
  if (Files().SyncFolder(FolderOf(path)) != 0) {
    ThrowIo("Impossible d'écrire sur le disque le dossier "_cp, FolderOf(path), errno);
  }
}

namespace {

// The name of a file of a segment: its path relative to the journal's folder.
std::string NameOf(const Journal& j, const std::string& path) {
  std::optional<std::string> name = NameInFolder(FolderOf(j.path), path);
  if (!name) {
    throw KyError(kErrBadArgument,
                  "Fichier hors du dossier du journal de mise à jour "_cp + j.path + " : " + path,
                  "RecordFileService");
  }
  return *name;
}

// The sync of the journal's folder started with the journal, waited for: the journal's name is
// then on the disk (or KyError when the sync failed).
void JoinFolderSync(Journal& j) {
  if (!j.folderSync.valid()) return;
  if (j.folderSyncBy != ::getpid()) {
    // A process forked since: the thread was its parent's and will never answer here; the
    // commit syncs the folder itself.
    j.folderSync = {};
    return;
  }
  const int err = j.folderSync.get();
  if (err != 0) {
    ThrowIo("Impossible d'écrire sur le disque le dossier "_cp, FolderOf(j.path), err);
  }
  j.folderSynced = true;
}

}  // namespace

std::string JournalPath(const std::string& folder) {
  return JoinPath(Resolve(folder), std::string(kJournalMaj));
}

std::optional<std::string> NameInFolder(const std::string& folder, const std::string& path) {
  namespace fs = std::filesystem;
  const auto relative = [](const std::string& base, const std::string& file) {
    const fs::path b = fs::path(base).lexically_normal(), f = fs::path(file).lexically_normal();
    std::optional<std::string> name;
    if (!b.empty() && !f.empty()) name = f.lexically_relative(b).generic_string();
    if (name && !NameStaysInFolder(*name)) name.reset();
    return name;
  };
  // By their spelling first: the paths of the channels and of the journal are resolved already;
  // a path spelt otherwise (another case) is resolved.
  std::optional<std::string> name = relative(PathSlashes(folder), PathSlashes(path));
  if (!name) name = relative(Resolve(folder), Resolve(path));
  return name;
}

namespace {

// The journal's file opened, when it is not yet.
void OpenJournal(Journal& j) {
  FileLayer& files = Files();
  if (j.fd < 0) {
    // A journal begins empty: a journal left by a stop was replayed when the folder's files
    // were declared.
    // Never through a link, nor onto anything but a regular file.
    j.fd = OpenRegular(j.path, O_RDWR | O_CREAT | O_TRUNC);
    if (j.fd < 0) ThrowIo("Impossible de créer le fichier "_cp, j.path, errno);
    // A journal new in its folder is found there after a stop only once the folder is synced:
    // where the file layer allows it, that sync runs while the segment is gathered and written,
    // and the commit waits for it with the journal's own sync.
    if (!j.folderSynced && files.ManyThreads()) {
      try {
        std::promise<int> done;
        std::future<int> result = done.get_future();
        RunInBackground([done = std::make_shared<std::promise<int>>(std::move(done)),
                         layer = FilesInForce(), folder = FolderOf(j.path)]() {
          const int r = layer->SyncFolder(folder);
          done->set_value(r == 0 ? 0 : (errno != 0 ? errno : EIO));
        });
        j.folderSync = std::move(result);
        j.folderSyncBy = ::getpid();
      } catch (const std::system_error&) {
        // no thread to be had: the commit syncs the folder itself
      }
    }
  }
}

// The journal synced, with the files of `others` (descriptors and paths), on threads of their
// own where the file layer allows it; then its folder, when the journal is new in it.
void SyncJournal(Journal& j, const std::vector<std::pair<int, const std::string*>>& others) {
  FileLayer& files = Files();
  if (others.empty() || !files.ManyThreads()) {
    SyncOrThrow(j.fd, j.path);
    for (const auto& [fd, path] : others) SyncOrThrow(fd, *path);
  } else {
    InParallel(others.size() + 1, others.size() + 1, [&](std::size_t i) {
      if (i == 0) {
        SyncOrThrow(j.fd, j.path);
      } else {
        SyncOrThrow(others[i - 1].first, *others[i - 1].second);
      }
    });
  }
  // A journal new in its folder is found there after a stop.
  JoinFolderSync(j);
  if (!j.folderSynced && files.SyncFolder(FolderOf(j.path)) != 0) {
    ThrowIo("Impossible d'écrire sur le disque le dossier "_cp, FolderOf(j.path), errno);
  }
  j.folderSynced = true;
}

}  // namespace

void AppendSizes(Journal& j, const std::vector<SizeBefore>& sizes) {
  OpenJournal(j);
  std::string body;
  Put(body, sizes.size(), 4);
  for (const auto& [path, size, end] : sizes) {
    const std::string name = NameOf(j, path);
    Put(body, name.size(), 2);
    body += name;
    Put(body, static_cast<std::uint64_t>(size), 8);
    Put(body, static_cast<std::uint64_t>(end), 8);
    // The first bytes (the size is the one given: the file's before the commit).
    body += Identity(-1, path).substr(8);
  }
  const std::string seg =
      Header(kHeader + body.size(), j.sequence + 1, kSizes, Crc(0, body.data(), body.size())) +
      body;
  WriteAllFd(j.fd, j.path, static_cast<std::int64_t>(j.end), seg.data(), seg.size());
  // The commit's segment follows; SyncSizes puts this one on the disk.
  j.end += seg.size();
  ++j.sequence;
}

void SyncSizes(Journal& j) { SyncJournal(j, {}); }

namespace {

// What a segment is made of, found before its body is written.
struct Parts {
  explicit Parts(std::size_t n) : units(n), bytes(n), first(n, 0), runs(n), runCrc(n, 0) {}
  // Each channel's units, sorted; the bytes of those journaled; the first unit written beside
  // the journal (0: none is); the runs of those, as the segment writes them, and their check.
  std::vector<std::vector<std::int32_t>> units;
  std::vector<std::vector<const char*>> bytes;
  std::vector<std::int32_t> first;
  std::vector<std::string> runs;
  std::vector<std::uint32_t> runCrc;
  // The files synced with the journal: those of units written beside it.
  std::vector<std::pair<int, const std::string*>> syncAlso;
  std::uint32_t journaled = 0;  // units in the journal
  // The files of the segment (the channels', then those of the writes), their names in the
  // journal's folder and what identifies them; the place of each write's file.
  std::vector<std::string> paths, names, identities;
  std::map<std::string, std::uint32_t> extra;
};

// Each channel's units, and those written beside the journal: their runs and their check. The
// bytes of those journaled are found here, before `alongside` may touch the caches.
void GatherUnits(Parts& parts, const std::vector<Channel*>& channels, bool commit,
                 const std::vector<Appended>* appended) {
  auto& units = parts.units;
  auto& bytes = parts.bytes;
  auto& first = parts.first;
  auto& runs = parts.runs;
  auto& runCrc = parts.runCrc;
  auto& syncAlso = parts.syncAlso;
  auto& journaled = parts.journaled;
  for (std::size_t i = 0; i < channels.size(); ++i) {
    Channel& ch = *channels[i];
    units[i] = ch.cache.SortedHeld();
    if (commit && appended != nullptr) first[i] = (*appended)[i].first;
    std::uint32_t count = 0;
    std::string list;
    for (std::size_t k = 0; k < units[i].size(); ++k) {
      const std::int32_t e = units[i][k];
      if (first[i] == 0 || e < first[i]) {
        ++journaled;
        bytes[i].push_back(ch.cache.Bytes(e));
        continue;
      }
      runCrc[i] = Crc(runCrc[i], ch.cache.Bytes(e), static_cast<std::size_t>(ch.unit));
      if (k > 0 && units[i][k - 1] == e - 1 && units[i][k - 1] >= first[i]) {
        // one more in the run: its count is the last 4 bytes
        const std::uint64_t n = Get(list.data() + list.size() - 4, 4) + 1;
        list.resize(list.size() - 4);
        Put(list, n, 4);
      } else {
        Put(list, static_cast<std::uint32_t>(e), 4);
        Put(list, 1, 4);
        ++count;
      }
    }
    Put(runs[i], count, 4);
    runs[i] += list;
    if (count != 0) syncAlso.emplace_back(ch.fd, &ch.path);
  }
}

// The files of the segment: the channels, then those of the writes.
void NameFiles(Parts& parts, const Journal& j, const std::vector<Channel*>& channels,
               const std::vector<ExtraWrite>& writes) {
  auto& paths = parts.paths;
  auto& extra = parts.extra;
  auto& names = parts.names;
  auto& identities = parts.identities;
  for (const Channel* ch : channels) paths.push_back(ch->path);
  for (const ExtraWrite& x : writes) {
    if (extra.emplace(x.path, static_cast<std::uint32_t>(paths.size())).second) {
      paths.push_back(x.path);
    }
  }
  // Each file's name in the journal's folder, and what identifies it: read before `alongside`
  // writes past the ends.
  for (std::size_t i = 0; i < paths.size(); ++i) {
    names.push_back(NameOf(j, paths[i]));
    identities.push_back(Identity(i < channels.size() ? channels[i]->fd : -1, paths[i]));
  }
}

// The segment's body: its files, its units, its writes; `spilled` as AppendSegment says.
void WriteBody(Writer& w, Parts& parts, const std::vector<Channel*>& channels,
               const std::vector<ExtraWrite>& writes, std::vector<std::uint64_t>* spilled) {
  auto& paths = parts.paths;
  auto& names = parts.names;
  auto& identities = parts.identities;
  auto& units = parts.units;
  auto& bytes = parts.bytes;
  auto& first = parts.first;
  auto& runs = parts.runs;
  auto& runCrc = parts.runCrc;
  auto& extra = parts.extra;
  const std::uint32_t journaled = parts.journaled;
  std::string part;
  Put(part, paths.size(), 4);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    Put(part, names[i].size(), 2);
    part += names[i];
    const bool channel = i < channels.size();
    Put(part, channel ? static_cast<std::uint32_t>(channels[i]->unit) : 0u, 4);
    part += identities[i];
    if (channel) {
      part += runs[i];
    } else {
      Put(part, 0, 4);
    }
    Put(part, channel ? runCrc[i] : 0u, 4);
  }
  Put(part, journaled, 4);
  w.Add(part);
  if (spilled) spilled->clear();
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const auto unit = static_cast<std::size_t>(channels[i]->unit);
    std::size_t k = 0;
    for (std::int32_t e : units[i]) {
      if (first[i] != 0 && e >= first[i]) continue;  // in its file already
      part.clear();
      Put(part, i, 4);
      Put(part, static_cast<std::uint32_t>(e), 4);
      w.Add(part);
      if (spilled) spilled->push_back(w.Next());
      w.Add(bytes[i][k++], unit);
    }
  }
  part.clear();
  Put(part, writes.size(), 4);
  w.Add(part);
  for (const ExtraWrite& x : writes) {
    part.clear();
    Put(part, extra[x.path], 4);
    Put(part, static_cast<std::uint64_t>(x.offset), 8);
    Put(part, x.bytes.size(), 4);
    w.Add(part);
    if (spilled) spilled->push_back(w.Next());
    w.Add(x.bytes);
  }
  w.Out();
}

}  // namespace

void AppendSegment(Journal& j, const std::vector<Channel*>& channels,
                   const std::vector<ExtraWrite>& writes, bool commit,
                   std::vector<std::uint64_t>* spilled, const std::vector<Appended>* appended,
                   const std::function<void()>& alongside) {
  OpenJournal(j);
  Parts parts(channels.size());
  GatherUnits(parts, channels, commit, appended);
  Writer w(j.fd, j.path, j.end);
  NameFiles(parts, j, channels, writes);
  const auto body = [&] { WriteBody(w, parts, channels, writes, spilled); };
  // The segment's body is gathered and written while `alongside` runs, on a thread of its own
  // where the file layer allows it; the header comes once both have ended.
  if (!alongside) {
    body();
  } else if (!Files().ManyThreads()) {
    alongside();
    body();
  } else {
    InParallel(2, 2, [&](std::size_t t) {
      if (t == 0) {
        alongside();
      } else {
        body();
      }
    });
  }
  const std::string h = Header(w.length(), j.sequence + 1, commit ? kCommit : kSpill, w.crc());
  WriteAllFd(j.fd, j.path, static_cast<std::int64_t>(j.end), h.data(), h.size());
  // A commit is on the disk once the journal is, with the spills before it (a sync of the file
  // takes all its bytes), and the files of the units written beside it: a stop during the sync
  // leaves a segment that fails its check, a spill before it that does, or units beside it that
  // do not read back, and the commit is dropped. A spill needs no sync of its own.
  if (commit) SyncJournal(j, parts.syncAlso);
  j.end += w.length();
  ++j.sequence;
  if (!commit) return;
  for (const std::string& p : parts.paths) {
    if (std::find(j.written.begin(), j.written.end(), p) == j.written.end()) {
      j.written.push_back(p);
    }
  }
}

void ReadJournal(const Journal& j, std::uint64_t offset, char* out, std::size_t size) {
  Channel probe;
  probe.fd = j.fd;
  probe.path = j.path;
  if (j.fd < 0 || ReadAt(probe, static_cast<std::int64_t>(offset), out, size) != size) {
    ThrowIo("Erreur de lecture sur ", j.path, EIO);
  }
}

namespace {

// The files are synced before the journal goes: once it is gone, nothing else can bring back
// what the commits wrote to them. Every file's bytes are sent to the disk first, then each is
// waited for: the disk takes them all at once rather than one file after the other. Where the
// file layer allows it, each file is synced by a thread of its own, all at once: the file
// system then makes one commit of its own log serve several of them.
constexpr std::size_t kSyncThreads = 16;
void SyncFiles(const std::vector<std::string>& paths) {
  FileLayer& files = Files();
  if (paths.size() > 1 && files.ManyThreads()) {
    InParallel(paths.size(), kSyncThreads, [&](std::size_t i) {
      Fd f;
      f.fd = files.Open(paths[i], O_RDONLY | O_CLOEXEC, 0);
      if (f.fd < 0) {
        if (errno == ENOENT) return;  // removed since: nothing of it to keep
        ThrowIo("Impossible d'ouvrir le fichier ", paths[i], errno);
      }
      SyncOrThrow(f.fd, paths[i]);
    });
    return;
  }
  std::vector<int> fds(paths.size(), -1);
  struct CloseAll {
    std::vector<int>& fds;
    ~CloseAll() {
      for (int& fd : fds) CloseFd(fd);
    }
  } closeAll{fds};
  for (std::size_t i = 0; i < paths.size(); ++i) {
    fds[i] = files.Open(paths[i], O_RDONLY | O_CLOEXEC, 0);
    if (fds[i] < 0) {
      if (errno == ENOENT) continue;  // removed since: nothing of it to keep
      ThrowIo("Impossible d'ouvrir le fichier ", paths[i], errno);
    }
    files.StartSync(fds[i], paths[i], 0, 0);
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (fds[i] >= 0) SyncOrThrow(fds[i], paths[i]);
  }
}

// The descriptor of a journal already removed: its last close gives its pages and its place on
// the disk back to the system, which costs about as much as writing it did. Nothing waits for
// that: a thread of its own closes it (the journal no longer has a name, nothing can reopen
// it, and a stop before the close leaves nothing behind on the disk).
void CloseRemoved(int& fd) {
  if (fd < 0) return;
  if (Files().ManyThreads()) {
    try {
      RunInBackground([closing = fd] { ::close(closing); });
      fd = -1;
      return;
    } catch (const std::system_error&) {
      // no thread to be had: closed here
    }
  }
  CloseFd(fd);
}

}  // namespace

void EndJournal(Journal& j) {
  if (j.path.empty()) return;
  JoinFolderSync(j);
  SyncFiles(j.written);
  // Every write of the channels on those files came before their sync.
  ChannelTable::Get().ForEach([&](std::int16_t, Channel& ch) {
    if (!ch.unsynced) return;
    for (const std::string& p : j.written) {
      if (PathKey(p) == ch.key) ch.unsynced = false;
    }
  });
  // Removed while still open, its blocks are given back at its last close, later.
  Remove(j.path);
  CloseRemoved(j.fd);
  j = Journal{};
}

}  // namespace ky::records

namespace ky {

void DossierJournalMaj(const std::string& folder) {
  records::ChannelTable::Get().journalFolder = folder;
}

void EcritAvecFlush(const std::string& path, std::int64_t offset, std::string bytes) {
  records::ChannelTable& t = records::ChannelTable::Get();
  t.extraWrites.push_back({path, offset, std::move(bytes)});
  // Inside an update, what waits for the commit is bounded: past the bound it goes to the
  // journal, as held-back units spill.
  if (!t.writeBack) return;
  std::size_t kept = 0;
  for (const records::ExtraWrite& x : t.extraWrites) kept += x.bytes.size();
  if (kept >= t.WritesBound()) t.SpillWrites();
}

}  // namespace ky
