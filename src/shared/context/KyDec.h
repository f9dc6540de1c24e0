// The shared context: one process-wide state seen through every KyDec object, whichever library
// made it. Members that can be written return a reference to their one slot; read-only members
// and constants return values. Before a member is first written texts read empty, numbers 0,
// flags false and objects as no object. The slots the platform layer reads and keeps (the
// folders, the company taken, the system parameters as loaded, the current company's values and
// the update state) are its RunState's, which KyDec shows as its own.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/run_state.h"
#include "platform/base/value.h"

namespace ky {

class KyDec : public RunState {
 public:
  // --- Objects (references kept alive until replaced) ---
  ObjectRef& FLancApp();        // the launcher's form; answers FinAppl by name
  ObjectRef& DllApl();          // the running application object (KyCG or KyImmo)
  ObjectRef& DllApplication();  // KyApplication
  ObjectRef& DllChoix();        // KyChoix
  ObjectRef& DllImp();          // KyImp
  ObjectRef& DllEcran();        // KYAffichage
  ObjectRef& DllMessage();      // KyMessage
  ObjectRef& DllEnt();          // KyEnt
  ObjectRef& DllFic();          // the record-file service
  ObjectRef& DllListe();        // the bracket list service
  ObjectRef& DllS();            // KyS
  ObjectRef& FApp();            // the main window
  ObjectRef& KyF();             // the surface the entry engine draws on

  // --- Application ---
  std::string& NomApp();       // "Cg" or "Immo"
  std::string& LFichCommun();  // bracket list of the common data files

  // --- Constants ---
  std::int16_t Rien() const { return 0; }
  std::string RienTexte() const { return {}; }  // "Rien·"
  bool Vrai() const { return true; }            // -1 as a number
  bool Faux() const { return false; }
  std::int16_t NbMaxFichier() const { return 400; }
  double Euro() const { return 6.55957; }

  // Colours, composed at each read: red + 256 × green + 65536 × blue.
  static constexpr std::int32_t Rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }
  std::int32_t Noir() const { return Rgb(0, 0, 0); }
  std::int32_t Bleu() const { return Rgb(0, 0, 128); }
  std::int32_t Vert() const { return Rgb(0, 128, 0); }
  std::int32_t Cyan() const { return Rgb(0, 128, 128); }
  std::int32_t Marron() const { return Rgb(128, 0, 0); }
  std::int32_t Olive() const { return Rgb(128, 128, 0); }
  std::int32_t Magenta() const { return Rgb(128, 0, 128); }
  std::int32_t Gris() const { return Rgb(128, 128, 128); }
  std::int32_t GrisFonce() const { return Rgb(96, 96, 96); }  // "GrisFoncé"
  std::int32_t GrisClair() const { return Rgb(192, 192, 192); }
  std::int32_t VertClair() const { return Rgb(0, 255, 0); }
  std::int32_t BleuClair() const { return Rgb(0, 255, 255); }
  std::int32_t Rouge() const { return Rgb(255, 0, 0); }
  std::int32_t MagentaClair() const { return Rgb(255, 0, 255); }
  std::int32_t Jaune() const { return Rgb(255, 255, 0); }
  std::int32_t Blanc() const { return Rgb(255, 255, 255); }
  std::int32_t BleuEclairci() const { return Rgb(0, 0, 164); }
  std::int32_t GrisTresClair() const { return Rgb(224, 224, 224); }
  std::int32_t OrangeClair() const { return Rgb(254, 222, 0); }

  // Key codes (virtual-key codes of the keys that end a field).
  static constexpr std::int16_t F1() { return 112; }
  static constexpr std::int16_t F2() { return 113; }
  static constexpr std::int16_t F3() { return 114; }
  static constexpr std::int16_t F4() { return 115; }
  static constexpr std::int16_t F5() { return 116; }
  static constexpr std::int16_t F6() { return 117; }
  static constexpr std::int16_t F7() { return 118; }
  static constexpr std::int16_t F8() { return 119; }
  static constexpr std::int16_t F9() { return 120; }
  static constexpr std::int16_t F10() { return 121; }
  static constexpr std::int16_t F11() { return 122; }
  static constexpr std::int16_t F12() { return 123; }
  static constexpr std::int16_t F13() { return 124; }
  static constexpr std::int16_t F14() { return 125; }
  static constexpr std::int16_t F15() { return 126; }
  static constexpr std::int16_t F16() { return 127; }
  static constexpr std::int16_t FG() { return 37; }  // left arrow
  static constexpr std::int16_t FD() { return 39; }  // right arrow
  static constexpr std::int16_t FH() { return 38; }  // up arrow
  static constexpr std::int16_t FB() { return 40; }  // down arrow
  static constexpr std::int16_t PH() { return 33; }  // page up
  static constexpr std::int16_t PB() { return 34; }  // page down
  static constexpr std::int16_t CR() { return 13; }  // Enter
  static constexpr std::int16_t Esc() { return 27; }
  static constexpr std::int16_t BS() { return 8; }  // Backspace

  // --- Screen ---
  // TaillePolice (RunState): font size of the entry screens; 0 = default for the screen width.
  std::int16_t TPx() const;  // screen twips per pixel, asked at each read
  std::int16_t TPy() const;
  float& PosX();  // drawing position left by the last text output on the entry surface
  float& PosY();

  // --- Entry state flags ---
  bool& ClavierAuto();
  bool& SaisieCorrecte();
  bool& RemonteAutorise();
  // MarqueRecons and MajEnCours (RunState): "O" while the indexes must be rebuilt, and how many
  // updating programs of this process run now (start notices not yet ended). A rebuild mark
  // read from the disk is another fact: it leaves MajEnCours at 0.

  // --- Directories, date, company ---
  // DirProg, DirFichSyst, DirFich, DirEnt, Cp, the company's values (CodeEnt ... FichEdit) and
  // Entreprise, which fills those ten at once: RunState's.
  std::string& Dat();  // working date "DD/MM/YYYY"
  // The company's day numbers as decimal text, "0" before Entreprise (RunState gives them as
  // numbers).
  std::string ODebExer() const;
  std::string OFinExer() const;
  std::string OCloExer() const;

  // --- Program state ---
  std::string& AppEnCours();  // "Logo", "Menu", "Prog", "Choix" or "Imp"
  std::string& ProgAChainer();
  // CodeAplSpecif and NomAplSpecif: RunState's.

  // --- Menu values ---
  const std::string& NomMenu() const;
  const std::string& FichierPrincipal() const;
  const std::string& NomFichierPrincipal() const;
  void MemMenu(const std::string& n, const std::string& fp, const std::string& nfp);

  // --- Help, printing, abandon ---
  std::string& FAide();
  // NbPageAvAttente, TempsAttenteImp and MargeGaucheImpCm: RunState's.
  bool& Abandon();
  bool& EditionEnCours();
  std::int16_t& NLI();
  std::int16_t& LI();
  std::string& NCE();
  std::string& LMEnt();
  bool& AbandonSaisie();
};

// The screen's twips per pixel as the screen layer reports it (15 on the character-cell screen);
// TPx and TPy read it at each read, rounded half to even.
void SetScreenTwipsPerPixel(double x, double y);

}  // namespace ky
