// Helpers shared by the company screens.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ky::ent {

// The folder of company `code`: KyDec.DirFich (with its final separator) followed by the code.
// The code must be valid (KyEnt::CodeValide).
std::string DossierEnt(const std::string& code);

// True when the folder of company `code` holds a file (in it or below it): what a company once
// created on that code left there.
bool DossierAvecFichiers(const std::string& code);
// Moves the folder of company `code` aside, to a new folder of the data folder named after the
// code, "Ancien" and the date and time ("01-Ancien-20261214-140312"), and returns its path; the
// code's folder then no longer exists. Raises KyError when the folder cannot be moved.
std::string MetDossierDeCote(const std::string& code);

// Makes sure the current company's folder and its backup folder exist: the shell's
// CreatRepAppl when the shell object answers it, else the two folders made here.
void CreatRepAppl();

// Shows a message ("Information", "Probleme"...) through the shared message box, or through one
// made here before the shared objects exist. Returns the answer ("Ok" or "Annuler").
std::string Dire(const std::string& type, const std::string& titre, const std::string& texte);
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
// Once company `code` is held by this workstation: a flush of an update of its files (or of the
// common files) cut short is finished from its journal, or dropped (the user told why), before
// anything reads, copies or replaces them. False, after a "Probleme" message, when the journal
// is refused (it names a file outside its folder, or is no regular file): nothing was written.
bool RepriseMiseAJour(const std::string& code);

// Once company `code` is held by this workstation: a backup restore into its folder, or a restore
// of the common files, that was cut off is undone, and the user told so (or told which files
// could not be put back).
void RepriseReconstruction(const std::string& code);

// Once company `code` is held: when an update of its files was cut short (its rebuild mark is on
// the disk), the user is told that its indexes must be rebuilt and offered the rebuild, which
// then runs as the next program.
void ProposeReconsIndex(const std::string& code);

// The folder a copy onto company `code` is built in, beside the company's own folder.
std::string ChantierCopie(const std::string& code);
// For tests: called at each step of a company copy ("preparation", "copie", "renommage",
// "parametres", "synchro", "echange", "nettoyage") with the file concerned, if any; throwing
// stops the copy there, as a failure would. Empty: nothing.
void SetCopieHook(std::function<void(std::string_view etape, const std::string& fichier)> hook);

}  // namespace ky::ent
