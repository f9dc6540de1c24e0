// Widths shared by the files of the chart-of-accounts screen, from the layout table.
#pragma once

#include <cstddef>
#include <string>

#include "ledger/core/CgLayout.h"

namespace ky::cgchart {

inline constexpr std::size_t kNumero = CgLargeur::NCPC;    // the key of index Pc
inline constexpr std::size_t kNom = CgLargeur::NOMPC;      // the key of index Pca
inline constexpr std::size_t kCalEsc = CgLargeur::CALESC;  // as stored

}  // namespace ky::cgchart
