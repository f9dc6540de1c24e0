// The few operations of the B-tree engine and of the chain service that the data layer uses,
// in one place, with the arguments the ledger gives them.
#pragma once

#include <cstdint>
#include <string>

namespace ky::cgsvc {

// Declares (opens, or creates empty) the company's index `name` (company code + name + ".Dab").
// Declares an index of the current company. nfd: the channel of its data file; a missing index
// of a data file that holds records is reported as damage, never made anew empty.
void DeclareTree(const std::string& name, int keyLength, bool primary, std::int16_t& nba,
                 std::int16_t nfd = 0);

// Declares the chain of `lineFile` records under `headerFile` records (names with the company
// code), with the positions of the links in each record.
void DeclareChain(const std::string& headerFile, int headerLength, int firstLink, int lastLink,
                  const std::string& lineFile, int lineLength, int backLink, int nextLink);

// Record number of the first entry of the exact key, 0 when the key is not in the tree.
std::int32_t Find(std::int16_t nba, const std::string& key);

// Primary key: allocates and returns the record number; writes the buffers as that record
// when nfd is not 0.
std::int32_t InsP(std::int16_t nba, const std::string& key, std::int16_t nfd);
void InsS(std::int16_t nba, const std::string& key, std::int32_t e);
// Primary key: frees the number; marks the record deleted when nfd is not 0.
void SupP(std::int16_t nba, const std::string& key, std::int32_t e, std::int16_t nfd);
void SupS(std::int16_t nba, const std::string& key, std::int32_t e);

}  // namespace ky::cgsvc
