// The state of the list on screen, one copy per process and shared by every KyChoix object: the
// list's kind, mode, answer text and hook names, the matrix of its cells with its columns and
// lines, the page memory of its pictures, the window of lines and the current line. Opening a
// list replaces the state of the one before.
//
// Line numbers are 32-bit everywhere and every table grows with the list, so a list may hold
// any number of lines (a ledger consultation easily passes 32 767).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ky::choice {

// One column of the matrix (row 0 of the table is never filled).
struct ColMat {
  std::int32_t CoulFondTitre = 0;   // fill of the title box
  std::int32_t CoulTexteTitre = 0;  // text colour of the title box
  std::string Titre;                // " " + title + " "
  float LargDeclaree = 0;           // the header's width, kept, not used for the layout
  std::string Alignement;           // "G", "D" or "C", passed to the drawing as it is
  bool PeutBlanchir = false;        // the merge may blank it (not "NF")
  bool CleRupture = false;          // a change of value starts a new group ("RF")
  bool Fixe = false;                // stays at the left when a grid scrolls sideways ("FX")
  std::int32_t CoulTexte = 0;       // cell text colour
  std::int32_t CoulFond = 0;        // cell background colour
  float GaucheTitre = 0;            // left of the title box, on the entry surface
  float GaucheCel = 0;              // left of the cells, in a page picture
  float LargAff = 0;                // display width of the title and every cell
  float LargMaxTexte = 0;           // widest cell text stored so far
  std::string DernierTexte;         // last display text stored; the merge compares with it
};

// One line of the matrix (24 bytes: a list of a million lines keeps a million of them).
struct LigMat {
  float Haut = 0;             // tallest cell, margins included
  bool Sel = false;           // selection mark
  std::int16_t ColModif = 0;  // column the application wrote last, 0 for none
  double Bas = 0;             // height of lines 1 to this one together
  double HautPage = 0;        // top of the line inside its page picture
};

// The text of data line n (1..count) as its element of a data list would be written, for a
// list whose lines the caller gives one at a time.
using SourceLignes = std::function<std::string(std::int32_t)>;

// One page of the page memory.
struct PageMat {
  float Haut = 0;           // height of the lines drawn on it
  double Bas = 0;           // height of pages 1 to this one together
  std::int32_t NbLig = 0;   // closing line minus that of the page before
  std::int32_t LigFin = 0;  // the line that opened the next page (last page: the last line)
};

struct Matrix {
  // Counts and measures fixed at set-up.
  std::int16_t NbColMat = 0;
  std::int32_t NbLigMat = 0;
  float MargeX = 0, MargeY = 0, HautTitre = 0, LargSel = 0, HautSel = 0;

  std::vector<ColMat> TabColMat;    // 0..NbColMat
  std::vector<LigMat> TabLigMat;    // 0..NbLigMat
  std::vector<std::string> CelMat;  // (NbLigMat + 1) × (NbColMat + 1), line after line

  // A list whose lines come from the caller (ListSettings::Source) keeps no CelMat: the cells of
  // a line are made from its text when the line is drawn or read, and kept while its page is
  // near the window (Rangees, dropped as the window moves on); the cells the application wrote
  // are kept apart (CelEcrites, by their place as in CelMat) and win over the line's text.
  bool ADemande = false;
  SourceLignes Source;
  std::map<std::int32_t, std::vector<std::string>> Rangees;  // cells 0..NbColMat of a line
  std::map<std::size_t, std::string> CelEcrites;

  // The cell (n, c), made from its line's text in a list of lines given on demand.
  std::string& Cel(std::int32_t n, std::int32_t c);
  std::size_t PlaceCel(std::int32_t n, std::int32_t c) const {
    return static_cast<std::size_t>(n) * static_cast<std::size_t>(NbColMat + 1) +
           static_cast<std::size_t>(c);
  }

  // Page memory and window of lines.
  std::int32_t HautMaxPage = 0;
  float HautFen = 0;
  std::int32_t NbPagesMat = 0;
  std::vector<PageMat> TabPageMat;  // 0..NbPagesMat
  std::int32_t PageEnCours = 0;
  std::int32_t PageChargee = 0;
  // Only the pages near the window keep their images; one scrolled back to is drawn again from
  // the cells. What the application wrote into the cells after the pages were laid out is kept
  // beside them as it was then (the cell's text by its place in CelMat, the line's height), so
  // that a page drawn again is the page first drawn, the writes shown over it as before.
  bool PagesFaites = false;
  std::set<std::int32_t> PagesGardees;
  std::map<std::size_t, std::string> CelDessin;
  std::map<std::int32_t, float> HautDessin;
  std::int32_t PremLigFen = 0, DernLigFen = 0;
  double DecalFen = 0;
  // Sideways: the width of the matrix shown at once inside the frame (the frame is never wider
  // than the screen), and how far the pages are moved to the left, in whole columns.
  double LargFen = 0;
  double DecalX = 0;
  // The line numbers and the leading columns marked "FX" stay in place when the pages move
  // sideways: the width of the pages they take at the left, 0 when no column is marked.
  double LargFixe = 0;

  // Current line and mark images.
  std::int32_t LigneCour = 0, LigneCourPrec = 0;
  std::int32_t NbMarques = 0;

  bool ValidLine(std::int64_t n) const { return n >= 1 && n <= NbLigMat; }
  bool ValidCol(std::int64_t c) const { return c >= 1 && c <= NbColMat; }
};

// The settings of the list being run.
struct ListSettings {
  std::string GenreChoix;  // "C" choice list, "S" selection list
  std::string ModeChoix;   // "D", "F", "S", "A", "G", "R"
  std::string RepChoix;    // the text of the field NoChoix
  std::string ProcInit, ProcAv, ProcAp, NomCol;
  std::int32_t DLigneAff = 0;  // last line of the window on a jump down that it keeps in view
  // A list whose lines the caller gives one at a time (no data list text): their number and
  // the text of each. Set for one list only; the list's end, or any other list, clears it.
  SourceLignes Source;
  std::int32_t NbSource = 0;
};

Matrix& Mat();
ListSettings& List();

}  // namespace ky::choice
