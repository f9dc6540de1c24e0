// Keys of the ledger's indexes, composed from a record text as the table says: the record's
// bytes at each key part, in order. A movement's piece-number index takes one key for each of
// its distinct non-blank piece numbers.
#include <stdexcept>
#include <utility>

#include "ledger/core/CgData.h"
#include "ledger/core/CgKeys.h"
#include "platform/base/error.h"
#include "platform/base/text_fit.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

// The record's bytes at pos (from 1) for width bytes, blank-padded past the end.
std::string Slice(std::string_view record, int pos, int width) {
  std::string s(static_cast<std::size_t>(width), ' ');
  std::size_t at = static_cast<std::size_t>(pos - 1);
  if (at < record.size()) {
    std::string_view part = record.substr(at, static_cast<std::size_t>(width));
    s.replace(0, part.size(), part);
  }
  return s;
}

const CgField& FieldOf(CgFile f, CgChamp CgBuffers::*buffer) {
  for (const CgField& fd : CgDesc(f).fields) {
    if (fd.buffer == buffer) return fd;
  }
  throw std::logic_error("cg_keys: field not in its file");
}

// The key of a record text in an index, piece the piece number of a piece-number key: the
// record's bytes at each key part in place, blank-padded past its end.
void Compose(const CgIndexDesc& ix, std::string_view record, std::string_view piece,
             std::string& key) {
  key.clear();
  key.reserve(static_cast<std::size_t>(ix.keyLength));
  for (const CgKeyPart& p : ix.parts) {
    if (p.pos == 0) {
      key += piece;
      continue;
    }
    const std::size_t at = static_cast<std::size_t>(p.pos - 1);
    const std::size_t width = static_cast<std::size_t>(p.width);
    const std::size_t from = key.size();
    if (at < record.size()) key.append(record.substr(at, width));
    key.append(from + width - key.size(), ' ');
  }
}

}  // namespace

void CgKeyInto(CgIndex i, std::string_view record, std::string& key) {
  const CgIndexDesc& ix = CgDesc(i);
  if (ix.byPieceNumber) {
    std::vector<std::string> keys = CgData::Keys(i, record);
    if (keys.empty()) throw std::logic_error("cg_keys: no piece number for a single key");
    key = std::move(keys[0]);
    return;
  }
  Compose(ix, record, {}, key);
}

std::vector<std::string> CgData::Keys(CgIndex i, std::string_view record) {
  const CgIndexDesc& ix = CgDesc(i);
  auto compose = [&](std::string_view piece) {
    std::string key;
    Compose(ix, record, piece, key);
    return key;
  };
  if (!ix.byPieceNumber) return {compose({})};

  static const CgField& first = FieldOf(CgFile::Ecrit, &CgBuffers::NOPM);
  static const CgField& second = FieldOf(CgFile::Ecrit, &CgBuffers::ANOPM);
  std::string p1 = Slice(record, first.pos, first.width);
  std::string p2 = Slice(record, second.pos, second.width);
  std::vector<std::string> keys;
  if (!TrimEndView(p1).empty()) keys.push_back(compose(p1));
  if (!TrimEndView(p2).empty() && TrimEndView(p2) != TrimEndView(p1)) keys.push_back(compose(p2));
  return keys;
}

void AddCgRebuildMembers(MemberTable& table) {
  auto composed = [](const Value& name) -> const CgIndexDesc* {
    const CgIndexDesc* ix = CgFindIndex(AsText(name));
    return ix && ix->byPieceNumber ? ix : nullptr;
  };
  table.Add("ArbreCompose", [composed](Object&, std::span<Value> a) -> Value {
    return Value(!a.empty() && composed(a[0]) != nullptr);
  });
  table.Add("ClesArbre", [composed](Object&, std::span<Value> a) -> Value {
    if (a.size() < 3) throw KyError(kErrBadArgument, "ClesArbre : 3 arguments", "KyCG");
    const CgIndexDesc* ix = composed(a[0]);
    std::string all;
    if (ix) {
      for (const std::string& k : CgData::Keys(ix->id, AsText(a[1]))) all += k;
    }
    a[2] = Value(std::move(all));
    return {};
  });
}

}  // namespace ky
