// The bounds of the report writer, its anomaly numbers, and the margins of the cells of a frame.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ky::report {

// Bounds of one report.
inline constexpr std::size_t kMaxColonnes = 20;      // columns of a frame
inline constexpr std::size_t kMaxTotaux = 20;        // totalled columns of a frame
inline constexpr std::size_t kMaxLignesEntete = 20;  // header lines of a frame
inline constexpr std::size_t kMaxElements = 40;      // items of one line
inline constexpr std::size_t kMaxTypesLigne = 10;    // named kinds of lines

// Anomaly numbers (KyAno::Ano) of the report writer.
inline constexpr std::int16_t kAnoTypeLigneInconnu = 28;    // a kind of line never named
inline constexpr std::int16_t kAnoElementCadre = 36;        // neither a column nor a group
inline constexpr std::int16_t kAnoGenreTitre = 38;          // EdTitre: neither "G" nor "P"
inline constexpr std::int16_t kAnoTropDeTotaux = 62;        // kMaxTotaux passed
inline constexpr std::int16_t kAnoTropDElements = 64;       // kMaxElements passed
inline constexpr std::int16_t kAnoTropDeTypesLigne = 65;    // kMaxTypesLigne passed
inline constexpr std::int16_t kAnoTropDeLignesEntete = 66;  // kMaxLignesEntete passed
inline constexpr std::int16_t kAnoTropDeColonnes = 70;      // kMaxColonnes passed
inline constexpr std::int16_t kAnoListeCadre = 73;          // a frame list of neither 4 nor 5 parts

// Cells of a frame: a column is its value's width plus a margin, wider for a long text; its
// value starts two cells right of the column's rule, a message one cell right of it.
inline constexpr std::int16_t kMargeColonne = 3;
inline constexpr std::int16_t kMargeTexteLong = 12;
inline constexpr float kTexteLong = 20;            // a text column wider than this is long
inline constexpr float kEntete = 1.2f;             // a column is at least its header × this
inline constexpr std::int16_t kRetraitValeur = 2;  // cells from the column's rule to its value
inline constexpr std::int16_t kRetraitMessage = 1;

}  // namespace ky::report
