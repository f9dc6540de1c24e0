// The report's line buffer: items placed into the line under construction, lines kept in the
// report's memory, each output of a line recorded as an event (so that every further output
// replays the same events), named kinds of lines output again at will, the blank-line and page
// feeds and the move up by lines. Items reach the output device (KyEdition) here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ky::report {

// One item of a memorised line.
struct ElemEd {
  std::string D;   // text to print; chr(1) first: a trace item; chr(2) + "RL": up one line
  std::string T;   // "N" number, "M" amount, else text
  std::int16_t F = 0;   // zone width in cells
  std::string ND;       // decimals, "?" as many as written
  std::int16_t P = 0;   // column in cells; -1 right after the previous text
  std::int32_t PosAbs = -1;  // twips; -1 none, -2 the position kept for column P
  std::string C;        // "G", "C", "D"
  std::string M;        // print mode
  bool trace = false;
  bool MG = false;      // bold
  std::int32_t Coul = 0;
  std::string NomPolice;
  bool Soul = false;
  bool Ital = false;
};

// An output event: line L output N times, on new output lines (avance) or not.
struct Sortie {
  std::int32_t ligne = 0;
  bool avance = true;
  std::int32_t n = 1;
};

struct LineKind {
  std::string Nom;
  std::vector<std::int32_t> Lignes;
};

struct LignesState {
  std::vector<std::vector<ElemEd>> LignesMem;  // index = line number; 0 unused
  std::int32_t NoLigneMem = 1;
  std::vector<LineKind> TypesLigne;            // at most 10
  std::vector<Sortie> Sorties;                 // ListeSorties, kept as a vector
  std::string ModeImpCourant = "PS";
  std::string ModePolice;
  bool GrasMode = false;                       // lives for the whole run
  bool PagesNumerotees = false;
  bool ImageInterrompue = false;
  std::array<float, 501> PosColonne{};         // lives for the whole run
};
LignesState& Lignes();

// A new report: empty line memory, no kinds, no events (the run-wide state is kept).
void OuvreLignes();
// The start of an output: fonts are set afresh.
void DebutSortie();
// The events as a bracket list: "[[12,,1],[1,,3],[7,F,1]]".
std::string ListeSorties();

void AffEd(const std::string& D, bool ErrDep, std::string& M, const std::string& T,
           std::int16_t& F, const std::string& ND, std::int16_t P, const std::string& C, bool MG,
           std::int32_t Coul, std::int32_t PosAbs, const std::string& NomPolice, bool Soul,
           bool Ital);
void FinLigneMem();
void EdtLigne(bool Avance);
void SortieMem(std::int32_t L, bool Avance, std::int32_t N);
void SortieLigne(std::int32_t L, bool Avance);
void SortieElem(ElemEd& e);
void MemTypeLigne(const std::string& Nom, std::int32_t Mode);
void RejoueTypeLigne(const std::string& Nom, bool Avance, std::int32_t N);
// The index (from 1) of kind Nom, 0 when none.
std::int16_t RechTypeLigne(const std::string& Nom);
void AvanceLignes(std::int32_t N);
void AvancePage();
void RemonteLignes(std::int32_t N);

}  // namespace ky::report
