// The record codecs: a record text cut into the field buffers by position, and the buffers put
// back together, each at its width. Every file goes through the same two loops over its row of
// the table.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "ledger/core/CgData.h"
#include "ledger/core/cg_copy.h"
#include "platform/base/error.h"
#include "platform/records/RecordFileService.h"

namespace ky {

using cgcopy::CopyField;

CgData::CgData() { BlankAll(); }

void CgData::Blank(CgFile f) {
  for (const CgField& fd : CgDesc(f).fields) {
    (buf.*fd.buffer).assign(static_cast<std::size_t>(fd.width), ' ');
  }
}

void CgData::BlankAll() {
  for (const CgFileDesc& f : CgFiles()) Blank(f.id);
}

std::string CgData::RecordOf(CgFile f) const {
  std::string t;
  RecordInto(f, t);
  return t;
}

void CgData::RecordInto(CgFile f, std::string& t) const {
  const CgFileDesc& d = CgDesc(f);
  // The fields end to end, each at its width: the text is sized once (a text reused from
  // record to record keeps its room) and every byte of it written below.
  t.resize(static_cast<std::size_t>(d.used));
  char* out = t.data();
  for (const CgField& fd : d.fields) {
    // A buffer not assigned at its width (a value not left-justified into it) is padded or
    // cut here, so that it can never move the fields after it.
    const std::string& v = buf.*fd.buffer;
    const std::size_t w = static_cast<std::size_t>(fd.width);
    const std::size_t n = std::min(v.size(), w);
    CopyField(out, v.data(), n);
    if (n < w) std::memset(out + n, ' ', w - n);
    out += w;
  }
}

void CgData::FillFrom(CgFile f, std::string_view record) {
  for (const CgField& fd : CgDesc(f).fields) {
    const std::size_t at = static_cast<std::size_t>(fd.pos - 1);
    std::string& b = buf.*fd.buffer;
    if (at >= record.size()) {
      b.clear();
      continue;
    }
    // A buffer already at the field's width (the usual case) takes the bytes in place.
    const std::size_t n = std::min(static_cast<std::size_t>(fd.width), record.size() - at);
    if (b.size() != n) b.resize(n);
    CopyField(b.data(), record.data() + at, n);
  }
}

void CgData::Lire(CgFile f, std::int32_t E) {
  RecordFileService rf;
  rf.LireFichier(NF(f), E, scratch_);
  FillFrom(f, scratch_);
}

void CgData::Ecrire(CgFile f, std::int32_t E) {
  RecordFileService rf;
  RecordInto(f, scratch_);
  rf.EcrireFichier(NF(f), E, scratch_);
}

void AddCgCodecMembers(MemberTable& table, std::function<CgData&(Object&)> data) {
  for (const CgFileDesc& d : CgFiles()) {
    CgFile f = d.id;
    table.Add(d.readMember, [f, data](Object& self, std::span<Value> args) -> Value {
      if (args.size() != 1) {
        throw KyError(kErrBadArgument, "Nombre d'arguments invalide", "Lire");
      }
      data(self).Lire(f, static_cast<std::int32_t>(AsLong(args[0])));
      return {};
    });
    table.Add(d.writeMember, [f, data](Object& self, std::span<Value> args) -> Value {
      if (args.size() != 1) {
        throw KyError(kErrBadArgument, "Nombre d'arguments invalide", "Ecrire");
      }
      data(self).Ecrire(f, static_cast<std::int32_t>(AsLong(args[0])));
      return {};
    });
  }
}

}  // namespace ky
