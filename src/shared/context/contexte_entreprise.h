// The company a procedure works for, given to it by the screen program that calls it: that
// program reads the shared context once and passes this value down, so that the procedures below
// it depend only on their arguments and can be run on any company folder.
#pragma once

#include <string>

#include "platform/records/RecordFileService.h"

namespace ky {

struct ContexteEntreprise {
  std::string dossierDonnees;  // root of the data files, ending with a separator
  std::string dossier;         // the company's folder, ending with a separator
  std::string code;            // the company's code
  std::string debutExercice;   // DD/MM/YYYY: start, end and blocking date of the exercise
  std::string finExercice;
  std::string clotureExercice;
};

// The company taken by this workstation, as the shared context holds it now.
ContexteEntreprise ContexteEntrepriseCourant();

// The folders of the record files as the shared context holds them now: its system folder, its
// data folder and the company taken. A screen program gives them to the record-file service it
// declares the company's files with; the shell's shared service reads them at each declaration.
DossiersFichiers DossiersFichiersCourants();

}  // namespace ky
