// Posting and deletion of movements on a company of realistic size.
//
// B1: EnrEcr with every index and total, on 2,000 accounts under a 3-level title hierarchy, 10
// journals and 200,000 movements already posted: movements per second, and B-tree block reads
// and writes per movement, in a plain column and in a centralised one.
// B2: SupEcr (inside an update) of a lettered movement on an account of 1k, 10k and 100k
// movements (the lettering group is looked for over the whole account), and of a movement that
// is not lettered.
//
// KY_BENCH_MOVEMENTS sets the movements posted before B1 (default 200000), KY_BENCH_CACHE a
// block cache of the record-file service kept also outside updates (unset: the program's own,
// kept for the length of each update), KY_BENCH_HELD the records and blocks an update holds
// back before writing them (unset: the program's limit). KY_BENCH_CHANNELS prints, after the
// loops inside an update, each file's writes and reads per movement.
//
// B3 (BM_SqlitePosting): the same plain movements posted into SQLite beside ours, as its own
// users would set it up for this work: one movements table (a rowid table, the movement number
// its key) with five indexes, the same keys as ours (entry, journal order, piece number,
// analytic code, account with or without centralisation), the accounts and the monthly totals
// in `WITHOUT ROWID` tables, WAL with synchronous=FULL (a commit is on the disk when it returns,
// as our update's end), a 64 MB page cache; each movement one insert, the totals of the account
// and of its title accounts in one update statement over its prefixes, and the monthly totals of
// the same accounts in one upsert; the same number of movements posted first, by transactions
// of 10,000, then the timed loop inside one transaction, its COMMIT timed.
//
// Rates are on wall time (UseRealTime): waiting on the disk counts. Inside an update the timed
// loop leaves at its end what the update still holds back; `movements_per_second_written` counts,
// on the wall clock, the loop and the end of the update after it (what it held back written
// through the update's journal, the files synced, the journal removed), as a journal entry or an
// integration ends: holding more back cannot hide writes or syncs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/support/bench_folder.h"
#include "bench/support/env.h"
#include "ledger/core/CgData.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/dates/DateService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/cg_ledger_records.h"
#include "treebase/KyBa.h"

namespace {

using namespace ky;

using bench::EnvOr;

using ky::testing::Fit;

struct Ledger : ky::testing::CgCompany {
  explicit Ledger(const char* prefix) : CgCompany(prefix) {
    ky::bench::RemoveWhenDone(dir);  // also when the run is stopped
    // Unset, the program's own: a cache for the length of each update, and its limit of units
    // held back.
    if (std::getenv("KY_BENCH_CACHE") != nullptr) {
      RecordFileService::SetBlockCache(static_cast<std::size_t>(EnvOr("KY_BENCH_CACHE", 0)));
    }
    if (std::getenv("KY_BENCH_HELD") != nullptr) {
      RecordFileService::SetWriteBackLimit(
          static_cast<std::size_t>(std::max(EnvOr("KY_BENCH_HELD", 1), 1L)));
    }
    d().DeclareFichiersCg();
  }
  void Account(const std::string& number, bool title) {
    testing::NouveauCompte(d(), number, title);
  }
  void Journal(const std::string& code) {
    testing::NouveauJournal(d(), code);
    testing::NouvelleColonne(d(), code, " 1", false);
    testing::NouvelleColonne(d(), code, " 2", true);
  }
  void Use(const std::string& j, const std::string& col) { testing::ChoisitColonne(d(), j, col); }
  // One movement of a new entry in the current journal.
  std::int32_t Post(const std::string& account, int month, int day, bool debit, double amount,
                    const std::string& let = "") {
    VariablesMvt v;
    v.NOORDM = "0";
    CalOrdEcr(d(), v.NOORDM, v.NOMVTM);
    v.NCM = account;
    v.DATM = (day < 10 ? "0" : "") + std::to_string(day) + (month < 10 ? "/0" : "/") +
             std::to_string(month) + "/2024";
    v.SENSM = debit ? "D" : "C";
    v.MTECRM = KyNbCh::MKD(amount);
    v.DATLETM = let;
    v.NOPM = "F" + std::to_string(day * 100 + month);
    v.LLIBM = "[Facture " + account + "]";
    std::int32_t e = 0;
    EnrEcr(d(), v, e);
    return e;
  }
};

// 2,000 accounts "4abcnnnn": titles "4" → "4a" → "4ab"; 10 journals; the movements before.
struct BigLedger : Ledger {
  std::vector<std::string> accounts;
  std::mt19937 gen{20241214};
  BigLedger() : Ledger("ky_posting_bench") {
    Account("4", true);
    for (int a = 0; a < 10; ++a) {
      Account("4" + std::to_string(a), true);
      for (int b = 0; b < 10; ++b) {
        const std::string t = "4" + std::to_string(a) + std::to_string(b);
        Account(t, true);
        for (int n = 0; n < 20; ++n) {
          accounts.push_back(t + std::to_string(10000 + n));
          Account(accounts.back(), false);
        }
      }
    }
    for (int j = 0; j < 10; ++j) Journal("J" + std::to_string(j));
    const long before = EnvOr("KY_BENCH_MOVEMENTS", 200000);
    // Inside updates of 10,000 movements, as an integration posts: only the timed loops below
    // write through.
    for (long i = 0; i < before;) {
      UpdateNotices notices;
      for (const long end = std::min(before, i + 10000); i < end; ++i) PostRandom(i % 3 == 0);
    }
  }
  std::int32_t PostRandom(bool centralised) {
    std::uniform_int_distribution<std::size_t> acc(0, accounts.size() - 1);
    std::uniform_int_distribution<int> j(0, 9), month(1, 12), day(1, 28), cents(1, 1000000);
    Use("J" + std::to_string(j(gen)), centralised ? " 2" : " 1");
    return Post(accounts[acc(gen)], month(gen), day(gen), cents(gen) % 2 == 0, cents(gen) / 100.0);
  }
};

// Built on first use, after the deletion benchmarks, which each open a company of their own
// (only one company is open at a time in a process).
BigLedger& Big() {
  static BigLedger ledger;  // built once per run: it takes a while
  return ledger;
}

// An account of n movements, each lettered on a day of its own (so that every deletion still
// meets a lettered movement); each iteration deletes one movement and (untimed) posts another in
// its place, so that the account keeps its size.
void BM_SupEcr(benchmark::State& state) {
  const long n = state.range(0);
  const bool lettered = state.range(1) != 0;
  Ledger l("ky_supecr_bench");
  l.Account("4", true);
  l.Account("41", true);
  l.Account("411", true);
  l.Account("41100001", false);
  l.Journal("VT");
  l.Use("VT", " 1");
  std::int32_t day = DateService().DateTexteNo("01/01/2000");
  auto let = [&] { return lettered ? DateService().TexteNoJour(day++) : std::string(); };
  std::vector<std::int32_t> live;
  live.reserve(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) {
    live.push_back(l.Post("41100001", 1 + static_cast<int>(i % 12), 1 + static_cast<int>(i % 28),
                          i % 2 == 0, 10, let()));
  }
  std::size_t next = 0;
  // Inside one update, as a deletion from journal entry runs.
  UpdateNotices notices;
  for (auto _ : state) {
    const std::int32_t e = live[next];
    l.d().Lire(CgFile::Ecrit, e);
    SupEcr(l.d());
    state.PauseTiming();
    live[next] = l.Post("41100001", 6, 15, true, 10, let());
    next = (next + 1) % live.size();
    state.ResumeTiming();
  }
  state.counters["movements_on_account"] = static_cast<double>(n);
  state.SetLabel(lettered ? "lettered" : "not lettered");
}
BENCHMARK(BM_SupEcr)
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({1000, 0})
    ->Args({100000, 0})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(50);

// Wall-clock seconds since `t0`.
double SecondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One movement of the timed loops, apart so that a profiler can count it alone.
[[gnu::noinline]] std::int32_t TimedPost(BigLedger& l, bool centralised) {
  return l.PostRandom(centralised);
}

void BM_EnrEcr(benchmark::State& state) {
  BigLedger& l = Big();
  const bool centralised = state.range(0) != 0;
  const bool held = state.range(1) != 0;
  const std::uint64_t r0 = KyBa::LecturesBlocs(), w0 = KyBa::EcrituresBlocs();
  if (held) {
    // As a journal entry posts: inside one update, whose writes are held back and go out in
    // batches (and at its end, after the timed loop).
    std::optional<UpdateNotices> notices(std::in_place);
    RecordFileService::ResetStats();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(TimedPost(l, centralised));
    // The update's end: what it still holds back written, the files synced. Counted in the
    // second figure.
    notices.reset();
    state.counters["movements_per_second_written"] =
        static_cast<double>(state.iterations()) / std::max(SecondsSince(t0), 1e-9);
    if (std::getenv("KY_BENCH_CHANNELS") != nullptr) {
      const double n = static_cast<double>(state.iterations());
      for (std::int16_t c = 1; c < 1000; ++c) {
        const auto st = RecordFileService::ChannelStats(c);
        if (st.writes + st.reads + st.deferred == 0) continue;
        std::fprintf(stderr,
                     "%-16s disk writes %.2f reads %.2f held %.2f hits %.2f read ahead: "
                     "%llu read, %llu unread\n",
                     RecordFileService()
                         .CheminFichier(c)
                         .substr(RecordFileService().CheminFichier(c).rfind('/') + 1)
                         .c_str(),
                     st.writes / n, st.reads / n, st.deferred / n, st.cacheHits / n,
                     static_cast<unsigned long long>(st.aheadRead),
                     static_cast<unsigned long long>(st.aheadUnread));
      }
    }
  } else {
    for (auto _ : state) benchmark::DoNotOptimize(TimedPost(l, centralised));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["movements_per_second"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
  state.counters["block_reads_per_movement"] = static_cast<double>(KyBa::LecturesBlocs() - r0) / n;
  state.counters["block_writes_per_movement"] =
      static_cast<double>(KyBa::EcrituresBlocs() - w0) / n;
  state.SetLabel(std::string(centralised ? "centralised column" : "plain column") +
                 (held ? ", inside an update" : ", writing through"));
}
// KY_BENCH_ITERATIONS fixes the movements of each loop (a profiler compares two builds on the
// same trees); unset, the library chooses.
void FixedIterations(benchmark::internal::Benchmark* b) {
  if (const long n = EnvOr("KY_BENCH_ITERATIONS", 0); n > 0) b->Iterations(n);
}
BENCHMARK(BM_EnrEcr)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Apply(FixedIterations)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// Centralised columns where each month of an account holds the centralisation movements of k
// journal-and-sense pairs (the key they share in the account index): a movement reads them in
// index order until the one of its own pair. 100 accounts of their own, under the titles 4, 49
// and 499, each month given its k centralisation movements first (untimed); then, inside one
// update, movements of random accounts, months and pairs among the k.
void BM_EnrEcrSharedKey(benchmark::State& state) {
  BigLedger& l = Big();
  const int k = static_cast<int>(state.range(0));
  std::vector<std::string> own;
  for (int n = 0; n < 100; ++n) own.push_back("499" + std::to_string(20000 + 100 * k + n));
  const auto pair = [&](int c, const std::string& account, int month, int day, double amount) {
    l.Use("J" + std::to_string(c / 2), " 2");
    return l.Post(account, month, day, c % 2 == 0, amount);
  };
  static std::vector<int> ready;  // the benchmark runs several times for each k
  if (std::find(ready.begin(), ready.end(), k) == ready.end()) {
    ready.push_back(k);
    UpdateNotices notices;
    for (const std::string& a : own) {
      l.Account(a, false);
      for (int month = 1; month <= 12; ++month) {
        for (int c = 0; c < k; ++c) pair(c, a, month, 1, 1.0);
      }
    }
  }
  std::mt19937 gen(20261215);
  std::uniform_int_distribution<std::size_t> acc(0, own.size() - 1);
  std::uniform_int_distribution<int> c(0, k - 1), month(1, 12), day(1, 28), cents(1, 1000000);
  const std::uint64_t r0 = KyBa::LecturesBlocs();
  std::optional<UpdateNotices> notices(std::in_place);
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(pair(c(gen), own[acc(gen)], month(gen), day(gen), cents(gen) / 100.0));
  }
  notices.reset();  // the update's end, its writes and syncs: in the second figure
  const double n = static_cast<double>(state.iterations());
  state.counters["movements_per_second"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
  state.counters["movements_per_second_written"] = n / std::max(SecondsSince(t0), 1e-9);
  state.counters["block_reads_per_movement"] = static_cast<double>(KyBa::LecturesBlocs() - r0) / n;
  state.SetLabel(std::to_string(k) + " centralisation movements sharing a key, inside an update");
}
BENCHMARK(BM_EnrEcrSharedKey)
    ->Arg(1)
    ->Arg(5)
    ->Arg(20)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// ---- The SQLite peer (B3) ---------------------------------------------------------------------

void Sql(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
    sqlite3_free(err);
    std::abort();
  }
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
  return st;
}

void Step(sqlite3* db, sqlite3_stmt* st) {
  if (sqlite3_step(st) != SQLITE_DONE) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
  sqlite3_reset(st);
}

// The same chart (2,000 accounts under three levels of titles), the same random movements.
struct LiteLedger {
  std::string dir;
  sqlite3* db = nullptr;
  sqlite3_stmt *insert = nullptr, *totals = nullptr, *months = nullptr;
  std::vector<std::string> accounts;
  std::mt19937 gen{20241214};
  std::int64_t entry = 0;

  LiteLedger() {
    dir = ky::bench::BenchFolder("ky_posting_sqlite_");
    sqlite3_open((dir + "/ledger.sqlite").c_str(), &db);
    Sql(db,
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=-65536;"
        "CREATE TABLE mvt(no INTEGER PRIMARY KEY, jal TEXT, journal TEXT, col TEXT, code TEXT,"
        "  account TEXT, day INTEGER, entry INTEGER, line INTEGER, cpt TEXT, sense TEXT,"
        "  amount REAL, piece TEXT, label TEXT);"
        "CREATE UNIQUE INDEX ecrit ON mvt(jal, journal, day, entry, line);"
        "CREATE INDEX ecrno ON mvt(journal, entry, line);"
        "CREATE INDEX ecritp ON mvt(jal, piece, journal, day, entry, line);"
        "CREATE INDEX ecrana ON mvt(cpt, code, day);"
        "CREATE INDEX ecrca ON mvt(cpt, code, account, day, entry, line);"
        "CREATE INDEX ecrcpt ON mvt(cpt, account, day, entry, line);"
        "CREATE TABLE account(number TEXT PRIMARY KEY, title INTEGER, debit REAL, credit REAL,"
        "  balance REAL) WITHOUT ROWID;"
        "CREATE TABLE month_total(account TEXT, year INTEGER, month INTEGER, code TEXT,"
        "  debit REAL, credit REAL, PRIMARY KEY(account, year, month, code)) WITHOUT ROWID;");
    Sql(db, "BEGIN");
    sqlite3_stmt* acc = Prepare(db, "INSERT INTO account VALUES(?, ?, 0, 0, 0)");
    const auto add = [&](const std::string& number, bool title) {
      sqlite3_bind_text(acc, 1, number.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(acc, 2, title ? 1 : 0);
      Step(db, acc);
    };
    add("4", true);
    for (int a = 0; a < 10; ++a) {
      add("4" + std::to_string(a), true);
      for (int b = 0; b < 10; ++b) {
        const std::string t = "4" + std::to_string(a) + std::to_string(b);
        add(t, true);
        for (int n = 0; n < 20; ++n) {
          accounts.push_back(t + std::to_string(10000 + n));
          add(accounts.back(), false);
        }
      }
    }
    sqlite3_finalize(acc);
    Sql(db, "COMMIT");
    insert = Prepare(db,
                     "INSERT INTO mvt(jal, journal, col, code, account, day, entry, line, cpt,"
                     " sense, amount, piece, label) VALUES('O', ?, ' 1', '  ', ?, ?, ?, 1, 'O',"
                     " ?, ?, ?, ?)");
    // The account and its titles: the account's number and every prefix of it that is an
    // account.
    totals = Prepare(db,
                     "UPDATE account SET debit = debit + ?1, credit = credit + ?2,"
                     " balance = balance + ?1 - ?2 WHERE number IN (?3, ?4, ?5, ?6, ?7, ?8, ?9,"
                     " ?10)");
    months = Prepare(db,
                     "INSERT INTO month_total SELECT number, ?1, ?2, '  ', ?3, ?4 FROM account"
                     " WHERE number IN (?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12) ON CONFLICT DO UPDATE"
                     " SET debit = debit + excluded.debit, credit = credit + excluded.credit");
    const long before = EnvOr("KY_BENCH_MOVEMENTS", 200000);
    for (long i = 0; i < before;) {
      Sql(db, "BEGIN");
      for (const long end = std::min(before, i + 10000); i < end; ++i) PostRandom();
      Sql(db, "COMMIT");
    }
  }
  ~LiteLedger() {
    sqlite3_finalize(insert);
    sqlite3_finalize(totals);
    sqlite3_finalize(months);
    sqlite3_close(db);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void PostRandom() {
    // The same draws as BigLedger::PostRandom, in the same order.
    std::uniform_int_distribution<std::size_t> acc(0, accounts.size() - 1);
    std::uniform_int_distribution<int> j(0, 9), month(1, 12), day(1, 28), cents(1, 1000000);
    const std::string journal = "J" + std::to_string(j(gen));
    const std::string& account = accounts[acc(gen)];
    const int m = month(gen), d = day(gen);
    const bool debit = cents(gen) % 2 == 0;
    const double amount = cents(gen) / 100.0;
    ++entry;
    sqlite3_bind_text(insert, 1, journal.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, account.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int(insert, 3, 2024 * 400 + m * 32 + d);
    sqlite3_bind_int64(insert, 4, entry);
    sqlite3_bind_text(insert, 5, debit ? "D" : "C", 1, SQLITE_STATIC);
    sqlite3_bind_double(insert, 6, amount);
    const std::string piece = "F" + std::to_string(d * 100 + m);
    const std::string label = "Facture " + account;
    sqlite3_bind_text(insert, 7, piece.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 8, label.c_str(), -1, SQLITE_TRANSIENT);
    Step(db, insert);
    const double dr = debit ? amount : 0, cr = debit ? 0 : amount;
    sqlite3_bind_double(totals, 1, dr);
    sqlite3_bind_double(totals, 2, cr);
    sqlite3_bind_double(months, 3, dr);
    sqlite3_bind_double(months, 4, cr);
    sqlite3_bind_int(months, 1, 2024);
    sqlite3_bind_int(months, 2, m);
    for (std::size_t k = 0; k < 8; ++k) {
      // The account (8 characters), then its prefixes down to one character.
      const std::string_view p(account.data(), account.size() - std::min(k, account.size() - 1));
      sqlite3_bind_text(totals, static_cast<int>(3 + k), p.data(), static_cast<int>(p.size()),
                        SQLITE_STATIC);
      sqlite3_bind_text(months, static_cast<int>(5 + k), p.data(), static_cast<int>(p.size()),
                        SQLITE_STATIC);
    }
    Step(db, totals);
    Step(db, months);
  }
};

void BM_SqlitePosting(benchmark::State& state) {
  static LiteLedger lite;  // built once per run, as ours
  Sql(lite.db, "BEGIN");
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) lite.PostRandom();
  Sql(lite.db, "COMMIT");  // the transaction's end, its writes and sync: in the second figure
  const double n = static_cast<double>(state.iterations());
  state.counters["movements_per_second"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
  state.counters["movements_per_second_written"] = n / std::max(SecondsSince(t0), 1e-9);
  state.SetLabel("SQLite, plain movements, inside one transaction");
}
BENCHMARK(BM_SqlitePosting)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
