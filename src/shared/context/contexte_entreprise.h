// The company a procedure works for, given to it by the screen program that calls it: that
// program reads the shared context once and passes this value down, so that the procedures below
// it depend only on their arguments and can be run on any company folder.
#pragma once

#include <string>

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

}  // namespace ky
