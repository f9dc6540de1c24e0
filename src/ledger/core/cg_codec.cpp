// The record codecs: a record text cut into the field buffers by position, and the buffers put
// back together, each at its width. Every file goes through the same two loops over its row of
// the table.
#include <algorithm>

#include "ledger/core/CgData.h"
#include "platform/base/error.h"
#include "platform/records/RecordFileService.h"

namespace ky {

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
  t.clear();
  t.reserve(static_cast<std::size_t>(d.used));
  for (const CgField& fd : d.fields) {
    // A buffer not assigned at its width (a value not left-justified into it) is padded or
    // cut here, so that it can never move the fields after it.
    const std::string& v = buf.*fd.buffer;
    std::size_t w = static_cast<std::size_t>(fd.width);
    t.append(v, 0, std::min(v.size(), w));
    if (v.size() < w) t.append(w - v.size(), ' ');
  }
}

void CgData::FillFrom(CgFile f, std::string_view record) {
  for (const CgField& fd : CgDesc(f).fields) {
    std::size_t at = static_cast<std::size_t>(fd.pos - 1);
    std::string& b = buf.*fd.buffer;
    if (at >= record.size()) {
      b.clear();
    } else {
      b.assign(record.substr(at, static_cast<std::size_t>(fd.width)));
    }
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
