// The print modes of the reports: each item of a report line names a mode, a code that fixes
// the character pitch (characters per inch) and the weight. A mode becomes a font size on the
// output device and a cell width in twips for placing the items, different on the printer and
// on the screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ky::report {

struct ModeImpression {
  const char* code;
  const char* pitch;  // characters per inch, as written in the lists ("6.7")
  char weight;        // 'S' normal, 'G' bold
  float printer_factor;
  float screen_factor;
};

// The 19 modes, in their order.
const std::array<ModeImpression, 19>& ModesImpression();

// "[GAS,MAS,…,PMD]".
std::string ListeCodeImp();
// "[[GAS,Ecriture en 1/8ème Simple],…]": each code with its description.
std::string ListeModeImp();

// The font rules' state of the output in progress.
struct PoliceState {
  std::int16_t LargeurCellule = 0;  // twips per cell of the mode whose font is in force
  float EchelleEcran = 1.0f;        // 0.8 on a narrow screen or in landscape, else 1.0
  std::string ModeEdtCourant;       // "Imprimante" or "Ecran"
};
PoliceState& Polices();

// A mode's font and cell on an output ("Imprimante" or anything else for the screen).
struct PoliceMode {
  float taille = 0;          // points
  std::int16_t largeur = 0;  // LargeurCellule
  bool gras = false;
};
// False when M is not a mode.
bool CalculePolice(const std::string& M, const std::string& sortie, float echelle, PoliceMode& out);

// Sets mode M's font (named NomPolice, possibly "") on the output device, keeps its cell width
// in LargeurCellule and tells whether the mode is bold. An unknown mode ends the application
// through the anomaly road.
void NouvellePolice(const std::string& M, const std::string& NomPolice, bool& EstGras);

}  // namespace ky::report
