// KyChoix: the choice lists. A list is shown as pages of a matrix of lines and columns inside
// the list frame of the main window, with a numbered first column; the user picks one line
// (ChoixListe), consults the list, edits one column as a grid, or marks a set of lines
// (SelectListe). While a list is open the application's grid procedures read and write its
// cells, and the main window sends its list events here by name.
//
// One list at a time: the state of the list lives once per process and is shared by every
// KyChoix object; opening a list replaces the state of the one before.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/object.h"

namespace ky {

// The widest text one column of a list may show for the whole list to stand on the screen's
// width: `autres` holds, for each other column, the wider of its title and its widest text, and
// `lignes` the number of lines (their numbers make the list's first column). Every column shows
// its texts with a blank on each side and a column of margin after; the frame takes a margin and
// the selection mark on the left and the scroll bar on the right. Below 1 when even an empty
// column would not fit.
std::int32_t LargeurLibreListe(const std::vector<std::int32_t>& autres, std::int32_t lignes);

// A list's header and data lines made to stand on the screen's width, every column but the label
// column `libelle` whole (columns counted from 1, as the elements of a line). Where the list fits
// it is left as it is. Otherwise each pair of `dessous`, one after the other in its order, puts
// the texts of its second column under those of its first and drops the second column, until the
// labels have the room of their longest text or of 20 characters; the labels are then wrapped on
// the room the other columns leave (never fewer than 12 characters, never more than the width
// their column declares). The lines' element numbers change with the columns dropped: a caller
// keeps its own lines to read the line chosen.
void ListeALEcran(std::string& entete, std::string& lignes, std::int32_t libelle,
                  const std::vector<std::pair<std::int32_t, std::int32_t>>& dessous);

class KyChoix : public Object, public std::enable_shared_from_this<KyChoix> {
 public:
  std::string_view ClassName() const override { return "KyChoix"; }

  ObjectRef InstanceKyChoix();

  // ---- Lists ------------------------------------------------------------------------------------
  // A single choice (P "D", "F" or "S"), a consultation ("A") or a grid ("G") over the data list
  // L under the header Entete. NC: the start line in, the chosen line out (0 after an abandon,
  // which also sets P to "A"). In a grid the procedures ProcInit, ProcAv and ProcAp are called by
  // name on KyDec.DllApl and MesRetour tells "ReCalcul", "ReCalculAvecRed" or "Abandon".
  void ChoixListe(const std::string& T, const std::string& Entete, const std::string& L,
                  std::string& P, std::int32_t& NC, bool Fus, const std::string& LMes,
                  const std::string& ProcInit, const std::string& NomCol, const std::string& ProcAv,
                  const std::string& ProcAp, std::int16_t NbLigEnPlus, std::string& MesRetour,
                  std::int32_t DLigneAff);
  // The same over NbLignes lines that the list asks of Ligne one at a time (the text of line n as
  // its element of a data list), never all at once: the list keeps the cells of the pages near
  // its window only, so that a grid of a million lines holds a few pages of them. No merge.
  void ChoixListeDemande(const std::string& T, const std::string& Entete, std::int32_t NbLignes,
                         std::function<std::string(std::int32_t)> Ligne, std::string& P,
                         std::int32_t& NC, const std::string& LMes, const std::string& ProcInit,
                         const std::string& NomCol, const std::string& ProcAv,
                         const std::string& ProcAp, std::int16_t NbLigEnPlus,
                         std::string& MesRetour, std::int32_t DLigneAff);
  void ChoixList(const std::string& T, const std::string& Entete, const std::string& L,
                 std::int32_t& NC, bool Fus = false);
  // A multiple selection: LEC receives the numbers of the selected lines ("[]" for none); in
  // mode "S" the lines in LEC start selected, and an abandon gives LEC back as it was.
  void SelectListe(const std::string& T, const std::string& Entete, const std::string& L,
                   std::string& P, std::string& LEC, bool Fus = false);
  void SelectList(const std::string& T, const std::string& Entete, const std::string& L,
                  std::string& LEC, bool Fus = false);

  // ---- Events of the main window ---------------------------------------------------------------
  void DefilementChoix();                          // the scroll bar moved
  void ChoixSouris(std::int16_t Index, float Y);   // a button went down on Choix(Index)
  void BoutonChoix(const std::string& B, bool V);  // Ok, Abandon, or a double click (V)

  // ---- Cells of the open list (lines 1..n, columns 1..m, column 1 holds the line numbers) ----
  // Number of the column titled N (exact comparison); an unknown title is a fatal anomaly.
  std::int16_t NoColChoix(const std::string& N);
  // Writes M into cell (L, C) and marks the line for redisplay; nothing is redrawn yet.
  void AffecteDynamiqueChoix(std::int32_t L, std::int16_t C, const std::string& M);
  // Redraws in place the cells written since the page was drawn.
  void ReaffichePageChoix();  // "RéaffichePageChoix"
  void AfficheChaineChoix(std::int32_t L, std::int16_t C, const std::string& D);
  // Makes line L current and shows it, its number written into the answer field.
  void ChangeLigneMat(std::int32_t L);
  // The text of cell (L, C) trimmed of blanks; the empty text outside the list.
  std::string ContenuMat(std::int32_t L, std::int16_t C);
  // Shows or hides the list frame and its two buttons.
  void ChoixVisible(bool A);
  // False while a grid is open: the main window may then not be closed.
  bool AutoriseFermeture();

 protected:
  const MemberTable& Members() const override;
};

}  // namespace ky
