// The statement's table posted: its entries written into the interface buffer and integrated at
// once, the table kept in the resume file until the integration has posted it, and the state a
// run cut short leaves told at the next start.
//
// The steps, each leaving something the next start understands:
//   1. the buffer begun under a temporary name of the statement's own, <code>TampCG.Bqe (cut
//      here: a leftover that the next statement empties, the statement read again); no other
//      writer uses that name, so a .Bqe beside a table on its way is always this statement's;
//   2. the table written to <code>MemNoCpt.Dat (a run cut here is taken up from the table);
//   3. that file renamed <code>MemNoCpt.Int: the table is on its way to the ledger;
//   4. the buffer written whole under its temporary name, straight to its file (never held back
//      by the update, which would keep every record's place in memory until the buffer's end),
//      synced, then put in place of <code>TampCG.Dat in one step (cut before: the temporary
//      buffer is deleted at the next start, the table going back to MemNoCpt.Dat; a buffer cut
//      short is never seen under its own name);
//   5. the integration, all or nothing per entry, with its own trace (cut here: the buffer is
//      integrated by the integration program, which goes on where it stopped);
//   6. MemNoCpt.Int deleted once the buffer is posted and gone; a buffer the integration refused
//      is deleted and the table goes back to MemNoCpt.Dat, to be corrected in the grid.
#pragma once

#include <string>
#include <vector>

#include "ledger/interface/bank/bank.h"
#include "ledger/interface/integration/cg_integration.h"

namespace ky {

// <company folder><code>MemNoCpt.Int: the table of a statement whose buffer is being integrated.
std::string CheminMemNoCptEnCours();
// <company folder><code>TampCG.Bqe: the statement's buffer while it is written.
inline constexpr char kExtBanque[] = ".Bqe";
std::string CheminTampBanque();

// The resume file written whole (a temporary file put in its place), or read back. LitMemNoCpt
// is false when there is no file or it cannot be read (defaut says why; the file stays).
void EcritMemNoCpt(const std::vector<LigneBQ>& table);
// The same written a block of lines at a time, from the table on disk or from memory.
void EcritMemNoCpt(const LignesBQ& table);
bool LitMemNoCpt(std::vector<LigneBQ>& table, std::string& defaut);

// What the start of a run finds of an earlier one.
enum class EtatBanque {
  Libre,        // nothing pending
  AIntegrer,    // the interface buffer holds entries not integrated: the integration first
  TableRendue,  // a buffer cut while written was deleted, its table back in MemNoCpt.Dat
};
// Settles what a run cut short left (steps above) and tells what is pending.
EtatBanque RepriseBanque();

struct ResultatBanque {
  enum Etat { Integre, Refuse, Interrompu, Bloque } etat = Bloque;
  IntegResultat integration;
  std::string message;  // what the user is told
};

// The whole posting of a table whose every line has a date and an account, without a question:
// the steps above, the integration inside the caller's notices of an updating program. Bloque
// when a buffer not integrated is already there, or a line lacks its account or date (nothing
// written).
ResultatBanque IntegreTable(CgData& d, const ParamsBanque& p, const std::string& journal,
                            const std::vector<LigneBQ>& table, IntegSuivi& suivi);
// The same over the lines read one at a time (the table on disk).
ResultatBanque IntegreTable(CgData& d, const ParamsBanque& p, const std::string& journal,
                            const LignesBQ& table, IntegSuivi& suivi);

}  // namespace ky
