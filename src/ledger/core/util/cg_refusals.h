// Why a period's date is asked again: the texts every period screen of the ledger shows on the
// caret line (KySaisie::MotifRefus) when a start date is not the first of a month or an end date
// is not a month's last day or comes before the start.
#pragma once

#include <cstdint>
#include <string>

namespace ky {

inline constexpr char kMotifDebutMois[] =
    "Date de D\xE9"
    "but Incorrecte : le Premier d'un Mois";
inline constexpr char kMotifFinAvantDebut[] =
    "Date de Fin avant la Date de D\xE9"
    "but";
inline constexpr char kMotifFinMois[] = "Date de Fin Incorrecte : le Dernier Jour d'un Mois";

// The end date numbered noF refused against the start numbered noD.
inline std::string MotifFinPeriode(std::int32_t noD, std::int32_t noF) {
  return noF != 0 && noF < noD ? kMotifFinAvantDebut : kMotifFinMois;
}

}  // namespace ky
