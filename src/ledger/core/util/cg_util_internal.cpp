// Helpers shared by the chart-of-accounts procedures.
#include "ledger/core/util/cg_util_internal.h"

#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky::cgutil {

// Collects the record numbers a tree search yields and moves whole records between a channel and a
// string. The search result is a bracket list: PreList takes its first element off, which is what
// ends the loop, and FRecNb turns that element into an integer. The vector returned no longer
// depends on the tree.
std::vector<std::int32_t> Homonymes(std::int16_t nba, const std::string& prefix) {
  std::string l;
  KyBa().ListeHomonymeCle(nba, prefix, l, true);
  BracketListService listes;
  std::vector<std::int32_t> numbers;
  while (listes.NbListe(l) > 0) numbers.push_back(KyNbCh::FRecNb(listes.PreList(l)));
  return numbers;
}

std::string Stored(std::int16_t nf, std::int32_t e) {
  std::string t;
  RecordFileService().LireFichier(nf, e, t);
  return t;
}

void Store(std::int16_t nf, std::int32_t e, const std::string& record) {
  RecordFileService().EcrireFichier(nf, e, record);
}


}  // namespace ky::cgutil
