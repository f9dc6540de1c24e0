// The terminal file picker: a choice list of a folder's parent, its sub-folders and its files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ky {

// ---- File picker
// --------------------------------------------------------------------------------- A list of the
// folder Rep: its parent, its sub-folders, then its files matching the mask of the filter
// ("Sauvegardes|*.Zip"; several masks separated by ";"), or Nom when Nom holds a wildcard, compared
// without case. A folder line opens that folder; a file line gives its full path when the file
// exists (the path as it is on disk); leaving the list gives "". Nom, when it names a file of the
// folder, is the line proposed. With a root folder the list never leaves it: the root has no
// parent line, and links to folders are not shown.
std::string ExplorateurFichier(const std::string& Filtre, const std::string& Rep,
                               const std::string& Nom, const std::string& Racine = {});

struct LigneExplorateur {
  std::string nom;  // "..", a sub-folder or a file name, in the system's text
  bool dossier = false;
  std::string date;         // DD/MM/YYYY of the last change
  std::int64_t taille = 0;  // bytes (files)
  std::string disque;       // the name as it is written on disk
};
// The lines the picker shows for a folder and a mask, in that order.
std::vector<LigneExplorateur> LignesExplorateur(const std::string& rep, const std::string& masque,
                                                const std::string& racine = {});

// Replacing the terminal list (tests, other front ends).
using Explorateur = std::function<std::string(const std::string& filtre, const std::string& rep,
                                              const std::string& nom)>;
void SetExplorateur(Explorateur picker);  // empty: the terminal list

}  // namespace ky
