// The field entry engine: the text grid laid over the entry surface, placed text, erasing,
// window layout and title, colour codes, the keyboard intake with its virtual-keyboard queue and
// the line editor with its caret. Every KySaisie object sees the same process-wide state.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "platform/base/object.h"
#include "platform/screen/display.h"

namespace ky {

class KySaisie : public Object {
 public:
  std::string_view ClassName() const override { return "KySaisie"; }

  // ---- Text grid and output position -------------------------------------------------------
  // Height of " " on the surface, in whole twips; a line is 1.6 of it, a column the width of "T".
  std::int32_t HauteurTexte();
  float WinLigne(float L);
  std::int32_t LigneWin(float Y);  // a half goes up
  float LargeurTexte(const std::string& T);
  float WinCol(float C);
  std::int32_t ColWin(float X);  // a half goes to the even neighbour
  std::int16_t NbLigne();
  std::int16_t NbCol();
  // The output position (KyDec.PosX / PosY) as a grid line and column.
  void PosAff(std::int32_t& L, std::int32_t& C);
  void PosAff(std::int32_t& L);
  void AffPos(std::int32_t L, std::int32_t C = 1);
  void AffPosT(std::int32_t L, std::int32_t C);  // L is Y, C is X, in twips

  // ---- Placed text ------------------------------------------------------------------------------
  void Aff(const std::string& C, const std::string& Mes);
  void AfficheT(std::int32_t LT, float CT, const std::string& C, const std::string& Mes);
  void AfficheColT(std::int32_t L, float CT, const std::string& C, const std::string& Mes);
  void Affiche(std::int32_t L, std::int16_t C, const std::string& Coul, const std::string& Mes);
  // Mes centred on line L; ColFin (when given) receives the X just right of the text.
  void AfficheCentre(std::int32_t L, const std::string& C, std::string Mes, bool EffAv = true,
                     std::int32_t* ColFin = nullptr);
  void MesBasEcran(const std::string& C, const std::string& Mes);
  void AffLig(const std::string& C, const std::string& Mes, std::int32_t& L);
  void AffLig(const std::string& C, const std::string& Mes);
  void AffL(const std::string& M);
  void AffSL(std::int16_t N);

  // ---- Window layout, title and clearing -------------------------------------------------------
  void InitKyF();
  void DimensionFeuille(std::int16_t H, std::int16_t L = 80);
  void DimensionFeuilleLT(std::int16_t H, float L, bool QueSiInf = false);
  std::int32_t EspaceFeuille(std::int32_t L, std::int32_t H);
  void Centrage(const ObjectRef& P, std::int32_t MargeBasse = 0);
  void EffaceEcran(bool ReductionFeuille = false);  // "RéductionFeuille"
  void Titre(std::string T);

  // ---- Colour codes and column rules
  // -------------------------------------------------------------
  std::int32_t Couleur(const std::string& C);
  std::int32_t CouleurFond(const std::string& C);
  void TraceColonne(std::int16_t Ld, std::int16_t C, std::int16_t Lf, const std::string& Mode);

  // ---- Erasing entry zones
  // ------------------------------------------------------------------------- Coul -1 takes the
  // colour found just inside the box; A, when given, is drawn on instead of the entry surface.
  void EffaceZoneSaisie(float LT, float CzT, float LzT, std::int32_t Coul = -1,
                        const ObjectRef& A = nullptr);
  void EffaceLigneColT(std::int16_t L, float CT);
  void EffaceLigne(std::int16_t L, std::int16_t C = 1);
  void EffaceLignes(std::int16_t Ld, std::int16_t Lf);

  // ---- Keyboard intake and virtual-keyboard queue -----------------------------------------------
  void GestKeyDown(std::int16_t& KeyCode, std::int16_t& Shift);
  void GestKeyPress(std::int16_t& KeyAscii);
  void ModifClavier(std::int16_t KeyAscii, bool Caractere);
  void ClavierVirtuel(const std::string& C, std::int16_t T = 0, bool VideAvant = true);
  void ClavierVirtuelToucheFonction(std::int16_t F);
  void VideClavierVirtuel();
  void VideClavier();
  void ScanClavier(std::string& R, bool& A);
  void Saisie(std::string& R, std::int16_t& Code);
  void Saisie(std::string& R);
  void IntercepteClavierKY(bool I);

  // The queue as pairs (code, typed character) in the order of replay, and the pending key.
  using KeyQueue = std::deque<std::pair<unsigned char, bool>>;
  const KeyQueue& ListeClavierVirtuel() const;
  std::int16_t ToucheEnAttente() const;
  bool EstCaractere() const;

  // ---- Field line editor and caret
  // --------------------------------------------------------------- Edits CH in place on the field
  // at (LT, C / CT); TR receives the ending key (0 after an abandon). Col is the caret column in
  // and out.
  void Modif(float LT, std::int16_t C, float CT, std::int16_t LCM, float LzT, float CzT,
             const std::string& TV, std::string& CH, std::int16_t& TR, const std::string& IMS,
             std::int16_t& Col, const std::string& Coul = "B", const ObjectRef& KyFSubst = nullptr,
             float CaretX = 0, float CaretY = 0);
  void Modif(float LT, std::int16_t C, float CT, std::int16_t LCM, float LzT, float CzT,
             const std::string& TV, std::string& CH, std::int16_t& TR, const std::string& IMS);
  bool FnMot(std::int16_t X);
  void FormatDate(std::string& CH, const std::string& TV);
  void Ctrl_C(const std::string& C);

  // Insert (true) or overwrite mode of the editor, kept from one field to the next.
  static bool ModeInsertion();
  static void SetModeInsertion(bool on);

 protected:
  const MemberTable& Members() const override;
};

// The main window's events as the entry engine serves them: key-down (behind the window's
// re-entry guard) and key-press go to the keyboard intake, a resize re-centres the entry
// surface. The shell installs it, or a sink derived from it, with Display::SetSink.
class KySaisieEvents : public EventSink {
 public:
  void KeyDown(int& vk, int& shift) override;
  void KeyPress(int& ch) override;
  void Resize() override;

 private:
  bool in_key_down_ = false;
};

}  // namespace ky
