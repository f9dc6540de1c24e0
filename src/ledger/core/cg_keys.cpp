// Keys of the ledger's indexes, composed from a record text as the table says: the record's
// bytes at each key part, in order. A movement's piece-number index takes one key for each of
// its distinct non-blank piece numbers.
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "ledger/core/CgData.h"
#include "ledger/core/CgKeys.h"
#include "ledger/core/cg_copy.h"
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
  std::size_t length = 0;
  for (const CgKeyPart& p : ix.parts) {
    length += p.pos == 0 ? piece.size() : static_cast<std::size_t>(p.width);
  }
  // Sized once (a key reused from record to record keeps its room), every byte written below.
  key.resize(length);
  char* out = key.data();
  for (const CgKeyPart& p : ix.parts) {
    if (p.pos == 0) {
      if (!piece.empty()) std::memcpy(out, piece.data(), piece.size());
      out += piece.size();
      continue;
    }
    const std::size_t at = static_cast<std::size_t>(p.pos - 1);
    const std::size_t width = static_cast<std::size_t>(p.width);
    const std::size_t n = at < record.size() ? std::min(width, record.size() - at) : 0;
    if (n > 0) cgcopy::CopyField(out, record.data() + at, n);
    if (n < width) std::memset(out + n, ' ', width - n);
    out += width;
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
    static const CgField& first = FieldOf(CgFile::Ecrit, &CgBuffers::NOPM);
    static const CgField& second = FieldOf(CgFile::Ecrit, &CgBuffers::ANOPM);
    const std::string p1 = Slice(record, first.pos, first.width);
    const std::string p2 = Slice(record, second.pos, second.width);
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
