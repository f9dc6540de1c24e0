// Procedures of the chart of accounts that work without a screen of their own: the deletion of
// an account with what hangs on it, the rebuild of a title account's totals, the totals line of
// an account and the lettering-option rule. They work on the ledger's data layer (CgData) of the
// current company; the ledger's public class forwards its members to them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ky {

class CgData;

// Deletes account E of the chart (its record has just been read into the Pc buffers; it is
// read again here, and a number that is not a live account of the Pc index is refused with a
// KyError before anything changes). Goes with it: for a title account its monthly totals, the
// lines of its analytic distribution key and, unless GarderLies (the chart screen's rewrite of
// a changed account), its budgets and addresses. Movements, past years' totals, comment,
// tariffs and fee-call marks stay. Each record leaves with its keys, secondary keys first, the
// record itself last.
void SupPc(CgData& d, std::int32_t E, bool GarderLies);

// One range of a selection (an element of ListeBornages, as the range screen gives it): its
// bounds as typed, its order ("C" numbers, "A" alphabetical, "T" titles only) and the record
// numbers of its accounts in that order.
struct BornageSelection {
  std::string debut, fin, ordre;
  std::vector<std::int32_t> comptes;
};
// The ranges of a selection, in its order; a program that does something at each range, or
// stops on the way, walks them.
std::vector<BornageSelection> BornagesSelection(std::string ListeBornages);

// Each account of a range selection still on file, in the selection's order: its record read
// into the Pc buffers, then `compte` called with its record number.
void ParcourtSelection(CgData& d, std::string ListeBornages,
                       const std::function<void(std::int32_t E)>& compte);

// Rebuilds the totals of the title account NumTitre, record E of the chart on channel NFPc,
// when CptTitre is "O": its debit, credit and balance are those of the moved non-title accounts
// whose number begins with its own (index Pct, tree NBaPct), its moved flag "O" when one of them
// was moved, and their monthly totals (channel NFPcm, trees NBaPcm and NBaPcma) are added into
// the title's, created as needed. The channels and trees are those of the current company or
// of another one (a copied chart): they are used as given, and the data layer's own channels
// are left as they are. A record E that is not the title's is refused before anything changes.
void CalCumulTitre(CgData& d, std::int32_t E, std::int16_t NBaPct, std::int16_t NFPc,
                   std::int16_t NBaPcm, std::int16_t NFPcm, std::int16_t NBaPcma,
                   const std::string& NumTitre, const std::string& CptTitre);

// Shows under text line L the totals of the account held in the Pc buffers ("Cumul : Débit …
// Crédit … - Solde … <sense>"), or "Aucun Mouvement sur ce Compte"; true when it was moved.
bool AffCumulCpt(CgData& d, std::int32_t L);
// The text AffCumulCpt shows for the account in the Pc buffers.
std::string LigneCumulCpt(const CgData& d);

// ---- Account choice lists -------------------------------------------------------------------
// The rows of the accounts whose number (Mode "N") or name (Mode "A") begins with Racine
// without its trailing blanks, in key order, limited to the accounts admitted by the bounds list
// Bornes ("[]" for all): [number, name, town, title, lettering, moved, analytics, budget,
// closing detail, sense], the town being the first 20 characters of the fourth line of the
// account's first address.
std::string LignesCptRacine(CgData& d, const std::string& Mode, const std::string& Racine,
                            const std::string& Bornes);
// The rows [number, name, line] of the addresses that hold Texte (case-sensitive) in one of
// their seven address lines, in address-key order, one per matching address of an existing
// account admitted by Bornes; the line is the first that holds it.
std::string LignesCptAdr(CgData& d, const std::string& Texte, const std::string& Bornes);
// Racine in: a root; out: the account chosen (as stored), "" when none. One row is taken at once;
// two or more are shown as a list.
void ChoixCptRacine(CgData& d, const std::string& Mode, std::string& Racine,
                    const std::string& Bornes);
// Texte in: the text to find in the addresses; out: the account chosen, "" when none. The rows
// are always shown as a list, even a single one.
void ChoixCptAdr(CgData& d, std::string& Texte, const std::string& Bornes);

// ---- Account-number entry -------------------------------------------------------------------
// Asks for an account number in field I of the current screen (the field mode), or, when I is
// empty, looks up the value NCpt with the key TR that a grid gives (the mode without a field).
// The user may type a number, the start of a number or of a name, and ask for the root list
// (F7), the address search (F8), the chart screen (F5) or the consultation (F3, when
// AutoriseF3). NCpt returns an existing account number; or, in the field mode, the value as
// typed when the field was left upwards (Up, Page Up: TR tells) or emptied; or "" in the mode
// without a field when no account was found or chosen. Choisi tells whether a list or a screen
// was opened; NomTrouve receives the account's name field when the call ends on an account,
// whose record is then the one last read into the Pc buffers. TitreAccepte False (mode without
// a field) turns a title account into the list of the accounts under it.
void SaiPC(CgData& d, const std::string& I, std::string& NCpt, bool AutoriseF3, std::int16_t& TR,
           const std::string& AideSup, bool TitreAccepte, bool& Choisi, std::string& NomTrouve);

// An account's own lettering option when set, else the company's, else "O".
std::string OptionLetCpt(const std::string& Propre, const std::string& Societe);

}  // namespace ky
