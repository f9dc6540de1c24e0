// The frame of a report: the columns a listing declares once, as one bracket list (the
// "ListeCadre"), their widths and positions, the header lines drawn from them (kept in the
// report's memory as the line kinds "Entete" and "LMC"), and the running totals of the
// totalled columns. One frame per report at a time; a new frame replaces the old one.
//
//   [mode, left cell, [columns…], [totalled ids…](, [options…])]
//   column  [id,header,A,width,align(,flags)]   text (any other type letter alike)
//           [id,header,M|N,width,decimals|?,align(,flags)]   amount, number
//           [id,header,D,align(,flags)]   date, 8 wide      [id,header,B|L,align]   OUI/NON, 3 wide
//   group   [@title, items…]   the title centred over its columns, on its own header level
//   options S (no rules), C (no page-start test), n (delete header line n)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ky::report {

struct ColonneCadre {
  std::string Id;
  std::int16_t Pos = 0;      // first cell
  char Type = 'A';
  std::int16_t Larg = 0;     // cell width: value width + Marge
  std::string Dec;           // decimals of "M" and "N" ("?" as many as the value has)
  char Cadrage = 'G';
  std::int16_t NoTotal = 0;  // 1.. in Totaux, 0 when not totalled
  std::int16_t Marge = 3;
};

struct CadreState {
  std::string ModeCadre;
  std::int16_t PosCadre = 0;
  bool SansCadre = false;
  bool SansTestPage = false;
  std::vector<ColonneCadre> Colonnes;              // column k at index k - 1
  std::vector<std::vector<std::string>> Totaux;    // per total, its levels from level 1
  std::vector<std::string> LignesEntete;           // trace records
  std::vector<std::int16_t> Bornes;                // cell boundaries of the last header level
  std::string ListeCellules;                       // the header description (for the tests)
};
CadreState& Cadre();

// Declares the frame L and prints its header (unless option "C").
void CadrEdt(const std::string& L);
// Parses L into the frame state and builds its header lines.
void AnalyseCadre(const std::string& L, std::int32_t CoulFond, std::int32_t CoulTexte,
                  bool& Gras);
// The start of a page of a framed report: the page lines of KyDec.LMEnt, then the header.
void DebutPageCadre();
// One line holding text C at column 1 in mode M.
void EdtLigneTexte(const std::string& C, std::string M, bool MG, std::int32_t Coul,
                   const std::string& NomPolice);
// The number (from 1) of the column whose identifier is Id; an unknown one ends the run.
std::int16_t RechIdent(const std::string& Id);
// "[1,10,61,…]".
std::string BornesTexte();
// The levels of a total as a bracket list, "[0]".
std::string TotauxTexte(std::int16_t NoTotal);

}  // namespace ky::report
