// The lettering screens: the automatic lettering program (LetAutoCpt), the manual lettering
// program (LetMan) and its list (ChoixLettrage, with the callbacks the choice list calls by name
// on the ledger's public class), and the immediate lettering of the journal entry with its
// offer of the manual list. The rules live in the lettering library; these show them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ledger/lettering/lettering.h"
#include "platform/base/object.h"

namespace ky {

class CgData;

// The menu program "LETTRAGE AUTOMATIQUE": the range screen (F10 on it also letters again the
// accounts already up to date), then each account lettered with its lines shown.
void LetAutoCpt(CgData& d);

// The menu program (Cpt empty: proposes the accounts to letter one after the other until the
// user leaves) and the journal entry's F10 (Cpt: that account, once).
void LetMan(CgData& d, std::string& Cpt);

// The manual lettering list on the loaded TabLet() of the account in the Pc buffers; Modifie:
// the table changed and the list was not abandoned.
void ChoixLettrage(CgData& d, double SoldePartiel, bool& Modifie);

// The choice list's callbacks: the legend under the list, before and after a cell.
void LetManInit();
void LetManAv(std::int32_t N, std::string& M);
// M: the value typed in, what the cell is to show out.
void LetManAp(std::int32_t N, std::string& M, std::int16_t& TR);

// Adds ProcLetManInit, ProcLetManAv (N, M, TR) and ProcLetManAp (N, M, TR, DLA) to a public
// class's members; M and TR are given back through the arguments.
void AddLettrageMembers(MemberTable& m);

// The automatic lettering of the loaded table with each method and each movement lettered shown
// on a surface of 25 lines titled with the account of the Pc buffers.
ResultatLetAuto LetAutoEcran(CgData& d, TableLettrage& t, std::int32_t NoEnrCour,
                             const std::vector<std::int32_t>& Exclus);

// The immediate lettering of the journal entry, after movement NoEnrMvt was posted on account
// NCM in a column whose COLETTRABLE is Colettrable: the screen saved, the account lettered
// automatically and written back; when the movement stayed open, the question "Le Mouvement n'a
// pas été lettré - Désirez-vous passer en Lettrage Manuel" (default no) and on yes the manual
// list, written back when it changed something; the table released, the screen restored. Returns
// whether the posted movement ended lettered.
bool LettrageApresMouvement(CgData& d, const std::string& NCM, const std::string& Colettrable,
                            std::int32_t NoEnrMvt);

}  // namespace ky
