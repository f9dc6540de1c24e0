// The choice lists of the ledger's listings and searches, answered by a test or a batch caller,
// or shown by KyChoix.
#include "ledger/setup/cg_lists.h"

#include <memory>

#include "ui/choice/KyChoix.h"

namespace ky {

ListesEditions& Listes() {
  static ListesEditions l;
  return l;
}

std::string SelectionListes(const std::string& titre, const std::string& entete,
                            const std::string& lignes) {
  if (Listes().Selection) return Listes().Selection(titre, entete, lignes);
  std::string choisis = "[]";
  std::make_shared<KyChoix>()->SelectList(titre, entete, lignes, choisis, false);
  return choisis;
}

std::int32_t ChoixListes(const std::string& titre, const std::string& entete,
                         const std::string& lignes) {
  if (Listes().Choix) return Listes().Choix(titre, entete, lignes);
  std::string p = "F", retour;
  std::int32_t n = 0;
  // The lines merged into one column of text, with the list's usual message.
  std::make_shared<KyChoix>()->ChoixListe(titre, entete, lignes, p, n, true, "[[C,S,]]", "", "", "",
                                          "", 0, retour, 0);
  return n;
}

}  // namespace ky
