// The copy of accounts from another company's chart into the current company's. The accounts are
// chosen with the range screen on the source's chart, whose files are then the ledger's current
// declarations; every write goes to the target through the handles kept of the target's files
// before the source was opened, never through the current declarations, so that the two
// companies' channels are never mixed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ledger/core/chart/cg_chart.h"

namespace ky {

class CgData;

// The target's chart files: the trees of the Pc, Pca, Pct, Pcm and Pcma indexes, the channels of
// the Pc and Pcm data files, and the company code.
struct PlanCible {
  std::int16_t nbaPc = 0, nbaPca = 0, nbaPct = 0, nbaPcm = 0, nbaPcma = 0;
  std::int16_t nfPc = 0, nfPcm = 0;
  std::string cp;
  // The handles of the files d has declared now (the current company's).
  static PlanCible De(const CgData& d, const std::string& cp);
};

// Copies into the target every account of the selection ListeBornages (made on the chart whose
// files d has declared: the source) that the target does not have yet: the source's record
// with empty totals, lettered flag "O", moved flag "N", no balance of the year before, and
// analytics or budget "N" when the target does not manage them. A copied title account gets its
// totals from the target's accounts under it. Affiche, when given, receives each account's line
// "Duplication de <number> <name>" (fields as stored) before it is written. Returns the numbers
// of the accounts copied (trimmed), in the order copied.
std::vector<std::string> CopiePlan(CgData& d, std::string ListeBornages, const PlanCible& cible,
                                   const EntPCSociete& societeCible,
                                   const std::function<void(const std::string&)>& Affiche = {});

// The menu program "DUPLICATION DU PLAN COMPTABLE AUTRE ENTREPRISE": the source company chosen in
// the companies' consultation list (KyDec.DllEnt, members ConsEnt and DeclareEntreprise), its
// password asked (member MotDePasseAutre: its own or the master password; not given, the source
// is chosen again and nothing of it is read), the ranges of its accounts, then the copy, between
// the notices of an updating program. The ledger's declarations are the source's when it ends: the
// next program declares its files again.
void DuPc(CgData& d, const EntPCSociete& societe = SocieteCg());

}  // namespace ky
