// The system parameters form ("Paramètre du Système K-Y"): the nine values of KYWin.dat edited in
// a terminal form on the entry surface, then the end of the application, so that the next run
// starts with the new values.
//
// Form (surface lines; the focus follows the screen: CE, RA, RF, Parcourir, TP, ExPolice, NPIAA,
// TAS, MGI, CAS, NAS, Enregistrement, Abandon):
//    1  Code Entreprise en Cours [CE]
//  3-4  Répertoire de l'Application, then [RA] on a line of its own (a long path fits whole)
//  6-7  Répertoire des Fichiers, then [RF]
//    8  [Recherche des KyWin.dat]           the file picker; RF becomes the chosen file's folder
//   10  Taille d'Affichage de la Police [TP]
//   11  LabTPI: the nominal size for the screen and the screen's size in pixels
//   13  ExPolice: "Système K-Y" as a sample of the size typed in TP (above 0, below 20)
//   15  Nombre de Pages Imprimante Avant Attente [NPIAA]  Temps d'attente en Secondes [TAS]
//   17  Marge Gauche en Impression pour Perforation en Centimètres [MGI]
//   19  Code et Nom de l'Application Spécifique [CAS] [NAS]
//   20  LabListeCodeKY: [QRT,WLM,COM,Vek]
//   22  [Enregistrement]  [Abandon]
// Keys: Enter or down arrow go to the next stop (Tab too on a button), up arrow to the one before,
// page up to the first; Enter or the space bar on a button presses it, Esc there abandons; F1
// saves from anywhere. The application directory must exist: a folder that does not is told and
// typed again, and nothing is saved with it. The cursor stands on the focused button. Leaving
// without saving (Abandon, or the window's close request) asks whether to save; the form then
// closes.
#pragma once

#include <cstdint>
#include <string>

namespace ky {

// The nine values as the form's text boxes hold them.
struct ParamTextes {
  std::string ra, rf, ce, tp, npiaa, tas, cas, nas, mgi;
};

// KyApplication.EntPar: the company released, the form, then KyAno.FinApplication (never
// returns, whether the form saved or not).
[[noreturn]] void EntPar();

// The form itself; returns when it closes, true when the values were written.
bool FeuilleParametre();

// ---- The form's rules, without a screen ---------------------------------------------------------
// DirProg & "Fich/KYWin.dat".
std::string CheminParSyst();
// The values of the file as the form shows them: numbers with "," as decimal separator.
ParamTextes LitParSyst();
// EnrParSyst: the nine texts converted and written; raises KyError when the file cannot be written.
void EnrParSyst(const ParamTextes& t);
// The number at the start of a text ("," or "." as decimal point; 0 when there is none), as a
// Single, and as a Long (nearest whole number, a half going to the even neighbour).
float NombreSingle(const std::string& text);
std::int32_t NombreLong(const std::string& text);
// A number as the form shows it: shortest form, "," as decimal separator.
std::string TexteNombre(float value);
// The name of a specific application whose code is typed (without case), else `nas` unchanged.
std::string NomAplSpecif(const std::string& cas, const std::string& nas);
// The files directory as the form keeps it: a final separator added when missing.
std::string AvecSeparateurFinal(const std::string& rf);
// The sample's size for a text typed in TP: the number when it is above 0 and below 20.
bool TaillePoliceValide(const std::string& tp, float& size);

inline constexpr const char* kCodesAplSpecif = "[QRT,WLM,COM,Vek]";
inline constexpr const char* kNomsAplSpecif = "[Gravelot,Dubrec,Commun,Quorvane]";

}  // namespace ky
