// The few screen services the register's programs share: the choice list and the message box of
// the run (the shared objects of the context, or objects of their own when none is stored).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ky::immo {

// A single choice in the data list `lignes` under the header `entete`: the line chosen, from 1,
// or 0 when none was.
std::int32_t ChoixList(const std::string& titre, const std::string& entete,
                       const std::string& lignes);
// A multiple selection: the bracket list of the line numbers selected ("[]" for none).
std::string SelectList(const std::string& titre, const std::string& entete,
                       const std::string& lignes);
// A message box of type `genre` ("Simple", "Information", "Avertissement", "Probleme"...);
// the answer, "Ok" or "Annuler".
std::string Message(const std::string& genre, const std::string& titre, const std::string& texte,
                    const std::string& focus = "");

}  // namespace ky::immo
