// The print modes, their lists and the font of a mode on the output device.
#include "print/report/print_modes.h"

#include <cmath>
#include <cstdlib>

#include "platform/base/cp1252.h"
#include "print/output/KyEdition.h"
#include "print/output/page_grid.h"
#include "shared/anomaly/KyAno.h"

namespace ky::report {
namespace {

// Turns a mode code into a font size, a cell width and a weight, from one fixed table.
// NouvellePolice reads the output and the screen scale from the shared PoliceState, gets the
// mode's values from PoliceDuMode, then hands the size to the output device and the cell width to
// the state and the page grid. PoliceDuMode runs CalculePolice once per mode and keeps the results
// until the output or the scale changes, so both must be set in the state beforehand.
constexpr std::array<ModeImpression, 19> kModes = {{
    {"GAS", "8", 'S', 1.4f, 1.8f},   {"MAS", "9", 'S', 1.4f, 1.8f},
    {"GS", "10", 'S', 1.4f, 1.8f},   {"MS", "12", 'S', 1.4f, 1.8f},
    {"PS", "16", 'S', 1.6f, 2.0f},   {"GASG", "8", 'G', 1.4f, 1.8f},
    {"MASG", "9", 'G', 1.4f, 1.8f},  {"GSG", "10", 'G', 1.4f, 1.8f},
    {"MSG", "12", 'G', 1.4f, 1.8f},  {"PSG", "16", 'G', 1.6f, 2.0f},
    {"GD", "5", 'G', 1.3f, 1.3f},    {"MD", "6", 'G', 1.3f, 1.3f},
    {"PD", "8", 'G', 1.3f, 1.3f},    {"TGD", "3", 'G', 1.3f, 1.3f},
    {"IMD", "6.7", 'G', 1.3f, 1.3f}, {"IMS", "7.5", 'S', 1.3f, 1.3f},
    {"IMT", "8.5", 'S', 1.3f, 1.3f}, {"IMU", "11", 'S', 1.3f, 1.3f},
    {"PMD", "11", 'G', 1.3f, 1.3f},
}};

const ModeImpression* Find(const std::string& code) {
  for (const ModeImpression& m : kModes) {
    if (code == m.code) return &m;
  }
  return nullptr;
}

// Rounded to the nearest integer, halves to even.
std::int16_t Round(double v) { return static_cast<std::int16_t>(std::nearbyint(v)); }

}  // namespace

const std::array<ModeImpression, 19>& ModesImpression() { return kModes; }

std::string ListeCodeImp() {
  std::string out = "[";
  for (const ModeImpression& m : kModes) {
    if (out.size() > 1) out += ',';
    out += m.code;
  }
  return out + "]";
}

std::string ListeModeImp() {
  std::string out = "[";
  for (const ModeImpression& m : kModes) {
    if (out.size() > 1) out += ',';
    out += "[" + std::string(m.code) + ",Ecriture en 1/" + m.pitch + "ème "_cp +
           (m.weight == 'G' ? "Gras" : "Simple") + "]";
  }
  return out + "]";
}

PoliceState& Polices() {
  static PoliceState state;
  return state;
}

bool CalculePolice(const std::string& M, const std::string& sortie, float echelle,
                   PoliceMode& out) {
  const ModeImpression* m = Find(M);
  if (m == nullptr) return false;
  const float p = std::strtof(m->pitch, nullptr);
  // Size in points of a character at p per inch, before the device factor: GS has pitch 10, so b
  // is 7.2 and the printer gets 7.2 * 1.4 = 10.08 points.
  const float b = 72.0f / p;
  const float ecran = b * m->screen_factor * echelle;
  const float imprimante = b * m->printer_factor;
  out.gras = m->weight == 'G';
  // Rounded here and again after scaling, and the result depends on both steps: IMT on the printer
  // gives 1440 / 8.5 = 169.4, kept as 169, then 169 * 0.8 = 135.2, kept as 135, where a single
  // rounding would give 136.
  std::int16_t largeur = Round(1440.0f / p);
  if (sortie == "Imprimante") {
    largeur = Round(largeur * 0.8);
    out.taille = imprimante;
  } else {
    largeur = Round(largeur * static_cast<double>(echelle));
    out.taille = ecran;
  }
  out.largeur = largeur;
  return true;
}

namespace {

// The font of each mode on the output in progress, worked out once: a listing sets a mode's font
// at every item.
struct PolicesCalculees {
  std::string sortie;
  float echelle = 0;
  std::array<PoliceMode, 19> modes{};
  std::array<bool, 19> faits{};
};

bool PoliceDuMode(const std::string& M, const std::string& sortie, float echelle, PoliceMode& out) {
  static PolicesCalculees memo;
  const ModeImpression* m = Find(M);
  if (m == nullptr) return false;
  if (memo.sortie != sortie || memo.echelle != echelle) {
    // The memo serves one output and scale at a time; a change of either drops the results of all
    // modes.
    memo = PolicesCalculees{};
    memo.sortie = sortie;
    memo.echelle = echelle;
  }
  // Find returns a pointer into kModes, so its offset is the mode's slot in modes and faits, which
  // must stay as long as the table.
  const auto i = static_cast<std::size_t>(m - kModes.data());
  if (!memo.faits[i]) {
    CalculePolice(M, sortie, echelle, memo.modes[i]);
    memo.faits[i] = true;
  }
  out = memo.modes[i];
  return true;
}

}  // namespace

void NouvellePolice(const std::string& M, const std::string& NomPolice, bool& EstGras) {
  PoliceState& st = Polices();
  PoliceMode pm;
  if (!PoliceDuMode(M, st.ModeEdtCourant, st.EchelleEcran, pm)) {
    KyAno().AnoCom(
        "Le Mode d'Impression <@" + M + "@> Est Inconnu dans la Liste @" + ListeCodeImp() + "@",
        "NouvellePolice");
  }
  EstGras = pm.gras;
  st.LargeurCellule = pm.largeur;
  KyEdition().PoliceEdition(NomPolice, pm.taille, false);
  // The screen's page grid has one column per cell of the mode in force.
  if (auto* grid = dynamic_cast<edition::PageGridSurface*>(KyEdition::Surface())) {
    grid->SetCellWidth(pm.largeur);
  }
}

}  // namespace ky::report
