// The register's own part of its keyed updates (the procedures are the record-layout
// engine's): how a key already taken is shown, and the look-up of a primary key.
#include "assets/core/ImmoData.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {

std::string ShownImmoKey(std::string_view key) { return std::string(KyNbCh::FRD(key)); }

std::int32_t ImmoData::Trouve(ImmoIndex i, const std::string& key) {
  return layout::FindKey(NBa(i), key);
}

}  // namespace ky
