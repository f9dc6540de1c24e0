// The B-tree engine against SQLite, like with like, in one run: sequential and random insertion
// of 10^6 keys of 20 bytes (account, stored date, order number), exact search of every key,
// generic search of account + date prefixes, full walks forwards and backwards, deletion of half
// of the keys at random.
//
// What makes the comparison fair, on each side:
// - One tree each. Ours holds each key with its record number; SQLite gets one WITHOUT ROWID
//   table whose primary key is the key and whose one other column is the record number (a plain
//   table and an index would be two trees to keep).
// - Pages of 1024 bytes on both sides, and about 2 MB of them in memory: the record-file
//   service's cache of 2000 blocks (kept also outside updates), SQLite's default of 2000 KiB.
// - The same durability: each phase that writes is one update on our side (writes held back, at
//   most 2000 blocks at a time, through the update's journal; at its end the files are written
//   and synced) and one transaction on SQLite's, in its default rollback journal with
//   synchronous=FULL (the commit synced). The final writes and syncs are inside the timed part.
// - The read phases in one transaction on SQLite's side, as ours reads under its one cache:
//   SQLite does not take and check its lock for every statement.
// - Wall time (UseRealTime), not the CPU time of the process: waiting on the disk counts.
// The data lives in a folder under the temporary folder, removed when the run ends, however it
// ends (bench_folder.h).
//
// Each phase runs once (the phases build on each other) and reports ns per operation, and
// per operation: for our engine the block reads asked of the record-file service, the reads
// that reached the disk and the block writes; for SQLite the page-cache misses and page
// writes.
//
//   KY_BENCH_KEYS   number of keys (default 1000000)
//   KY_BENCH_CACHE  blocks in the record-file service's cache (default 2000; 0 turns it off)
//   KY_BENCH_HELD   blocks held back during an update (default 2000; 0 writes through)
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/base/process.h"
#include "platform/records/RecordFileService.h"
#include "support/bench_folder.h"
#include "treebase/KyBa.h"

namespace {

using ky::KyBa;
using ky::RecordFileService;

std::size_t EnvOr(const char* name, std::size_t dflt) {
  const char* v = std::getenv(name);
  return v ? static_cast<std::size_t>(std::strtoull(v, nullptr, 10)) : dflt;
}

struct Data {
  std::vector<std::string> sorted;    // keys in key order
  std::vector<std::string> shuffled;  // the same keys in random order
  std::vector<std::string> prefixes;  // account + date, some present and some not
  std::vector<std::int32_t> rec;      // record number of shuffled[i] in the random tree
  std::string dir;

  static Data& Get() {
    static Data d = Make();
    return d;
  }

  static Data Make() {
    Data d;
    std::size_t n = EnvOr("KY_BENCH_KEYS", 1000000);
    d.dir = ky::bench::BenchFolder("kybench");
    // 1000 accounts of 10 characters, dates over two years as 3-byte day numbers, and a
    // 7-digit order number unique across the file.
    d.sorted.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t acct = i % 1000, day = 45000 + (i / 1000) % 730;
      char buf[32];
      std::snprintf(buf, sizeof buf, "411%07zu", acct * 37 % 10000000);
      std::string k = buf;
      k += static_cast<char>((day >> 16) & 0xFF);
      k += static_cast<char>((day >> 8) & 0xFF);
      k += static_cast<char>(day & 0xFF);
      std::snprintf(buf, sizeof buf, "%07zu", i);
      k += buf;
      d.sorted.push_back(std::move(k));
    }
    std::sort(d.sorted.begin(), d.sorted.end());
    d.shuffled = d.sorted;
    std::mt19937 rng(42);
    std::shuffle(d.shuffled.begin(), d.shuffled.end(), rng);
    for (std::size_t i = 0; i < std::min<std::size_t>(n, 100000); ++i) {
      std::string p = d.shuffled[i].substr(0, 13);
      if (i % 4 == 0) p[12] = static_cast<char>(p[12] ^ 0x55);  // mostly an absent date
      d.prefixes.push_back(p);
    }
    return d;
  }
};

// ---- our engine ---------------------------------------------------------------------------

// One update of our side: writes held back from here to the end of the scope.
struct Update {
  Update() {
    if (EnvOr("KY_BENCH_HELD", 2000) != 0) RecordFileService::BeginWriteBack();
  }
  ~Update() { RecordFileService::EndWriteBack(); }
};

struct Ours {
  std::int16_t seq = 0, rnd = 0;
  KyBa ba;
  RecordFileService fic;

  static Ours& Get() {
    static Ours o;
    return o;
  }

  std::int16_t Tree(const std::string& name) {
    std::int16_t nf = 0;
    std::string path = Data::Get().dir + "/" + name + ".Dab";
    fic.DeclFichBA(name + ".Dab", nf, path);
    ba.Cre(nf, 20, "P", path);
    return nf;
  }

  void Build(std::int16_t nf, const std::vector<std::string>& keys,
             std::vector<std::int32_t>* rec) {
    Update u;
    std::int32_t e = 0;
    if (rec) rec->resize(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      ba.Ins(nf, keys[i], e);
      if (rec) (*rec)[i] = e;
    }
  }

  std::int16_t Random() {
    if (rnd == 0) {
      rnd = Tree("rnd");
      Build(rnd, Data::Get().shuffled, &Data::Get().rec);
    }
    return rnd;
  }
};

struct Measure {
  std::int16_t nf;
  RecordFileService::Stats s0;
  std::uint64_t l0;
  explicit Measure(std::int16_t c)
      : nf(c), s0(RecordFileService::ChannelStats(c)), l0(KyBa::LecturesBlocs()) {}
  void Report(benchmark::State& state, std::size_t ops) {
    auto s1 = RecordFileService::ChannelStats(nf);
    double n = static_cast<double>(ops);
    state.counters["ops"] = n;
    state.counters["ns/op"] =
        benchmark::Counter(n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["reads/op"] = static_cast<double>(KyBa::LecturesBlocs() - l0) / n;
    state.counters["disk_reads/op"] = static_cast<double>(s1.reads - s0.reads) / n;
    state.counters["writes/op"] = static_cast<double>(s1.writes - s0.writes) / n;
  }
};

void Ours_InsertSequential(benchmark::State& state) {
  Data& d = Data::Get();
  Ours& o = Ours::Get();
  for (auto _ : state) {
    o.seq = o.Tree("seq");
    Measure m(o.seq);
    o.Build(o.seq, d.sorted, nullptr);
    m.Report(state, d.sorted.size());
  }
}

void Ours_InsertRandom(benchmark::State& state) {
  Data& d = Data::Get();
  Ours& o = Ours::Get();
  for (auto _ : state) {
    o.rnd = o.Tree("rnd");
    Measure m(o.rnd);
    o.Build(o.rnd, d.shuffled, &d.rec);
    m.Report(state, d.shuffled.size());
  }
}

void Ours_ExactSearch(benchmark::State& state) {
  Data& d = Data::Get();
  Ours& o = Ours::Get();
  std::int16_t nf = o.Random();
  for (auto _ : state) {
    Measure m(nf);
    std::int32_t e = 0;
    std::int16_t st = 0;
    std::size_t bad = 0;
    for (std::size_t i = 0; i < d.shuffled.size(); ++i) {
      o.ba.Lect(nf, d.shuffled[i], e, st);
      bad += e != d.rec[i];
    }
    if (bad) state.SkipWithError("wrong record");
    m.Report(state, d.shuffled.size());
  }
}

void Ours_GenericSearch(benchmark::State& state) {
  Data& d = Data::Get();
  Ours& o = Ours::Get();
  std::int16_t nf = o.Random();
  for (auto _ : state) {
    Measure m(nf);
    std::int32_t e = 0;
    std::int16_t st = 0;
    std::string k;
    for (const auto& p : d.prefixes) {
      k = p;
      o.ba.RGen(nf, k, e, st);
      benchmark::DoNotOptimize(e);
    }
    m.Report(state, d.prefixes.size());
  }
}

void Ours_Walk(benchmark::State& state, bool forward) {
  Ours& o = Ours::Get();
  std::int16_t nf = o.Random();
  for (auto _ : state) {
    Measure m(nf);
    std::int32_t e = 0;
    std::int16_t st = 0;
    std::string k;
    std::size_t n = 0;
    forward ? o.ba.Prem(nf, k, e, st) : o.ba.Dern(nf, k, e, st);
    while (st == 0) {
      ++n;
      forward ? o.ba.Suiv(nf, k, e, st) : o.ba.Prec(nf, k, e, st);
    }
    if (n != Data::Get().sorted.size()) state.SkipWithError("walk count");
    m.Report(state, n);
  }
}
void Ours_WalkForward(benchmark::State& s) { Ours_Walk(s, true); }
void Ours_WalkBackward(benchmark::State& s) { Ours_Walk(s, false); }

void Ours_DeleteHalf(benchmark::State& state) {
  Data& d = Data::Get();
  Ours& o = Ours::Get();
  std::int16_t nf = o.Random();
  for (auto _ : state) {
    Measure m(nf);
    std::size_t half = d.shuffled.size() / 2;
    {
      Update u;
      for (std::size_t i = 0; i < half; ++i) o.ba.Sup(nf, d.shuffled[i], d.rec[i]);
    }
    m.Report(state, half);
  }
}

// ---- SQLite ----------------------------------------------------------------------------------

struct Lite {
  sqlite3* seq = nullptr;
  sqlite3* rnd = nullptr;
  static Lite& Get() {
    static Lite l;
    return l;
  }
  static void Exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
      std::abort();
    }
  }
  static sqlite3* Open(const std::string& name) {
    sqlite3* db = nullptr;
    std::string path = Data::Get().dir + "/" + name + ".db";
    sqlite3_open(path.c_str(), &db);
    Exec(db, "PRAGMA page_size=1024; PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;");
    Exec(db, "CREATE TABLE t(k BLOB PRIMARY KEY, r INTEGER NOT NULL) WITHOUT ROWID;");
    return db;
  }
  static void Build(sqlite3* db, const std::vector<std::string>& keys) {
    Exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t(k, r) VALUES(?, ?)", -1, &st, nullptr);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      sqlite3_bind_blob(st, 1, keys[i].data(), static_cast<int>(keys[i].size()), SQLITE_STATIC);
      sqlite3_bind_int64(st, 2, static_cast<sqlite3_int64>(i + 1));
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    Exec(db, "COMMIT");
  }
  sqlite3* Random() {
    if (!rnd) {
      rnd = Open("rnd");
      Build(rnd, Data::Get().shuffled);
    }
    return rnd;
  }
};

struct LiteMeasure {
  sqlite3* db;
  int miss0 = 0, write0 = 0;
  static int Status(sqlite3* db, int op) {
    int cur = 0, hi = 0;
    sqlite3_db_status(db, op, &cur, &hi, 0);
    return cur;
  }
  explicit LiteMeasure(sqlite3* d)
      : db(d),
        miss0(Status(d, SQLITE_DBSTATUS_CACHE_MISS)),
        write0(Status(d, SQLITE_DBSTATUS_CACHE_WRITE)) {}
  void Report(benchmark::State& state, std::size_t ops) {
    double n = static_cast<double>(ops);
    state.counters["ops"] = n;
    state.counters["ns/op"] =
        benchmark::Counter(n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["disk_reads/op"] = (Status(db, SQLITE_DBSTATUS_CACHE_MISS) - miss0) / n;
    state.counters["writes/op"] = (Status(db, SQLITE_DBSTATUS_CACHE_WRITE) - write0) / n;
  }
};

void Lite_InsertSequential(benchmark::State& state) {
  for (auto _ : state) {
    Lite& l = Lite::Get();
    l.seq = Lite::Open("seq");
    LiteMeasure m(l.seq);
    Lite::Build(l.seq, Data::Get().sorted);
    m.Report(state, Data::Get().sorted.size());
  }
}

void Lite_InsertRandom(benchmark::State& state) {
  for (auto _ : state) {
    Lite& l = Lite::Get();
    l.rnd = Lite::Open("rnd");
    LiteMeasure m(l.rnd);
    Lite::Build(l.rnd, Data::Get().shuffled);
    m.Report(state, Data::Get().shuffled.size());
  }
}

void Lite_ExactSearch(benchmark::State& state) {
  Data& d = Data::Get();
  sqlite3* db = Lite::Get().Random();
  for (auto _ : state) {
    LiteMeasure m(db);
    Lite::Exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT r FROM t WHERE k = ?", -1, &st, nullptr);
    std::size_t bad = 0;
    for (std::size_t i = 0; i < d.shuffled.size(); ++i) {
      sqlite3_bind_blob(st, 1, d.shuffled[i].data(), 20, SQLITE_STATIC);
      bad += sqlite3_step(st) != SQLITE_ROW ||
             sqlite3_column_int64(st, 0) != static_cast<sqlite3_int64>(i + 1);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    Lite::Exec(db, "COMMIT");
    if (bad) state.SkipWithError("wrong row");
    m.Report(state, d.shuffled.size());
  }
}

void Lite_GenericSearch(benchmark::State& state) {
  Data& d = Data::Get();
  sqlite3* db = Lite::Get().Random();
  for (auto _ : state) {
    LiteMeasure m(db);
    Lite::Exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT r, k FROM t WHERE k >= ? ORDER BY k LIMIT 1", -1, &st, nullptr);
    for (const auto& p : d.prefixes) {
      sqlite3_bind_blob(st, 1, p.data(), static_cast<int>(p.size()), SQLITE_STATIC);
      if (sqlite3_step(st) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    Lite::Exec(db, "COMMIT");
    m.Report(state, d.prefixes.size());
  }
}

void Lite_Walk(benchmark::State& state, bool forward) {
  sqlite3* db = Lite::Get().Random();
  for (auto _ : state) {
    LiteMeasure m(db);
    Lite::Exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db, forward ? "SELECT k, r FROM t ORDER BY k" : "SELECT k, r FROM t ORDER BY k DESC", -1,
        &st, nullptr);
    std::size_t n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_blob(st, 0));
      benchmark::DoNotOptimize(sqlite3_column_int64(st, 1));
      ++n;
    }
    sqlite3_finalize(st);
    Lite::Exec(db, "COMMIT");
    if (n != Data::Get().sorted.size()) state.SkipWithError("walk count");
    m.Report(state, n);
  }
}
void Lite_WalkForward(benchmark::State& s) { Lite_Walk(s, true); }
void Lite_WalkBackward(benchmark::State& s) { Lite_Walk(s, false); }

void Lite_DeleteHalf(benchmark::State& state) {
  Data& d = Data::Get();
  sqlite3* db = Lite::Get().Random();
  for (auto _ : state) {
    LiteMeasure m(db);
    Lite::Exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM t WHERE k = ?", -1, &st, nullptr);
    std::size_t half = d.shuffled.size() / 2;
    for (std::size_t i = 0; i < half; ++i) {
      sqlite3_bind_blob(st, 1, d.shuffled[i].data(), 20, SQLITE_STATIC);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    Lite::Exec(db, "COMMIT");
    m.Report(state, half);
  }
}

struct Setup {
  Setup() {
    RecordFileService::SetBlockCache(EnvOr("KY_BENCH_CACHE", 2000));
    RecordFileService::SetWriteBackLimit(std::max<std::size_t>(EnvOr("KY_BENCH_HELD", 2000), 1));
  }
} setup;

#define PHASE(f) BENCHMARK(f)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond)
PHASE(Ours_InsertSequential);
PHASE(Lite_InsertSequential);
PHASE(Ours_InsertRandom);
PHASE(Lite_InsertRandom);
PHASE(Ours_ExactSearch);
PHASE(Lite_ExactSearch);
PHASE(Ours_GenericSearch);
PHASE(Lite_GenericSearch);
PHASE(Ours_WalkForward);
PHASE(Lite_WalkForward);
PHASE(Ours_WalkBackward);
PHASE(Lite_WalkBackward);
PHASE(Ours_DeleteHalf);
PHASE(Lite_DeleteHalf);

}  // namespace
