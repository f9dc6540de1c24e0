// The ledger's files as the dictionary describes them, made from the ledger's one layout table
// (ledger/core/cg_layout.inc), so that the two never disagree: one Fic record per data file, one
// field line per field, one Ba record per index, one Chain record per chain (dict_layout.h). The
// ledger composes the keys of its piece-number index itself (it answers ArbreCompose /
// ClesArbre, see the rebuild).
#include "system/dict/dict_layout.h"

namespace ky {

const DictAppli& DictionnaireCg() {
  static const DictAppli dict = [] {
    dict::TableBrute r;
#define KY_FILE(name, length, read, write) r.files.push_back({#name, length, {}, {}, {}});
#define KY_SHARES(file) r.files.back().shares = #file;
#define KY_FIELD(name, pos, width, enc) r.files.back().fields.push_back({#name, pos, width, #enc});
#define KY_INDEX(name, nature, length, parts) \
  r.files.back().indexes.push_back({#name, #nature[0], length, parts});
#define KY_CHAIN(header, first, last, line, back, next) \
  r.chains.push_back({#header, #first, #last, #line, #back, #next});
#include "ledger/core/cg_layout.inc"
#undef KY_FILE
#undef KY_SHARES
#undef KY_FIELD
#undef KY_INDEX
#undef KY_CHAIN
    return dict::DepuisTable(r);
  }();
  return dict;
}

}  // namespace ky
