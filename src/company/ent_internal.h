// Helpers shared by the company screens.
#pragma once

#include <string>

namespace ky::ent {

// The folder of company `code`: KyDec.DirFich (with its final separator) followed by the code.
// The code must be valid (KyEnt::CodeValide).
std::string DossierEnt(const std::string& code);

// Makes sure the current company's folder and its backup folder exist: the shell's
// CreatRepAppl when the shell object answers it, else the two folders made here.
void CreatRepAppl();

// Shows a message ("Information", "Probleme"...) through the shared message box, or through one
// made here before the shared objects exist.
void Dire(const std::string& type, const std::string& titre, const std::string& texte);
// The same, with the button that has the focus; the button chosen ("Ok" or "Annuler").
std::string Demande(const std::string& type, const std::string& titre, const std::string& texte,
                    const std::string& focus);

// Takes the in-use marker of `code` for this workstation (kept when already held) without giving
// up the company held until now, so that no other workstation takes `code` while its record or
// folder is being changed; false, after the in-use message, when another workstation holds it.
bool ReserveMarqueur(const std::string& code);
// Gives up the marker of `code` when this workstation holds it.
void LibereMarqueur(const std::string& code);
// True when this workstation holds the marker of `code`.
bool MarqueurTenu(const std::string& code);

// Once company `code` is held by this workstation: a backup restore into its folder, or a restore
// of the common files, that was cut off is undone, and the user told so (or told which files
// could not be put back).
void RepriseReconstruction(const std::string& code);

}  // namespace ky::ent
