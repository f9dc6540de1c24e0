// The choice lists of the ledger's listings and searches: a selection of rows and a single
// choice, shown by KyChoix unless a test or a batch caller answers them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ky {

// A selection answers the numbers of the rows chosen ("[2,3]", "[]" for none), a single choice
// the number of the row chosen (0 for none). Unset, they are the lists of KyChoix; tests and
// batch callers may answer them.
struct ListesEditions {
  std::function<std::string(const std::string& titre, const std::string& entete,
                            const std::string& lignes)>
      Selection;
  std::function<std::int32_t(const std::string& titre, const std::string& entete,
                             const std::string& lignes)>
      Choix;
};
ListesEditions& Listes();

// The selection and the single choice of Listes(), or those of KyChoix.
std::string SelectionListes(const std::string& titre, const std::string& entete,
                            const std::string& lignes);
std::int32_t ChoixListes(const std::string& titre, const std::string& entete,
                         const std::string& lignes);

}  // namespace ky
