// Small helpers shared by the journal, column and nature procedures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ky::cgjournals {

// v cut or padded with blanks to `width`.
std::string Cadre(const std::string& v, std::size_t width);
// v without its trailing blanks (and other filler).
std::string Net(const std::string& v);
// v without its leading blanks.
std::string SansBlancsDevant(const std::string& v);
// The numbers of a bracket list of decimal record numbers.
std::vector<std::int32_t> Numeros(const std::string& liste);
// The first element of row n of a choice list's rows; "" when n is 0.
std::string Choisi(const std::string& lignes, std::int32_t n);

}  // namespace ky::cgjournals
