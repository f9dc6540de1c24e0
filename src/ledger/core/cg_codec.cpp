// The record codecs: a record text cut into the field buffers by position, and the buffers put
// back together, each at its width, by the record-layout engine over the file's row of the
// table.
#include <cstdint>

#include "layout/record_layout.h"
#include "ledger/core/CgData.h"
#include "platform/records/RecordFileService.h"

namespace ky {

CgData::CgData() { BlankAll(); }

void CgData::Blank(CgFile f) { layout::Blank(buf, CgDesc(f).fields); }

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
  layout::RecordInto(buf, d.fields, d.used, t);
}

void CgData::FillFrom(CgFile f, std::string_view record) {
  layout::FillFrom(buf, CgDesc(f).fields, record);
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
    const CgFile f = d.id;
    layout::AddCodecMembers(
        table, d.readMember, d.writeMember,
        [f, data](Object& self, std::int32_t e) { data(self).Lire(f, e); },
        [f, data](Object& self, std::int32_t e) { data(self).Ecrire(f, e); });
  }
}

}  // namespace ky
