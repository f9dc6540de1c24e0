// The screens of the bank statements: the banks' parameters (PIB), their keyword rules
// (EntEIB), the run that reads a statement and shows it as a grid in which each operation gets
// its counterpart account (IB), and the grid's procedures that the choice list calls by name.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/object.h"

namespace ky {

class CgData;

// ---- Bank parameters ----------------------------------------------------------------------------

// The screen "Paramètres des Intégrations Bancaires": one record per bank code, created, changed
// or deleted, until the code is left empty or upwards. Runs between the notices of an updating
// program.
void PIB(CgData& d);
// The list of the banks; the code chosen (6 characters) or "".
std::string ChoixIB(CgData& d);
// The list of the letters A to Z; the position of the letter chosen ("1" to "26") or "".
std::string ChoixNoAlphabet();
// A column-number field I of the current screen: F8 chooses a spreadsheet letter; a number that
// is not whole, or 0 unless ZeroPermis, is asked again. Up, Page Up and F1 return at once.
void SaiColBQ(const std::string& I, std::string& C, std::int16_t& TR, bool ZeroPermis);

// ---- Keyword rules ------------------------------------------------------------------------------

// The screen "Saisie des Mots Clés": the rules of CodeBanque, the keyword Mot proposed on each
// fresh screen; CodeBanque receives the bank code of each rule saved. Runs between the notices
// of an updating program.
void EntEIB(CgData& d, std::string& CodeBanque, const std::string& Mot);
// The list of a bank's rules; the order number chosen (4 characters) or "".
std::string ChoixEIB(CgData& d, const std::string& CodeBanque);

// ---- The run ------------------------------------------------------------------------------------

// IB·: a bank chosen, its statement read (or the table left by an earlier run taken up), the
// grid, then the entries written into the interface buffer and integrated.
void IntegBanque(CgData& d);

// The grid's procedures, ProcIBInit, ProcIBAv and ProcIBAp, as members of the ledger.
void AddBanqueMembers(MemberTable& m);

}  // namespace ky
