// The period fields of the year-end screens: a first day of a month (DATD) and a last day of a
// month not before it (DATF), edited on a screen already laid out, one field at a time, so that
// each program keeps its own further fields and keys.
#pragma once

#include <cstdint>
#include <string>

namespace ky {

// One step on the period fields: champ 0 edits DATD (its hint "Début de Mois" under it, and
// `retour` right of it when given), champ 1 edits DATF ("Fin de Mois"). Returns the field to go
// to: champ + 1 once the value is accepted, the same field when it is refused, 0 from DATF on up
// arrow or page up, -1 to leave the program (up arrow or page up on DATD, an abandoned entry on
// either). tr receives the key that ended the field.
int PasPeriode(int champ, std::string& DATD, std::string& DATF, std::int16_t& tr,
               const std::string& retour = "");

}  // namespace ky
