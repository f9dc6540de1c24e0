// The private procedures of Pickor, by topic: the matrix of cells and its selection marks, the
// page memory and the display of the window of lines, the current line and scrolling, and the
// application's access to single cells. They work on the one list state of choice_state.h.
#pragma once

#include <cstdint>
#include <string>

#include "ui/choice/choice_state.h"

namespace ky::choice {

// ---- Matrix (choice_matrix.cpp) -------------------------------------------------------------
// Sets up an empty matrix from a header list of NbLig lines.
void InitMat(const std::string& Entete, std::int32_t CoulFondTitre, std::int32_t CoulTexteTitre,
             std::int32_t NbLig);
// The display text of a stored value: " v ", or one " e " line per element of a list value,
// joined by carriage returns.
std::string TexteCellule(const std::string& V);
// Stores one cell; with Fusion a value equal to the last one shown in a column that may blank
// is left blank.
void AffecteCelMat(std::int32_t N, std::int32_t C, const std::string& V, bool Fusion);
// True when the two data lines differ in a group-key column.
bool RuptureFus(const std::string& L1, const std::string& L2);
// Fills the matrix from the data list, line after line: the number column, then the data
// elements with the merge option; lines whose number is in LEC start selected. A data line that
// is not a list ends on the anomaly road. The progress window, when open, steps once a line.
void RemplitMat(const std::string& L, bool Fus, const std::string& LEC);
// "S" sets the mark of line N, "D" clears it, "I" inverts it; with Aff the marks are redrawn.
void MarqueSel(std::int32_t N, const std::string& A, bool Aff);
void InverseSelPlage(std::int32_t N1, std::int32_t N2);
std::string ListeSel();

// ---- Pages (choice_pages.cpp) ---------------------------------------------------------------
// Lays the list window out in a height of at most H and draws every line into stored page
// images; H receives the window's height. T, when not empty, is shown in a progress window.
void MemPagesMat(float& H, const std::string& T);
void DessineLigne(std::int32_t N, double Y);
std::int32_t PageChoix(std::int32_t L);
std::int32_t LargeurMat();
double HautLignes(std::int32_t A, std::int32_t B);
std::int32_t RechLigneY(std::int32_t A, std::int32_t B, double Y);
std::int32_t LigneApres(std::int32_t N, float D);
std::int32_t LigneAvant(std::int32_t N, float H);
void AffPageMat();
void PosLigneMat(std::int32_t N, float& Y, std::int16_t& I);
// The column titles on the entry surface, as far as the frame shows the pages sideways.
void AffTitresMat();
// Moves the pages sideways, by whole columns and only when needed, so that column C is shown
// whole inside the frame (its left part when it is wider than the frame); the titles follow.
void MontreColonneMat(std::int32_t C);
// Moves a grid wider than its window sideways by half its moving part, to the right for Sens 1,
// to the left for -1: to the left as far as the first column, column C (the one typed into)
// leaving the window if need be; to the right never further than C's left edge.
void DefileColonnesMat(std::int32_t C, int Sens);
// Bottom and top of a line (0 for line 0).
double BasLigne(std::int32_t N);

// ---- Current line (choice_lines.cpp) --------------------------------------------------------
void AffLigneMat(std::int32_t N, bool Surl, bool Champ, bool SansBarre);
std::int32_t LignePageMat(const std::string& S);
void AffMarquesSel();
void ChoixLigneSouris(std::int32_t N, bool Surl, bool Defil);
// Unloads the mark images loaded for the list.
void DechargeMarques();

// ---- Cells (choice_cells.cpp) ---------------------------------------------------------------
std::int16_t RechNoColMat(const std::string& T);
std::string LireCelMat(std::int32_t N, std::int32_t C);
void PosCelMat(const std::string& NomCol, std::int32_t N, std::int16_t& C, std::string& Contenu,
               float& Y, float& X, float& L, std::int16_t& I);
void EcrireCelMat(std::int32_t N, std::int32_t C, const std::string& M);
void AffCelModifMat();

// ---- List screen, loop and grid (choice_setup.cpp, choice_loop.cpp, choice_grid.cpp) --------
// Saves the main window and tells the shell a list runs.
void DebutChoix();
// Lays the list screen out and fills the matrix; true when the list has no line (the user has
// then been told "Rien à Choisir").
bool InitEcrList(const std::string& Genre, const std::string& TexteOk,
                 const std::string& TexteAband, const std::string& LEC, const std::string& LibChoix,
                 const std::string& AideCons, const std::string& T, const std::string& Entete,
                 const std::string& L, std::int16_t NbLigEnPlus, const std::string& LMes, bool Fus);
// Reads answers and keys until the list is over (Fin) or the list member has work to do.
void BoucleChoix(const std::string& L, bool& Fin, bool& Aband, std::string& Second,
                 std::int16_t& TR, std::string& MesRetour);
// Ends a list and gives the main window back.
void FinChoix();
// Edits the grid's cell on the current line.
void SaiCelluleChoix(std::string& RepChoix, std::int16_t& TR, std::string& MesRetour);
// The main window's list events.
void DefilementChoix();
void ChoixSouris(std::int16_t Index, float Y);
void BoutonChoix(const std::string& B, bool V);

// The text of a whole number, without blank ("12", "-3").
std::string Num(std::int64_t n);

}  // namespace ky::choice
