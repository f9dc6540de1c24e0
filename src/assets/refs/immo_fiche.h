// The record screen loop of the register's reference files and its closing print. A screen
// gives its file, index, texts and what it does at each step; the loop does the rest:
//
//   the screen drawn (title, fields, the deletion hint under the key), the record saved last
//   on the bottom line; the key asked (up or page up ask it again, an empty key ends the entry
//   and prints the file); the record found shown with "MODIFICATION" ("SUPPRESSION" after F6,
//   then a yes/no answer: yes ended with Enter deletes), a new one with "Création"; the other
//   fields (up goes back a field, page up to the key, F1 saves at once); the save replaces the
//   record where it is (a modified record keeps its number) and starts a fresh screen.
//
// Every change runs inside the notices of an updating program; the print comes after them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "assets/core/ImmoLayout.h"

namespace ky {

class ImmoData;
class KyImp;

namespace immo {

// How the other fields ended: save, back to the key, or abandoned (the program ends).
enum class Suite { Enregistre, Cle, Fin };

// How the key fields ended: a key to look up (its ending key in `tr`), the end of the entry
// (print), or abandoned.
enum class FinCle { Cle, Fin, Abandon };

struct EcranFiche {
  ImmoFile fichier{};
  ImmoIndex arbre{};
  std::string titre;        // the screen's title
  std::string champs;       // its field list
  std::string champMarque;  // the field of the deletion hint and of the marker
  // The room, in columns, that a text shown right of field `champTexte`'s value takes at most
  // (an account's name): the screen is laid out with it from the start, so that such a text
  // never widens the screen and moves it sideways under the user's eyes.
  std::string champTexte;
  std::int16_t largeurTexte = 0;
  std::string titreEdition;
  std::string cadre;  // the print's frame list

  // Once, when the program starts: the entry values that carry over from record to record.
  std::function<void()> debutProgramme;
  // For every record: the entry values that start empty.
  std::function<void()> debutFiche;
  // The key fields: `cle` receives the key of the record to look up and `tr` the key that ended
  // the last of them.
  std::function<FinCle(std::string& cle, std::int16_t& tr)> cles;
  // The record found (in the field variables): its values into the entry values, shown.
  std::function<void(ImmoData&)> montre;
  // The text after "Enregistrement Précédent " for the record saved last (in the variables).
  std::function<std::string(const ImmoData&)> precedent;
  // The other fields.
  std::function<Suite()> autres;
  // The entry values into the field variables, for the save.
  std::function<void(ImmoData&)> remplit;
  // Why the record found may not be deleted ("" when it may).
  std::function<std::string(ImmoData&)> refusSuppression;
  // One record of the print (in the field variables): its columns and framed lines. Returns
  // false when the print is abandoned.
  std::function<bool(ImmoData&, KyImp&)> ligne;
};

void BoucleFiches(ImmoData& d, const EcranFiche& e);
// The print of every record of the file in key order; no report at all for an empty file.
void EditionFiches(ImmoData& d, const EcranFiche& e);

}  // namespace immo
}  // namespace ky
