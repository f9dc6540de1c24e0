// Helpers shared by the files of the analytic codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/records/RecordFileService.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
class CgData;
}  // namespace ky

namespace ky::cgana {

inline constexpr std::size_t kCode = 30;     // CACG, the key of index Ana
inline constexpr std::size_t kLibelle = 40;  // NACG

// The record numbers of a list of decimal texts; elements that are no number are left out.
std::vector<std::int32_t> Numeros(const std::string& liste);

// The code in the Anal buffers as the top of a tree: false when it is a member of a regrouping
// (it stands in that regrouping's tree), else its tree (ArbAna, three levels; the buffers then
// hold other codes) without the top's own line into `arbre`.
bool ArbreDuSommet(CgData& d, std::string& arbre);

// The choice lists of the shared context (KyDec.DllChoix), by name as the ledger calls them.
std::int32_t ChoixListe(const std::string& titre, const std::string& entete,
                        const std::string& lignes);
// Multiple selection; `lec` in and out; false when the user abandoned the list.
bool SelectionListe(const std::string& titre, const std::string& entete, const std::string& lignes,
                    const std::string& mode, std::string& lec);

// The header of the code lists: "Code" 30, "Intitulé Analytique" 40, "Reg" 3 (centred).
std::string EnteteCodes();

}  // namespace ky::cgana
