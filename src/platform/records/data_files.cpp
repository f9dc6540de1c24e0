// Data files: declaration, records read and written (one, or a run of them), sizes, names and
// the channels closed or reopened around a file replaced on disk.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/base/FileLayer.h"
#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/records/flush_journal.h"
#include "platform/records/paths.h"
#include "platform/records/system_calls.h"
#include "platform/records/unit_io.h"

namespace ky {

using records::Channel;
using records::ChannelTable;
using records::Kind;
using records::RecordChannel;

namespace {

std::string JoinFolder(std::string folder, const std::string& name) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder + name;
}

ObjectRef Application(const Channel& ch, std::string_view who) {
  ObjectRef appl = ch.appl.lock();
  if (!appl) {
    throw KyError(kErrNoObject, "Aucune application déclarée pour "_cp + ch.name, std::string(who));
  }
  return appl;
}

// The codec member of the channel's application ("Lire" or "Ecrire" followed by the file's
// name, as declared), called with the record number. Called for every record read or written
// through a codec: found by name at its first call, then called directly (`bound`) while the
// application and the member tables stay the same; its one argument lives on the stack.
void CallCodec(Channel& ch, BoundMember& bound, std::string_view prefix, std::int32_t E,
               std::string_view who) {
  ObjectRef appl = Application(ch, who);
  const Member* member = bound.Get(appl);
  if (member == nullptr) {
    std::string name;
    name.reserve(prefix.size() + ch.base.size());
    name.append(prefix).append(ch.base);
    member = &bound.Bind(appl, name);
  }
  std::array<Value, 1> args{Value(static_cast<std::int64_t>(E))};
  (*member)(*appl, std::span<Value>(args));
}

}  // namespace

void RecordFileService::Donnee(bool ParEntreprise, const std::string& Nom, std::int32_t LongueurEnr,
                               std::int16_t& C, const ObjectRef& Appl, const std::string& PrefEnt,
                               const std::string& Rep, const std::string& Ext, bool Systeme) {
  const DossiersFichiers dossiers = Dossiers();
  records::CheckPlainName(Nom, "Nom de fichier");
  if (LongueurEnr < 1 || LongueurEnr > INT16_MAX) {
    throw KyError(
        kErrBadArgument,
        "Longueur d'enregistrement invalide pour " + Nom + " : " + std::to_string(LongueurEnr),
        "Donnee");
  }
  const std::string pref = PrefEnt.empty() ? dossiers.entreprise : PrefEnt;
  if (ParEntreprise) {
    if (pref.empty()) throw KyError(kErrBadArgument, "Code entreprise vide pour " + Nom, "Donnee");
    records::CheckPlainName(pref, "Code entreprise");
  }
  const std::string name =
      (ParEntreprise ? pref : std::string()) + Nom + (Ext.empty() ? ".Dat" : Ext);
  records::CheckPlainName(name, "Nom de fichier");
  std::string folder = Rep;
  if (folder.empty()) {
    folder = Systeme ? dossiers.systeme : dossiers.donnees;
    if (ParEntreprise) folder = JoinFolder(folder, pref) + "/";
  }
  const std::string path = JoinFolder(folder, name);
  const std::string key = records::PathKey(path);
  // A flush cut short in the folder is finished (or dropped) before anything reads its files.
  records::RecoverBefore(path);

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
    ch.reader.Forget();
    ch.writer.Forget();
    if (ch.base != Nom) ++table.declarations;
    ch.base = Nom;
    records::ReopenIfReplaced(ch);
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
  const int fd = records::OpenReadWrite(ch->path);
  ch->fd = fd;
  try {
    C = table.Add(std::move(ch));
  } catch (...) {
    int owned = fd;
    records::CloseFd(owned);
    throw;
  }
}

void RecordFileService::LireEnr(std::int16_t C, std::int32_t E) {
  Channel& ch = RecordChannel(C, "LireEnr");
  records::CheckNumber(E, ch, "LireEnr");
  ch.loc = E;
  CallCodec(ch, ch.reader, "Lire", E, "LireEnr");
  // The codec reads the record itself; the record last touched is E whatever it did.
  if (Channel* again = ChannelTable::Get().Find(C)) again->loc = E;
}

void RecordFileService::EcrireEnr(std::int16_t C, std::int32_t E) {
  Channel& ch = RecordChannel(C, "EcrireEnr");
  records::CheckNumber(E, ch, "EcrireEnr");
  CallCodec(ch, ch.writer, "Ecrire", E, "EcrireEnr");
  if (Channel* again = ChannelTable::Get().Find(C)) again->loc = E;
}

void RecordFileService::LireFichier(std::int16_t C, std::int32_t E, std::string& T) {
  Channel& ch = RecordChannel(C, "LireFichier");
  records::CheckNumber(E, ch, "LireFichier");
  if (const char* hit = ch.cache.Find(E)) {  // T is only changed once the record is known
    T.assign(hit, static_cast<std::size_t>(ch.unit));
    ++ch.stats.cacheHits;
    ch.loc = E;
    return;
  }
  std::string r(static_cast<std::size_t>(ch.unit), ' ');
  records::ReadUnit(ch, E, r.data(), ' ', "LireFichier");
  T = std::move(r);
}

void RecordFileService::LireFichiers(std::int16_t C, std::int32_t E, std::int32_t N,
                                     std::string& T) {
  Channel& ch = RecordChannel(C, "LireFichiers");
  if (N <= 0) {
    T.clear();
    return;
  }
  records::CheckNumber(E, ch, "LireFichiers");
  const std::size_t unit = static_cast<std::size_t>(ch.unit);
  // Every byte is written below (the read, then the fill beyond it): a text of the same size
  // read again is not filled first.
  T.resize(unit * static_cast<std::size_t>(N));
  const std::size_t n = records::ReadAt(ch, records::Offset(E, ch), T.data(), T.size());
  // Beyond the end of the file, as for one record: blanks, or NUL bytes below a record held
  // back (or spilled) further on.
  ChannelTable& table = ChannelTable::Get();
  const std::int32_t last = std::max(ch.cache.LastHeld(), table.SpilledLast(ch));
  for (std::size_t at = n; at < T.size();) {
    const std::int32_t e = E + static_cast<std::int32_t>(at / unit);
    const std::size_t end = (at / unit + 1) * unit;
    const char fill = last > e ? '\0' : ' ';
    std::memset(T.data() + at, fill, end - at);
    at = end;
  }
  // Spilled records (newer than the disk's), then those held back (newer still).
  if (const records::SpilledFile* f = table.SpilledOf(ch)) {
    const auto take = [&](std::int32_t e) {
      if (e < E || e >= E + N || ch.cache.Held(e)) return;
      char* to = T.data() + static_cast<std::size_t>(e - E) * unit;
      if (const char* kept = ch.cache.Find(e)) {
        std::memcpy(to, kept, unit);
      } else {
        table.ReadSpilled(ch, e, to);
      }
    };
    // Each record of the block looked up, or each spilled one when they are fewer.
    if (static_cast<std::size_t>(N) <= f->at.size()) {
      for (std::int32_t e = E; e < E + N; ++e) {
        if (f->at.Contains(e)) take(e);
      }
    } else {
      f->at.ForEach([&](std::int32_t e, std::uint64_t) { take(e); });
    }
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
  records::WriteUnit(ch, E, std::string_view(T), "EcrireFichier");
}

std::int32_t RecordFileService::LocFich(std::int16_t C) const {
  return ChannelTable::Get().At(C, "LocFich").loc;
}

std::int16_t RecordFileService::LongEnr(std::int16_t C) const {
  return static_cast<std::int16_t>(ChannelTable::Get().At(C, "LongEnr").unit);
}

std::int32_t RecordFileService::NbEnr(std::int16_t C) const {
  Channel& ch = RecordChannel(C, "NbEnr");
  const auto onDisk = static_cast<std::int32_t>(records::DiskSize(ch) / ch.unit);
  return std::max({onDisk, ch.cache.LastHeld(), ChannelTable::Get().SpilledLast(ch)});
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
  ChannelTable::Get().FlushFor(ch);
  records::CloseFd(ch.fd);
  ch.detached = true;
  ChannelTable::Get().ClearCache(ch);
}

void RecordFileService::RouvreFichier(std::int16_t C) {
  Channel& ch = ChannelTable::Get().At(C, "RouvreFichier");
  if (ch.fd >= 0 && records::StillSameFile(ch)) return;
  if (ch.fd >= 0) FermeFichier(C);
  records::EnsureOpen(ch, "RouvreFichier");
}

void RecordFileService::VideFichier(std::int16_t C) {
  Channel& ch = RecordChannel(C, "VideFichier");
  // What was held back or spilled for it goes; the others' are committed and the journal ended
  // first, so that nothing replayed later comes over the emptied file.
  ChannelTable& table = ChannelTable::Get();
  table.DropDirty(ch);
  table.spilled.erase(ch.key);
  table.FlushAll(records::FlushMode::Durable);
  ch.unsynced = true;
  if (Files().Truncate(ch.fd, ch.path, 0) != 0) {
    records::ThrowIo("Erreur d'écriture sur "_cp, ch.path, errno);
  }
  ChannelTable::Get().DropDirty(ch);
  ChannelTable::Get().ClearCache(ch);
  ch.loc = 0;
}

void RecordFileService::LibereFichier(std::int16_t C) { CloDonnee(C); }

}  // namespace ky
