// The register's files as the dictionary describes them, made from the register's one layout
// table (assets/core/immo_layout.inc), so that the two never disagree; its analytic index has one
// key per code of an asset's code list, which the rebuild composes from the list field.
#include "system/dict/dict_layout.h"

namespace ky {

const DictAppli& DictionnaireImmo() {
  static const DictAppli dict = [] {
    dict::TableBrute r;
#define KY_FILE(name, length, read, write) r.files.push_back({#name, length, {}, {}, {}});
#define KY_FIELD(name, pos, width, enc) r.files.back().fields.push_back({#name, pos, width, #enc});
#define KY_INDEX(name, nature, length, parts) \
  r.files.back().indexes.push_back({#name, #nature[0], length, parts});
#include "assets/core/immo_layout.inc"
    return dict::DepuisTable(r);
  }();
  return dict;
}

}  // namespace ky
