// Keys of the ledger's indexes, composed from a record text as the table says: the record's
// bytes at each key part, in order. A movement's piece-number index takes one key for each of
// its distinct non-blank piece numbers.
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "layout/record_layout.h"
#include "ledger/core/CgData.h"
#include "ledger/core/CgKeys.h"
#include "platform/base/error.h"
#include "platform/base/text_fit.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

// The key of a record text in an index, piece the piece number of a piece-number key.
void Compose(const CgIndexDesc& ix, std::string_view record, std::string_view piece,
             std::string& key) {
  layout::ComposeKey(ix.parts, record, piece, key);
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
  std::vector<std::string> keys;
  KeysInto(i, record, keys);
  return keys;
}

void CgData::KeysInto(CgIndex i, std::string_view record, std::vector<std::string>& keys) {
  const CgIndexDesc& ix = CgDesc(i);
  std::size_t n = 0;
  auto compose = [&](std::string_view piece) {
    if (keys.size() <= n) keys.emplace_back();
    Compose(ix, record, piece, keys[n++]);
  };
  if (!ix.byPieceNumber) {
    compose({});
  } else {
    const std::string p1 = FitLeft(CgPlace::NOPM.In(record), CgPlace::NOPM.size());
    const std::string p2 = FitLeft(CgPlace::ANOPM.In(record), CgPlace::ANOPM.size());
    if (!TrimEndView(p1).empty()) compose(p1);
    if (!TrimEndView(p2).empty() && TrimEndView(p2) != TrimEndView(p1)) compose(p2);
  }
  keys.resize(n);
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
