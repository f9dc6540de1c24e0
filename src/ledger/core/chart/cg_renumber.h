// The change of account numbers throughout the ledger: a table of old and new numbers, prepared
// beforehand in the file <company directory><code>ModNop.Dat, is applied to the account fields
// of fifteen fields in fourteen ledger files, record by record. Index keys are left to the index
// rebuild that the program then asks for.
//
// Table file: one line per account, columns 1-10 the old number as stored (blank-padded to 10),
// columns 11-20 the new number; the rest of the line is ignored. The whole table is read and
// checked before anything changes: at most 1000 lines, old numbers strictly ascending, no blank
// number, no new number that is also an old one (so that a run cut short and run again gives
// the same result), no two lines with the same new number, and no new number already held by a
// record whose key it would duplicate.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ky {

class CgData;

struct LigneNop {
  std::string ancien;   // 10 characters, as read
  std::string nouveau;  // 10 characters, blank-padded
};
using TabNop = std::vector<LigneNop>;

inline constexpr std::size_t kMaxNop = 1000;

// The table file of the current company (KyDec.DirEnt + KyDec.Cp + "ModNop.Dat").
std::string CheminTableNop();

// Reads and checks the table file's lines. An empty result: the table is good; otherwise the
// message that refuses it (naming the line at fault).
std::string LitTableNop(const std::string& chemin, TabNop& tab);

// Bisection over the table (sorted by old number): Trouve tells whether Ancien is an old number;
// Nouveau is then its new number.
void RechNop(const TabNop& tab, const std::string& Ancien, std::string& Nouveau, bool& Trouve);

// The checks of the table against the ledger's files: a renumbered record whose primary key
// would then be the key of another record. Empty when none, else the message.
std::string VerifieConflitsNop(CgData& d, const TabNop& tab);

// One pass: the field of the table in every record of the current company's file Fichier ("PC",
// "ADRPC", ..., "TVA"; Champ "NCPC" or another value for the counterpart account of "PC").
// Each record whose field holds an old number is written back in place with the new one (one
// write per record); deleted records are passed over. Progress(Fichier, n, total) is called
// while it goes. Returns the number of records changed.
using ProgressionNop = std::function<void(const std::string& Fichier, std::int32_t n,
                                          std::int32_t total, const std::string& valeur)>;
std::int32_t ModNopFichier(CgData& d, const std::string& Fichier, const std::string& Champ,
                           const TabNop& tab, const ProgressionNop& progression = {});

// The fifteen passes: file name and field, in order.
struct PasseNop {
  const char* fichier;
  const char* champ;
};
extern const std::vector<PasseNop> kPassesNop;

// The menu program: reads the table (no file: ends at once, nothing changed), checks it and
// refuses it with a message, or, once the user has confirmed (CgDisplay::Confirme, the safe
// answer proposed), runs the fifteen passes inside the start and end notices of an updating
// program, then asks for the index rebuild. True when the passes ran.
bool ModNop(CgData& d);

}  // namespace ky
