// Posting and deletion of one movement, the one road by which the ledger writes or removes a
// movement and keeps every figure that depends on it:
//
//  - the movement record (Ecrit) with its keys, and its label lines (Libecr, chained to it);
//  - in a centralised column, the month's centralisation movement of the journal, account,
//    analytic code and sense, which carries the total on the account in place of the detail;
//  - the account record (Pc: debit, credit, balance, lettered and moved flags) of the account
//    and of each of its title accounts;
//  - the monthly totals (Pcm) of the account and of each title account, by analytic code.
//
// No screen: the journal entry, the integrations and the imports call these procedures. They
// check nothing their callers are to check (journal, column, account, sense, amount), and they
// run inside the caller's start and end notices of an updating program, so that an interruption
// leaves the company's rebuild mark. Inconsistencies met on the way are recorded as non-fatal
// anomalies (tags "ENRECR", "SUPECR") and the work goes on; a total is never applied to a
// record that was not found.
#pragma once

#include <cstdint>
#include <string>

namespace ky {

class CgData;

// The movement variables, filled by the caller before each posting (texts), and the running
// balance of the entry being keyed.
struct VariablesMvt {
  std::string NOORDM;            // order number of the entry, decimal text (CalOrdEcr)
  std::string NOMVTM;            // movement number in the entry, decimal text (CalOrdEcr)
  std::string CODANAM;           // analytic internal code, 2 bytes, blank when none
  std::string NCM;               // account number
  std::string DATM;              // movement date "DD/MM/YYYY"
  std::string DATLETM;           // lettering date, "" when not lettered
  std::string DATLETPM;          // partial-lettering date, "" when none
  std::string DATEVM;            // due or value date, may be ""
  std::string CODNATM;           // document nature code
  std::string SENSM;             // "D" debit; any other value is credit
  std::string INDM = "N";        // one-character indicator
  std::string MTECRM;            // amount in the company currency, packed (KyNbCh::MKD)
  std::string NOPM;              // first piece number
  std::string ANOPM;             // second piece number
  std::string DEVM;              // "E" when the amount was keyed in euros
  std::string MTDEVM;            // amount as keyed, packed ("" is packed zero)
  std::string LLIBM = "[]";      // bracket list of the label lines
  double SoldeEcriture = 0;      // running balance of the entry, debit positive
  double SoldeEcritureEuro = 0;  // its part keyed in euros
};

// The process-wide set the journal entry and the posting share.
VariablesMvt& VarMvt();

// The movement in the Ecrit buffers as movement variables (running balances at 0), as a program
// that takes a stored movement back posts it again. A stored date left blank (spaces or zero
// bytes, as a movement never lettered or lettered in full keeps its partial-lettering date)
// reads as no date.
VariablesMvt MouvementLu(CgData& d);

// Posts the movement of the variables in the journal of the Ja buffers (CODJA) and the column of
// the Jac buffers (NOCOL, COLCENT); E receives the new movement's record number. The caller has
// numbered it with CalOrdEcr. Every value is prepared (numbers packed, dates stored) before the
// first write, so a bad date or number changes nothing. The new record starts with an empty list
// of letters sent. The running balance of the entry is not touched. On return the Ecrit, Pc and
// Pcm buffers hold what the last step left.
void EnrEcr(CgData& d, const VariablesMvt& v, std::int32_t& E);
inline void EnrEcr(CgData& d, std::int32_t& E) { EnrEcr(d, VarMvt(), E); }

// When the movement in the Ecrit buffers (the record last read or written on its channel) is
// lettered, every movement of its account lettered on the same date, itself included, loses its
// lettering date (only 29:3 changes). The buffers then hold that movement again. The walk visits
// every movement of the account: there is no index by lettering date.
void DelettreGroupe(CgData& d);

// Deletes the movement read into the Ecrit buffers (its record is the one last read on the
// channel) and undoes all EnrEcr did for it; the movement also leaves the running balance of the
// entry in v. Its centralisation movement is looked for in its own journal. A centralisation
// movement whose total falls to zero goes; an account left without movement is marked not moved,
// and then loses its monthly totals (which are all zero then). On return the Ecrit buffers still
// hold the deleted movement, so that it can be posted again after a change. A record that is
// already deleted is refused (KyError) before anything changes.
void SupEcr(CgData& d, VariablesMvt& v);
inline void SupEcr(CgData& d) { SupEcr(d, VarMvt()); }

}  // namespace ky
