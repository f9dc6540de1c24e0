// Line traces: the rules, coloured bands and header texts of a framed report line, collected in
// one text that travels through the line buffer like any other item and is drawn when the line
// is output (and again at every replay).
//
// A trace record is chr(1) followed by a list of three lists, "[[bands],[rules],[texts]]":
//   band  [CoulFond,from,to,colour]
//   rule  [LigneSimple|LigneDouble,from,to,H|M|B] or [ColonneSimple|ColonneDouble,cell,height]
//   text  [text,cell,G|M,colour] or [chr(1)text,G|C|D,from,to,G|M,colour] (to 0: full width)
// Positions are character cells of the line's print mode; "G" weight is bold.
#pragma once

#include <cstdint>
#include <string>

#include "print/report/report_lines.h"

namespace ky::report {

bool EstTrace(const std::string& S);
// chr(1) + "[[],[],[]]".
std::string NouvTraces();
// Appends element X to list K (1 bands, 2 rules, 3 texts) of record S.
void AjoutTrace(std::string& S, const std::string& X, std::int16_t K);
// Bands are dropped on a frame without rules; rules too unless forced.
void TraceBande(std::string& S, const std::string& X);
void TraceRegle(std::string& S, const std::string& X, bool Force);
void TexteTrace(std::string& S, const std::string& T, std::int16_t Cellule, bool MG,
                std::int32_t Coul);
void TexteCellule(std::string& S, const std::string& T, const std::string& Cadrage,
                  std::int16_t De, std::int16_t A, bool MG, std::int32_t Coul);
// Genre "Simple" or "Double"; Pl "H", "M" or "B".
void TraceLigne(std::string& S, std::int16_t De, std::int16_t A, const std::string& Pl,
                const std::string& Genre, bool Force);
void TraceColonne(std::string& S, std::int16_t Pos, std::int16_t N, const std::string& Genre);
void TraceCoulFond(std::string& S, std::int16_t De, std::int16_t A, std::int32_t Coul);

// Draws a trace item on the output device: `trace` is the item's text after chr(1); bands
// first, then rules, then texts, in the cells of the mode whose font is in force.
void DessineTraces(const std::string& trace, const ElemEd& item);
// Forgets the traces already read (a new report).
void OublieTraces();

}  // namespace ky::report
