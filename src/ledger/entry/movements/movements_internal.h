// What the movement programs share: texts, numbers, the journal of the buffers and the cells of
// a movement's line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ky {

class CgData;
class KyChoix;

namespace mvt {

// The whole number a text holds (blanks around, a sign); 0 for anything else or beyond 10^12.
std::int64_t Valeur(const std::string& s);

// The journal of the Ja buffers, its code on 6 characters.
std::string CodeJa(const CgData& d);
// The packed order of a decimal text (3 characters; the text is in range).
std::string OrdrePacke(std::int64_t ordre);

// Whether the journal has a movement; whether the entry `ordre` has one (its first movement is
// then in the Ecrit buffers).
bool JournalAMouvements(CgData& d, const std::string& codja);
bool EcritureExiste(CgData& d, const std::string& codja, std::int64_t ordre);
// The order number of the journal's last entry ("0" for an empty journal).
std::string DerniereEcriture(CgData& d, const std::string& codja);

// Cells of the movement in the Ecrit buffers.
std::string Libelles(CgData& d);         // label lines, nature and pieces after the first
std::string CodeAnalytique6(CgData& d);  // first 6 characters of its analytic code, or blanks
std::string CodeAnalytique(CgData& d);   // its whole analytic code, or 6 blanks
std::string MontantFormate(double m);    // 2 decimals in 13 positions, groups of three

// The list service the shell installed, or one of our own.
std::shared_ptr<KyChoix> Choix();

}  // namespace mvt
}  // namespace ky
