// Chains of line records under header records, walked through the links the records hold.
#include "platform/chains/ChainService.h"

#include <vector>

#include "platform/base/cp1252.h"
#include "platform/records/RecordFileService.h"

namespace ky {

namespace {

constexpr long kErrChain = 5;

struct Chain {
  std::string header, line;
  std::int32_t headerLength = 0, first = 0, last = 0;
  std::int32_t lineLength = 0, previous = 0, next = 0;
  std::int64_t steps = 0;  // lines given since the walk started
};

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
  for (Chain& ch : Chains()) {
    if (rf.NoFichier(ch.line) != lineChannel) continue;
    headerChannel = rf.NoFichier(ch.header);
    if (headerChannel == 0) {
      throw KyError(kErrChain, "Fichier entête de chaînage non déclaré : "_cp + ch.header, who);
    }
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

std::int32_t LinkAt(const std::string& record, std::int32_t pos) {
  return UnpackLink(std::string_view(record).substr(static_cast<std::size_t>(pos - 1), 3));
}

// Checks a line number found in a link and makes it the line channel's current record.
std::int32_t Visit(RecordFileService& rf, Chain& ch, std::int16_t lineChannel, std::int32_t l,
                   const char* who) {
  if (l == 0) return 0;
  const std::int32_t count = rf.NbEnr(lineChannel);
  if (l > count) {
    Damaged("ligne " + std::to_string(l) + " au-delà de la fin de " + ch.line + " (" +
                std::to_string(count) + ")",
            who);
  }
  if (++ch.steps > count) Damaged("boucle dans les lignes de " + ch.line, who);
  std::string rec;
  rf.LireFichier(lineChannel, l, rec);
  return l;
}

void CheckPosition(std::int32_t pos, std::int32_t length, const std::string& name) {
  if (pos < 1 || pos + 2 > length) {
    throw KyError(kErrBadArgument,
                  "Position de chaînage invalide (" + std::to_string(pos) + ") dans " + name,
                  "Chainage");
  }
}

}  // namespace

std::string PackLink(std::int32_t n) {
  std::string s(3, '\0');
  s[0] = static_cast<char>((n >> 16) & 0xFF);
  s[1] = static_cast<char>((n >> 8) & 0xFF);
  s[2] = static_cast<char>(n & 0xFF);
  return s;
}

std::int32_t UnpackLink(std::string_view link) {
  if (link.size() < 3 || link.substr(0, 3) == "   " ||
      link.substr(0, 3) == std::string_view("\0\0\0", 3)) {
    return 0;
  }
  const auto b = [&](int i) {
    return static_cast<std::int32_t>(static_cast<unsigned char>(link[i]));
  };
  return (b(0) << 16) | (b(1) << 8) | b(2);
}

void ChainService::Chainage(const std::string& Entete, std::int32_t LongEntete,
                            std::int32_t PosPremiere, std::int32_t PosDerniere,
                            const std::string& Ligne, std::int32_t LongLigne,
                            std::int32_t PosPrecedente, std::int32_t PosSuivante) {
  CheckPosition(PosPremiere, LongEntete, Entete);
  CheckPosition(PosDerniere, LongEntete, Entete);
  CheckPosition(PosPrecedente, LongLigne, Ligne);
  CheckPosition(PosSuivante, LongLigne, Ligne);
  Chain c{Entete,        Ligne,       LongEntete, PosPremiere, PosDerniere, LongLigne,
          PosPrecedente, PosSuivante, 0};
  for (Chain& old : Chains()) {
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
  ch.steps = 0;
  const std::int32_t e = rf.LocFich(hc);
  if (e == 0) return 0;
  std::string header;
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
  rf.LireFichier(CanalLigne, cur, line);
  return Visit(rf, ch, CanalLigne, LinkAt(line, ch.next), "SuivChaine");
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
      return static_cast<std::int64_t>(
          s.SuivChaine(static_cast<std::int16_t>(num(a[0])), a.size() > 1 ? num(a[1]) : 0));
    });
    return t;
  }();
  return members;
}

}  // namespace ky
