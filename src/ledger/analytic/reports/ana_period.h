// The period screen of the analytic reports.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/cp1252.h"

namespace ky::cgana {

// The fields "DATE DE DEBUT" (a first day of a month) and "DATE DE FIN" (a last day of a month,
// not before the start) under the caption `titre`, proposed the first time as the current
// exercise; a value refused is typed again. `surFin` starts on the end date. False when the
// user leaves the start date upwards.
struct PeriodeAna {
  std::string DATD, DATF;
  std::int32_t noD = 0, noF = 0;
};
bool SaisiePeriodeAna(const std::string& titre, PeriodeAna& p, bool surFin = false);

// What an analytic program says when it has nothing to work on ("Editer", "Répartir"): the
// company keeps no analytics, or no analytic code.
inline std::string RienSansAnalytique(const std::string& action) {
  return "Rien à "_cp + action + " : la Gestion Analytique n'est pas Active pour cette Entreprise.";
}
inline std::string RienSansCode(const std::string& action) {
  return "Rien à "_cp + action + " : aucun Code Analytique (Raccourci @ CA @).";
}

}  // namespace ky::cgana
