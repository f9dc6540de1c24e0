// The company's interface buffer as a stop left it: absent, or whole (every record 253 bytes and
// CR LF, the end record last and only there). The kill tests of the buffer's writers check it
// after each stop: a buffer cut short must never be seen under its own name.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "ledger/buffer/cg_buffer.h"

namespace ky::testing {

// "" when the file is absent or whole; otherwise what is wrong with it.
inline std::string TamponCoupe(const std::string& chemin) {
  std::error_code ec;
  if (!std::filesystem::exists(chemin, ec)) return "";
  std::ifstream in(chemin, std::ios::binary);
  const std::string t((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto longueur = static_cast<std::size_t>(kTampLongEnr);
  if (t.empty() || t.size() % longueur != 0) {
    return chemin + " : " + std::to_string(t.size()) + " octets, pas un nombre entier de lignes";
  }
  const std::size_t n = t.size() / longueur;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view ligne(t.data() + i * longueur, longueur - 2);
    if (t.compare(i * longueur + longueur - 2, 2, "\r\n") != 0) {
      return chemin + " : ligne " + std::to_string(i + 1) + " sans CR LF";
    }
    if (EstFinTamp(ligne) != (i + 1 == n)) {
      return chemin + (i + 1 == n ? " : pas de ligne de fin"
                                  : " : ligne de fin en ligne " + std::to_string(i + 1));
    }
  }
  return "";
}

}  // namespace ky::testing
