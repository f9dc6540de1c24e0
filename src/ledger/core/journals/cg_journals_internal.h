// Small helpers shared by the journal, column and nature procedures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ky::cgjournals {

// The numbers of a bracket list of decimal record numbers.
std::vector<std::int32_t> Numeros(const std::string& liste);
// The first element of row n of a choice list's rows; "" when n is 0.
std::string Choisi(const std::string& lignes, std::int32_t n);

}  // namespace ky::cgjournals
