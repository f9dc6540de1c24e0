// The B-tree engine's and the chain service's operations as the data layer calls them.
#include "ledger/core/cg_services.h"

#include "layout/keyed_update.h"
#include "platform/chains/ChainService.h"
#include "treebase/KyBa.h"

namespace ky::cgsvc {
// Passes the data layer's calls on to three back ends: a temporary ChainService for chains, a
// local KyBa for declaring trees, and the layout engine for key searches and changes. DeclareTree
// gives nba back by reference and the other tree operations take it, so a tree must be declared
// before a key is looked up, inserted or removed.
void DeclareChain(const std::string& headerFile, int headerLength, int firstLink, int lastLink,
                  const std::string& lineFile, int lineLength, int backLink, int nextLink) {
  ChainService().Chainage(headerFile, headerLength, firstLink, lastLink, lineFile, lineLength,
                          backLink, nextLink);
}

void DeclareTree(const std::string& name, int keyLength, bool primary, std::int16_t& nba,
                 std::int16_t nfd) {
  KyBa ba;
  std::string pref;  // empty: the current company's code
  // keyLength is narrowed to 16 bits, so it must fit them.
  ba.B_Arbre(true, name, static_cast<std::int16_t>(keyLength), primary ? "P" : "S", nba, pref,
             false, nfd);
}

std::int32_t Find(std::int16_t nba, const std::string& key) { return layout::FindKey(nba, key); }

std::int32_t InsP(std::int16_t nba, const std::string& key, std::int16_t nfd) {
  return layout::InsertPrimary(nba, key, nfd);
}

void InsS(std::int16_t nba, const std::string& key, std::int32_t e) {
  layout::InsertSecondary(nba, key, e);
}

void SupP(std::int16_t nba, const std::string& key, std::int32_t e, std::int16_t nfd) {
  layout::DeletePrimary(nba, key, e, nfd);
}

void SupS(std::int16_t nba, const std::string& key, std::int32_t e) {
  layout::DeleteSecondary(nba, key, e);
}

}  // namespace ky::cgsvc
