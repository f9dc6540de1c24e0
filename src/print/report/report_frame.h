// The frame of a report: the columns a listing declares once, as one bracket list (the
// "ListeCadre"), read once into a tree of columns and groups; the widths and positions of the
// columns, the header lines drawn from the tree (kept in the report's memory as the line kinds
// "Entete" and "LMC"), and the running totals of the totalled columns. One frame per report at
// a time; a new frame replaces the old one.
//
//   [mode, left cell, [columns…], [totalled ids…](, [options…])]
//   column  [id,header,A,width,align(,flags)]   text (any other type letter alike)
//           [id,header,M|N,width,decimals|?,align(,flags)]   amount, number
//           [id,header,D,align(,flags)]   date, 8 wide      [id,header,B|L,align]   OUI/NON, 3 wide
//   group   [@title, items…]   the title centred over its columns, on its own header level
//   options S (no rules), C (no page-start test), n (delete header line n)
//
// The header has one level per depth of the tree: a group's title spans its columns, with a
// rule under it; a column stands in every level below its own, as an empty cell.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "print/report/report_traces.h"

namespace ky::report {

struct ColonneCadre {
  std::string Id;        // without trailing blanks
  std::int16_t Pos = 0;  // first cell
  char Type = 'A';
  std::int16_t Larg = 0;  // cell width: value width + Marge
  std::string Dec;        // decimals of "M" and "N" ("?" as many as the value has)
  char Cadrage = 'G';
  std::int16_t NoTotal = 0;  // 1.. in Totaux, 0 when not totalled
  std::int16_t Marge = 3;
};

// A column or a group of the frame's tree.
struct NoeudCadre {
  std::string Entete;                // the header cell: its alignment letter, then its text
  std::int16_t Largeur = 0;          // cells: a column's Larg, a group's columns added up
  std::int16_t Colonne = -1;         // a column's index in Colonnes; -1 for a group
  std::vector<NoeudCadre> Elements;  // a group's columns and groups, left to right
  bool EstGroupe() const { return Colonne < 0; }
};

struct CadreState {
  std::string ModeCadre;
  std::int16_t PosCadre = 0;
  bool SansCadre = false;
  bool SansTestPage = false;
  NoeudCadre Racine;                             // the whole frame, a group without title
  std::vector<ColonneCadre> Colonnes;            // column k at index k - 1
  std::vector<std::vector<std::string>> Totaux;  // per total, its levels from level 1
  std::vector<std::shared_ptr<const Traces>> LignesEntete;  // header lines, the model last
  std::vector<std::int16_t> Bornes;  // cell boundaries of the last header level
  std::string ListeCellules;         // the tree written out (for the tests)
};
CadreState& Cadre();

// Declares the frame L and prints its header (unless option "C").
void CadrEdt(const std::string& L);
// The lines the header of frame L takes on a page; the frame in force stays as it is.
std::int32_t LignesEnteteCadre(const std::string& L);
// Reads L into the frame state and builds its header lines.
void AnalyseCadre(const std::string& L, std::int32_t CoulFond, std::int32_t CoulTexte, bool& Gras);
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
// The header lines written out, as TexteTraces writes them.
std::vector<std::string> LignesEnteteTexte();

}  // namespace ky::report
