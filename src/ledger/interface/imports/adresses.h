// The address file that the commercial-management application exports, AdrGc.Dat, loaded into the
// account addresses of the current company: for each line, address 1 of the account replaced, the
// account's name in the chart taken from the line and, when asked, the missing account created.
// Nothing is posted and the file itself is only read.
//
// A line holds fixed columns (from 1, width), 266 bytes in all:
//   1,10 account   11,40 company name   51,40 91,40 131,40 address lines 1-3
//   171,36 address line 4   207,30 address line 5   237,30 the account's name
// Each text is cut to its place in the address record (30 characters); a short line reads as
// blanks beyond its end. Example (columns shortened): "411DUPONT DUPONT SA ... 12 RUE HAUTE ..."
// gives the address "411DUPONT " "1    " of company name "DUPONT SA".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/interface/integration/cg_integration.h"
#include "shared/context/contexte_entreprise.h"

namespace ky {

class CgData;

// One line of the file, cut to the fields it fills.
struct LigneAdresse {
  std::int32_t ligne = 0;             // its line in the file, from 1
  std::string compte;                 // 10 characters, as read (blanks beyond a short line)
  std::string raisonSociale;          // 30
  std::array<std::string, 5> lignes;  // address lines 1-5, 30 each
  std::string nom;                    // 30, as read
  bool nomPresent = false;            // the name holds something other than blanks
};

struct LectureAdresses {
  bool utf8 = false;        // read as UTF-8 (else as CP1252)
  std::int32_t lignes = 0;  // lines of the file
  std::int32_t adresses = 0;
  // Faults that refuse the file (a control character, a byte that is no character): the first
  // kErreursGardees, in line order; every one counted.
  std::vector<IntegErreur> erreurs;
  std::int32_t nbErreurs = 0;
  // Lines passed over without refusing the file (no account number).
  std::vector<IntegErreur> ignorees;
  std::int32_t nbIgnorees = 0;
  bool Acceptee() const { return nbErreurs == 0; }
};

// Reads the text of the file: UTF-8 when all of it reads so, else CP1252 as the application
// writes it. A blank line is passed over; a line without an account number is set aside (told,
// not imported); a line holding a control character or, in UTF-8, a byte that is no character is
// a fault. `adresse`, when given, receives every line to import in file order, for a file with
// faults too: a caller changes nothing until the whole reading is clean.
LectureAdresses LitAdressesTexte(std::string_view contenu,
                                 const std::function<void(const LigneAdresse&)>& adresse = {});

struct AdressesResultat {
  enum Etat {
    Faite,       // every line imported
    Refusee,     // the file has faults: nothing changed
    Impossible,  // no file: nothing changed
    Abandonnee,  // the user left the question: nothing changed
  } etat = Impossible;
  LectureAdresses lecture;
  std::int32_t creees = 0, recreees = 0;  // addresses 1 written anew, replaced
  std::int32_t renommes = 0;              // accounts whose name changed
  std::int32_t comptesCrees = 0;
  std::string message, detail;  // what the user is told at the end
};

// The company folder's "<code>AdrGc.Dat", found in any case.
std::string CheminAdrGc(const ContexteEntreprise& e);

// The whole import of the file at `chemin` (read and checked whole first), `creation` creating
// the accounts the chart lacks. Runs inside the caller's start and end notices of an updating
// program. The progress goes to the ledger's display (lines 12, 13 and 16). `question`, when
// given, is asked once the file is found sound and before anything changes: it may change
// `creation`, and false leaves the run.
AdressesResultat ImporteAdresses(CgData& d, const std::string& chemin, bool creation,
                                 const std::function<bool(bool& creation)>& question = {});

// The menu program IntAdr·: the file read, the question of the creations, the import, the end.
void IntAdr(CgData& d);

}  // namespace ky
