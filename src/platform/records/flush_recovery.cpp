// The replay of an update journal left in a folder by a stop (flush_journal.cpp describes the
// file and the steps): its whole segments read and checked, the files it names checked to be
// those it was written for, its commits written to them, then the journal removed.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "platform/base/FileLayer.h"
#include "platform/base/cp1252.h"
#include "platform/base/file_names.h"
#include "platform/base/safe_files.h"
#include "platform/records/FlushJournal.h"
#include "platform/records/flush_journal.h"
#include "platform/records/flush_journal_format.h"
#include "platform/records/paths.h"
#include "platform/records/system_calls.h"

namespace ky::records {

using namespace jnl;

namespace {

// The journal's bytes, read a piece at a time through the file layer: a journal is never held
// whole in memory, since a long update (a closing of a large year) leaves one larger than the
// memory a process may take, and a journal that cannot be read back would stop the company's
// files from being opened at all. At most one segment is held, the largest an update writes.
class JournalBytes {
 public:
  JournalBytes(int fd, const std::string& path)
      : size_(static_cast<std::size_t>(FileSize(fd, path))) {
    probe_.fd = fd;
    probe_.path = path;
  }
  JournalBytes(const JournalBytes&) = delete;
  JournalBytes& operator=(const JournalBytes&) = delete;
  ~JournalBytes() { probe_.fd = -1; }  // the caller's to close
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The `n` bytes from `at`, or those up to the end when fewer; valid until the next call.
  std::string_view Bytes(std::size_t at, std::size_t n) {
    if (at >= size_) return {};
    n = std::min(n, size_ - at);
    if (buf_.size() < n) buf_.resize(n);
    const std::size_t got = ReadAt(probe_, static_cast<std::int64_t>(at), buf_.data(), n);
    if (got < n) ThrowIo("Erreur de lecture sur ", probe_.path, EIO);  // cut while read
    last_ = {buf_.data(), n};
    return last_;
  }
  std::string_view Last() const { return last_; }  // what the last call gave

 private:
  Channel probe_;
  std::size_t size_;
  std::string buf_;
  std::string_view last_;
};

// The segment at `at` of the journal's bytes, checked: its length and its kind; false when it is
// cut or damaged. The journal's first segment says which layout it has (`layout`), the others
// must have it too. When true, the segment's bytes are those `jn` read last (`Last`).
bool Check(JournalBytes& jn, std::size_t at, std::uint32_t sequence, std::size_t& length,
           std::uint32_t& kind, Layout& layout) {
  if (at + kHeader > jn.size()) return false;
  const std::string_view header = jn.Bytes(at, kHeader);
  const char* h = header.data();
  Layout found;
  if (std::memcmp(h, kMagic, sizeof kMagic) == 0) {
    found = kLayoutNames;
  } else if (std::memcmp(h, kMagicPaths, sizeof kMagicPaths) == 0) {
    found = kLayoutPaths;
  } else if (std::memcmp(h, kMagicBefore, sizeof kMagicBefore) == 0) {
    found = kLayoutBefore;
  } else {
    return false;
  }
  if (sequence == 1) layout = found;
  if (found != layout || Get(h + 28, 4) != Crc(0, h, 28)) return false;
  const std::uint64_t len = Get(h + 8, 8);
  if (len < kHeader || len > jn.size() - at || Get(h + 16, 4) != sequence) return false;
  const std::uint64_t crc = Get(h + 24, 4);
  const auto found_kind = static_cast<std::uint32_t>(Get(h + 20, 4));
  const std::string_view whole = jn.Bytes(at, static_cast<std::size_t>(len));
  if (crc != Crc(0, whole.data() + kHeader, whole.size() - kHeader)) return false;
  length = static_cast<std::size_t>(len);
  kind = found_kind;
  return kind <= (layout == kLayoutBefore ? kCommit : kSizes);
}

// What follows the whole segments of a journal, from `at` where segment `sequence` would begin:
// "" when nothing does; otherwise, in the user's words, why it is not a whole segment: the
// journal empty, cut short by a stop while a segment was written, or damaged (bytes that are no
// segment, a segment that does not match its check).
std::string TailDefect(JournalBytes& jn, std::size_t at, std::uint32_t sequence) {
  if (jn.empty()) return "il est vide (une mise à jour arrêtée avant d'y écrire)"_cp;
  if (at >= jn.size()) return {};
  const std::size_t rest = jn.size() - at;
  const char* h = jn.Bytes(at, kHeader).data();
  const std::string n = std::to_string(sequence);
  const std::string coupe = "il est coupé : son segment "_cp + n +
                            " n'a pas été écrit en entier (une mise à jour arrêtée en cours)"_cp;
  // A segment's body is written before its header: a stop between leaves its header's place
  // blank.
  if (std::all_of(h, h + std::min(rest, kHeader), [](char c) { return c == 0; })) return coupe;
  bool magic = false;
  for (const char* m : {kMagic, kMagicPaths, kMagicBefore}) {
    magic = magic || std::memcmp(h, m, std::min(rest, sizeof kMagic)) == 0;
  }
  if (!magic) {
    return at == 0 ? "ce n'est pas un journal de mise à jour : son contenu est illisible"_cp
                   : "il est endommagé : son segment "_cp + n + " est illisible";
  }
  if (rest < kHeader) return coupe;
  if (Get(h + 28, 4) != Crc(0, h, 28)) {
    return "il est endommagé : l'en-tête de son segment "_cp + n + " est faux";
  }
  const std::uint64_t len = Get(h + 8, 8);
  if (len >= kHeader && len > rest && Get(h + 16, 4) == sequence) return coupe;
  return "il est endommagé : son segment "_cp + n + " ne correspond pas à sa somme de contrôle"_cp;
}

// A journal that cannot be taken: nothing is written nor removed, the journal stays for whoever
// looks into it.
[[noreturn]] void Refuse(const std::string& journal, const std::string& why) {
  throw KyError(kErrDeviceIo,
                "Journal de mise à jour refusé : "_cp + journal + " (" + why +
                    "). Aucun fichier n'a été modifié ; faites examiner ce fichier."_cp,
                "RecordFileService");
}

// A segment that passed its checks was written whole; its numbers are still checked against its
// own length, never trusted to index memory.
// `segment` holds the journal's bytes from `base` on; positions are the journal's.
struct Reader {
  std::string_view segment;
  std::size_t base;
  std::size_t p, end;
  const std::string& journal;
  void Need(std::size_t n) const {
    if (n > end - p) Refuse(journal, "contenu illisible");
  }
  std::uint64_t Take(int bytes) {
    Need(static_cast<std::size_t>(bytes));
    const std::uint64_t v = Get(segment.data() + (p - base), bytes);
    p += static_cast<std::size_t>(bytes);
    return v;
  }
  std::string Text(std::size_t n) {
    Need(n);
    std::string t(segment.substr(p - base, n));
    p += n;
    return t;
  }
};

// A file of a segment: its path in the journal's folder, its unit, what identifies it, and the
// units written beside the journal.
struct Target {
  std::string path;
  std::uint32_t unit = 0;
  bool known = false;  // the segment says what identifies the file
  std::int64_t size = 0;
  std::int64_t end = 0;  // in a sizes segment: the size the commit that follows leaves
  std::string head;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;  // first unit, count
  std::uint32_t runCrc = 0;
};
// A write of a segment: `n` bytes of the journal at `from` to `offset` of its file.
struct Op {
  std::size_t file;
  std::int64_t offset;
  std::size_t from, n;
};
struct Segment {
  std::size_t at = 0, length = 0;
  std::uint32_t kind = 0;
  std::vector<Target> targets;
  std::vector<Op> ops;
};

// The path of a name of the journal inside its folder; the journal refused when the name leaves
// it. The layouts before name files by absolute paths: taken only inside the folder.
std::string PathOf(const std::string& folder, const std::string& journal, std::string name,
                   Layout layout) {
  if (layout != kLayoutNames) {
    std::optional<std::string> inside;
    if (!name.empty() && name.front() == '/') inside = NameInFolder(folder, name);
    if (!inside) Refuse(journal, "fichier hors de son dossier : "_cp + name);
    name = *inside;
  }
  std::optional<std::string> path = PathInFolder(folder, name);
  if (!path) Refuse(journal, "fichier hors de son dossier : "_cp + name);
  return *path;
}

// The whole segment `s` read from its bytes: its files and, but for sizes, its writes.
void Parse(std::string_view bytes, Segment& s, Layout layout, const std::string& folder,
           const std::string& journal) {
  Reader r{bytes, s.at, s.at + kHeader, s.at + s.length, journal};
  const std::uint64_t nfiles = r.Take(4);
  for (std::uint64_t i = 0; i < nfiles; ++i) {
    Target t;
    t.path = PathOf(folder, journal, r.Text(static_cast<std::size_t>(r.Take(2))), layout);
    if (s.kind != kSizes) t.unit = static_cast<std::uint32_t>(r.Take(4));
    if (layout != kLayoutBefore) {
      t.size = static_cast<std::int64_t>(r.Take(8));
      if (t.size < 0) r.Need(r.end);
    }
    if (s.kind == kSizes && layout == kLayoutNames) {
      t.end = static_cast<std::int64_t>(r.Take(8));
      if (t.end < 0) r.Need(r.end);
    }
    if (layout == kLayoutNames) {
      const auto n = static_cast<std::size_t>(r.Take(1));
      if (n > kIdentityBytes || static_cast<std::int64_t>(n) > t.size) r.Need(r.end);
      t.head = r.Text(n);
      t.known = true;
    }
    if (s.kind != kSizes && layout != kLayoutBefore) {
      const std::uint64_t nruns = r.Take(4);
      r.Need(static_cast<std::size_t>(nruns) * 8);
      for (std::uint64_t k = 0; k < nruns; ++k) {
        const auto from = static_cast<std::uint32_t>(r.Take(4));
        const auto count = static_cast<std::uint32_t>(r.Take(4));
        if (from == 0 || t.unit == 0) r.Need(r.end);
        t.runs.emplace_back(from, count);
      }
      t.runCrc = static_cast<std::uint32_t>(r.Take(4));
    }
    s.targets.push_back(std::move(t));
  }
  if (s.kind == kSizes) {
    if (r.p != r.end) r.Need(r.end);
    return;
  }
  const std::uint64_t nunits = r.Take(4);
  for (std::uint64_t u = 0; u < nunits; ++u) {
    const std::uint64_t file = r.Take(4);
    const std::uint64_t e = r.Take(4);
    if (file >= s.targets.size() || e == 0 || s.targets[file].unit == 0) r.Need(r.end);
    const std::uint32_t unit = s.targets[file].unit;
    r.Need(unit);
    s.ops.push_back(
        {static_cast<std::size_t>(file), static_cast<std::int64_t>(e - 1) * unit, r.p, unit});
    r.p += unit;
  }
  const std::uint64_t nwrites = r.Take(4);
  for (std::uint64_t w = 0; w < nwrites; ++w) {
    const std::uint64_t file = r.Take(4);
    const auto offset = static_cast<std::int64_t>(r.Take(8));
    const auto n = static_cast<std::size_t>(r.Take(4));
    if (file >= s.targets.size() || offset < 0) r.Need(r.end);
    r.Need(n);
    s.ops.push_back({static_cast<std::size_t>(file), offset, r.p, n});
    r.p += n;
  }
  if (r.p != r.end) r.Need(r.end);
}

// A file of the journal's folder opened without following a link: -1 when it does not exist
// (ENOENT), else refused when it is not a regular file.
int OpenInFolder(const std::string& path, int flags, const std::string& journal) {
  const int fd = OpenRegular(path, flags);
  if (fd >= 0 || errno == ENOENT) return fd;
  if (errno == ELOOP || errno == EINVAL)
    Refuse(journal, "n'est pas un fichier ordinaire : " + path);
  ThrowIo("Impossible d'ouvrir le fichier ", path, errno);
}

// True when the units the commit `s` wrote beside the journal read back whole from their files.
bool AppendedWhole(const Segment& s, const std::string& journal) {
  std::vector<char> buf;
  for (const Target& t : s.targets) {
    if (t.runs.empty()) continue;
    Fd f;
    f.fd = OpenInFolder(t.path, O_RDONLY, journal);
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

// What the whole segments say of a file, against which the file found is checked.
struct Known {
  bool known = false;
  bool channel = false;  // written through the record service alone
  std::int64_t least = std::numeric_limits<std::int64_t>::max();
  std::int64_t most = 0;
  std::string head;                     // as the first segment naming it found it
  std::bitset<kIdentityBytes> written;  // first bytes some segment writes
};

void Mark(Known& k, std::int64_t offset, std::int64_t n) {
  k.most = std::max(k.most, offset + n);
  for (std::int64_t b = std::max<std::int64_t>(offset, 0);
       b < std::min<std::int64_t>(offset + n, kIdentityBytes); ++b) {
    k.written.set(static_cast<std::size_t>(b));
  }
}

// The file that the journal's segments were written for, or the reason it is another one (empty
// when it is theirs).
std::string Mismatch(const std::string& path, const Known& k, const std::string& journal) {
  Fd f;
  f.fd = OpenInFolder(path, O_RDONLY, journal);
  const std::string id = Identity(f.fd, path);
  const auto size = static_cast<std::int64_t>(Get(id.data(), 8));
  const std::string head = id.substr(9);
  if (size < k.least) return "plus petit que lors de la mise à jour"_cp;
  if (k.channel && size > k.most) return "plus grand que lors de la mise à jour"_cp;
  for (std::size_t b = 0; b < k.head.size(); ++b) {
    if (!k.written.test(b) && (b >= head.size() || head[b] != k.head[b])) {
      return "début différent de celui de la mise à jour"_cp;
    }
  }
  return {};
}

// The notice of the last journal dropped, until it is taken.
std::string& Notice() {
  static std::string notice;
  return notice;
}

}  // namespace

namespace {

// The whole segments of the journal's bytes, from the first on, each read (its names checked
// in the journal's folder `home`) as it is found; `at` receives where they end, `committed` how
// many segments the last commit among them closes (0 when none), `layout` the journal's.
std::vector<Segment> WholeSegments(JournalBytes& jn, const std::string& home,
                                   const std::string& journal, std::size_t& at,
                                   std::size_t& committed, Layout& layout) {
  std::vector<Segment> segments;
  std::size_t length = 0;
  std::uint32_t kind = 0;
  at = 0;
  committed = 0;
  layout = kLayoutNames;
  while (Check(jn, at, static_cast<std::uint32_t>(segments.size() + 1), length, kind, layout)) {
    Segment s;
    s.at = at;
    s.length = length;
    s.kind = kind;
    Parse(jn.Last(), s, layout, home, journal);
    segments.push_back(std::move(s));
    at += length;
    if (kind == kCommit) committed = segments.size();
  }
  return segments;
}

// The size each file written past its end by a commit that never came is cut back to: the
// smallest the sizes segments after the last commit name.
std::map<std::string, std::int64_t> CutBacks(const std::vector<Segment>& segments,
                                             std::size_t committed) {
  std::map<std::string, std::int64_t> sizes;
  for (std::size_t i = committed; i < segments.size(); ++i) {
    if (segments[i].kind != kSizes) continue;
    for (const Target& t : segments[i].targets) {
      auto [it, added] = sizes.emplace(t.path, t.size);
      if (!added) it->second = std::min(it->second, t.size);
    }
  }
  return sizes;
}

// What the whole segments say of each file they name.
std::map<std::string, Known> KnownFiles(const std::vector<Segment>& segments) {
  std::map<std::string, Known> known;
  for (const Segment& s : segments) {
    for (const Target& t : s.targets) {
      Known& k = known[t.path];
      if (t.unit != 0) k.channel = true;
      if (!t.known) continue;
      if (!k.known) k.head = t.head;
      k.known = true;
      k.least = std::min(k.least, t.size);
      k.most = std::max({k.most, t.size, t.end});
      for (const auto& [from, count] : t.runs) {
        Mark(k, static_cast<std::int64_t>(from - 1) * t.unit,
             static_cast<std::int64_t>(count) * t.unit);
      }
    }
    for (const Op& op : s.ops) {
      Mark(known[s.targets[op.file].path], op.offset, static_cast<std::int64_t>(op.n));
    }
  }
  return known;
}

// The files the replay writes or cuts back: each a regular file, or none yet (else the journal
// is refused); each the one the journal was written for: "" when all are, else the first other
// one and why.
std::string OtherFiles(const std::vector<Segment>& segments, std::size_t committed,
                       const std::map<std::string, std::int64_t>& sizes,
                       std::map<std::string, Known>& known, const std::string& journal) {
  std::set<std::string> touched;
  for (std::size_t i = 0; i < committed; ++i) {
    if (segments[i].kind == kSizes) continue;
    for (const Target& t : segments[i].targets) touched.insert(t.path);
  }
  for (const auto& [file, size] : sizes) touched.insert(file);
  for (const std::string& file : touched) {
    struct stat found;
    if (::lstat(file.c_str(), &found) == 0 && !S_ISREG(found.st_mode)) {
      Refuse(journal, "n'est pas un fichier ordinaire : " + file);
    }
  }
  for (const std::string& file : touched) {
    const Known& k = known[file];
    if (!k.known) continue;
    const std::string why = Mismatch(file, k, journal);
    if (!why.empty()) return file + " : " + why;
  }
  return {};
}

void Written(Journal& j, const std::string& file) {
  if (std::find(j.written.begin(), j.written.end(), file) == j.written.end()) {
    j.written.push_back(file);
  }
}

// The commits' units and writes put in their files, in order (a commit's spills before it,
// then the commit), and the files written past their ends cut back; `j.written` receives the
// files so changed.
void Replay(JournalBytes& jn, const std::vector<Segment>& segments, std::size_t committed,
            const std::map<std::string, std::int64_t>& sizes, Journal& j) {
  FileLayer& files = Files();
  std::map<std::string, Fd> open;
  for (std::size_t i = 0; i < committed; ++i) {
    const Segment& s = segments[i];
    if (s.kind == kSizes) continue;
    const std::string_view bytes = jn.Bytes(s.at, s.length);  // whole: checked when read first
    for (const Op& op : s.ops) {
      const std::string& file = s.targets[op.file].path;
      Fd& f = open[file];
      if (f.fd < 0) {
        f.fd = OpenRegular(file, O_RDWR | O_CREAT);
        if (f.fd < 0) ThrowIo("Impossible d'ouvrir le fichier ", file, errno);
      }
      WriteAllFd(f.fd, file, op.offset, bytes.data() + (op.from - s.at), op.n);
    }
    for (const Target& t : s.targets) Written(j, t.path);
  }
  open.clear();
  for (const auto& [file, size] : sizes) {
    Fd f;
    f.fd = OpenInFolder(file, O_RDWR, j.path);
    if (f.fd < 0) continue;
    if (FileSize(f.fd, file) <= size) continue;
    if (files.Truncate(f.fd, file, size) != 0) {
      ThrowIo("Erreur d'écriture sur "_cp, file, errno);
    }
    Written(j, file);
  }
}

}  // namespace

bool RecoverJournal(const std::string& folder, const std::string& skip) {
  const std::string path = JournalPath(folder);
  const std::string home = FolderOf(path);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (!skip.empty() && PathKey(path) == PathKey(skip)) return false;
  // Never through a link, never waiting on a FIFO.
  Fd f;
  f.fd = OpenRegular(path, O_RDONLY);
  if (f.fd < 0) {
    if (errno == ENOENT) return false;
    if (errno == ELOOP || errno == EINVAL) Refuse(path, "ce n'est pas un fichier ordinaire");
    ThrowIo("Impossible d'ouvrir le fichier ", path, errno);
  }
  JournalBytes jn(f.fd, path);
  // The whole segments, and the end of the last commit among them; every name is checked
  // before anything is written.
  std::size_t at = 0, committed = 0;
  Layout layout = kLayoutNames;
  std::vector<Segment> segments = WholeSegments(jn, home, path, at, committed, layout);
  const std::string defect = TailDefect(jn, at, static_cast<std::uint32_t>(segments.size() + 1));
  // A commit followed by another segment had ended (its files synced) before that one began;
  // the last segment, a commit, holds only when what it wrote beside the journal is whole.
  if (committed != 0 && committed == segments.size() && !AppendedWhole(segments.back(), path)) {
    for (--committed; committed > 0 && segments[committed - 1].kind != kCommit;) --committed;
  }
  // Files written past their ends by a commit that never came are cut back.
  const std::map<std::string, std::int64_t> sizes = CutBacks(segments, committed);
  // The files must be those the journal was written for.
  std::map<std::string, Known> known = KnownFiles(segments);
  const std::string other = OtherFiles(segments, committed, sizes, known, path);
  if (!other.empty()) {
    // A damaged journal no longer tells what it wrote: its damage is the cause.
    Notice() = "Le journal de mise à jour "_cp + path + " n'a pas été repris : "_cp +
               (!defect.empty() ? defect
                                : "il a été écrit pour d'autres fichiers que ceux du dossier ("_cp +
                                      other + ")") +
               ". Il est supprimé ; aucun fichier n'a été modifié."_cp;
    Remove(path);
    return false;
  }
  Journal j;
  j.path = path;
  Replay(jn, segments, committed, sizes, j);
  // Channels of this process open on those files read them anew.
  ChannelTable& table = ChannelTable::Get();
  for (const std::string& p : j.written) table.Detach(PathKey(p));
  EndJournal(j);  // the files replayed synced, the journal removed
  if (!defect.empty()) {
    Notice() = "Le journal de mise à jour "_cp + path + " : "_cp + defect + ". "_cp +
               (committed != 0 ? "Les mises à jour achevées qu'il gardait ont été reprises"_cp
                               : "Il ne gardait aucune mise à jour achevée"_cp) +
               (sizes.empty() ? std::string()
                              : " ; les fichiers ont été ramenés à leur taille d'avant la "
                                "mise à jour inachevée"_cp) +
               ". Il est supprimé ; les fichiers sont entiers."_cp;
  }
  return committed != 0;
}

namespace {

// The take under way: how many scopes hold it, and the folders whose journal was looked for.
struct Take {
  int held = 0;
  std::set<std::string> looked;  // by PathKey
};
Take& TakeUnderWay() {
  static Take t;
  return t;
}

}  // namespace

void RecoverBefore(const std::string& filePath) {
  const std::string folder = FolderOf(filePath);
  Take& t = TakeUnderWay();
  const std::string key = t.held > 0 ? PathKey(folder) : std::string();
  if (t.held > 0 && t.looked.count(key) != 0) return;
  RecoverJournal(folder, ChannelTable::Get().journal.path);
  if (t.held > 0) t.looked.insert(key);
}

void DropJournal(const std::string& folder, const std::string& skip) {
  const std::string path = JournalPath(folder);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return;
  if (!skip.empty() && PathKey(path) == PathKey(skip)) return;
  Remove(path);
}

std::string TakeNotice() { return std::exchange(Notice(), std::string()); }

}  // namespace ky::records

namespace ky {

PriseFichiers::PriseFichiers() {
  ++records::TakeUnderWay().held;
  records::HoldResolvedFolders(true);
}

PriseFichiers::~PriseFichiers() {
  records::Take& t = records::TakeUnderWay();
  if (--t.held <= 0) {
    t.held = 0;
    t.looked.clear();
  }
  records::HoldResolvedFolders(false);
}

bool RepriseJournalMaj(const std::string& folder) {
  return records::RecoverJournal(folder, records::ChannelTable::Get().journal.path);
}

std::string AvisJournalMaj() { return records::TakeNotice(); }

void SupprimeJournalMaj(const std::string& folder) {
  records::DropJournal(folder, records::ChannelTable::Get().journal.path);
}

}  // namespace ky
