// Small helpers shared by the chart-of-accounts procedures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ky::cgutil {

// The record numbers of the keys of tree nba that begin with prefix, in key order, taken all at
// once so that the caller may delete while it walks them.
std::vector<std::int32_t> Homonymes(std::int16_t nba, const std::string& prefix);

// Record e of channel nf as stored (its record length, blanks past the end of the file).
std::string Stored(std::int16_t nf, std::int32_t e);
void Store(std::int16_t nf, std::int32_t e, const std::string& record);

// A record that a deletion has overwritten.

}  // namespace ky::cgutil
