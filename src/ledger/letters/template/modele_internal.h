// What the interpreter's files share: number reading and the printing side of a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ky {

class CgData;

namespace modele {

// The number at the head of s (blanks, a sign, digits, a decimal point): 0 when there is none.
// False when it is too large to be a number at all.
bool NombreEnTete(std::string_view s, double& x);
// That number rounded to a whole number, false when outside [min, max].
bool EntierBorne(std::string_view s, std::int64_t min, std::int64_t max, std::int32_t& n);

// The last line a letter's page may name: the letter type's height holds three digits. Line
// numbers of a template are read within it, so that no position or page break is ever computed
// from a number no page can have.
inline constexpr std::int32_t kLignePageMax = 999;

// Moves the printing to line n of the page, with the letter height of the Cour buffers.
void Position(CgData& d, std::int32_t n);

// Prints an interpreted line: its segments, each in the mode its marker names (the first one in
// the mode in force), as one line of the open report.
void ImprimeSegments(const std::string& ligne);

}  // namespace modele
}  // namespace ky
