// Index files (".Dab"): declaration and opening of their channels, and their blocks read,
// peeked at where they lie in memory, changed in place inside an update, and written.
#include "platform/base/cp1252.h"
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

void RecordFileService::DeclFichBA(const std::string& Nom, std::int16_t& C,
                                   const std::string& Chemin) {
  records::CheckPlainName(Nom, "Nom de fichier");
  const std::string key = records::PathKey(Chemin);
  // A flush cut short in the folder is finished (or dropped) before anything reads its files.
  records::RecoverBefore(Chemin);
  ChannelTable& table = ChannelTable::Get();
  if (std::int16_t c = table.FindKey(key); c != 0) {
    if (table.At(c, "DeclFichBA").kind != Kind::Index) {
      throw KyError(kErrBadArgument, "Fichier " + Nom + " déjà déclaré comme données"_cp,
                    "DeclFichBA");
    }
    records::ReopenIfReplaced(table.At(c, "DeclFichBA"));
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
  const std::string key = records::KeyOfResolved(path);
  if (ch.fd >= 0 && key == ch.key && records::StillSameFile(ch)) return;
  if (ch.fd >= 0) table.FlushFor(ch);
  records::CloseFd(ch.fd);
  table.ClearCache(ch);
  if (key != ch.key) table.Move(ch.key, path);
  ch.path = path;
  ch.fd = records::OpenReadWrite(path);
  ch.detached = false;
}

namespace {

// ChangeBloc for a block not held back yet, or a channel to open again: the block taken from
// the cache into what the update holds back, room made first when the bound is reached.
[[gnu::noinline]] char* ChangeCached(std::int16_t C, std::int32_t E) {
  ChannelTable& table = ChannelTable::Get();
  Channel& ch = RecordChannel(C, "EcrireBloc");
  if (ch.kind != Kind::Index) return nullptr;
  records::CheckNumber(E, ch, "EcrireBloc");
  // A block held back from now on counts in the budget as a block kept does: the clean units
  // give way first (the block too, maybe: it is then read again).
  if (ch.cache.Has(E) && !ch.cache.Held(E)) table.Kept(static_cast<std::size_t>(ch.unit));
  if (ch.cache.Find(E) == nullptr) return nullptr;
  if (!ch.cache.Held(E) && table.WriteBackFull(1, static_cast<std::size_t>(ch.unit))) {
    // Room first: a flush must not write the block while the caller changes it.
    table.FlushAll(records::FlushMode::Spill);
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

}  // namespace

char* RecordFileService::ChangeBloc(std::int16_t C, std::int32_t E) {
  if (!ChannelTable::Get().writeBack) return nullptr;
  // The usual case: a block the update already holds back (a leaf written again, the header),
  // found once.
  if (Channel* ch = ChannelTable::FindIndex(C); ch != nullptr && ch->fd >= 0 && E >= 1) {
    if (char* p = ch->cache.ChangeHeld(E)) {
      ++ch->changes;
      ++ch->stats.deferred;
      ch->loc = E;
      return p;
    }
  }
  return ChangeCached(C, E);
}

void RecordFileService::LireBloc(std::int16_t C, std::int32_t E, std::span<char> B) {
  Channel& ch = RecordChannel(C, "LireBloc");
  if (B.size() != static_cast<std::size_t>(ch.unit)) {
    throw KyError(kErrBadArgument, "Taille de bloc invalide pour " + ch.path, "LireBloc");
  }
  records::ReadUnit(ch, E, B.data(), '\0', "LireBloc");
}

void RecordFileService::LireBloc(std::int16_t C, std::int32_t E, std::string& B) {
  Channel& ch = RecordChannel(C, "LireBloc");
  B.resize(static_cast<std::size_t>(ch.unit));
  records::ReadUnit(ch, E, B.data(), '\0', "LireBloc");
}

std::string RecordFileService::LireBloc(std::int16_t C, std::int32_t E) {
  std::string b;
  LireBloc(C, E, b);
  return b;
}

namespace {

// Block E where the channel's cache lies it, counted as a read.
inline const char* Peek(Channel& ch, std::int32_t E, bool& verifie) {
  const char* p = ch.cache.Find(E, verifie);
  if (p != nullptr) {
    ++ch.stats.cacheHits;
    ch.loc = E;
  }
  return p;
}

// PeekBloc's rare roads, apart so that the usual one (an open index channel, a block number
// above 0) stays a few instructions and saves no register: the channel opened again or refused,
// the number refused.
[[gnu::noinline, gnu::cold]] const char* PeekOpening(std::int16_t C, std::int32_t E,
                                                     bool& verifie) {
  Channel& ch = RecordChannel(C, "LireBloc");
  if (ch.kind != Kind::Index) return nullptr;
  records::CheckNumber(E, ch, "LireBloc");
  return Peek(ch, E, verifie);
}

}  // namespace

const char* RecordFileService::PeekBloc(std::int16_t C, std::int32_t E, bool& verifie) {
  verifie = false;
  Channel* ch = ChannelTable::FindIndex(C);
  if (ch == nullptr || ch->fd < 0 || E < 1) [[unlikely]]
    return PeekOpening(C, E, verifie);
  return Peek(*ch, E, verifie);
}

const char* RecordFileService::PeekBloc(std::int16_t C, std::int32_t E) {
  bool verifie = false;
  return PeekBloc(C, E, verifie);
}

bool RecordFileService::BlocVerifie(std::int16_t C, std::int32_t E) {
  const Channel* ch = ChannelTable::FindIndex(C);
  return ch != nullptr && ch->cache.Checked(E);
}

void RecordFileService::MarqueBlocVerifie(std::int16_t C, std::int32_t E) {
  if (Channel* ch = ChannelTable::FindIndex(C)) ch->cache.MarkChecked(E);
}

void RecordFileService::EcrireBloc(std::int16_t C, std::int32_t E, std::string_view B) {
  Channel& ch = RecordChannel(C, "EcrireBloc");
  if (ch.kind == Kind::Index) {
    if (B.size() != static_cast<std::size_t>(kBlockSize)) {
      throw KyError(kErrBadArgument,
                    "Bloc de " + std::to_string(B.size()) + " caractères pour "_cp + ch.path,
                    "EcrireBloc");
    }
    records::WriteUnit(ch, E, B.data(), "EcrireBloc");
    return;
  }
  records::WriteUnit(ch, E, records::PaddedRecord(ch, B, "EcrireBloc"), "EcrireBloc");
}

}  // namespace ky
