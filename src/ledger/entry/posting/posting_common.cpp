// Index look-ups, keys and title prefixes for the posting and the deletion.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ledger/entry/posting/posting.h"
#include "ledger/entry/posting/posting_internal.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {

VariablesMvt& VarMvt() {
  static VariablesMvt v;
  return v;
}

namespace posting {

std::string Stored(CgData& d, CgFile f, std::int32_t e) {
  std::string t;
  RecordFileService().LireFichier(d.NF(f), e, t);
  return t;
}

namespace {

std::int32_t Search(std::int16_t nba, const std::string& key) {
  KyBa ba;
  std::int32_t e = 0;
  std::int16_t status = 0;
  ba.Lect(nba, key, e, status);
  return status == 0 ? e : 0;
}

// The answers of the exact searches made inside an update, by index. The company's files are
// then this process's alone, so an answer holds for as long as nothing is written to the
// index's file: a posting looks up the same account, title accounts (most prefixes of a number
// are no title: misses are kept too) and monthly totals again and again.
// What was found in index n holds while nothing that could change it happened since Restart.
struct Unchanged {
  std::uint64_t generation = 0, declarations = 0, changes = 0;
  std::int16_t nba = 0;
  bool Holds(std::int16_t n) const {
    return nba == n && generation == RecordFileService::Generation() &&
           declarations == RecordFileService::DeclarationsVersion() &&
           changes == RecordFileService::Changes(n);
  }
  void Restart(std::int16_t n) {
    nba = n;
    generation = RecordFileService::Generation();
    declarations = RecordFileService::DeclarationsVersion();
    changes = RecordFileService::Changes(n);
  }
};

// Keys of up to kLongest bytes with their answers, found by open addressing: one look in the
// table (the key lies in its entry) where a node-based map would chase two or three pointers.
class AnswerTable {
 public:
  static constexpr std::size_t kLongest = 30;
  std::size_t size() const { return count_; }
  // Costs no more than the answers put since the last: a table left mostly empty is let go.
  void Clear() {
    if (count_ * 8 < entries_.size()) {
      entries_ = {};
    } else if (count_ != 0) {
      std::fill(entries_.begin(), entries_.end(), Entry{});
    }
    count_ = 0;
  }
  // The answer kept for the key, or nullptr.
  const std::int32_t* Find(std::string_view key) const {
    if (entries_.empty()) return nullptr;
    const std::size_t mask = entries_.size() - 1;
    for (std::size_t h = Hash(key) & mask;; h = (h + 1) & mask) {
      const Entry& x = entries_[h];
      if (x.length == 0) return nullptr;
      if (x.length == key.size() + 1 && std::memcmp(x.key, key.data(), key.size()) == 0) {
        return &x.value;
      }
    }
  }
  void Put(std::string_view key, std::int32_t value) {
    if (key.size() > kLongest) return;
    if (2 * (count_ + 1) > entries_.size()) Grow();
    const std::size_t mask = entries_.size() - 1;
    std::size_t h = Hash(key) & mask;
    while (entries_[h].length != 0) h = (h + 1) & mask;
    Entry& x = entries_[h];
    x.length = static_cast<std::uint8_t>(key.size() + 1);
    std::memcpy(x.key, key.data(), key.size());
    x.value = value;
    ++count_;
  }

 private:
  struct Entry {
    std::uint8_t length = 0;  // key length + 1; 0: free
    char key[kLongest] = {};
    std::int32_t value = 0;
  };
  static std::size_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }
  void Grow() {
    std::vector<Entry> old = std::move(entries_);
    entries_.assign(std::max<std::size_t>(old.size() * 2, 1024), Entry{});
    count_ = 0;
    for (const Entry& x : old) {
      if (x.length != 0) Put(std::string_view(x.key, x.length - 1u), x.value);
    }
  }
  std::vector<Entry> entries_;
  std::size_t count_ = 0;
};

struct Answers : Unchanged {
  AnswerTable found;
  void Restart(std::int16_t n) {
    found.Clear();
    Unchanged::Restart(n);
  }
};

constexpr std::size_t kMaxAnswers = 100000;

}  // namespace

std::int32_t Find(CgData& d, CgIndex i, const std::string& key) {
  const std::int16_t nba = d.NBa(i);
  if (!RecordFileService::WriteBackActive() || nba == 0) return Search(nba, key);
  static std::array<Answers, kCgIndexCount> answers;
  Answers& a = answers[static_cast<std::size_t>(i)];
  if (!a.Holds(nba) || a.found.size() >= kMaxAnswers) a.Restart(nba);
  if (const std::int32_t* kept = a.found.Find(key)) return *kept;
  const std::int32_t e = Search(nba, key);
  // A search writes nothing; opening the index on its first use may start the count again.
  if (a.Holds(nba)) {
    a.found.Put(key, e);
  } else {
    a.Restart(nba);
  }
  return e;
}

namespace {

bool Begins(const std::string& k, const std::string& prefix) {
  return k.size() >= prefix.size() && k.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::vector<std::int32_t> WithPrefix(CgData& d, CgIndex i, const std::string& prefix) {
  KyBa ba;
  std::vector<std::int32_t> found;
  std::string k = prefix;
  std::int32_t e = 0;
  std::int16_t status = 0;
  ba.RGen(d.NBa(i), k, e, status);
  while (status != 51 && Begins(k, prefix)) {
    found.push_back(e);
    ba.Suiv(d.NBa(i), k, e, status);
  }
  return found;
}

namespace {

// Where a field of a movement record lies (from 0) and how wide it is.
struct Place {
  std::size_t at = 0, width = 0;
};

Place PlaceOf(CgChamp CgBuffers::*field) {
  for (const CgField& fd : CgDesc(CgFile::Ecrit).fields) {
    if (fd.buffer == field) {
      return {static_cast<std::size_t>(fd.pos - 1), static_cast<std::size_t>(fd.width)};
    }
  }
  return {};
}

bool Holds(std::string_view record, Place p, std::string_view value) {
  return p.at + p.width <= record.size() && record.substr(p.at, p.width) == value;
}

}  // namespace

std::int32_t CentralisationOf(CgData& d, const std::string& prefix, const std::string& sense,
                              const std::string& journal) {
  // Each record is read as the walk reaches its key: the walk stops at the first that matches
  // (reading a record leaves the index's cursor where it is). Only the journal and the sense
  // of a record are looked at; the buffers get the record the walk stopped on, or the last it
  // read, as when each record was read into them.
  static const Place kSense = PlaceOf(&CgBuffers::SENSM), kJournal = PlaceOf(&CgBuffers::CODJAM);
  KyBa ba;
  RecordFileService rf;
  const std::int16_t nba = d.NBa(CgIndex::Ecrca);
  const std::int16_t nf = d.NF(CgFile::Ecrit);
  thread_local std::string record;
  std::string k = prefix;
  std::int32_t e = 0;
  std::int16_t status = 0;
  bool read = false;
  ba.RGen(nba, k, e, status);
  while (status != 51 && Begins(k, prefix)) {
    rf.LireFichier(nf, e, record);
    read = true;
    if (Holds(record, kSense, sense) && Holds(record, kJournal, journal)) {
      d.FillFrom(CgFile::Ecrit, record);
      return e;
    }
    ba.Suiv(nba, k, e, status);
  }
  if (read) d.FillFrom(CgFile::Ecrit, record);
  return 0;
}

bool AnyWithPrefix(CgData& d, CgIndex i, const std::string& prefix) {
  KyBa ba;
  std::string k = prefix;
  std::int32_t e = 0;
  std::int16_t status = 0;
  ba.RGen(d.NBa(i), k, e, status);
  return status != 51 && Begins(k, prefix);
}

std::string KeyOf(CgIndex i, const std::string& record) { return CgData::Keys(i, record)[0]; }

std::vector<std::string> TitlePrefixes(const std::string& account) {
  std::vector<std::string> r;
  std::string p(KyNbCh::FRD(account));
  while (!p.empty()) {
    p.pop_back();
    while (!p.empty() && p.back() == ' ') p.pop_back();
    if (!p.empty()) r.push_back(p);
  }
  return r;
}

std::vector<std::int32_t> TitleRecords(CgData& d, const std::string& account) {
  std::vector<std::int32_t> r;
  for (const std::string& prefix : TitlePrefixes(account)) {
    const std::int32_t t = Find(d, CgIndex::Pct, "O" + FitLeft(prefix, CgLargeur::NCPC));
    if (t != 0) r.push_back(t);
  }
  return r;
}

const std::vector<std::int32_t>& TitlesOf(CgData& d, const std::string& account) {
  // Inside an update an account's chain of titles is kept as its prefixes' searches would be
  // (see Answers): one search of the chain instead of one for each prefix of the number.
  static Unchanged titles;  // the index of the title accounts
  static std::unordered_map<std::string, std::vector<std::int32_t>> chains;
  static std::vector<std::int32_t> once;
  const std::int16_t nba = d.NBa(CgIndex::Pct);
  if (!RecordFileService::WriteBackActive() || nba == 0) {
    once = TitleRecords(d, account);
    return once;
  }
  if (!titles.Holds(nba) || chains.size() >= kMaxAnswers) {
    titles.Restart(nba);
    chains.clear();
  }
  if (auto it = chains.find(account); it != chains.end()) return it->second;
  std::vector<std::int32_t> r = TitleRecords(d, account);
  if (!titles.Holds(nba)) {  // opening the index on its first use may start the count again
    titles.Restart(nba);
    chains.clear();
  }
  return chains.emplace(account, std::move(r)).first->second;
}

std::string PcmKey(const CgData& d) {
  return FitLeft(d.buf.NCPCM, CgLargeur::NCPCM) + FitLeft(d.buf.ANNEEPCM, CgLargeur::ANNEEPCM) +
         FitLeft(d.buf.MOISPCM, CgLargeur::MOISPCM) + FitLeft(d.buf.CAIPCM, CgLargeur::CAIPCM);
}

std::string PcmaKey(const CgData& d) {
  return FitLeft(d.buf.CAIPCM, CgLargeur::CAIPCM) + FitLeft(d.buf.NCPCM, CgLargeur::NCPCM) +
         FitLeft(d.buf.ANNEEPCM, CgLargeur::ANNEEPCM) + FitLeft(d.buf.MOISPCM, CgLargeur::MOISPCM);
}

MonthOf Month(const std::string& dateText) {
  std::string day;
  MonthOf m;
  DateService().EclateDate(dateText, day, m.month, m.year);
  return m;
}

void Anomaly(const std::string& text, const char* tag) {
  SystemFileService().Anomalie(text, tag, false);
}

}  // namespace posting
}  // namespace ky
