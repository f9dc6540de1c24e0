// What the field steps of the movement entry share: the records they read again into the
// buffers and the way a key that reached a skipped field moves on.
#pragma once

#include <cstdint>
#include <string>

#include "ledger/entry/journal/journal_fields.h"

namespace ky {
namespace champs {

// The account read into the Pc buffers; false when it is not in the chart.
bool LitCompte(CgData& d, const std::string& compte);
// The journal of the entry into the Ja buffers, the column of the movement into the Jac buffers.
bool LitJournal(SaisieMvt& m);
bool LitColonne(SaisieMvt& m);
// The document nature of the movement into the DOCG buffers (none: its sense "L").
void LitNature(SaisieMvt& m);
// Where a key that arrived at a skipped field leads: up, page up, or on.
Etape Passe(SaisieMvt& m, Etape haut, Etape suite);

}  // namespace champs

// The steps, one file each.
Etape ChampCompte(SaisieMvt& m);
Etape ChampDate(SaisieMvt& m);
Etape ChampNature(SaisieMvt& m);
Etape ChampEcheance(SaisieMvt& m);
Etape ChampLibelles(SaisieMvt& m);
Etape ChampPiece(SaisieMvt& m, int k);
Etape ChampSens(SaisieMvt& m);
Etape ChampMontant(SaisieMvt& m);

}  // namespace ky
