// The manual lettering of a loaded table, without its screen: the totals of the list, the marks
// typed in its lettering column ("+" letter together, "*" part of the balance, "/" partial,
// "-" out of its group, blank: no mark), the settling of the "+" and "*" marks and the keys that
// act on the whole table. The list screen shows what this keeps and calls it cell by cell.
#pragma once

#include <cstdint>
#include <string>

#include "ledger/lettering/lettering.h"

namespace ky {

struct ListeLettrage {
  // Totals in whole cents, debit positive.
  std::int64_t TotSoldeLet = 0;  // SoldePartiel and every movement of the table
  std::int64_t TotNonLet = 0;    // movements neither lettered nor partially lettered
  std::int64_t TotPartiel = 0;   // SoldePartiel and the partial movements not lettered
  std::int64_t TotPlus = 0;      // lines marked "+"
  std::int64_t TotJustif = 0;    // lines marked "*"
  bool VoirLettres = true;       // lettered and partial lines are shown
  bool ModifManuelle = false;    // a mark, an unlettering or a partial lettering changed the table
  bool ModifAuto = false;        // an automatic lettering run from the list changed it
  std::string CodeAvant;         // the code of the current cell before it was edited
  MethodesLettrage methodes;     // the account's methods, for F4 and the justification
};

// The list's state, once per process beside TabLet().
ListeLettrage& EtatListe();

// Opening of the list: flags cleared, key list emptied, lettered lines shown.
void OuvreListe(TableLettrage& t, ListeLettrage& l);
// (Re)building: totals from the table and SoldePartiel; every "+" and "*" mark dropped.
void TotauxListe(TableLettrage& t, ListeLettrage& l);

// What a mark typed on element I does. Returns false when the value is refused (not a mark,
// or "-" on a line that is not lettered): the cell is to be typed again, nothing changed.
// Typed is the value right-trimmed; CodeAvant (in l) is what the cell showed.
bool MarqueLigne(TableLettrage& t, ListeLettrage& l, std::int32_t I, const std::string& Typed);

// Every element lettered on the date of element I loses its lettering; with Mark "-" the others
// are marked "+".
void DelettreLigne(TableLettrage& t, ListeLettrage& l, const std::string& Mark, std::int32_t I);
void AnnulePartiel(TableLettrage& t, ListeLettrage& l, std::int32_t I);
void RetirePlus(TableLettrage& t, ListeLettrage& l, std::int32_t I);
void RetireJustif(TableLettrage& t, ListeLettrage& l, std::int32_t I);

// The "+" lines lettered together when their total is zero, with the date of the last of them.
// True when it lettered.
bool LetPlus(TableLettrage& t, ListeLettrage& l);
// When the "*" lines add up to the balance less the partial total, the automatic lettering
// runs on every other movement; the marks go. True when it ran.
bool LetJustif(TableLettrage& t, ListeLettrage& l, const SuiviLettrage& suivi = {});
// F4: the automatic lettering on the whole table.
void LetAutoListe(TableLettrage& t, ListeLettrage& l, const SuiviLettrage& suivi = {});
// F9: every movement not lettered and not marked becomes partially lettered on its own date.
void ToutPartiel(TableLettrage& t, ListeLettrage& l);

// The two totals lines under the list: [0] "Lettrés … - Justifications … => Différence …" and
// [1] "Let Partiel … + Non Let Partiel … = Solde …"; each empty when it has nothing to say.
std::string LigneMarques(const ListeLettrage& l, const TableLettrage& t);
std::string LignePartiel(const ListeLettrage& l);

}  // namespace ky
