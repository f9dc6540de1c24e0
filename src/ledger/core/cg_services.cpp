// The B-tree engine's and the chain service's operations as the data layer calls them.
#include "ledger/core/cg_services.h"

#include "platform/chains/ChainService.h"
#include "treebase/KyBa.h"

namespace ky::cgsvc {
void DeclareChain(const std::string& headerFile, int headerLength, int firstLink, int lastLink,
                  const std::string& lineFile, int lineLength, int backLink, int nextLink) {
  ChainService().Chainage(headerFile, headerLength, firstLink, lastLink, lineFile, lineLength,
                          backLink, nextLink);
}

void DeclareTree(const std::string& name, int keyLength, bool primary, std::int16_t& nba,
                 std::int16_t nfd) {
  KyBa ba;
  std::string pref;  // empty: the current company's code
  ba.B_Arbre(true, name, static_cast<std::int16_t>(keyLength), primary ? "P" : "S", nba, pref,
             false, nfd);
}

std::int32_t Find(std::int16_t nba, const std::string& key) {
  KyBa ba;
  std::int32_t e = 0;
  std::int16_t status = 0;
  ba.Lect(nba, key, e, status);
  return status == 0 ? e : 0;
}

std::int32_t InsP(std::int16_t nba, const std::string& key, std::int16_t nfd) {
  KyBa ba;
  std::int32_t e = 0;
  ba.InsP(nba, key, nfd, e);
  return e;
}

void InsS(std::int16_t nba, const std::string& key, std::int32_t e) { KyBa().InsS(nba, key, e); }

void SupP(std::int16_t nba, const std::string& key, std::int32_t e, std::int16_t nfd) {
  KyBa().SupP(nba, key, e, nfd);
}

void SupS(std::int16_t nba, const std::string& key, std::int32_t e) { KyBa().SupS(nba, key, e); }

}  // namespace ky::cgsvc
