// Chains of line records under header records, walked through the links the records hold.
#include "platform/chains/ChainService.h"

#include <vector>

#include "platform/base/cp1252.h"
#include "platform/records/RecordFileService.h"

namespace ky {

namespace {

// Keeps a process-wide table of declared chains and follows or rewrites the 3-byte links that tie
// line records to their header record. Chainage fills the table; the walks, appends and deletions
// then find their entry from the line channel through ChainOf. Where a walk stands is held by the
// record files as the current record of a channel, so a header must be current before PremChaine
// or AjoutChaine, and SuivChaine continues from the current line. The entry itself holds the count
// of steps that lets Visit stop on a loop.
constexpr long kErrChain = 5;

// One declaration. Positions count from 1. Chainage fills the fields by position in a braced list,
// so their order here must match that list.
struct Chain {
  std::string header, line;
  std::int32_t headerLength = 0, first = 0, last = 0;
  std::int32_t lineLength = 0, previous = 0, next = 0;
  std::int64_t steps = 0;  // lines given since the walk started
  // The channels of the line and header files, as NoFichier gave them while the channel
  // table's declarations were at version `version` (0: not looked up yet).
  std::uint64_t version = 0;
  // Channel 0 means that the file is not declared: ChainOf refuses a header channel of 0.
  std::int16_t lineChannel = 0, headerChannel = 0;
};

// ChainOf hands out references into this vector, so none may be kept across Chainage, which can
// reallocate it, or Oublie, which empties it.
std::vector<Chain>& Chains() {
  static std::vector<Chain> chains;
  return chains;
}

[[noreturn]] void Damaged(const std::string& what, const std::string& who) {
  throw KyError(kErrChain, "Chaînage endommagé : "_cp + what, who);
}

// The chain whose line file is on the channel, checked against what the files declare.
Chain& ChainOf(RecordFileService& rf, std::int16_t lineChannel, std::int16_t& headerChannel,
               const char* who) {
  // Every line added or removed asks for its chain: the channels of each chain are looked up
  // once for as long as no file is declared or closed.
  const std::uint64_t version = RecordFileService::DeclarationsVersion();
  for (Chain& ch : Chains()) {
    // A fresh declaration starts at version 0 and is looked up on first use; later a changed
    // version makes both channels be asked for again. Entries after the matching one are refreshed
    // only when a search reaches them.
    if (ch.version != version) {
      ch.lineChannel = rf.NoFichier(ch.line);
      ch.headerChannel = rf.NoFichier(ch.header);
      ch.version = version;
    }
    if (ch.lineChannel != lineChannel) continue;
    headerChannel = ch.headerChannel;
    if (headerChannel == 0) {
      throw KyError(kErrChain, "Fichier entête de chaînage non déclaré : "_cp + ch.header, who);
    }
    // Chainage checked the link positions against the declared lengths, so they hold only while
    // the real records have those lengths.
    if (rf.LongEnr(headerChannel) != ch.headerLength || rf.LongEnr(lineChannel) != ch.lineLength) {
      throw KyError(
          kErrChain,
          "Longueurs d'enregistrement du chaînage incohérentes : "_cp + ch.header + " / " + ch.line,
          who);
    }
    return ch;
  }
  throw KyError(kErrChain, "Aucun chaînage sur le canal "_cp + std::to_string(lineChannel), who);
}

// Converts the position from 1 into an offset from 0. A record that ends inside the link gives
// fewer than 3 bytes, which UnpackLink reads as 0.
std::int32_t LinkAt(const std::string& record, std::int32_t pos) {
  return UnpackLink(std::string_view(record).substr(static_cast<std::size_t>(pos - 1), 3));
}

// Checks a line number found in a link and makes it the line channel's current record.
std::int32_t Visit(RecordFileService& rf, Chain& ch, std::int16_t lineChannel, std::int32_t l,
                   const char* who) {
  // The end of a chain reads nothing, so the line channel keeps the current record it had.
  if (l == 0) return 0;
  const std::int32_t count = rf.NbEnr(lineChannel);
  if (l > count) {
    Damaged("ligne " + std::to_string(l) + " au-delà de la fin de "_cp + ch.line + " (" +
                std::to_string(count) + ")",
            who);
  }
  // A sound chain gives a line once at most, so more steps than records proves a loop. With 3
  // records and links 1, 2, 1, 2, the fourth step throws.
  if (++ch.steps > count) Damaged("boucle dans les lignes de " + ch.line, who);
  std::string rec;
  // The read is made for its effect on the channel's current record; the bytes are dropped.
  rf.LireFichier(lineChannel, l, rec);
  return l;
}

// The 3 bytes of a link must lie wholly inside the record: for a length of 50, position 48 is the
// last one accepted.
void CheckPosition(std::int32_t pos, std::int32_t length, const std::string& name) {
  if (pos < 1 || pos + 2 > length) {
    throw KyError(kErrBadArgument,
                  "Position de chaînage invalide ("_cp + std::to_string(pos) + ") dans " + name,
                  "Chainage");
  }
}

}  // namespace

// Only the low 24 bits are kept, so a link can hold numbers up to 16777215. 70000 gives the bytes
// 1, 17, 112.
std::string PackLink(std::int32_t n) {
  std::string s(3, '\0');
  s[0] = static_cast<char>((n >> 16) & 0xFF);
  s[1] = static_cast<char>((n >> 8) & 0xFF);
  s[2] = static_cast<char>(n & 0xFF);
  return s;
}

// Three blanks must be tested before decoding, as their bytes would otherwise read as record
// 2105376.
std::int32_t UnpackLink(std::string_view link) {
  if (link.size() < 3 || link.substr(0, 3) == "   " ||
      link.substr(0, 3) == std::string_view("\0\0\0", 3)) {
    return 0;
  }
  const auto b = [&](int i) {
    // Going through unsigned char keeps bytes from 128 up positive; a signed char would spread its
    // sign over the higher bits of the result.
    return static_cast<std::int32_t>(static_cast<unsigned char>(link[i]));
  };
  return (b(0) << 16) | (b(1) << 8) | b(2);
}

void ChainService::Chainage(const std::string& Entete, std::int32_t LongEntete,
                            std::int32_t PosPremiere, std::int32_t PosDerniere,
                            const std::string& Ligne, std::int32_t LongLigne,
                            std::int32_t PosPrecedente, std::int32_t PosSuivante) {
  // All four positions are checked before the table is touched, so a refused declaration leaves
  // the earlier one in force.
  CheckPosition(PosPremiere, LongEntete, Entete);
  CheckPosition(PosDerniere, LongEntete, Entete);
  CheckPosition(PosPrecedente, LongLigne, Ligne);
  CheckPosition(PosSuivante, LongLigne, Ligne);
  Chain c{Entete,        Ligne,       LongEntete, PosPremiere, PosDerniere, LongLigne,
          PosPrecedente, PosSuivante, 0,          0,           0,           0};
  for (Chain& old : Chains()) {
    // The line file is the key, compared by folded name, so it belongs to one chain, while a
    // header file may head several. Replacing the entry also resets its step count and channels.
    if (FoldName(old.line) == FoldName(Ligne)) {
      old = c;
      return;
    }
  }
  Chains().push_back(c);
}

std::int32_t ChainService::PremChaine(std::int16_t CanalLigne) {
  RecordFileService rf;
  std::int16_t hc = 0;
  Chain& ch = ChainOf(rf, CanalLigne, hc, "PremChaine");
  // A new walk starts its loop count again; SuivChaine goes on adding to it through Visit.
  ch.steps = 0;
  const std::int32_t e = rf.LocFich(hc);
  if (e == 0) return 0;
  std::string header;
  // The first link is taken from the record on disk, not from buffers the caller may have changed.
  rf.LireFichier(hc, e, header);
  return Visit(rf, ch, CanalLigne, LinkAt(header, ch.first), "PremChaine");
}

std::int32_t ChainService::SuivChaine(std::int16_t CanalLigne, std::int32_t E) {
  RecordFileService rf;
  std::int16_t hc = 0;
  Chain& ch = ChainOf(rf, CanalLigne, hc, "SuivChaine");
  const std::int32_t cur = E > 0 ? E : rf.LocFich(CanalLigne);
  if (cur == 0) return 0;
  std::string line;
  // Rereading makes the line current even when E named another one. At the end of the chain it
  // stays current, so a further call without E returns 0 again.
  rf.LireFichier(CanalLigne, cur, line);
  return Visit(rf, ch, CanalLigne, LinkAt(line, ch.next), "SuivChaine");
}

void ChainService::NUL(std::string& Pointeur) { Pointeur = PackLink(0); }

namespace {

void PutLink(std::string& record, std::int32_t pos, std::int32_t n) {
  // A short text is widened with blanks just far enough for the link: position 5 in a 4-byte text
  // gives 7 bytes.
  if (record.size() < static_cast<std::size_t>(pos + 2)) record.resize(pos + 2, ' ');
  record.replace(static_cast<std::size_t>(pos - 1), 3, PackLink(n));
}

}  // namespace

std::int32_t ChainService::AjoutChaine(std::int16_t CanalLigne, std::string& PremEnt,
                                       std::string& DernEnt, std::string& LienAr,
                                       std::string& LienAv, bool DeTexte,
                                       const std::string& Texte) {
  RecordFileService rf;
  std::int16_t hc = 0;
  Chain& ch = ChainOf(rf, CanalLigne, hc, "AjoutChaine");
  const std::int32_t e = rf.LocFich(hc);
  if (e == 0) {
    throw KyError(kErrChain, "Aucun enregistrement entête courant sur "_cp + ch.header,
                  "AjoutChaine");
  }
  std::string header;
  rf.LireFichier(hc, e, header);
  const std::int32_t first = LinkAt(header, ch.first);
  const std::int32_t last = LinkAt(header, ch.last);
  // An empty chain has both links at 0 and any other has neither; one without the other is refused
  // before anything is written.
  if ((first == 0) != (last == 0)) {
    Damaged("entête "_cp + std::to_string(e) + " de " + ch.header, "AjoutChaine");
  }

  // 1. The new line, after the last record of the line file.
  const std::int32_t n = rf.NbEnr(CanalLigne) + 1;
  // Set before the write because EcrireEnr takes the line from the application's buffers.
  LienAr = PackLink(last);
  LienAv = PackLink(0);
  if (DeTexte) {
    std::string line = Texte;
    PutLink(line, ch.previous, last);
    PutLink(line, ch.next, 0);
    rf.EcrireFichier(CanalLigne, n, line);
  } else {
    rf.EcrireEnr(CanalLigne, n);
  }

  // 2. The line that was last points to it.
  if (last != 0) {
    std::string before;
    // The whole record is read and written back so that only its forward link changes.
    rf.LireFichier(CanalLigne, last, before);
    PutLink(before, ch.next, n);
    rf.EcrireFichier(CanalLigne, last, before);
  }

  // 3. The header's links, on disk and in the caller's buffers.
  if (first == 0) PutLink(header, ch.first, n);
  PutLink(header, ch.last, n);
  rf.EcrireFichier(hc, e, header);
  PremEnt = PackLink(first == 0 ? n : first);
  DernEnt = PackLink(n);
  // The header stays the current record of its channel (written last).
  return n;
}

void ChainService::SupChaine(std::int16_t CanalLigne, std::string& PremEnt, std::string& DernEnt,
                             std::string& LienAr, std::string& LienAv) {
  RecordFileService rf;
  std::int16_t hc = 0;
  Chain& ch = ChainOf(rf, CanalLigne, hc, "SupChaine");
  const std::int32_t count = rf.NbEnr(CanalLigne);
  // A count of its own, so that freeing a chain does not disturb the count of a walk.
  std::int64_t steps = 0;
  std::int32_t l = UnpackLink(PremEnt);
  while (l != 0) {
    if (l > count) {
      Damaged("ligne " + std::to_string(l) + " au-delà de la fin de "_cp + ch.line, "SupChaine");
    }
    if (++steps > count) Damaged("boucle dans les lignes de " + ch.line, "SupChaine");
    std::string line;
    rf.LireFichier(CanalLigne, l, line);
    // A marked line no longer holds links that can be followed, so the chain stops here as
    // damaged.
    if (EstSupprime(line)) {
      Damaged("ligne " + std::to_string(l) + " déjà libérée dans "_cp + ch.line, "SupChaine");
    }
    // The next number comes from the copy in memory, since the mark replaces the record on disk.
    const std::int32_t next = LinkAt(line, ch.next);
    rf.EcrireFichier(CanalLigne, l, std::string(kMarqueSup));
    l = next;
  }
  // Reached only once the whole chain is freed: an error on the way leaves the caller's four links
  // as they were, though lines already marked stay marked. An empty chain comes straight here.
  PremEnt = PackLink(0);
  DernEnt = PackLink(0);
  LienAr = PackLink(0);
  LienAv = PackLink(0);
}

void ChainService::Oublie() { Chains().clear(); }

const MemberTable& ChainService::Members() const {
  static const MemberTable members = [] {
    MemberTable t;
    using S = ChainService;
    const auto num = [](const Value& v) { return static_cast<std::int32_t>(AsLong(v)); };
    t.Method<S>("Chainage", [num](S& s, std::span<Value> a) -> Value {
      if (a.size() < 8) throw KyError(kErrBadArgument, "Argument manquant", "Chainage");
      s.Chainage(AsText(a[0]), num(a[1]), num(a[2]), num(a[3]), AsText(a[4]), num(a[5]), num(a[6]),
                 num(a[7]));
      return {};
    });
    t.Method<S>("PremChaine", [num](S& s, std::span<Value> a) -> Value {
      if (a.empty()) throw KyError(kErrBadArgument, "Argument manquant", "PremChaine");
      return static_cast<std::int64_t>(s.PremChaine(static_cast<std::int16_t>(num(a[0]))));
    });
    t.Method<S>("SuivChaine", [num](S& s, std::span<Value> a) -> Value {
      if (a.empty()) throw KyError(kErrBadArgument, "Argument manquant", "SuivChaine");
      // A missing E becomes 0, which means the current line.
      return static_cast<std::int64_t>(
          s.SuivChaine(static_cast<std::int16_t>(num(a[0])), a.size() > 1 ? num(a[1]) : 0));
    });
    t.Method<S>("NUL", [](S&, std::span<Value> a) -> Value {
      if (a.empty()) throw KyError(kErrBadArgument, "Argument manquant", "NUL");
      std::string p;
      NUL(p);
      // The result goes back through the argument itself, which the caller passed by reference.
      a[0] = p;
      return {};
    });
    return t;
  }();
  return members;
}

}  // namespace ky
