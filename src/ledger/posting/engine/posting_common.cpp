// Index look-ups, keys and title prefixes for the posting and the deletion.
#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ledger/core/CgData.h"
#include "ledger/core/CgKeys.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/engine/posting_internal.h"
#include "ledger/posting/numbering/numbering.h"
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

VariablesMvt MouvementLu(CgData& d) {
  const CgBuffers& b = d.buf;
  DateService ds;
  const auto date = [&](const std::string& stockee) {
    return TrimEnd(stockee).empty() ? std::string() : ds.DateStockTexte(stockee);
  };
  VariablesMvt v;
  v.CODANAM = b.CAIM;
  v.NCM = TrimEnd(b.NCM);
  v.DATM = ds.DateStockTexte(b.DATM);
  DecodeOrdMvt(b.ORDM, b.NOMVTM, v.NOORDM, v.NOMVTM);
  v.DATLETM = date(b.DATLETM);
  v.DATLETPM = date(b.DATLETPM);
  v.DATEVM = date(b.DATEVM);
  v.CODNATM = TrimEnd(b.CODNATM);
  v.SENSM = TrimEnd(b.SENSM);
  v.INDM = b.INDM;
  v.NOPM = TrimEnd(b.NOPM);
  v.ANOPM = TrimEnd(b.ANOPM);
  v.DEVM = TrimEnd(b.DEVM);
  v.MTDEVM = b.MTDEVM;
  v.MTECRM = b.MTM;
  v.LLIBM = ListeLibEcr(d);
  return v;
}

namespace posting {

std::string Stored(CgData& d, CgFile f, std::int32_t e) {
  std::string t;
  RecordFileService().LireFichier(d.NF(f), e, t);
  return t;
}

std::int32_t Find(CgData& d, CgIndex i, const std::string& key) {
  KyBa ba;
  std::int32_t e = 0;
  std::int16_t status = 0;
  ba.Lect(d.NBa(i), key, e, status);
  return status == StatutBa::Trouve ? e : 0;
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
  while (status != StatutBa::Absent && Begins(k, prefix)) {
    found.push_back(e);
    ba.Suiv(d.NBa(i), k, e, status);
  }
  return found;
}

namespace {

bool Holds(std::string_view record, Place p, std::string_view value) {
  return p.at + p.width <= record.size() && record.substr(p.at, p.width) == value;
}

}  // namespace

namespace {

// What the search of a centralisation movement knows for the length of one update: by journal
// and month (the primary key of a centralisation movement without its first byte), the record
// numbers of every movement whose primary key it is, whatever that first byte ("N" for a
// centralisation movement, "O" for any other movement).
struct KnownKeys {
  bool on = true;
  bool valid = false;
  std::uint64_t generation = 0, declarations = 0, changes = 0;
  std::int16_t tree = 0, accounts = 0, data = 0;
  std::unordered_map<std::string, std::unordered_set<std::int32_t>> known;
  // Records read by the searches of each journal and month not known yet.
  std::unordered_map<std::string, std::size_t> reads;
  // How many movements each journal and month had when last looked up (kept from update to
  // update: it only says when looking them up again pays).
  std::unordered_map<std::string, std::size_t> sizes;

  void Forget() {
    valid = false;
    known.clear();
    reads.clear();
  }
};

KnownKeys& Known() {
  static KnownKeys k;
  return k;
}

// A journal and month is looked up once its searches have read as many records as the lookup
// is likely to cost in steps of the index, counted at this many steps a record read (a record
// read from the disk costs about as much as this many steps).
constexpr std::size_t kStepsPerRead = 32;
constexpr std::size_t kFirstGuess = 256;  // steps, when the journal and month was never looked up
// The primary key: the first byte, then the part that the memo keys on.
const std::size_t kPrimaryKey = static_cast<std::size_t>(CgDesc(CgIndex::Ecrit).keyLength);
// The account key: flag, analytic code, account, then the date and the two numbers, which end
// the primary key too.
const std::size_t kAccountKey = static_cast<std::size_t>(CgDesc(CgIndex::Ecrca).keyLength);
const std::size_t kAccountKeyDate = CgDesc(CgIndex::Ecrca).KeyPlace(CgPlace::DATM).at();

// The movements of the primary keys "N" + jm and "O" + jm. An index whose keys are not of the
// length of these keys tells nothing: everything is forgotten.
void LookUp(KnownKeys& k, const std::string& jm) {
  KyBa ba;
  std::unordered_set<std::int32_t> found;
  for (const char first : {'N', 'O'}) {
    const std::string key = first + jm;
    std::string at = key;
    std::int32_t e = 0;
    std::int16_t status = 0;
    ba.RGen(k.tree, at, e, status);
    if (status != StatutBa::Absent && at.size() != key.size()) {
      k.Forget();
      return;
    }
    while (status != StatutBa::Absent && at == key) {
      found.insert(e);
      ba.Suiv(k.tree, at, e, status);
    }
  }
  k.reads.erase(jm);
  k.sizes[jm] = found.size();
  k.known[jm] = std::move(found);
}

std::unordered_set<std::int32_t>* KnownOf(const std::string& key) {
  KnownKeys& k = Known();
  if (!k.valid || key.size() != kPrimaryKey || (key[0] != 'N' && key[0] != 'O')) return nullptr;
  const auto it = k.known.find(key.substr(1));
  return it == k.known.end() ? nullptr : &it->second;
}

}  // namespace

WritingMovements::WritingMovements(CgData& d) : pending_(std::uncaught_exceptions()) {
  JournalOrderWatch(d);
  KnownKeys& k = Known();
  const std::int16_t tree = d.NBa(CgIndex::Ecrit);
  const bool same = k.valid && RecordFileService::WriteBackActive() &&
                    k.generation == RecordFileService::Generation() &&
                    k.declarations == RecordFileService::DeclarationsVersion() && k.tree == tree &&
                    k.accounts == d.NBa(CgIndex::Ecrca) && k.data == d.NF(CgFile::Ecrit) &&
                    k.changes == RecordFileService::Changes(tree);
  if (same) return;
  k.Forget();
  // Only inside an update are the company's files this process's alone.
  if (!k.on || !RecordFileService::WriteBackActive() || tree == 0) return;
  k.valid = true;
  k.generation = RecordFileService::Generation();
  k.declarations = RecordFileService::DeclarationsVersion();
  k.tree = tree;
  k.accounts = d.NBa(CgIndex::Ecrca);
  k.data = d.NF(CgFile::Ecrit);
  k.changes = RecordFileService::Changes(tree);
}

WritingMovements::~WritingMovements() {
  JournalOrderTold(std::uncaught_exceptions() == pending_);
  KnownKeys& k = Known();
  if (!k.valid) return;
  if (std::uncaught_exceptions() != pending_) {
    k.Forget();  // a key may have gone in or out untold
    return;
  }
  // The changes of the index so far are this process's own, and told.
  k.changes = RecordFileService::Changes(k.tree);
}

void MovementKeyAdded(const std::string& key, std::int32_t e) {
  if (auto* s = KnownOf(key)) s->insert(e);
}

void MovementKeyRemoved(const std::string& key, std::int32_t e) {
  if (auto* s = KnownOf(key)) s->erase(e);
}

void KnowCentralisationKeys(bool on) {
  Known().on = on;
  Known().Forget();
}

std::int32_t CentralisationOf(CgData& d, const std::string& prefix, const std::string& sense,
                              const std::string& journal) {
  // Each record is read as the walk reaches its key: the walk stops at the first that matches
  // (reading a record leaves the index's cursor where it is). Only the journal and the sense
  // of a record are looked at; the buffers get the record the walk stopped on, or the last it
  // read, as when each record was read into them. A record that the memo knows is of another
  // journal is passed over unread.
  static const Place kSense = PlaceOf(CgFile::Ecrit, &CgBuffers::SENSM),
                     kJournal = PlaceOf(CgFile::Ecrit, &CgBuffers::CODJAM);
  KyBa ba;
  RecordFileService rf;
  const std::int16_t nba = d.NBa(CgIndex::Ecrca);
  const std::int16_t nf = d.NF(CgFile::Ecrit);
  KnownKeys& known = Known();
  // The journal and month: the journal, then the date and the entry and line numbers that end
  // the account key (the month's end and zeros).
  std::string jm;
  const std::unordered_set<std::int32_t>* ofJournal = nullptr;
  if (known.valid && journal.size() == kJournal.width && prefix.size() == kAccountKey) {
    jm = journal + prefix.substr(kAccountKeyDate);
    if (const auto it = known.known.find(jm); it != known.known.end()) ofJournal = &it->second;
  }
  thread_local std::string record, k;
  k = prefix;
  std::int32_t e = 0;
  std::int16_t status = 0;
  bool read = false;
  std::size_t reads = 0;
  std::int32_t found = 0;
  ba.RGen(nba, k, e, status);
  while (status != StatutBa::Absent && Begins(k, prefix)) {
    if (ofJournal == nullptr || ofJournal->count(e) != 0) {
      rf.LireFichier(nf, e, record);
      read = true;
      ++reads;
      if (Holds(record, kSense, sense) && Holds(record, kJournal, journal)) {
        found = e;
        break;
      }
    }
    ba.Suiv(nba, k, e, status);
  }
  if (read) d.FillFrom(CgFile::Ecrit, record);
  if (known.valid && ofJournal == nullptr && !jm.empty() && reads > 0) {
    std::size_t& n = known.reads[jm];
    n += reads;
    const auto size = known.sizes.find(jm);
    if (n * kStepsPerRead >= (size == known.sizes.end() ? kFirstGuess : size->second)) {
      LookUp(known, jm);
    }
  }
  return found;
}

bool AnyWithPrefix(CgData& d, CgIndex i, const std::string& prefix) {
  KyBa ba;
  std::string k = prefix;
  std::int32_t e = 0;
  std::int16_t status = 0;
  ba.RGen(d.NBa(i), k, e, status);
  return status != StatutBa::Absent && Begins(k, prefix);
}

std::string KeyOf(CgIndex i, const std::string& record) {
  std::string key;
  CgKeyInto(i, record, key);
  return key;
}

std::vector<std::string> TitlePrefixes(const std::string& account) {
  std::vector<std::string> r;
  std::string p(KyNbCh::FRD(account));
  while (!p.empty()) {
    p.pop_back();
    p.resize(TrimEndView(p, kBlank).size());
    if (!p.empty()) r.push_back(p);
  }
  return r;
}

std::vector<std::int32_t> TitlesOf(CgData& d, const std::string& account) {
  return TitlesOf(account, [&](const std::string& key) { return Find(d, CgIndex::Pct, key); });
}

std::vector<std::int32_t> TitlesOf(const std::string& account,
                                   const std::function<std::int32_t(const std::string&)>& find) {
  // The prefixes of TitlePrefixes, longest first, each looked for as "O" + the prefix at the
  // account's width, in one key text reused from prefix to prefix.
  std::vector<std::int32_t> r;
  const std::string_view whole = KyNbCh::FRD(account);
  const std::size_t width = static_cast<std::size_t>(CgLargeur::NCPC);
  std::string key;
  key.reserve(1 + width);
  std::size_t n = whole.size();
  while (n > 0) {
    --n;
    while (n > 0 && whole[n - 1] == ' ') --n;
    if (n == 0) break;
    const std::size_t kept = std::min(n, width);
    key.assign(1, 'O');
    key.append(whole.substr(0, kept));
    key.append(width - kept, ' ');
    const std::int32_t t = find(key);
    if (t != 0) r.push_back(t);
  }
  return r;
}

namespace {

// What TotalsLookups keeps: the answers, and what the indexes were when they were last true.
struct KeptLookups {
  bool on = true;
  bool valid = false;
  std::uint64_t generation = 0, declarations = 0;
  std::array<std::int16_t, 3> trees{};     // Pc, Pct, Pcm
  std::array<std::uint64_t, 3> changes{};  // their counts of units written
  struct OfAccount {
    std::int32_t record = 0;
    bool titlesKnown = false;
    std::vector<std::int32_t> titles;
  };
  std::unordered_map<std::string, OfAccount> accounts;
  // The title index's answer for each key looked for ("O" and a prefix of an account), 0 when
  // absent: the accounts under one title share most of them.
  std::unordered_map<std::string, std::int32_t> titleKeys;
  // A monthly total's key (account, year, month, code: 18 bytes) kept in place.
  struct MonthKey {
    std::array<char, 24> bytes;
    std::uint8_t size;
    explicit MonthKey(std::string_view k) : size(static_cast<std::uint8_t>(k.size())) {
      std::memcpy(bytes.data(), k.data(), k.size());
    }
    std::string_view View() const { return {bytes.data(), size}; }
    bool operator==(const MonthKey& o) const { return View() == o.View(); }
  };
  struct MonthHash {
    std::size_t operator()(const MonthKey& k) const {
      return std::hash<std::string_view>()(k.View());
    }
  };
  std::unordered_map<MonthKey, std::int32_t, MonthHash> monthly;
  static bool Fits(std::string_view key) {
    return key.size() <= std::tuple_size_v<decltype(MonthKey::bytes)>;
  }

  void Forget() {
    valid = false;
    accounts.clear();
    titleKeys.clear();
    monthly.clear();
  }
  static std::array<std::int16_t, 3> TreesOf(CgData& d) {
    return {d.NBa(CgIndex::Pc), d.NBa(CgIndex::Pct), d.NBa(CgIndex::Pcm)};
  }
  static std::array<std::uint64_t, 3> ChangesOf(const std::array<std::int16_t, 3>& t) {
    return {RecordFileService::Changes(t[0]), RecordFileService::Changes(t[1]),
            RecordFileService::Changes(t[2])};
  }
};

KeptLookups& Lookups() {
  static KeptLookups k;
  return k;
}

}  // namespace

TotalsLookups::TotalsLookups(CgData& d) : d_(d), pending_(std::uncaught_exceptions()) {
  KeptLookups& k = Lookups();
  if (!k.on || !RecordFileService::WriteBackActive()) {
    k.Forget();
    return;
  }
  const std::array<std::int16_t, 3> trees = KeptLookups::TreesOf(d);
  if (std::find(trees.begin(), trees.end(), 0) != trees.end()) {
    k.Forget();
    return;
  }
  const std::uint64_t generation = RecordFileService::Generation();
  const std::uint64_t declarations = RecordFileService::DeclarationsVersion();
  const std::array<std::uint64_t, 3> changes = KeptLookups::ChangesOf(trees);
  const bool same = k.valid && k.generation == generation && k.declarations == declarations &&
                    k.trees == trees && k.changes == changes;
  if (!same) {
    k.Forget();
    k.valid = true;
    k.generation = generation;
    k.declarations = declarations;
    k.trees = trees;
    k.changes = changes;
  }
  keep_ = true;
}

TotalsLookups::~TotalsLookups() {
  if (!keep_) return;
  KeptLookups& k = Lookups();
  if (std::uncaught_exceptions() != pending_) {
    k.Forget();  // a key may have gone in untold
    return;
  }
  // The posting writes to the three indexes only the monthly totals it adds, and tells of them.
  if (added_) k.changes[2] = RecordFileService::Changes(k.trees[2]);
}

std::int32_t TotalsLookups::Account(const std::string& account) {
  if (!keep_) return Find(d_, CgIndex::Pc, account);
  KeptLookups& k = Lookups();
  auto [it, added] = k.accounts.try_emplace(account);
  if (added) it->second.record = Find(d_, CgIndex::Pc, account);
  return it->second.record;
}

const std::vector<std::int32_t>& TotalsLookups::Titles(const std::string& account) {
  if (!keep_) {
    titles_ = TitlesOf(d_, account);
    return titles_;
  }
  KeptLookups& k = Lookups();
  auto [it, added] = k.accounts.try_emplace(account);
  if (added) it->second.record = Find(d_, CgIndex::Pc, account);
  if (!it->second.titlesKnown) {
    it->second.titles = TitlesOf(account, [&](const std::string& key) {
      auto [t, asked] = k.titleKeys.try_emplace(key);
      if (asked) t->second = Find(d_, CgIndex::Pct, key);
      return t->second;
    });
    it->second.titlesKnown = true;
  }
  return it->second.titles;
}

std::int32_t TotalsLookups::Monthly(const std::string& key) {
  if (!keep_ || !KeptLookups::Fits(key)) return Find(d_, CgIndex::Pcm, key);
  KeptLookups& k = Lookups();
  const KeptLookups::MonthKey kept(key);
  if (const auto it = k.monthly.find(kept); it != k.monthly.end()) return it->second;
  const std::int32_t m = Find(d_, CgIndex::Pcm, key);
  k.monthly.emplace(kept, m);
  return m;
}

void TotalsLookups::MonthlyAdded(const std::string& key, std::int32_t m) {
  added_ = true;
  if (keep_ && KeptLookups::Fits(key))
    Lookups().monthly.insert_or_assign(KeptLookups::MonthKey(key), m);
}

void KeepTotalsLookups(bool on) {
  Lookups().on = on;
  Lookups().Forget();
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

Place PlaceOf(CgFile f, CgChamp CgBuffers::*field) {
  const layout::Place place = CgLayoutTable().FieldOf(f, field).place();
  return {place.at(), place.size()};
}

const TotalsPlaces& Places() {
  static const TotalsPlaces places;
  return places;
}

void Anomaly(const std::string& text, const char* tag) {
  SystemFileService().Anomalie(text, tag, false);
}

}  // namespace posting
}  // namespace ky
