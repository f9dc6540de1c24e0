// Keyed creation, deletion and modification of a ledger record, by the record-layout engine
// (layout/keyed_update.h, which orders the writes for the data record to stay whole whatever
// write an interruption stops at). On creation the primary key's insertion writes the record
// through the file's write member.
#include "layout/keyed_update.h"
#include "ledger/core/CgData.h"
#include "platform/base/text_fit.h"

namespace ky {
namespace {

// A key already taken is shown without its trailing blanks.
constexpr layout::KeyedRules kRules{true, &TrimBlanksEnd};

}  // namespace

std::int32_t CgData::Cree(CgFile f) { return layout::Cree(*this, CgLayoutTable(), f, kRules); }

void CgData::Supprime(CgFile f, std::int32_t E) { layout::Supprime(*this, CgLayoutTable(), f, E); }

std::int32_t CgData::Modifie(CgFile f, std::int32_t E) {
  return layout::Modifie(*this, CgLayoutTable(), f, E, kRules);
}

}  // namespace ky
