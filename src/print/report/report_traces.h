// Line traces: the rules, coloured bands and header texts of a framed report line. A record of
// traces travels through the line buffer as one item of its own kind and is drawn when the line
// is output (and again at every replay): bands first, then rules, then texts.
//
// Positions are character cells of the line's print mode. Written out (for the call log and the
// tests) a record reads "[[bands],[rules],[texts]]":
//   band  [CoulFond,from,to,colour]
//   rule  [LigneSimple|LigneDouble,from,to,H|M|B] or [ColonneSimple|ColonneDouble,cell,height]
//   text  [text,cell,G|M,colour] or [chr(1)text,G|C|D,from,to,G|M,colour] (to 0: full width)
// where "G" weight is bold and chr(1) marks a text placed in a cell between two boundaries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ky::report {

struct ElemEd;

struct Traces {
  struct Bande {
    std::int16_t de = 0, a = 0;
    std::int32_t coul = 0;  // -1: no band
    bool operator==(const Bande&) const = default;
  };
  enum class Genre : std::uint8_t { LigneSimple, LigneDouble, ColonneSimple, ColonneDouble };
  struct Regle {
    Genre genre = Genre::LigneSimple;
    std::int16_t de = 0;  // first cell; a vertical rule's cell
    std::int16_t a = 0;   // last cell of a horizontal rule; height in lines of a vertical one
    char place = 'H';     // horizontal rules: top (H), middle (M) or bottom (B) of the line
    bool operator==(const Regle&) const = default;
  };
  struct Texte {
    std::string texte;
    bool cellule = false;  // placed in the cell [de, a] by its alignment; else at cell `de`
    char cadrage = 'G';    // G, C or D, for a text in a cell
    std::int16_t de = 0, a = 0;
    bool gras = false;
    std::int32_t coul = 0;
    bool operator==(const Texte&) const = default;
  };
  std::vector<Bande> bandes;
  std::vector<Regle> regles;
  std::vector<Texte> textes;
  bool operator==(const Traces&) const = default;
};

// The record written out, "[[],[],[]]" when empty.
std::string TexteTraces(const Traces& S);

// Bands are dropped on a frame without rules; rules too unless forced.
void TraceLigne(Traces& S, std::int16_t De, std::int16_t A, char Place, bool Double, bool Force);
void TraceColonne(Traces& S, std::int16_t Pos, std::int16_t N, bool Double = false);
void TraceCoulFond(Traces& S, std::int16_t De, std::int16_t A, std::int32_t Coul);
// A text at cell `Cellule`.
void TexteTrace(Traces& S, const std::string& T, std::int16_t Cellule, bool MG, std::int32_t Coul);
// A text aligned in the cell from De to A (A 0: to the width of the output).
void TexteCellule(Traces& S, const std::string& T, char Cadrage, std::int16_t De, std::int16_t A,
                  bool MG, std::int32_t Coul);

// Draws a record on the output device for the line item that carries it, in the cells of the
// mode whose font is in force.
void DessineTraces(const Traces& traces, const ElemEd& item);

}  // namespace ky::report
