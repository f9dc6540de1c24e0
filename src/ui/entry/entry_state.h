// The module-level state of the entry engine, shared by every KySaisie object of the process:
// one instance, reached through EntryState(). The screen description, typed entry and saved
// screens grow it (field table, screen slots) in this one place.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/entry/KySaisie.h"

namespace ky::entry {

// One record of the field table (records 1..NbRub hold the fields of the current screen).
struct FieldRecord {
  std::string NomRub, LibRub, TypeRub, CoulRub, ValRub;
  std::int16_t LongRub = 0;
  float LargTexteRub = 0, LargZoneRub = 0;
  std::int16_t LigneRub = 0;
  float ColLibRub = 0, ColZoneRub = 0, ColTexteRub = 0, LargLibRub = 0;
};

inline constexpr int kMaxFields = 40;

// One column of the table drawn last on screen.
struct TableColumn {
  std::string Ident;   // identifier (its first 20 characters)
  std::string Titre;   // title (its first 50 characters)
  std::int16_t K = 0;  // text column where its values are written
  std::int16_t W = 0;  // width in characters
};

// The geometry of the table drawn last (EtatTab).
struct TableState {
  std::vector<TableColumn> Colonnes;  // columns 1..n as elements 0..n-1
  std::int32_t LigneRef = 0;          // the header's text line + 2
  std::int16_t NbLig = 0;             // row count
};

// One saved entry screen: its field table and the table on screen with it.
struct SavedScreen {
  std::int16_t NbRub = 0;
  std::vector<FieldRecord> Rubriques;  // records 1..NbRub as elements 0..NbRub-1
  TableState Tab;
  // The window's inner size when the screen was saved: the screen comes back to its place in a
  // window of that size, and is centred again in a window resized meanwhile.
  double FenetreLargeur = 0;
  double FenetreHauteur = 0;
  // The rows and columns of a screen larger than the terminal that were scrolled out of sight.
  std::pair<int, int> Vue;
};

inline constexpr int kMaxSavedScreens = 5;

struct State {
  // Window layout.
  bool CentrageEnCours = false;
  // Where the line editor's "Curseur" line stands, to take it away when the surface's size
  // moves it (surface, line, column in twips, text).
  const void* CurseurSurface = nullptr;
  std::int32_t CurseurLigne = 0;
  float CurseurX = 0;
  std::string CurseurTexte;
  // A refusal too wide for the surface is wrapped onto the lines above the "Curseur" line, never
  // widening the surface (which would move the whole form): each line taken, what it showed
  // before (put back once the refusal goes) and the text drawn on it.
  struct LigneStatut {
    std::int32_t ligne = 0;
    float x = 0;
    std::string texte;
    ObjectRef avant;
  };
  const void* StatutSurface = nullptr;
  std::vector<LigneStatut> StatutLignes;
  // Why the value typed last was refused, shown before "Curseur" while the field is asked again.
  std::string RefusSaisie;
  // The character handed back by the last key read is the one Ctrl+R repeats, not one typed.
  bool CaractereRepete = false;
  std::int32_t AffLLigne = 0;  // the private line variable of AffL
  // The messages shown below fields (surface, line, first and last twips), so that a message
  // that erases its line from its own field on never leaves a cut piece of another one.
  struct MessageSous {
    const void* surface = nullptr;
    std::int16_t ligne = 0;
    float debut = 0, fin = 0;
    std::uint64_t saisies = 0;  // the fields left when it was drawn (SaisiesFinies)
  };
  std::vector<MessageSous> MessagesSous;
  // How many fields the line editor has left, counted to tell what was drawn since the last one.
  std::uint64_t SaisiesFinies = 0;

  // Keyboard intake.
  std::int16_t ToucheEnAttente = 0;
  bool EstCaractere = false;
  bool ToucheTraitee = false;
  KySaisie::KeyQueue ListeClavierVirtuel;

  // Line editor and caret.
  bool ModeInsertion = false;
  bool BrowseKeysEndField = false;  // Home, End, side arrows end the field (guard)
  bool EdgeArrowsEndField = false;  // side arrows at the field's edges end it (guard)
  std::int32_t PosCaretX = 0, PosCaretY = 0;
  bool CaretVisible = false;
  std::int32_t DernierCaretX = 0;

  // Screen description.
  std::int16_t NbRub = 0;
  std::array<FieldRecord, kMaxFields + 1> TableRubriques{};

  // Table on screen.
  TableState EtatTab;

  // Saved entry screens (slots 1..NbEcransSauves as elements 0..).
  int NbEcransSauves = 0;
  std::array<SavedScreen, kMaxSavedScreens> EcransSaisieSauves{};
};

State& EntryState();

}  // namespace ky::entry
