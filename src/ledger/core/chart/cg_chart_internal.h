// Helpers shared by the files of the chart-of-accounts screen.
#pragma once

#include <cstddef>
#include <string>

#include "shared/numtext/KyNbCh.h"

namespace ky::cgchart {

inline constexpr std::size_t kNumero = 10;  // NCPC, the key of index Pc
inline constexpr std::size_t kNom = 40;     // NOMPC, the key of index Pca
inline constexpr std::size_t kCalEsc = 30;  // CALESC as stored

// A value without its trailing filler.
inline std::string Trim(const std::string& v) { return std::string(KyNbCh::FRD(v)); }

// v left-justified to w characters, cut when longer.
inline std::string Fit(const std::string& v, std::size_t w) {
  return KyNbCh::FCG(v, static_cast<int>(w), true);
}

}  // namespace ky::cgchart
