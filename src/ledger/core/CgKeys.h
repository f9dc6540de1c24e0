// The key of a record text in one of the ledger's indexes, composed into a text whose room is
// reused from record to record (CgData::Keys gives every key of a record, in a new list).
#pragma once

#include <string>
#include <string_view>

#include "ledger/core/CgLayout.h"

namespace ky {

// The one key of a record text in an index other than the piece-number one; for the
// piece-number index, the first of its keys (a record without piece number has none: refused).
void CgKeyInto(CgIndex i, std::string_view record, std::string& key);

}  // namespace ky
