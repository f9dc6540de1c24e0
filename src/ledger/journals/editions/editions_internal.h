// What the journal listings and the entry-range programs share: texts trimmed, the month names,
// the packed keys of a journal's entries and the entry-number field.
#pragma once

#include <cstdint>
#include <string>

namespace ky {

class CgData;

namespace editions {

// The French month name of month m (1 to 12): "JANVIER" ... "DECEMBRE".
std::string NomMois(int m);
// The order number of an entry packed on 3 characters (numbers outside 0..16777215: clamped).
std::string OrdrePacke(std::int64_t ordre);

// The first and the last entry of the journal in the Ja buffers, as decimal texts; "" when the
// journal has no movement. The Ecrit buffers are left as the searches leave them.
std::string PremiereEcriture(CgData& d);
std::string DerniereEcriture(CgData& d);

// The entry-number field "No Ordre de l'Ecriture" of the current journal, with `legende` beside
// it: `ordre` in (proposal) and out. A number outside 1 to 16777214, or of no entry, is asked
// again; so is an entry dated outside the exercise (" Date Hors Exercice") or in its closed
// part (" Date Clôturée"). Up arrow, page up or an empty number give order "0" and the key in
// tr. A journal without movement returns at once, the order unchanged and tr 0. With `efface`
// the entry surface is cleared and titled "CHOIX DE L'ECRITURE" first.
void SaiNoEcriture(CgData& d, const std::string& legende, std::string& ordre, std::int16_t& tr,
                   bool efface);

}  // namespace editions
}  // namespace ky
