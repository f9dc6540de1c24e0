// The life of a report: the outputs chosen, the one in progress, whether the report is open.
#pragma once

#include <string>

namespace ky::report {

struct ImpState {
  std::string OrientationEdt = "Portrait";  // "Paysage" or "Portrait"
  std::string ModesDemandes;   // outputs chosen last ("[Imprimante,Ecran]"); lives for the run
  std::string ModesRestants;   // outputs still to produce for the open report
  std::string ModeEdtCourant;  // "Imprimante" or "Ecran"
  bool EdtFermee = true;
  bool Ouverte = false;        // between OuvEdt and EdtFin: the main window is taken
  bool FenetreSauvee = false;  // the open report saved the program's window (a screen existed)
  bool Annulee = false;        // the open report's choice was cancelled: nothing is output
  double HauteurSurface = -1;  // the drawing surface's height before the report (-1: none)
};
ImpState& Imp();

// Starts one output ("Imprimante" or "Ecran") of the open report.
void InitSortie(const std::string& Mode);

// Forgets every report state of the run (tests).
void ResetReports();

}  // namespace ky::report
