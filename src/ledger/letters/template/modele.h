// The letters' template language: the template files of the letter types, the process's one
// table of template lines, the letter's context, and the interpreter of one template line.
//
// A template line is text with commands between two "@" (every "@" is a delimiter, there is no
// escape). The letter names the command, in either case; its argument is case-sensitive:
//
//   Madame @FP12@                  "Madame" printed on line 12 of the page
//   @I[PSG]@Objet : relance        what follows printed in mode PSG, until the next @I
//   Compte @FNCPT@ @FNOMCPT@       account number and name, trailing blanks removed
//   Solde : @FMT@ au @FECHVAL@     "1 234.50", the due date as "15/03/24"
//   @FCPT[30;12]@                  the letter's movements, up to line 30 of a page, going on
//                                  at line 12 of the next one after "Suite Page suivante"
//
// Line numbers are lines of a letter's page, at most 999 (the letter type's height has three
// digits): 0 to 999 for @FP, 1 to 999 for both numbers of @FCPT; any other is a fault of the line.
//
// The language reads only the fixed values below (the letter's context, the account, its
// address, the letter type's height): it opens no file and evaluates nothing. Commands are
// carried out while the line is read and its text is printed at the end, so a position or an
// extract takes effect before the text of its own line.
//
// A line is checked the same way whatever the flags, so a line the template editor accepts is
// accepted in a letter. A faulty line gives the message of its first fault and prints nothing
// of its text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ky {

class CgData;

// The letter being printed (filled by the letter run before each letter) and the run's state.
struct ContexteCourrier {
  std::string DateCourrier;                // "DD/MM/YYYY"
  std::string DateEchVal;                  // the due or value date, "DD/MM/YYYY"
  std::string PieceCourrier;               // piece number
  std::string MontantCourrier;             // number text, "." as decimal point
  std::string MvtsChoisis = "[]";          // Ecrit record numbers of the extract, in printing order
  std::string ModeImpCourant = "GS";       // print mode in force, kept from one line to the next
  bool EnvoiPdf = false;                   // the letters become PDF files sent by e-mail
  std::vector<std::string> MotifsMontres;  // why letters were not sent, each shown once a batch
  std::int32_t DATD = 0, DATF = 0, DATEVD = 0, DATEVF = 0;  // day numbers of the run's bounds
};
ContexteCourrier& Courrier();

// The template line table: lines 1 to NbLignesModele are in use, line 0 never is.
inline constexpr int kLignesModeleMax = 200;
using TableModele = std::array<std::string, kLignesModeleMax + 1>;
TableModele& LignesModele();
std::int16_t& NbLignesModele();
// Every line emptied; the count is left as it is (loading sets it).
void RecreeLignesModele();

// The template file of the letter type in the Cour buffers: company folder, company code, type
// code and order without their trailing blanks, ".Dal" ("01REL1.Dal"). A folder separator or a
// control character of a code becomes "_", so that the name never leaves the company folder.
std::string NomFicModele(const CgData& d);

// Loads the template file into the table: each line of the file in turn from line 1, the count
// set to the lines read. A missing file is an empty template. A file of more than 200 lines
// loads its first 200 and returns false (the caller says so); true otherwise.
bool LectModele(const std::string& Fichier);

// Interprets template line Ligne. Brut: value, position and extract commands come out as written
// (a template checked or test-printed without an account). Imprimer: the line is printed into
// the open report, positions and extracts carried out. SansCodes: when not printing, printer
// commands are dropped instead of kept as written. Resultat (when not printing) receives the
// interpreted line; Correct tells whether the whole line was interpreted, Erreur the message of
// its first fault (left as it was when correct). Reads the account in the Pc buffers, its
// address in the Adrpc buffers and the letter type in the Cour buffers of d.
void InterpLigne(CgData& d, const std::string& Ligne, bool Brut, bool Imprimer, bool SansCodes,
                 std::string& Resultat, bool& Correct, std::string& Erreur);

// The account extract of a letter: the movements of MvtsChoisis (Ecrit record numbers) of the
// account in the Pc buffers, listed into the open report; when a page holds no more than line
// Derniere (less a margin of 5 lines), "Suite Page suivante", a new page, and "Suite" on line
// Reprise.
void EdtCptCour(CgData& d, const std::string& MvtsChoisis, std::int32_t Derniere,
                std::int32_t Reprise);

}  // namespace ky
