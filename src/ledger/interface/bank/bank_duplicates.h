// A statement posted twice found before anything is posted: the file already integrated in the
// bank's journal (its fingerprint kept in a list beside the company), or operations of the table
// already in that journal on the bank's account (same date, sense, amount and first label line).
// Overlapping statements are a common mistake; the run names what it found and asks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/interface/bank/bank.h"

namespace ky {

// A statement file's fingerprint: the 64-bit FNV-1a hash of its bytes and their number.
struct EmpreinteReleve {
  std::uint64_t hash = 0;
  std::uint64_t taille = 0;
  bool operator==(const EmpreinteReleve&) const = default;
};
EmpreinteReleve EmpreinteDe(std::string_view octets);
// The fingerprint of the regular file `chemin` (never through a link); false when unreadable.
bool EmpreinteFichier(const std::string& chemin, EmpreinteReleve& e);

// <company folder><code>RelevesBQ.Dat: one line per statement file integrated,
//   <journal>;<hash, 16 hex digits>;<size>;<date DD/MM/YYYY>;<file name>
// Lines that do not read so are passed over (a damaged list never stops a statement).
std::string CheminRelevesIntegres();
// The date and name under which the file of fingerprint `e` was integrated in `journal`
// ("" when it never was).
std::string ReleveDejaIntegre(const std::string& journal, const EmpreinteReleve& e);
// Notes the file integrated (the list written again whole: a temporary file put in its place).
void NoteReleveIntegre(const std::string& journal, const EmpreinteReleve& e, const std::string& nom,
                       const std::string& date);

// An operation of the table that the journal already holds.
struct OperationDejaPassee {
  std::int32_t ligne = 0;  // its line in the table, from 1
  LigneBQ operation;
  std::string ordre;  // the entry's order number in the journal
};
// The operations of `table` already posted in `journal` on the bank's account `compte`: a
// movement of the same date, sense (the bank side: "D" for money received) and amount whose
// first label line is the operation's first line (both cut to 40 characters, blanks at the ends
// ignored). At most `max` are returned.
std::vector<OperationDejaPassee> OperationsDejaPassees(CgData& d, const std::string& compte,
                                                       const std::string& journal,
                                                       const LignesBQ& table, std::size_t max = 5);

// The question the run asks: what was found, one operation a line; "" when nothing was.
std::string TexteDoublonsBQ(const std::string& journal, const std::string& dejaIntegre,
                            const std::vector<OperationDejaPassee>& deja);

}  // namespace ky
