// Lettering: the matching of the movements of one account that settle each other (an invoice
// and its payments). A lettering group is every movement of an account that carries the same
// lettering date (Ecrit 29:3); a partially lettered movement carries a partial date (90:3) and is
// set aside until that mark goes.
//
// Here, without any screen: the lettering table of one account and its state (LetLect loads it,
// EcrLettrage writes it back), the lettering codes, the automatic lettering by its five methods
// (LetAuto), the lettering of the accounts of a selection (LetAutoComptes) and the immediate
// lettering after a posted movement (LettrageImmediat). Lettering only ever changes the two
// lettering dates of movements and the "lettering up to date" flag of the account (Pc 53): no
// amount and no total.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ky {

class CgData;

// One movement of the table.
struct EltLet {
  std::int32_t NOENRL = 0;    // record number in Ecrit
  std::int32_t DATL = 0;      // day number of the movement date
  std::int32_t DATEVL = 0;    // day number of the due or value date, 0 when none
  std::string NOPL;           // first piece number, 15 characters
  std::string SENSL;          // "D" or "C"
  double MTL = 0;             // amount in the company currency, rounded to 2 decimals
  std::int32_t DATLETL = 0;   // lettering day number, 0 = not lettered
  std::int32_t DATLETPL = 0;  // partial-lettering day number, 0 = none
  std::int32_t NOLIGL = 0;    // line of the manual-lettering list, 0 when not shown
  // The amount in whole cents, signed by its sense (debit positive), as every total adds it.
  std::int64_t Signe() const;
};

// The codes of lettering dates: a date gets the next code the first time it is met, and keeps
// it while the same key list is used.
class CodesLettrage {
 public:
  // The code of lettering day D, D added to the list when new.
  std::string Code(std::int32_t D);
  void Vide();
  std::size_t Taille() const { return ordre_.size(); }

 private:
  std::vector<std::int32_t> ordre_;
  std::unordered_map<std::int32_t, std::int64_t> position_;
};

// n (from 1) in base 26 with the digits "@" (0), "A" (1) ... "Y" (25): 1 "A", 26 "A@", 27 "AA".
std::string CodeRangLettrage(std::int64_t n);

// The lettering code of day D with respect to the key list L (bracket list of day numbers as
// decimal texts), D appended to L when it is not there yet.
void CodeLettrage(std::int32_t D, std::string& L, std::string& C);

// The lettering table of one account and the state kept beside it. Indices are those of the
// table, from 1.
struct TableLettrage {
  std::vector<EltLet> elements;           // element I is elements[I - 1]
  std::string compte;                     // the account lettered (Pc NCPC, 10 characters)
  std::int32_t noEnrPc = 0;               // its record in Pc
  double SoldePartiel = 0;                // partially lettered movements of the period left out
  CodesLettrage ListeCodesLet;            // codes given while the manual list is open
  std::vector<std::int32_t> ListePlus;    // indices marked "+", in the order marked
  std::vector<std::int32_t> ListeJustif;  // indices marked "*", in the order marked
  // The lettering date each element had on the disk when it was loaded (before AnuLet).
  std::vector<std::int32_t> lettrageLu;
  // The movements of the period lettered on the disk but not loaded (without ModLet): before
  // which element each comes in the account's order (from 1; NbLet() + 1 after the last) and
  // its lettering date, so that the codes count their groups where they stand.
  std::vector<std::pair<std::int32_t, std::int32_t>> lettresNonChargees;

  std::int32_t NbLet() const { return static_cast<std::int32_t>(elements.size()); }
  EltLet& operator[](std::int32_t i) { return elements[static_cast<std::size_t>(i - 1)]; }
  const EltLet& operator[](std::int32_t i) const {
    return elements[static_cast<std::size_t>(i - 1)];
  }
  bool DansPlus(std::int32_t i) const;
  bool DansJustif(std::int32_t i) const;
  // Empties the table and its state (the account stays named).
  void Vide();
};

// The process-wide table: one account is lettered at a time.
TableLettrage& TabLet();

// Loads the movements of the account held in the Pc buffers (NCPC) whose date lies between
// DateDeb and DateFin (0: the account's first or last movement date, given back). Movements
// lettered on a date outside the period, or partially lettered outside it, are left out;
// lettered inside the period only with ModLet (then with AnuLet as not lettered); partially
// lettered inside the period are left out and added to SoldePartiel without ModLet, loaded with
// it (with AnuLet as not partial). Detail lines of centralised columns are never loaded. An
// account without movements records "Pas d'Ecriture sur <account>" (tag "LETLECT") for each
// bound looked up; its bounds stay 0 and its table empty.
void LetLect(CgData& d, TableLettrage& t, bool ModLet, bool AnuLet, std::int32_t& DateDeb,
             std::int32_t& DateFin);
// The date of the account's first (or last) movement, from the account index Ecrcpt; 0 when it
// has none.
std::int32_t DateMouvement(CgData& d, const std::string& ncpc, bool derniere);

// Writes the lettering of every element back into its movement (29:3 the lettering date or
// blanks; 90:3 the partial date while the movement is not lettered), then marks the account's
// lettering up to date (Pc 53 "O"). Only records whose bytes change are written. A group that
// lost a member here (its lettering date removed or changed) is unlettered on every movement
// of the account, also those that were not loaded, so that no group is left out of balance.
void EcrLettrage(CgData& d, TableLettrage& t);

// The codes given again to the groups in the order of their first movement in the account (the
// elements and the lettered movements left out of the table), as the account's consultation and
// the general ledger give them: a group lettered while the list is open takes its place among
// the others.
void RenumeroteCodes(TableLettrage& t);

// The code shown for element I in the lettering column: its lettering code, else "/" when
// partially lettered, else ""; "+" when marked "+", then "*" when marked "*".
std::string CodeAffLet(TableLettrage& t, std::int32_t I);

// ---- Automatic lettering ---------------------------------------------------------------------

// The five methods switched on, and the sense the identical-amounts method starts from.
struct MethodesLettrage {
  bool piece = true;        // "Lettrage Par No de Pièces"
  bool echVal = true;       // "Lettrage Par Date Echéance/Valeur"
  bool soldeNul = true;     // "Lettrage Par Solde Nul"
  bool mtIdent = true;      // "Lettrage Par Rapprochement de Montant Identique"
  bool mtEgalSolde = true;  // "Par Recherche de Mt Egal à un Solde"
  std::string sensOppose = "C";
};

// The account's own switch when not blank, else the company's, else on.
bool OptionLet(const std::string& compte, const std::string& societe);
// "C" when the usual sense is "L", else the opposite of it ("C" for "D", "D" otherwise).
std::string SensOppose(const std::string& SENSCPT);
// The methods of the account in the Pc buffers with the company's switches of the Parcg
// buffers.
MethodesLettrage MethodesDuCompte(const CgData& d);

// What the automatic lettering shows as it goes: each method's title when it starts, and each
// movement lettered (its index, its lettering date already set).
struct SuiviLettrage {
  std::function<void(const std::string& titre)> methode;
  std::function<void(const TableLettrage& t, std::int32_t j)> lettre;
};

struct ResultatLetAuto {
  bool Lettre = false;         // at least one movement was lettered
  bool MvtCourLettre = false;  // the movement of record NoEnrCour was lettered
};

// Letters the free movements of the table (not excluded, neither lettered nor partially
// lettered) by the methods switched on: piece numbers, then due or value dates, zero balance,
// identical amounts and an amount equal to a balance in the first pass; then passes of the
// zero balance and of the amount equal to a balance while a pass letters something. A group
// takes the date of its latest member. Only the lettering dates of the table change.
// Exclus: indices left out. Each method works from sums in whole cents and hash tables, so a
// pass costs about n log n rather than n².
ResultatLetAuto LetAuto(TableLettrage& t, const MethodesLettrage& m, std::int32_t NoEnrCour,
                        const std::vector<std::int32_t>& Exclus, const SuiviLettrage& suivi = {});

// Letters automatically every letterable, non-title account of a selection of ranges (the
// result of the range screen: its fourth items are the accounts' Pc record numbers as
// reduced-number codes), skipping accounts whose lettering is up to date unless Refaire. Each
// account processed is marked up to date, lettered or not. Runs inside the start and end
// notices of an updating program. Compte is told each account before it is lettered.
// Returns the number of accounts processed.
std::int32_t LetAutoComptes(CgData& d, std::string ListeBornages, bool Refaire,
                            const SuiviLettrage& suivi = {},
                            const std::function<void(const std::string& ncpc)>& compte = {});

// ---- Immediate lettering after a posted movement -----------------------------------------------

struct ResultatImmediat {
  bool fait = false;       // the column and the account are letterable: lettering ran
  bool mvtLettre = false;  // the posted movement is now lettered
};

// The lettering that follows the posting of movement NoEnrMvt on account NCM in a column whose
// COLETTRABLE is Colettrable: when the column and the account are letterable, the whole account
// is loaded into TabLet(), lettered automatically and written back when something changed. The
// table is left loaded, so that the caller can offer the manual lettering list on it when the
// movement stayed open; the caller then empties it (TabLet().Vide()). The Pc buffers hold the
// account on return when it exists.
ResultatImmediat LettrageImmediat(CgData& d, const std::string& NCM, const std::string& Colettrable,
                                  std::int32_t NoEnrMvt, const SuiviLettrage& suivi = {});

}  // namespace ky
