// The amount search (RechMvtJournaux): every movement of every journal whose stored amount
// equals a given amount, found by one walk over the movements, the account of the line chosen
// returned. Journal entry and the bank statement open it.
#pragma once

#include <string>

namespace ky {

class CgData;

// The lines of the list of the movements of every journal whose stored amount equals the
// number `montant` (at 2 decimals), as a bracket list of rows of eleven elements; "[]" when the
// text is no positive number or nothing matches.
std::string LignesRechMontant(CgData& d, const std::string& montant);
// The program: the list shown; `compte` receives the account of the line chosen, "" when none.
void RechMvtJournaux(CgData& d, const std::string& montant, std::string& compte);

}  // namespace ky
