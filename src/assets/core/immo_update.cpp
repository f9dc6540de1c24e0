// Keyed creation, deletion and modification of a register record, by the record-layout engine
// (layout/keyed_update.h, which orders the writes for the data record to stay whole whatever
// write an interruption stops at). On creation the record is written just after its primary
// key has given it its number.
#include "assets/core/ImmoData.h"
#include "layout/keyed_update.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

// A key already taken is shown without its trailing filler.
std::string Shown(std::string_view key) { return std::string(KyNbCh::FRD(key)); }

constexpr layout::KeyedRules kRules{false, &Shown};

}  // namespace

std::int32_t ImmoData::Trouve(ImmoIndex i, const std::string& key) {
  return layout::FindKey(NBa(i), key);
}

std::int32_t ImmoData::Cree(ImmoFile f) {
  return layout::Cree(*this, ImmoLayoutTable(), f, kRules);
}

void ImmoData::Supprime(ImmoFile f, std::int32_t E) {
  layout::Supprime(*this, ImmoLayoutTable(), f, E);
}

std::int32_t ImmoData::Modifie(ImmoFile f, std::int32_t E) {
  return layout::Modifie(*this, ImmoLayoutTable(), f, E, kRules);
}

}  // namespace ky
