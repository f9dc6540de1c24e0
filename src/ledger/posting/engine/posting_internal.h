// Helpers shared by the posting and the deletion of a movement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ledger/core/CgData.h"

namespace ky::posting {

// The record text stored as record e of the file.
std::string Stored(CgData& d, CgFile f, std::int32_t e);
// Record number of the exact key in an index, 0 when absent (inside an update the tree engine
// answers again from what it kept, until it writes the index).
std::int32_t Find(CgData& d, CgIndex i, const std::string& key);
// Record numbers of the entries whose key begins with prefix, in key order.
std::vector<std::int32_t> WithPrefix(CgData& d, CgIndex i, const std::string& prefix);
// The centralisation movement of a journal and sense among the movements whose Ecrca key
// begins with prefix: each one read into the buffers in key order until one matches (the
// buffers then hold it); 0 when none does (the buffers hold the last one read).
std::int32_t CentralisationOf(CgData& d, const std::string& prefix, const std::string& sense,
                              const std::string& journal);
// The search above knows, for the length of one update, which movements carry the primary key
// of a centralisation movement of a journal and month (the keys of the journal, the month's end
// and zero entry and line numbers): once it knows them for a journal and month, it reads only
// those records among the ones sharing its key, and not the others. What it knows is kept true
// by the posting and the deletion, each of which holds a WritingMovements for its length and
// tells of every primary key it adds or removes; anything else that changes the primary index of
// the movements, an exception out of the posting or the deletion, or the end of the update makes
// it forget everything. It also watches, for the numbering, the journal-order index, whose keys
// the posting and the deletion tell of as well.
class WritingMovements {
 public:
  explicit WritingMovements(CgData& d);
  ~WritingMovements();
  WritingMovements(const WritingMovements&) = delete;
  WritingMovements& operator=(const WritingMovements&) = delete;

 private:
  int pending_;
};
void MovementKeyAdded(const std::string& key, std::int32_t e);
void MovementKeyRemoved(const std::string& key, std::int32_t e);
// False: every search reads every record that shares its key, as outside an update (tests
// compare the two).
void KnowCentralisationKeys(bool on);

// The answers the totals of a posting get from the account indexes: the account's record (Pc),
// the records of its title accounts (Pct) and the record of each monthly total (Pcm). Inside an
// update, a posting holds a TotalsLookups for its length and the answers are kept from posting
// to posting for as long as none of the three indexes changes but through the postings
// themselves, which tell of every monthly total they add (an account or a title created,
// renamed or deleted, a monthly total deleted, anything else written to those indexes, another
// update or an exception out of the posting: everything is forgotten). Outside an update every
// answer is asked of the index.
class TotalsLookups {
 public:
  explicit TotalsLookups(CgData& d);
  ~TotalsLookups();
  TotalsLookups(const TotalsLookups&) = delete;
  TotalsLookups& operator=(const TotalsLookups&) = delete;

  // Record of the account (10 bytes), 0 when absent.
  std::int32_t Account(const std::string& account);
  // The records of its title accounts, longest prefix first (TitlesOf).
  const std::vector<std::int32_t>& Titles(const std::string& account);
  // Record of the monthly total of an exact Pcm key, 0 when absent; and the one just added.
  std::int32_t Monthly(const std::string& key);
  void MonthlyAdded(const std::string& key, std::int32_t m);

 private:
  CgData& d_;
  int pending_;
  bool keep_ = false;
  bool added_ = false;                // a monthly total's key went into its index
  std::vector<std::int32_t> titles_;  // the answer when nothing is kept
};
// False: every lookup asks the index, also inside an update (tests compare the two).
void KeepTotalsLookups(bool on);

// True when some key begins with prefix (nothing read).
bool AnyWithPrefix(CgData& d, CgIndex i, const std::string& prefix);
// The first key (or the only one) of a record text in an index.
std::string KeyOf(CgIndex i, const std::string& record);

// Title account prefixes of an account number, longest first: every proper prefix of the number
// without its trailing blanks (trailing blanks of each prefix removed, empty ones skipped).
std::vector<std::string> TitlePrefixes(const std::string& account);
// The records of the account's title accounts, longest prefix first.
std::vector<std::int32_t> TitlesOf(CgData& d, const std::string& account);
// The same with `find` answering for the title index (the record of an exact key, 0 when absent).
std::vector<std::int32_t> TitlesOf(const std::string& account,
                                   const std::function<std::int32_t(const std::string&)>& find);

// The key of the monthly total in the Pcm buffers, and its second key.
std::string PcmKey(const CgData& d);
std::string PcmaKey(const CgData& d);

// "MM/YYYY" and the parts of a date text.
struct MonthOf {
  std::string month, year;
};
MonthOf Month(const std::string& dateText);

// Where a field lies in its record text (from 0) and how wide it is, from the ledger's layout
// table.
struct Place {
  std::size_t at = 0, width = 0;
};
Place PlaceOf(CgFile f, CgChamp CgBuffers::*field);

// The fields of the account and monthly-total records that a movement changes.
struct TotalsPlaces {
  Place number = PlaceOf(CgFile::Pc, &CgBuffers::NCPC);
  Place debit = PlaceOf(CgFile::Pc, &CgBuffers::TOTDPC);
  Place credit = PlaceOf(CgFile::Pc, &CgBuffers::TOTCPC);
  Place balance = PlaceOf(CgFile::Pc, &CgBuffers::SOLDEPC);
  Place lettered = PlaceOf(CgFile::Pc, &CgBuffers::LETFAITPC);
  Place moved = PlaceOf(CgFile::Pc, &CgBuffers::MVTPC);
  Place monthDebit = PlaceOf(CgFile::Pcm, &CgBuffers::DEBITPCM);
  Place monthCredit = PlaceOf(CgFile::Pcm, &CgBuffers::CREDITPCM);
  std::size_t pcUsed = static_cast<std::size_t>(CgDesc(CgFile::Pc).used);
  std::size_t pcmUsed = static_cast<std::size_t>(CgDesc(CgFile::Pcm).used);
};
const TotalsPlaces& Places();

void Anomaly(const std::string& text, const char* tag);

}  // namespace ky::posting
