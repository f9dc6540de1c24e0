// The field entry engine: the text grid laid over the entry surface, placed text, erasing,
// window layout and title, colour codes, the keyboard intake with its virtual-keyboard queue,
// the line editor with its caret, the screen description with its field table, the display of
// fields and of messages beside them, storage types and the typed entry of one field. Every
// KySaisie object sees the same process-wide state.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "platform/base/object.h"
#include "platform/screen/display.h"
#include "shared/context/KyDec.h"

namespace ky {

// ---- What ends a field -------------------------------------------------------------------------
// Every entry call hands back in TR the key that ended the field: a key code of KyDec (Enter, the
// arrows, the pages, F1 to F12), or 0 when the entry was abandoned (KyDec.AbandonSaisie). The
// choice grid's after-cell hook (ProcAp) answers through the same TR with three codes of its own.
// Screens read TR through these names, never as bare numbers.
inline constexpr std::int16_t kTrAbandon = 0;
// ProcAp's answers: the list is to be built again ("ReCalcul", and "ReCalculAvecRed" for the
// other message to the caller), or the typed value dropped and the same cell edited again.
inline constexpr std::int16_t kTrReCalcul = -1;
inline constexpr std::int16_t kTrReSaisie = -2;
inline constexpr std::int16_t kTrReCalculAvecRed = -3;

// The entry was abandoned: the main window was asked to close.
constexpr bool EstAbandon(std::int16_t tr) { return tr == kTrAbandon; }
// Up arrow or page up: back to the field before, or to the first.
constexpr bool EstRetour(std::int16_t tr) { return tr == KyDec::FH() || tr == KyDec::PH(); }
// Back past the screen's first field, or abandoned: the screen is left.
constexpr bool EstSortie(std::int16_t tr) { return EstRetour(tr) || EstAbandon(tr); }
// Down arrow or page down: on to the field after, or to the last.
constexpr bool EstAvance(std::int16_t tr) { return tr == KyDec::FB() || tr == KyDec::PB(); }
// One of the function keys F1 to F12.
constexpr bool EstToucheFonction(std::int16_t tr) {
  return tr >= KyDec::F1() && tr <= KyDec::F12();
}
// Enter.
constexpr bool EstValidation(std::int16_t tr) { return tr == KyDec::CR(); }
// ProcAp asked for the list to be built again (either message).
constexpr bool EstReCalcul(std::int16_t tr) {
  return tr == kTrReCalcul || tr == kTrReCalculAvecRed;
}

class KySaisie : public Object {
 public:
  // The first engine object of a run plugs the engine's screen into the output device.
  KySaisie();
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
  // Mes centred on line L; ColFin (when given) receives the X just right of the text. With
  // CelluleEntiere, the text starts on a whole cell, the half cell left over going to its right:
  // a surface that widens by one cell leaves it where it stood.
  void AfficheCentre(std::int32_t L, const std::string& C, std::string Mes, bool EffAv = true,
                     std::int32_t* ColFin = nullptr, bool CelluleEntiere = false);
  void MesBasEcran(const std::string& C, const std::string& Mes);
  // Why a value is asked again: the next field entered shows it on the caret line, before
  // "Curseur", until that field ends. The engine says so itself for numbers and dates it refuses.
  void MotifRefus(const std::string& Motif);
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
  // Widens the entry surface to at least L twips for a text about to be drawn. A surface the
  // user has already seen keeps its place (see EspaceFeuille).
  void ElargitFeuille(float L);
  void EffaceEcran(bool ReductionFeuille = false);  // "RéductionFeuille"
  void Titre(std::string T);
  // Where the caption finds the name of the current company (KyDec.Cp) before its own values
  // were read (at start-up, on the company choice): the company register, given by the
  // application. Without it, or for a code it does not know, the caption names the code alone.
  static void SetNomEntreprise(std::function<std::string(const std::string& code)> lookup);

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

  // ---- Screen description and field table ---------------------------------------------------
  // Reads the field-description list L into the field table, lays the screen out and draws
  // every field; L is consumed ("[]" afterwards). A 41st field raises KyError 9 back to the
  // caller with the first 40 fields kept and nothing drawn.
  void Mates(std::string& L);
  void EcrSais(bool ReDimFeuille);
  void GenereControl(std::int16_t I);  // "GénèreControl": label box and empty value box

  // ---- Field display and side messages ------------------------------------------------------
  // Fields are named; a name not in the table ends the application ("Code Rubrique Inconnu").
  void RechRub(const std::string& I, std::int16_t& R);
  void ConsDon(const std::string& I, const std::string& C);
  void AffDon(std::int16_t L, float CT, float LzT, float CzT, std::string C, std::string T);
  void PosAD(const std::string& I, float& Y, float& X);
  void MesAD(const std::string& I, const std::string& C, const std::string& Mes);
  void ImageAD(const std::string& I, const ObjectRef& C);
  void MesSD(const std::string& I, const std::string& C, const std::string& Mes,
             bool EffLigneEntiere = false);
  void ImageSD(const std::string& I, const ObjectRef& C);
  void MesSR(const std::string& I, const std::string& C, const std::string& Mes,
             bool EffLigneEntiere = false, bool EffRien = false);
  void PosAffRub(const std::string& I, std::int32_t& L, std::int32_t& C);

  // ---- Storage types and typed entry -----------------------------------------------------------
  // Stored form to display form (TYP cut to its letter for a number type, NB -1 for one, ND
  // its decimals) and back.
  void DecodeType(std::string& C, std::string& TYP, std::int16_t& NB, std::int16_t& ND);
  void CodeType(std::string& C, const std::string& T, std::int16_t NB);
  // Typed entry of field I: C in stored form in and out, TR the ending key.
  void SaisDon(const std::string& I, std::string& C, std::int16_t& TR, const std::string& IMS,
               std::int32_t* O = nullptr, const std::string& LRacAutoNb = "[]",
               const std::string& Coul = "B");
  void ModD(std::string& M, const std::string& TYP, std::int16_t L, std::int16_t C, float CT,
            std::int16_t LC, std::int16_t& TR, std::int32_t LzT = 0, std::int32_t CzT = 0,
            const std::string& IMS = "F", std::int32_t* ORDREDATE = nullptr,
            const std::string& LRacAutoNb = "[]", const std::string& Coul = "B");
  void ModDT(std::string& M, std::string TYP, float LT, std::int16_t C, float CT, std::int16_t LC,
             std::int16_t& TR, std::int32_t LzT = 0, std::int32_t CzT = 0, std::string IMS = "F",
             std::int32_t* ORDREDATE = nullptr, const std::string& LRacAutoNb = "[]",
             const std::string& Coul = "B", const ObjectRef& KyFSubst = nullptr, float CaretX = 0,
             float CaretY = 0, std::int16_t* Col = nullptr);
  static std::string TrLogS(bool B);
  static void TransLogS(bool B, std::string& L);
  static void TransSLog(const std::string& L, bool& B);
  static bool TransSLog(const std::string& L);

  // ---- Field entry calls -----------------------------------------------------------------------
  // Each edits one field and returns the ending key in TR (0 after an abandon).
  void Sai(const std::string& I, std::string& C, std::int16_t& TR, bool ClavierKY = false,
           const std::string& LRacAutoNb = "[]", const std::string& Coul = "B");
  void SaiD(const std::string& I, std::string& C, std::int16_t& TR, std::int32_t& O,
            const std::string& Coul = "B");
  void SaiF(const std::string& I, std::string& C, std::int16_t& TR, const std::string& Coul = "B");
  // A value proposed: the caret after it, as SaiF, but the first character typed replaces it,
  // as in any field; a key that moves the caret (or Backspace) first keeps it to be edited.
  void SaiProp(const std::string& I, std::string& C, std::int16_t& TR,
               const std::string& Coul = "B");
  void SaisDonnee(const std::string& P, const std::string& I, std::string& C, std::int16_t& TR,
                  std::int32_t* O = nullptr, const std::string& LRacAutoNb = "[]",
                  const std::string& Coul = "B");
  void SaisL(const std::string& I, bool& L, std::int16_t& TR, const std::string& Coul = "B");
  void SaiLON(bool& Logique, std::int16_t& TR, const std::string& Coul = "B");

  // ---- Tables on screen ------------------------------------------------------------------------
  // Draws a header row and NL empty rows from the column list L (consumed), centred, and keeps
  // the geometry for CTab, LTab and NLTab.
  void AffTab(std::int32_t NL, std::string& L, float MB = 0);
  std::int16_t NLTab();
  std::int16_t CTab(const std::string& I);
  std::int16_t LTab(std::int32_t L);
  void RechIdenTab(const std::string& I, std::int16_t& R);

  // ---- Saved screens ---------------------------------------------------------------------------
  // Caption, window and surface geometry and the surface's picture, last in first out; the
  // "Sais" pair adds the field table and the table on screen, in 5 slots.
  void MemEcr();
  void ResEcr();
  void MemEcrSais();
  void ResEcrSais();

  // ---- List display and coloured messages ------------------------------------------------------
  // Lines of list L (consumed) centred under the output position, in colour C, in a raised grey
  // box unless E is "N"; with MesCoul each line is a coloured message list.
  void AffBloc(const std::string& C, std::string& L, const std::string& E, bool EffAv = false,
               bool Agrand = true, bool MesCoul = false);
  // One line of coloured segments [colour, text(, size code)]; C -1 centres it.
  void AffMesCoul(std::int32_t L, std::string LM, bool EffAv = true, float C = -1);
  static float TailleMesCoul(const std::string& A);
  std::int32_t LongMesCoul(std::string LM);
  void AfficheBlocMes(const std::string& M, std::int32_t L);

  // ---- Waiting prompts and message zone --------------------------------------------------------
  void Attente();
  void MessageAttente();
  void AfficheZoneMessage(const ObjectRef& P);
  void EffaceZoneMessage();

  // Insert (true) or overwrite mode of the editor, kept from one field to the next.
  static bool ModeInsertion();
  static void SetModeInsertion(bool on);

 protected:
  const MemberTable& Members() const override;
};

// The help topic Alt+A shows (KyDec.FAide) while a screen runs; the caller's topic is put back
// however the screen is left.
class HelpTopic {
 public:
  explicit HelpTopic(const std::string& topic);
  ~HelpTopic();
  HelpTopic(const HelpTopic&) = delete;
  HelpTopic& operator=(const HelpTopic&) = delete;

 private:
  std::string kept_;
};

// While one lives, Home, End and the side arrows end the field being edited (returned as the
// ending key: 36, 35, 37, 39) instead of moving the caret: for the loops that browse rather than
// type, such as the screen preview, where they go to the first and last line and sideways.
class BrowseKeysEndField {
 public:
  BrowseKeysEndField();
  ~BrowseKeysEndField();
  BrowseKeysEndField(const BrowseKeysEndField&) = delete;
  BrowseKeysEndField& operator=(const BrowseKeysEndField&) = delete;

 private:
  bool kept_;
};

// While one lives, the left arrow on the field's first character and the right arrow past its
// last typed character end the field (returned as the ending key: 37, 39); inside the text they
// move the caret as usual. For a grid wider than the screen, which scrolls sideways on them.
class EdgeArrowsEndField {
 public:
  EdgeArrowsEndField();
  ~EdgeArrowsEndField();
  EdgeArrowsEndField(const EdgeArrowsEndField&) = delete;
  EdgeArrowsEndField& operator=(const EdgeArrowsEndField&) = delete;

 private:
  bool kept_;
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
