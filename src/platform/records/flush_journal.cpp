// The journal of the flushes of an update. What an update wrote between two commits reaches its
// files whole or not at all. A commit (the end of the update, a point where the program says its
// files are consistent, anything outside the service about to touch the files) first appends
// what it is about to write to one journal file in the company's folder, as one segment, and
// syncs it; only then do the units go to their own files. A spill (what is held back passing its
// bound in the middle of the work) appends the units to the journal without the commit mark and
// lets them go from memory; reads find them there, and the next commit writes them to their
// files. The files are synced, and the journal removed, at the end of the update, before any
// copy, rename or deletion of files, and when the journal passes kJournalBytes at a commit: until
// then the journal alone makes each commit durable, with one sync. A stop at any point (the
// process killed, the machine stopped) leaves whole segments and at most one cut while it was
// written; the next declaration of a file of that folder replays, in order, the segments up to
// the last commit, before anything reads the files, and drops the rest: spills of a commit that
// never came, and the cut segment.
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
//     0   8   "KYJNLSG2" ("KYJNLSEG": the layout before units past the ends were left out, still
//             replayed: no sizes segments, a file described by its path and unit alone)
//     8   8   length of the segment in bytes, header included
//     16  4   sequence number: 1 for the first segment of the journal, then one more each
//     20  4   1 for a commit, 0 for a spill, 2 for sizes
//     24  4   CRC-32 of the segment's bytes 32 .. length - 1
//     28  4   CRC-32 of bytes 0 .. 27
//   Body
//     4       number of files; for each file:
//       2       length n of the path
//       n       the file's path, as on the disk
//       4       unit length: record length, or 1024 for an index file (0 for a file that only
//               takes writes)
//       8       the file's size before the commit (0 in a spill)
//       4       number of runs of units written to the file beside the journal (none in a
//               spill); for each run: 4 its first unit, 4 its count of units
//       4       CRC-32 of the bytes of those units, one after the other in the order of the runs
//     4       number of units in the journal; for each unit, in the order they are written:
//       4       the unit's file, from 0 in the order above
//       4       unit number E, from 1: its bytes go to byte (E - 1) * unit length of the file
//       length  the unit's bytes
//     4       number of writes (none in a spill); for each write:
//       4       its file
//       8       offset in the file
//       4       length n
//       n       the bytes
//   Body of sizes
//     4       number of files; for each file:
//       2       length n of the path
//       n       the file's path, as on the disk
//       8       its size before the commit that follows
// An empty file is no journal (a stop between its creation and its first segment leaves one).
// The segments end at the first one that is shorter than its length, fails a check or breaks
// the numbering: nothing after it can have been written.
#include "platform/records/flush_journal.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <system_error>
#include <thread>

#include "platform/base/FileLayer.h"
#include "platform/base/cp1252.h"
#include "platform/base/file_names.h"
#include "platform/records/FlushJournal.h"
#include "platform/records/in_parallel.h"
#include "platform/records/paths.h"
#include "platform/records/system_calls.h"

namespace ky::records {

namespace {

constexpr char kMagic[8] = {'K', 'Y', 'J', 'N', 'L', 'S', 'G', '2'};
// The segments of a journal written before units past the files' ends were left out of it: no
// sizes segments, and no size, runs and check in a file's description. Still replayed.
constexpr char kMagicBefore[8] = {'K', 'Y', 'J', 'N', 'L', 'S', 'E', 'G'};
constexpr std::size_t kHeader = 32;
constexpr std::size_t kStage = std::size_t{1} << 20;  // bytes gathered before each write

void Put(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint64_t Get(const char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

// The CRC-32 of zip and gzip (zlib's crc32), computed by libdeflate, which uses the processor's
// carry-less multiplication where it has one: a flush checks every byte it journals.
std::uint32_t Crc(std::uint32_t crc, const char* data, std::size_t size) {
  return ::libdeflate_crc32(crc, data, size);
}

enum SegmentKind : std::uint32_t { kSpill = 0, kCommit = 1, kSizes = 2 };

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

struct Fd {
  int fd = -1;
  ~Fd() { CloseFd(fd); }
};

void SyncOrThrow(int fd, const std::string& path) {
  if (Files().Sync(fd, path) != 0) {
    ThrowIo("Impossible d'écrire sur le disque le fichier "_cp, path, errno);
  }
}

std::string FolderOf(const std::string& path) {
  std::string folder, name;
  SplitPath(path, folder, name);
  return folder;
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

namespace {

// The journal's file opened, when it is not yet.
void OpenJournal(Journal& j) {
  FileLayer& files = Files();
  if (j.fd < 0) {
    // A journal begins empty: a journal left by a stop was replayed when the folder's files
    // were declared.
    j.fd = files.Open(j.path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (j.fd < 0) ThrowIo("Impossible de créer le fichier "_cp, j.path, errno);
    // A journal new in its folder is found there after a stop only once the folder is synced:
    // where the file layer allows it, that sync runs while the segment is gathered and written,
    // and the commit waits for it with the journal's own sync.
    if (!j.folderSynced && files.ManyThreads()) {
      try {
        std::promise<int> done;
        std::future<int> result = done.get_future();
        std::thread([done = std::move(done), layer = FilesInForce(),
                     folder = FolderOf(j.path)]() mutable {
          const int r = layer->SyncFolder(folder);
          done.set_value(r == 0 ? 0 : (errno != 0 ? errno : EIO));
        }).detach();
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

void AppendSizes(Journal& j, const std::vector<std::pair<std::string, std::int64_t>>& sizes) {
  OpenJournal(j);
  std::string body;
  Put(body, sizes.size(), 4);
  for (const auto& [path, size] : sizes) {
    Put(body, path.size(), 2);
    body += path;
    Put(body, static_cast<std::uint64_t>(size), 8);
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

void AppendSegment(Journal& j, const std::vector<Channel*>& channels,
                   const std::vector<ExtraWrite>& writes, bool commit,
                   std::vector<std::uint64_t>* spilled, const std::vector<Appended>* appended,
                   const std::function<void()>& alongside) {
  OpenJournal(j);
  // Each channel's units, and those written beside the journal: their runs and their check. The
  // bytes of those journaled are found here, before `alongside` may touch the caches.
  std::vector<std::vector<std::int32_t>> units(channels.size());
  std::vector<std::vector<const char*>> bytes(channels.size());
  std::vector<std::int32_t> first(channels.size(), 0);
  std::vector<std::string> runs(channels.size());
  std::vector<std::uint32_t> runCrc(channels.size(), 0);
  std::vector<std::pair<int, const std::string*>> syncAlso;
  std::uint32_t journaled = 0;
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
        bytes[i].push_back(ch.cache.Find(e));
        continue;
      }
      runCrc[i] = Crc(runCrc[i], ch.cache.Find(e), static_cast<std::size_t>(ch.unit));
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
  // The files of the segment: the channels, then those of the writes.
  std::vector<std::string> paths;
  std::map<std::string, std::uint32_t> extra;
  Writer w(j.fd, j.path, j.end);
  for (const Channel* ch : channels) paths.push_back(ch->path);
  for (const ExtraWrite& x : writes) {
    if (extra.emplace(x.path, static_cast<std::uint32_t>(paths.size())).second) {
      paths.push_back(x.path);
    }
  }
  const auto body = [&] {
    std::string part;
    Put(part, paths.size(), 4);
    for (std::size_t i = 0; i < paths.size(); ++i) {
      Put(part, paths[i].size(), 2);
      part += paths[i];
      const bool channel = i < channels.size();
      Put(part, channel ? static_cast<std::uint32_t>(channels[i]->unit) : 0u, 4);
      Put(part, channel && first[i] != 0 ? static_cast<std::uint64_t>((*appended)[i].oldSize) : 0u,
          8);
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
      w.Add(x.bytes);
    }
    w.Out();
  };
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
  if (commit) SyncJournal(j, syncAlso);
  j.end += w.length();
  ++j.sequence;
  if (!commit) return;
  for (const std::string& p : paths) {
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

// The journal goes, and its folder says so on the disk: it is never replayed again.
void Remove(const std::string& path) {
  if (Files().Unlink(path) != 0 && errno != ENOENT) {
    ThrowIo("Impossible de supprimer le fichier ", path, errno);
  }
  if (Files().SyncFolder(FolderOf(path)) != 0) {
    ThrowIo("Impossible d'écrire sur le disque le dossier "_cp, FolderOf(path), errno);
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
      std::thread([closing = fd] { ::close(closing); }).detach();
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

namespace {

// The segment at `at` of the journal's bytes, checked: its length and its kind; false when it is
// cut or damaged.
// `before`: the journal's first segment says which layout it has, the others must have it too.
bool Check(const std::string& jn, std::size_t at, std::uint32_t sequence, std::size_t& length,
           std::uint32_t& kind, bool& before) {
  if (at + kHeader > jn.size()) return false;
  const char* h = jn.data() + at;
  const bool older = std::memcmp(h, kMagicBefore, sizeof kMagicBefore) == 0;
  if (sequence == 1) before = older;
  if ((older ? !before : std::memcmp(h, kMagic, sizeof kMagic) != 0 || before) ||
      Get(h + 28, 4) != Crc(0, h, 28)) {
    return false;
  }
  const std::uint64_t len = Get(h + 8, 8);
  if (len < kHeader || len > jn.size() - at || Get(h + 16, 4) != sequence) return false;
  if (Get(h + 24, 4) != Crc(0, h + kHeader, static_cast<std::size_t>(len) - kHeader)) return false;
  length = static_cast<std::size_t>(len);
  kind = static_cast<std::uint32_t>(Get(h + 20, 4));
  return kind <= (before ? kCommit : kSizes);
}

// A segment that passed its checks was written whole; its numbers are still checked against its
// own length, never trusted to index memory.
struct Reader {
  const std::string& jn;
  std::size_t p, end;
  void Need(std::size_t n) const {
    if (n > end - p) {
      throw KyError(kErrDeviceIo, "Journal de mise à jour illisible : "_cp, "RecordFileService");
    }
  }
  std::uint64_t Take(int bytes) {
    Need(static_cast<std::size_t>(bytes));
    const std::uint64_t v = Get(jn.data() + p, bytes);
    p += static_cast<std::size_t>(bytes);
    return v;
  }
  std::string Text(std::size_t n) {
    Need(n);
    std::string t = jn.substr(p, n);
    p += n;
    return t;
  }
};

// A file of a segment: its path, its unit, and the units written beside the journal.
struct Target {
  std::string path;
  std::uint32_t unit = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;  // first unit, count
  std::uint32_t runCrc = 0;
  int fd = -1;
};
struct Targets {
  std::vector<Target> t;
  ~Targets() {
    for (Target& x : t) CloseFd(x.fd);
  }
};

void ReadTargets(Reader& r, Targets& out, bool before) {
  const std::uint64_t nfiles = r.Take(4);
  for (std::uint64_t i = 0; i < nfiles; ++i) {
    Target t;
    t.path = r.Text(static_cast<std::size_t>(r.Take(2)));
    t.unit = static_cast<std::uint32_t>(r.Take(4));
    if (before) {
      out.t.push_back(std::move(t));
      continue;
    }
    r.Take(8);  // the size before the commit: its sizes segment says it
    const std::uint64_t nruns = r.Take(4);
    r.Need(static_cast<std::size_t>(nruns) * 8);
    for (std::uint64_t k = 0; k < nruns; ++k) {
      const auto from = static_cast<std::uint32_t>(r.Take(4));
      const auto count = static_cast<std::uint32_t>(r.Take(4));
      if (from == 0 || t.unit == 0) r.Need(r.end);
      t.runs.emplace_back(from, count);
    }
    t.runCrc = static_cast<std::uint32_t>(r.Take(4));
    out.t.push_back(std::move(t));
  }
}

// True when the units the commit at `at` wrote beside the journal read back whole from their
// files.
bool AppendedWhole(const std::string& jn, std::size_t at, std::size_t length, bool before) {
  Reader r{jn, at + kHeader, at + length};
  Targets targets;
  ReadTargets(r, targets, before);
  std::vector<char> buf;
  for (Target& t : targets.t) {
    if (t.runs.empty()) continue;
    Fd f;
    f.fd = Files().Open(t.path, O_RDONLY | O_CLOEXEC, 0);
    if (f.fd < 0) return false;
    Channel probe;
    probe.fd = f.fd;
    probe.path = t.path;
    std::uint32_t crc = 0;
    for (const auto& [from, count] : t.runs) {
      // By pieces of at most a megabyte.
      for (std::uint64_t done = 0; done < count;) {
        const std::uint64_t n = std::min<std::uint64_t>(count - done, (kStage / t.unit) + 1);
        buf.resize(static_cast<std::size_t>(n * t.unit));
        const auto offset = static_cast<std::int64_t>((from - 1 + done) * t.unit);
        if (ReadAt(probe, offset, buf.data(), buf.size()) != buf.size()) return false;
        crc = Crc(crc, buf.data(), buf.size());
        done += n;
      }
    }
    if (crc != t.runCrc) return false;
  }
  return true;
}

// The sizes of a sizes segment, each file's smallest kept in `sizes`.
void ReadSizes(const std::string& jn, std::size_t at, std::size_t length,
               std::map<std::string, std::int64_t>& sizes) {
  Reader r{jn, at + kHeader, at + length};
  const std::uint64_t nfiles = r.Take(4);
  for (std::uint64_t i = 0; i < nfiles; ++i) {
    std::string path = r.Text(static_cast<std::size_t>(r.Take(2)));
    const auto size = static_cast<std::int64_t>(r.Take(8));
    if (size < 0) r.Need(r.end);
    auto [it, added] = sizes.emplace(std::move(path), size);
    if (!added) it->second = std::min(it->second, size);
  }
}

// Writes the units and writes of the checked segment at `at` to their files.
void Replay(const std::string& jn, std::size_t at, std::size_t length, bool before,
            std::vector<std::string>& touched) {
  const std::size_t end = at + length;
  Reader r{jn, at + kHeader, end};
  std::size_t& p = r.p;
  const auto need = [&](std::size_t n) { r.Need(n); };
  Targets all;
  std::vector<Target>& targets = all.t;
  ReadTargets(r, all, before);
  FileLayer& files = Files();
  const auto open = [&](Target& t) {
    if (t.fd >= 0) return;
    t.fd = files.Open(t.path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (t.fd < 0) ThrowIo("Impossible d'ouvrir le fichier ", t.path, errno);
  };
  need(4);
  const std::uint64_t nunits = Get(jn.data() + p, 4);
  p += 4;
  for (std::uint64_t u = 0; u < nunits; ++u) {
    need(8);
    const std::uint64_t file = Get(jn.data() + p, 4);
    const std::uint64_t e = Get(jn.data() + p + 4, 4);
    p += 8;
    if (file >= targets.size() || e == 0 || targets[file].unit == 0) need(end);
    Target& t = targets[file];
    need(t.unit);
    open(t);
    WriteAllFd(t.fd, t.path, static_cast<std::int64_t>(e - 1) * t.unit, jn.data() + p, t.unit);
    p += t.unit;
  }
  need(4);
  const std::uint64_t nwrites = Get(jn.data() + p, 4);
  p += 4;
  for (std::uint64_t w = 0; w < nwrites; ++w) {
    need(16);
    const std::uint64_t file = Get(jn.data() + p, 4);
    const auto offset = static_cast<std::int64_t>(Get(jn.data() + p + 4, 8));
    const std::size_t n = static_cast<std::size_t>(Get(jn.data() + p + 12, 4));
    p += 16;
    if (file >= targets.size() || offset < 0) need(end);
    need(n);
    open(targets[file]);
    WriteAllFd(targets[file].fd, targets[file].path, offset, jn.data() + p, n);
    p += n;
  }
  if (p != end) need(end);
  for (Target& t : targets) {
    if (std::find(touched.begin(), touched.end(), t.path) == touched.end()) {
      touched.push_back(t.path);
    }
  }
}

std::string ReadAll(const std::string& path) {
  Fd f;
  f.fd = Files().Open(path, O_RDONLY | O_CLOEXEC, 0);
  if (f.fd < 0) ThrowIo("Impossible d'ouvrir le fichier ", path, errno);
  std::string all(static_cast<std::size_t>(FileSize(f.fd, path)), '\0');
  Channel probe;
  probe.fd = f.fd;
  probe.path = path;
  all.resize(ReadAt(probe, 0, all.data(), all.size()));
  return all;
}

}  // namespace

bool RecoverJournal(const std::string& folder, const std::string& skip) {
  const std::string path = JournalPath(folder);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  if (!skip.empty() && PathKey(path) == PathKey(skip)) return false;
  const std::string jn = st.st_size == 0 ? std::string() : ReadAll(path);
  // The whole segments, and the end of the last commit among them.
  struct Segment {
    std::size_t at, length;
    std::uint32_t kind;
  };
  std::vector<Segment> segments;
  std::size_t at = 0, length = 0, committed = 0;
  std::uint32_t kind = 0;
  bool before = false;
  while (Check(jn, at, static_cast<std::uint32_t>(segments.size() + 1), length, kind, before)) {
    segments.push_back({at, length, kind});
    at += length;
    if (kind == kCommit) committed = segments.size();
  }
  // A commit followed by another segment had ended (its files synced) before that one began;
  // the last segment, a commit, holds only when what it wrote beside the journal is whole.
  if (committed != 0 && committed == segments.size() &&
      !AppendedWhole(jn, segments.back().at, segments.back().length, before)) {
    for (--committed; committed > 0 && segments[committed - 1].kind != kCommit;) --committed;
  }
  Journal j;
  j.path = path;
  for (std::size_t i = 0; i < committed; ++i) {
    // A commit's spills before it, then the commit.
    if (segments[i].kind != kSizes) {
      Replay(jn, segments[i].at, segments[i].length, before, j.written);
    }
  }
  // Files written past their ends by a commit that never came are cut back.
  std::map<std::string, std::int64_t> sizes;
  for (std::size_t i = committed; i < segments.size(); ++i) {
    if (segments[i].kind == kSizes) ReadSizes(jn, segments[i].at, segments[i].length, sizes);
  }
  for (const auto& [file, size] : sizes) {
    Fd f;
    f.fd = Files().Open(file, O_RDWR | O_CLOEXEC, 0);
    if (f.fd < 0) {
      if (errno == ENOENT) continue;
      ThrowIo("Impossible d'ouvrir le fichier ", file, errno);
    }
    if (FileSize(f.fd, file) <= size) continue;
    if (Files().Truncate(f.fd, file, size) != 0) {
      ThrowIo("Erreur d'écriture sur "_cp, file, errno);
    }
    if (std::find(j.written.begin(), j.written.end(), file) == j.written.end()) {
      j.written.push_back(file);
    }
  }
  // Channels of this process open on those files read them anew.
  ChannelTable& table = ChannelTable::Get();
  for (const std::string& p : j.written) table.Detach(PathKey(p));
  EndJournal(j);  // the files replayed synced, the journal removed
  return committed != 0;
}

void RecoverBefore(const std::string& filePath) {
  RecoverJournal(FolderOf(filePath), ChannelTable::Get().journal.path);
}

}  // namespace ky::records

namespace ky {

void DossierJournalMaj(const std::string& folder) {
  records::ChannelTable::Get().journalFolder = folder;
}

bool RepriseJournalMaj(const std::string& folder) {
  return records::RecoverJournal(folder, records::ChannelTable::Get().journal.path);
}

void EcritAvecFlush(const std::string& path, std::int64_t offset, std::string bytes) {
  records::ChannelTable::Get().extraWrites.push_back({path, offset, std::move(bytes)});
}

}  // namespace ky
