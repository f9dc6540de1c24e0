// Keys of the register's indexes, composed from a record text as the table says (the
// record-layout engine's KeysOf): the record's bytes at each key part, in order; a list part
// multiplies the keys by the list's elements, read as the index rebuild reads them.
#include "assets/core/ImmoData.h"

namespace ky {

std::vector<std::string> ImmoData::Keys(ImmoIndex i, std::string_view record) {
  return layout::KeysOf(ImmoDesc(i).parts, record);
}

}  // namespace ky
