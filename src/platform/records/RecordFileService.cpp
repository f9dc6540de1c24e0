// Data files, index files and their channels: declaration, record and block I/O, closing.
#include "platform/records/RecordFileService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/channels.h"
#include "shared/context/KyDec.h"

namespace ky {

using records::Channel;
using records::ChannelTable;
using records::Kind;

namespace {

std::string JoinFolder(std::string folder, const std::string& name) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder + name;
}

using records::OpenReadWrite;

void CheckNumber(std::int32_t e, const Channel& ch, std::string_view who) {
  if (e < 1) {
    throw KyError(kErrBadArgument,
                  "Numéro d'enregistrement invalide ("_cp + std::to_string(e) + ") sur " + ch.path,
                  std::string(who));
  }
}

std::int64_t Offset(std::int32_t e, const Channel& ch) {
  return static_cast<std::int64_t>(e - 1) * ch.unit;
}

// A data or index channel whose file is open.
// A declaration made again finds its file as it is now: a file deleted or replaced since the
// descriptor was opened is opened again (created when missing).
void ReopenIfReplaced(Channel& ch) {
  if (ch.fd >= 0 && records::StillSameFile(ch)) return;
  if (ch.fd < 0 && !ch.detached) return;          // an index declared, not yet opened
  if (ch.fd >= 0) ChannelTable::Get().Flush(ch);  // to the file it was written for
  if (ch.fd >= 0) ::close(ch.fd);
  ch.fd = -1;
  ch.cache.Clear();
  ch.path = records::Resolve(ch.path);
  ch.fd = OpenReadWrite(ch.path);
  ch.detached = false;
}

Channel& RecordChannel(std::int16_t c, std::string_view who) {
  Channel& ch = ChannelTable::Get().At(c, who);
  if (ch.kind == Kind::Data || ch.kind == Kind::Index) records::EnsureOpen(ch, who);
  if (ch.fd < 0 || (ch.kind != Kind::Data && ch.kind != Kind::Index)) {
    throw KyError(
        kErrBadFileNumber,
        "Canal non ouvert en accès direct : "_cp + std::to_string(c) + " (" + ch.name + ")",
        std::string(who));
  }
  return ch;
}

// The file's size in bytes (inside an update, as last learnt).
std::int64_t DiskSize(Channel& ch) {
  ChannelTable& table = ChannelTable::Get();
  std::int64_t size = ch.knownSize;
  if (!table.writeBack || size < 0 || ch.knownGeneration != table.generation) {
    struct stat st;
    if (::fstat(ch.fd, &st) != 0) records::ThrowIo("Erreur de lecture sur ", ch.path, errno);
    size = st.st_size;
    ch.knownSize = table.writeBack ? size : -1;
    ch.knownGeneration = table.generation;
  }
  return size;
}

// A long update (and only an update: its files are this process's alone, their sizes known
// without asking the system) reads its files all over: once a channel has missed this many units
// since its cache was emptied, a miss reads the whole window of kReadAheadBytes around the unit in
// one call, and keeps the others of the window cold (the first the clock takes back unless read).
// Short updates, small caches and files larger than the cache read unit by unit: there the
// window would push out units that are read again.
constexpr std::uint32_t kReadAheadAfter = 128;
constexpr std::size_t kReadAheadBytes = 16384;
constexpr std::size_t kReadAheadMinUnits = 1024;

// Reads the window of units that holds E; E into `out`. False, having kept nothing, when E
// does not lie whole on the disk (the caller reads it as a single unit).
bool ReadAround(Channel& ch, std::int32_t e, char* out, std::size_t cap) {
  const std::size_t unit = static_cast<std::size_t>(ch.unit);
  const std::int32_t per =
      static_cast<std::int32_t>(std::max<std::size_t>(kReadAheadBytes / unit, 1));
  if (per < 2) return false;
  if (DiskSize(ch) / static_cast<std::int64_t>(unit) > static_cast<std::int64_t>(cap)) return false;
  const std::int32_t first = (e - 1) / per * per + 1;
  thread_local std::vector<char> window;
  window.resize(static_cast<std::size_t>(per) * unit);
  const std::size_t n = records::ReadAt(ch, Offset(first, ch), window.data(), window.size());
  const std::size_t at = static_cast<std::size_t>(e - first) * unit;
  if (n < at + unit) return false;
  std::memcpy(out, window.data() + at, unit);
  ++ch.stats.reads;
  ch.loc = e;
  for (std::int32_t k = 0; k < per; ++k) {
    const std::size_t off = static_cast<std::size_t>(k) * unit;
    if (off + unit > n) break;  // beyond the end of the file: never kept
    const std::int32_t u = first + k;
    if (u == e || ch.cache.Has(u)) continue;  // a copy kept is as new or newer
    ch.cache.Put(u, window.data() + off, unit, cap, true);
  }
  ch.cache.Put(e, out, unit, cap);
  return true;
}

// Reads record or block E of a channel into `out` (ch.unit bytes), filling what lies beyond
// the end of the file with `fill`.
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
  const std::size_t cap = ChannelTable::Get().CacheUnits(ch);
  const bool cached = cap != 0;
  if (cached && cap >= kReadAheadMinUnits && ChannelTable::Get().writeBack &&
      ch.cache.NoteMiss() > kReadAheadAfter && ReadAround(ch, e, out, cap)) {
    return;
  }
  std::size_t n = records::ReadAt(ch, Offset(e, ch), out, unit);
  // Below a record held back beyond the end of the file lies what its write will leave there:
  // NUL bytes, as on the disk.
  if (n < unit && ch.cache.LastHeld() > e) fill = '\0';
  if (n < unit) std::memset(out + n, fill, unit - n);
  ++ch.stats.reads;
  ch.loc = e;
  // What lies beyond the end of the file is not kept: once the file grows past it, the disk
  // holds NUL bytes there, not the blanks a record read shows.
  if (cached && n == unit) ch.cache.Put(e, out, unit, cap);
}

void WriteUnit(Channel& ch, std::int32_t e, const char* data, std::string_view who) {
  CheckNumber(e, ch, who);
  ++ch.changes;  // counted first: a failed write may still have changed the file
  const std::size_t unit = static_cast<std::size_t>(ch.unit);
  ChannelTable& table = ChannelTable::Get();
  const std::size_t cap = table.CacheUnits(ch);
  const bool cached = cap != 0;
  if (table.writeBack) {
    // The held-back copy takes the place of the clean one (dropped writes leave the disk's
    // copy, as it is).
    bool added = false;
    std::memcpy(ch.cache.Hold(e, unit, added), data, unit);
    if (added) table.Dirtied(ch);
    ++ch.stats.deferred;
    ch.loc = e;
    if (table.WriteBackFull(0, unit)) table.FlushAll();
    return;
  }
  if (ch.cache.Held(e)) table.Cleaned(ch, 1);  // this write supersedes it
  ch.cache.Erase(e);                           // after a failed write only the disk knows the unit
  records::WriteAt(ch, Offset(e, ch), data, unit);
  ++ch.stats.writes;
  ch.loc = e;
  if (cached) ch.cache.Put(e, data, unit, cap);
}

// A record text padded with blanks to the record length; a longer text is refused, since
// cutting it would lose data.
std::string PaddedRecord(const Channel& ch, std::string_view t, std::string_view who) {
  if (t.size() > static_cast<std::size_t>(ch.unit)) {
    throw KyError(kErrBadArgument,
                  "Enregistrement trop long (" + std::to_string(t.size()) + " > " +
                      std::to_string(ch.unit) + ") pour " + ch.path,
                  std::string(who));
  }
  std::string r(t);
  r.resize(static_cast<std::size_t>(ch.unit), ' ');
  return r;
}

ObjectRef Application(const Channel& ch, std::string_view who) {
  ObjectRef appl = ch.appl.lock();
  if (!appl) {
    throw KyError(kErrNoObject, "Aucune application déclarée pour "_cp + ch.name, std::string(who));
  }
  return appl;
}

}  // namespace

// ---- Data files -----------------------------------------------------------------------------

void RecordFileService::Donnee(bool ParEntreprise, const std::string& Nom, std::int32_t LongueurEnr,
                               std::int16_t& C, const ObjectRef& Appl, const std::string& PrefEnt,
                               const std::string& Rep, const std::string& Ext, bool Systeme) {
  KyDec kd;
  records::CheckPlainName(Nom, "Nom de fichier");
  if (LongueurEnr < 1 || LongueurEnr > INT16_MAX) {
    throw KyError(
        kErrBadArgument,
        "Longueur d'enregistrement invalide pour " + Nom + " : " + std::to_string(LongueurEnr),
        "Donnee");
  }
  const std::string pref = PrefEnt.empty() ? kd.Cp() : PrefEnt;
  if (ParEntreprise) {
    if (pref.empty()) throw KyError(kErrBadArgument, "Code entreprise vide pour " + Nom, "Donnee");
    records::CheckPlainName(pref, "Code entreprise");
  }
  const std::string name =
      (ParEntreprise ? pref : std::string()) + Nom + (Ext.empty() ? ".Dat" : Ext);
  records::CheckPlainName(name, "Nom de fichier");
  std::string folder = Rep;
  if (folder.empty()) {
    folder = Systeme ? kd.DirFichSyst() : kd.DirFich();
    if (ParEntreprise) folder = JoinFolder(folder, pref) + "/";
  }
  const std::string path = JoinFolder(folder, name);
  const std::string key = records::PathKey(path);

  ChannelTable& table = ChannelTable::Get();
  if (std::int16_t c = table.FindKey(key); c != 0) {
    Channel& ch = table.At(c, "Donnee");
    if (ch.kind != Kind::Data || ch.unit != LongueurEnr) {
      throw KyError(kErrBadArgument,
                    "Fichier " + name + " déjà déclaré autrement (longueur "_cp +
                        std::to_string(ch.unit) + ")",
                    "Donnee");
    }
    ch.appl = Appl;
    if (ch.base != Nom) ++table.declarations;
    ch.base = Nom;
    ReopenIfReplaced(ch);
    C = c;
    return;
  }
  auto ch = std::make_unique<Channel>();
  ch->kind = Kind::Data;
  ch->name = name;
  ch->base = Nom;
  ch->path = records::Resolve(path);
  ch->key = key;
  ch->unit = LongueurEnr;
  ch->appl = Appl;
  const int fd = OpenReadWrite(ch->path);
  ch->fd = fd;
  try {
    C = table.Add(std::move(ch));
  } catch (...) {
    ::close(fd);
    throw;
  }
}

void RecordFileService::LireEnr(std::int16_t C, std::int32_t E) {
  Channel& ch = RecordChannel(C, "LireEnr");
  CheckNumber(E, ch, "LireEnr");
  ch.loc = E;
  ObjectRef appl = Application(ch, "LireEnr");
  std::vector<Value> args{Value(static_cast<std::int64_t>(E))};
  ky::CallByName(appl, "Lire" + ch.base, args);
  // The codec reads the record itself; the record last touched is E whatever it did.
  if (Channel* again = ChannelTable::Get().Find(C)) again->loc = E;
}

void RecordFileService::EcrireEnr(std::int16_t C, std::int32_t E) {
  Channel& ch = RecordChannel(C, "EcrireEnr");
  CheckNumber(E, ch, "EcrireEnr");
  ObjectRef appl = Application(ch, "EcrireEnr");
  std::vector<Value> args{Value(static_cast<std::int64_t>(E))};
  ky::CallByName(appl, "Ecrire" + ch.base, args);
  if (Channel* again = ChannelTable::Get().Find(C)) again->loc = E;
}

void RecordFileService::LireFichier(std::int16_t C, std::int32_t E, std::string& T) {
  Channel& ch = RecordChannel(C, "LireFichier");
  CheckNumber(E, ch, "LireFichier");
  if (const char* hit = ch.cache.Find(E)) {  // T is only changed once the record is known
    T.assign(hit, static_cast<std::size_t>(ch.unit));
    ++ch.stats.cacheHits;
    ch.loc = E;
    return;
  }
  std::string r(static_cast<std::size_t>(ch.unit), ' ');
  ReadUnit(ch, E, r.data(), ' ', "LireFichier");
  T = std::move(r);
}

void RecordFileService::LireFichiers(std::int16_t C, std::int32_t E, std::int32_t N,
                                     std::string& T) {
  Channel& ch = RecordChannel(C, "LireFichiers");
  if (N <= 0) {
    T.clear();
    return;
  }
  CheckNumber(E, ch, "LireFichiers");
  const std::size_t unit = static_cast<std::size_t>(ch.unit);
  // Every byte is written below (the read, then the fill beyond it): a text of the same size
  // read again is not filled first.
  T.resize(unit * static_cast<std::size_t>(N));
  const std::size_t n = records::ReadAt(ch, Offset(E, ch), T.data(), T.size());
  // Beyond the end of the file, as for one record: blanks, or NUL bytes below a record held
  // back further on.
  for (std::size_t at = n; at < T.size();) {
    const std::int32_t e = E + static_cast<std::int32_t>(at / unit);
    const std::size_t end = (at / unit + 1) * unit;
    const char fill = ch.cache.LastHeld() > e ? '\0' : ' ';
    std::memset(T.data() + at, fill, end - at);
    at = end;
  }
  if (ch.cache.HeldCount() != 0) {
    const auto overlay = [&](std::int32_t e) {
      if (ch.cache.Held(e)) {
        std::memcpy(T.data() + static_cast<std::size_t>(e - E) * unit, ch.cache.Find(e), unit);
      }
    };
    if (static_cast<std::size_t>(N) <= ch.cache.HeldCount()) {
      for (std::int32_t e = E; e < E + N; ++e) overlay(e);
    } else {
      for (std::int32_t e : ch.cache.SortedHeld()) {
        if (e >= E && e < E + N) overlay(e);
      }
    }
  }
  ++ch.stats.reads;
  ch.loc = E + N - 1;
}

void RecordFileService::EcrireFichier(std::int16_t C, std::int32_t E, const std::string& T) {
  Channel& ch = RecordChannel(C, "EcrireFichier");
  if (T.size() == static_cast<std::size_t>(ch.unit)) {
    WriteUnit(ch, E, T.data(), "EcrireFichier");
    return;
  }
  std::string r = PaddedRecord(ch, T, "EcrireFichier");
  WriteUnit(ch, E, r.data(), "EcrireFichier");
}

std::int32_t RecordFileService::LocFich(std::int16_t C) const {
  return ChannelTable::Get().At(C, "LocFich").loc;
}

std::int16_t RecordFileService::LongEnr(std::int16_t C) const {
  return static_cast<std::int16_t>(ChannelTable::Get().At(C, "LongEnr").unit);
}

std::int32_t RecordFileService::NbEnr(std::int16_t C) const {
  Channel& ch = RecordChannel(C, "NbEnr");
  const auto onDisk = static_cast<std::int32_t>(DiskSize(ch) / ch.unit);
  return std::max(onDisk, ch.cache.LastHeld());
}

std::int16_t RecordFileService::NoFichier(const std::string& Nom, std::int32_t,
                                          std::int32_t) const {
  // Called for every line of a chain: names compared in place, without folded copies.
  const auto same = [&Nom](std::string_view name) {
    if (name.size() != Nom.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (Cp1252Lower(static_cast<unsigned char>(name[i])) !=
          Cp1252Lower(static_cast<unsigned char>(Nom[i]))) {
        return false;
      }
    }
    return true;
  };
  const bool withExt = Nom.find('.') != std::string::npos;
  std::int16_t found = 0;
  ChannelTable::Get().ForEach([&](std::int16_t c, Channel& ch) {
    if (found != 0) return;
    if (ch.kind == Kind::Index) {
      if (withExt && same(ch.name)) found = c;
    } else if (ch.kind == Kind::Data) {
      std::string_view stem = ch.name;
      const std::size_t slash = stem.find_last_of("/\\");
      const std::size_t dot = stem.rfind('.');
      if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        stem = stem.substr(0, dot);
      }
      if (same(withExt ? std::string_view(ch.name) : stem) || same(ch.base)) found = c;
    }
  });
  return found;
}

void RecordFileService::ListeFichOuv(const std::string& Genre, std::string& L, bool) const {
  const bool index = !Genre.empty() && (Genre[0] == 'B' || Genre[0] == 'b');
  std::string list = "[";
  ChannelTable::Get().ForEach([&](std::int16_t, Channel& ch) {
    if (ch.kind != (index ? Kind::Index : Kind::Data)) return;
    if (list.size() > 1) list += ',';
    std::string upper = ch.name;
    for (char& x : upper) x = static_cast<char>(Cp1252Upper(static_cast<unsigned char>(x)));
    list += '[';
    list += EscapeListText(upper);
    list += ']';
  });
  L = list + "]";
}

std::string RecordFileService::ListeFichOuv(const std::string& Genre, std::int32_t) const {
  std::string l;
  ListeFichOuv(Genre, l, false);
  return l;
}

void RecordFileService::FermeFichier(std::int16_t C) {
  Channel& ch = ChannelTable::Get().At(C, "FermeFichier");
  if (ch.kind != Kind::Data && ch.kind != Kind::Index) {
    throw KyError(kErrBadFileNumber,
                  "Canal " + std::to_string(C) + " : pas un fichier de données"_cp, "FermeFichier");
  }
  if (ch.fd < 0) return;
  ChannelTable::Get().Flush(ch);
  ::close(ch.fd);
  ch.fd = -1;
  ch.detached = true;
  ch.cache.Clear();
}

void RecordFileService::RouvreFichier(std::int16_t C) {
  Channel& ch = ChannelTable::Get().At(C, "RouvreFichier");
  if (ch.fd >= 0 && records::StillSameFile(ch)) return;
  if (ch.fd >= 0) FermeFichier(C);
  records::EnsureOpen(ch, "RouvreFichier");
}

void RecordFileService::VideFichier(std::int16_t C) {
  Channel& ch = RecordChannel(C, "VideFichier");
  if (::ftruncate(ch.fd, 0) != 0) records::ThrowIo("Erreur d'écriture sur "_cp, ch.path, errno);
  ChannelTable::Get().DropDirty(ch);
  ch.cache.Clear();
  ch.loc = 0;
}

void RecordFileService::LibereFichier(std::int16_t C) { CloDonnee(C); }

// ---- Index files ----------------------------------------------------------------------------

void RecordFileService::DeclFichBA(const std::string& Nom, std::int16_t& C,
                                   const std::string& Chemin) {
  records::CheckPlainName(Nom, "Nom de fichier");
  const std::string key = records::PathKey(Chemin);
  ChannelTable& table = ChannelTable::Get();
  if (std::int16_t c = table.FindKey(key); c != 0) {
    if (table.At(c, "DeclFichBA").kind != Kind::Index) {
      throw KyError(kErrBadArgument, "Fichier " + Nom + " déjà déclaré comme données"_cp,
                    "DeclFichBA");
    }
    ReopenIfReplaced(table.At(c, "DeclFichBA"));
    C = c;
    return;
  }
  auto ch = std::make_unique<Channel>();
  ch->kind = Kind::Index;
  ch->name = Nom;
  ch->path = records::Resolve(Chemin);
  ch->key = key;
  ch->unit = kBlockSize;
  C = table.Add(std::move(ch));
}

void RecordFileService::DeclFichBA(std::int16_t) {}

void RecordFileService::OuvFichBA(const std::string& Chemin, std::int16_t C) {
  ChannelTable& table = ChannelTable::Get();
  Channel& ch = table.At(C, "OuvFichBA");
  if (ch.kind != Kind::Index) {
    throw KyError(kErrBadFileNumber, "Canal " + std::to_string(C) + " : pas un fichier d'index",
                  "OuvFichBA");
  }
  const std::string path = records::Resolve(Chemin);
  const std::string key = records::PathKey(path);
  if (ch.fd >= 0 && key == ch.key && records::StillSameFile(ch)) return;
  if (ch.fd >= 0) table.Flush(ch);
  if (ch.fd >= 0) ::close(ch.fd);
  ch.fd = -1;
  ch.cache.Clear();
  if (key != ch.key) table.Move(ch.key, path);
  ch.path = path;
  ch.fd = OpenReadWrite(path);
  ch.detached = false;
}

char* RecordFileService::ChangeBloc(std::int16_t C, std::int32_t E) {
  ChannelTable& table = ChannelTable::Get();
  if (!table.writeBack) return nullptr;
  Channel& ch = RecordChannel(C, "EcrireBloc");
  if (ch.kind != Kind::Index) return nullptr;
  CheckNumber(E, ch, "EcrireBloc");
  if (ch.cache.Find(E) == nullptr) return nullptr;
  if (!ch.cache.Held(E) && table.WriteBackFull(1, static_cast<std::size_t>(ch.unit))) {
    // Room first: a flush must not write the block while the caller changes it.
    table.FlushAll();
    if (ch.cache.Find(E) == nullptr) return nullptr;
  }
  ++ch.changes;
  bool added = false;
  char* p = ch.cache.Hold(E, static_cast<std::size_t>(ch.unit), added);
  if (added) table.Dirtied(ch);
  ++ch.stats.deferred;
  ch.loc = E;
  return p;
}

void RecordFileService::LireBloc(std::int16_t C, std::int32_t E, std::span<char> B) {
  Channel& ch = RecordChannel(C, "LireBloc");
  if (B.size() != static_cast<std::size_t>(ch.unit)) {
    throw KyError(kErrBadArgument, "Taille de bloc invalide pour " + ch.path, "LireBloc");
  }
  ReadUnit(ch, E, B.data(), '\0', "LireBloc");
}

void RecordFileService::LireBloc(std::int16_t C, std::int32_t E, std::string& B) {
  Channel& ch = RecordChannel(C, "LireBloc");
  B.resize(static_cast<std::size_t>(ch.unit));
  ReadUnit(ch, E, B.data(), '\0', "LireBloc");
}

std::string RecordFileService::LireBloc(std::int16_t C, std::int32_t E) {
  std::string b;
  LireBloc(C, E, b);
  return b;
}

const char* RecordFileService::PeekBloc(std::int16_t C, std::int32_t E, bool& verifie) {
  verifie = false;
  Channel& ch = RecordChannel(C, "LireBloc");
  if (ch.kind != Kind::Index) return nullptr;
  CheckNumber(E, ch, "LireBloc");
  const char* p = ch.cache.Find(E, verifie);
  if (p != nullptr) {
    ++ch.stats.cacheHits;
    ch.loc = E;
  }
  return p;
}

const char* RecordFileService::PeekBloc(std::int16_t C, std::int32_t E) {
  bool verifie = false;
  return PeekBloc(C, E, verifie);
}

bool RecordFileService::BlocVerifie(std::int16_t C, std::int32_t E) {
  const Channel* ch = ChannelTable::Get().Find(C);
  return ch != nullptr && ch->kind == Kind::Index && ch->cache.Checked(E);
}

void RecordFileService::MarqueBlocVerifie(std::int16_t C, std::int32_t E) {
  Channel* ch = ChannelTable::Get().Find(C);
  if (ch != nullptr && ch->kind == Kind::Index) ch->cache.MarkChecked(E);
}

void RecordFileService::EcrireBloc(std::int16_t C, std::int32_t E, std::string_view B) {
  Channel& ch = RecordChannel(C, "EcrireBloc");
  if (ch.kind == Kind::Index) {
    if (B.size() != static_cast<std::size_t>(kBlockSize)) {
      throw KyError(kErrBadArgument,
                    "Bloc de " + std::to_string(B.size()) + " caractères pour "_cp + ch.path,
                    "EcrireBloc");
    }
    WriteUnit(ch, E, B.data(), "EcrireBloc");
    return;
  }
  std::string r = PaddedRecord(ch, B, "EcrireBloc");
  WriteUnit(ch, E, r.data(), "EcrireBloc");
}

// ---- Closing --------------------------------------------------------------------------------

void RecordFileService::CloDonnee(std::int16_t C) { ChannelTable::Get().Close(C); }

void RecordFileService::FermeTout() { ChannelTable::Get().CloseAll(); }

void RecordFileService::FermeFichiers() { ChannelTable::Get().CloseAll(); }

// The shell's turn starts with no channel of the previous program left: every program
// declares its files again, so the numbers given out stay few.
void RecordFileService::FermeCanaux() { ChannelTable::Get().CloseAll(); }

void RecordFileService::FinCanaux(bool) { ChannelTable::Get().CloseAll(); }

void RecordFileService::SynchroDisque() {
  ChannelTable& t = ChannelTable::Get();
  try {
    t.FlushAll();  // what an update holds back goes to the files first
  } catch (const KyError& e) {
    throw KyError(kErrDeviceIo, e.Description(), "SynchroDisque");
  }
  std::string failed;
  int err = 0;
  t.ForEach([&](std::int16_t, Channel& ch) {
    if (ch.fd < 0 || !failed.empty()) return;
    const bool faulted = t.writeFault && t.writeFault(ch.path, -2, 0);
    if (faulted || ::fsync(ch.fd) != 0) {
      failed = ch.path;
      err = faulted ? EIO : errno;
    }
  });
  if (!failed.empty()) {
    throw KyError(kErrDeviceIo,
                  "Impossible d'écrire sur le disque le fichier "_cp + failed + " (" +
                      Utf8ToCp1252(std::strerror(err)) + ")",
                  "SynchroDisque");
  }
}

// ---- Observability ----------------------------------------------------------------------------

RecordFileService::Stats RecordFileService::ChannelStats(std::int16_t C) {
  Channel* ch = ChannelTable::Get().Find(C);
  return ch ? ch->stats : Stats{};
}

void RecordFileService::ResetStats() {
  ChannelTable::Get().ForEach([](std::int16_t, Channel& ch) { ch.stats = {}; });
}

void RecordFileService::SetBlockCache(std::size_t blocks) {
  ChannelTable& t = ChannelTable::Get();
  t.cacheBlocks = blocks;
  t.cacheForUpdate = false;
  t.ClearCaches();
  if (blocks == 0 && t.writeBack && t.updateCache != 0) {  // inside an update: its own cache
    t.cacheBlocks = t.updateCache;
    t.cacheForUpdate = true;
  }
}

void RecordFileService::SetUpdateCache(std::size_t units) {
  ChannelTable& t = ChannelTable::Get();
  t.updateCache = units;
  if (t.cacheForUpdate) {
    t.cacheBlocks = units;
    t.ClearCaches();
  }
}

bool RecordFileService::CacheOn() { return ChannelTable::Get().cacheBlocks != 0; }

std::size_t RecordFileService::BlockCache() {
  const ChannelTable& t = ChannelTable::Get();
  return t.cacheForUpdate ? 0 : t.cacheBlocks;
}

void RecordFileService::SetWriteFault(WriteFault fault) {
  ChannelTable::Get().writeFault = std::move(fault);
}

int RecordFileService::OpenChannelCount() { return ChannelTable::Get().OpenCount(); }

void RecordFileService::BeginWriteBack() {
  ChannelTable& t = ChannelTable::Get();
  if (t.writeBack) return;
  ++t.generation;
  t.writeBack = true;
  if (t.cacheBlocks == 0 && t.updateCache != 0) {
    t.ClearCaches();
    t.cacheBlocks = t.updateCache;
    t.cacheForUpdate = true;
  }
}

void RecordFileService::EndWriteBack() {
  ChannelTable& t = ChannelTable::Get();
  if (t.writeBack) ++t.generation;
  t.writeBack = false;
  // The update's cache goes with it, written or not: outside an update another process may
  // change the files.
  struct EndCache {
    ChannelTable& t;
    ~EndCache() {
      if (!t.cacheForUpdate) return;
      t.cacheForUpdate = false;
      t.cacheBlocks = 0;
      t.ClearCaches();
    }
  } end{t};
  t.FlushAll();
}

void RecordFileService::FlushWriteBack() { ChannelTable::Get().FlushAll(); }

bool RecordFileService::WriteBackActive() { return ChannelTable::Get().writeBack; }

std::uint64_t RecordFileService::Generation() { return ChannelTable::Get().generation; }

std::uint64_t RecordFileService::DeclarationsVersion() { return ChannelTable::Get().declarations; }

std::uint64_t RecordFileService::Changes(std::int16_t C) {
  const Channel* ch = ChannelTable::Get().Find(C);
  return ch ? ch->changes : 0;
}

std::size_t RecordFileService::PendingWrites() { return ChannelTable::Get().dirtyUnits; }

void RecordFileService::SetWriteBackLimit(std::size_t units) {
  ChannelTable::Get().writeBackLimit = units;
}

}  // namespace ky
