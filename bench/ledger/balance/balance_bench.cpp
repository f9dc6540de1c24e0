// The trial balance side by side with SQLite, on one generated ledger: 10^6 movements
// (KY_BENCH_MOVEMENTS) over 2,000 accounts under three levels of title accounts, posted through
// the posting service. Like is compared with like:
//
//   ours     the whole trial balance of the year, every account and title line and the totals,
//            from the kept monthly totals, with the selection of the range's accounts the report
//            makes first (one read of the chart per account), with the program's own cache
//            settings (none outside an update; the run and the selection are read runs, which
//            keep the index blocks they read until they end)
//   totals   SQLite holding the same kept monthly totals as ours (every account and every title
//            account, by month), one WITHOUT ROWID tree keyed by account, year and month, beside
//            the chart as another: the chart's accounts of the range joined to their months of
//            the period, summed by account; the statement prepared once, as its experts would
//   group-by SQLite summing the movements themselves, SELECT account, sum(debit), sum(credit)
//            FROM mvt GROUP BY account, over an index covering the query (prepared once)
//   ledger   `ledger -f <journal> bal`, timed as a process (only when KY_BENCH_SIDES names it)
//
// Both SQLite sides read only: one query is one read transaction, as our run is one pass. Each
// side runs in a process of its own (forked, or spawned for the tool), so that its peak resident
// memory is its own (ours also timed whole in that fresh process: the company taken, every file
// declared, and the first trial balance, `ours_fresh_seconds`, beside the later runs' median);
// the sides take turns (KY_BENCH_ROUNDS) so that a change of the machine's
// load falls on all of them. The ledger is built in a temporary folder removed at the end, also
// when the benchmark is stopped; KY_BENCH_LEDGER_DIR names a folder to keep it in and reuse it
// (building it posts every movement, which takes about a minute).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/support/env.h"
#include "bench/support/ledger_company.h"
#include "bench/support/scratch.h"
#include "ledger/balance/balance.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/cg_ledger_records.h"

extern char** environ;

namespace {

using namespace ky;
namespace fs = std::filesystem;

using bench::EnvOr;

const long kMovements = EnvOr("KY_BENCH_MOVEMENTS", 1000000);

// The ledger's folder: the one named by KY_BENCH_LEDGER_DIR (kept), else a temporary one,
// removed when the benchmark ends however it ends.
fs::path CacheDir() {
  static const fs::path dir = [] {
    const char* kept = std::getenv("KY_BENCH_LEDGER_DIR");
    if (kept != nullptr && *kept != '\0') {
      return fs::path(kept) / ("ledger-balance-" + std::to_string(kMovements));
    }
    const fs::path temp =
        fs::temp_directory_path() / ("ky_balance_bench_" + std::to_string(::getpid()));
    fs::create_directories(temp);
    ky::bench::RemoveWhenDone(temp.string());
    return temp;
  }();
  return dir;
}

// Company 01 of the cache folder, declared and open.
CgData& OpenCompany() { return bench::OpenLedgerCompany(CacheDir()); }

std::string Path(const std::string& number) {
  std::string p = "c";
  for (char ch : number) p += std::string(":") + ch;
  return p;
}

// Five classes, four sub-classes each, five groups each, twenty accounts a group: 2,000
// accounts under 125 title accounts (`titles` receives these).
std::vector<std::string> Chart(CgData& d, std::vector<std::string>& titles) {
  std::vector<std::string> accounts;
  for (const char* c : {"1", "4", "5", "6", "7"}) {
    testing::NouveauCompte(d, c, true);
    titles.push_back(c);
    for (int s = 0; s < 4; ++s) {
      const std::string t2 = c + std::to_string(s);
      testing::NouveauCompte(d, t2, true);
      titles.push_back(t2);
      for (int g = 0; g < 5; ++g) {
        const std::string t3 = t2 + std::to_string(g);
        testing::NouveauCompte(d, t3, true);
        titles.push_back(t3);
        for (int n = 0; n < 20; ++n) {
          accounts.push_back(t3 + std::to_string(10000 + n));
          testing::NouveauCompte(d, accounts.back(), false);
        }
      }
    }
  }
  return accounts;
}

void Sql(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err != nullptr ? err : "?");
    std::abort();
  }
}

// Builds the cache in a child process (its memory is not the benchmark's).
void BuildCache() {
  const fs::path dir = CacheDir();
  if (fs::exists(dir / "complete")) return;
  std::fprintf(stderr, "Building the ledger of %ld movements in %s (once)...\n", kMovements,
               dir.c_str());
  fs::remove_all(dir);
  const pid_t pid = ::fork();
  if (pid == 0) {
    CgData& d = OpenCompany();
    std::vector<std::string> titles;
    const std::vector<std::string> accounts = Chart(d, titles);
    for (int j = 0; j < 10; ++j) {
      testing::NouveauJournal(d, "J" + std::to_string(j));
      testing::NouvelleColonne(d, "J" + std::to_string(j), " 1", false);
    }
    sqlite3* db = nullptr;
    sqlite3_open((dir / "mvt.sqlite").c_str(), &db);
    Sql(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    Sql(db, "CREATE TABLE mvt(account TEXT, debit INTEGER, credit INTEGER)");
    // The kept totals, as the posting service keeps them: each movement adds into its account's
    // month and into the month of every title account above it.
    Sql(db,
        "CREATE TABLE totals(account TEXT, year INTEGER, month INTEGER, debit INTEGER, "
        "credit INTEGER, PRIMARY KEY(account, year, month)) WITHOUT ROWID");
    Sql(db, "CREATE TABLE chart(account TEXT PRIMARY KEY, title INTEGER) WITHOUT ROWID");
    std::map<std::pair<std::string, int>, std::pair<std::int64_t, std::int64_t>> kept;
    Sql(db, "BEGIN");
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO mvt VALUES(?,?,?)", -1, &ins, nullptr);
    std::ofstream journal(dir / "mvt.ledger", std::ios::binary);
    std::mt19937 gen(5302);
    std::uniform_int_distribution<std::size_t> acc(0, accounts.size() - 1);
    std::uniform_int_distribution<int> jal(0, 9), month(1, 12), day(1, 28), cents(1, 10000000),
        sense(0, 1);
    {
      UpdateNotices notices;
      for (long i = 0; i < kMovements; ++i) {
        const std::string& a = accounts[acc(gen)];
        const int m = month(gen), dd = day(gen), c = cents(gen);
        const bool debit = sense(gen) == 0;
        testing::ChoisitColonne(d, "J" + std::to_string(jal(gen)), " 1");
        VariablesMvt v;
        v.NOORDM = "0";
        CalOrdEcr(d, v.NOORDM, v.NOMVTM);
        char date[16];
        std::snprintf(date, sizeof date, "%02d/%02d/2024", dd, m);
        v.NCM = a;
        v.DATM = date;
        v.SENSM = debit ? "D" : "C";
        v.MTECRM = KyNbCh::MKD(c / 100.0);
        v.CODNATM = "FAC";
        std::int32_t e = 0;
        EnrEcr(d, v, e);
        for (std::size_t k = 1; k <= a.size(); ++k) {
          const bool title = k < a.size() && (k <= 3);
          if (k < a.size() && !title) continue;
          auto& t = kept[{a.substr(0, k), m}];
          (debit ? t.first : t.second) += c;
        }
        sqlite3_bind_text(ins, 1, a.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(ins, 2, debit ? c : 0);
        sqlite3_bind_int64(ins, 3, debit ? 0 : c);
        sqlite3_step(ins);
        sqlite3_reset(ins);
        char amount[32];
        std::snprintf(amount, sizeof amount, "%s%d.%02d", debit ? "" : "-", c / 100, c % 100);
        journal << "2024/" << (m < 10 ? "0" : "") << m << "/" << (dd < 10 ? "0" : "") << dd
                << " m\n    (" << Path(a) << ")  " << amount << "\n";
        if (i % 100000 == 99999) std::fprintf(stderr, "  %ld\n", i + 1);
      }
    }
    sqlite3_finalize(ins);
    sqlite3_stmt* tot = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO totals VALUES(?,2024,?,?,?)", -1, &tot, nullptr);
    for (const auto& [key, sums] : kept) {
      sqlite3_bind_text(tot, 1, key.first.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(tot, 2, key.second);
      sqlite3_bind_int64(tot, 3, sums.first);
      sqlite3_bind_int64(tot, 4, sums.second);
      sqlite3_step(tot);
      sqlite3_reset(tot);
    }
    sqlite3_finalize(tot);
    sqlite3_stmt* ch = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO chart VALUES(?,?)", -1, &ch, nullptr);
    for (const std::vector<std::string>* list :
         std::initializer_list<const std::vector<std::string>*>{&titles, &accounts}) {
      for (const std::string& a : *list) {
        sqlite3_bind_text(ch, 1, a.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(ch, 2, list == &titles ? 1 : 0);
        sqlite3_step(ch);
        sqlite3_reset(ch);
      }
    }
    sqlite3_finalize(ch);
    Sql(db, "COMMIT");
    Sql(db, "CREATE INDEX mvt_cover ON mvt(account, debit, credit)");
    Sql(db, "ANALYZE");
    sqlite3_close(db);
    journal.close();
    RecordFileService().FermeTout();
    std::ofstream(dir / "complete") << kMovements << "\n";
    std::_Exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!fs::exists(dir / "complete")) {
    std::fprintf(stderr, "the ledger could not be built\n");
    std::abort();
  }
}

struct Run {
  double seconds = 0;  // mean of the timed runs
  double cpu = 0;      // mean processor time of the timed runs (this process)
  double rss_mb = 0;   // peak resident memory of the process
  long lines = 0;
  double part = 0;        // ours: the part of the time spent selecting the accounts of the range
  double cpu_part = 0;    // the same in processor time
  double median = 0;      // median of the timed runs (what a loaded machine disturbs least: a
                          // run that lost the processor does not count)
  double fresh = 0;       // the fresh process: its setup (ours: the company taken) and first run
  double fresh_work = 0;  // the first run alone
  long fresh_faults = 0;  // page faults of the first run (fresh pages touched)
  long faults = 0;        // page faults of the later runs, a run
  double page = 0;        // what touching one fresh page of memory costs this process
  double populated = 0;   // what the first write to a page already mapped costs
  double huge = 0;        // the same for one fresh huge page (2 MB), measured after the runs
  double fresh_user = 0, fresh_system = 0;  // processor time of the first run, in the program
                                            // and in the system (its page faults among it)
  double user = 0, system = 0;              // the same of a later run
};

// Processor time of this process so far, in the program and in the system.
void Times(double& user, double& system) {
  struct rusage ru {};
  ::getrusage(RUSAGE_SELF, &ru);
  user = static_cast<double>(ru.ru_utime.tv_sec) + static_cast<double>(ru.ru_utime.tv_usec) * 1e-6;
  system =
      static_cast<double>(ru.ru_stime.tv_sec) + static_cast<double>(ru.ru_stime.tv_usec) * 1e-6;
}

// Page faults of this process so far (a page touched for the first time costs one).
long Faults() {
  struct rusage ru {};
  ::getrusage(RUSAGE_SELF, &ru);
  return ru.ru_minflt + ru.ru_majflt;
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
// Processor time of this process: on a loaded machine it varies less than the wall time.
double Cpu() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The cost of a fresh page in a process of its own: the seconds of writing once into each page of
// a fresh 1 MB mapping, divided by its page faults. On a virtual machine a page touched first can
// cost tens of microseconds: what a fresh process pays for each page it touches, whatever the
// program.
double FreshPageSeconds() {
  constexpr std::size_t kBytes = std::size_t{1} << 20;
  void* m = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return 0;
  const long p0 = Faults();
  const double t0 = Now();
  for (std::size_t k = 0; k < kBytes; k += 4096) static_cast<volatile char*>(m)[k] = 1;
  const double t = Now() - t0;
  const long n = Faults() - p0;
  ::munmap(m, kBytes);
  return n > 0 ? t / static_cast<double>(n) : 0;
}

// The cost of a first write to a page already mapped: the seconds of writing once into each page
// of a 1 MB mapping populated when made (MAP_POPULATE), a page. No fault is taken; what a page
// then costs is the machine's (on a virtual machine, its host's first write to the page).
double PopulatedPageSeconds() {
  constexpr std::size_t kBytes = std::size_t{1} << 20;
  void* m = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (m == MAP_FAILED) return 0;
  const double t0 = Now();
  for (std::size_t k = 0; k < kBytes; k += 4096) static_cast<volatile char*>(m)[k] = 1;
  const double t = Now() - t0;
  ::munmap(m, kBytes);
  return t / static_cast<double>(kBytes / 4096);
}

// The same for one huge page (2 MB, MADV_HUGEPAGE, as the trial balance keeps its storage): the
// seconds of writing once into each small page of it (a few faults); 0 when the system gives
// none (one fault a small page). Measured last: the huge page it frees would otherwise be the one
// the next mapping of the process gets, already touched.
double FreshHugePageSeconds() {
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  void* m = ::mmap(nullptr, 2 * kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return 0;
  const auto at = reinterpret_cast<std::uintptr_t>(m);
  char* const h = reinterpret_cast<char*>((at + kHuge - 1) / kHuge * kHuge);
  ::madvise(h, kHuge, MADV_HUGEPAGE);
  const long p0 = Faults();
  const double t0 = Now();
  for (std::size_t k = 0; k < kHuge; k += 4096) static_cast<volatile char*>(h)[k] = 1;
  const double t = Now() - t0;
  const long n = Faults() - p0;
  ::munmap(m, 2 * kHuge);
  return n > 0 && n < 64 ? t : 0;  // else small pages: no huge page given
}

// Runs `setup`, then `work` in a child process: once to warm up, then `times` times; the mean
// time of `work` and the child's peak memory. The child is fresh (the parent opens nothing):
// its setup and first run, timed apart, are what a program started for one run does.
template <class S, class F>
Run InChild(int times, S setup, F work) {
  int fd[2];
  if (::pipe(fd) != 0) std::abort();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fd[0]);
    Run r;
    r.page = FreshPageSeconds();
    r.populated = PopulatedPageSeconds();
    const double f0 = Now();
    setup();
    const double f1 = Now();
    const long p1 = Faults();
    double u1 = 0, s1 = 0, u2 = 0, s2 = 0;
    Times(u1, s1);
    r.lines = work(r.part, r.cpu_part);
    r.fresh_work = Now() - f1;
    r.fresh_faults = Faults() - p1;
    Times(u2, s2);
    r.fresh_user = u2 - u1;
    r.fresh_system = s2 - s1;
    r.fresh = Now() - f0;
    r.part = r.cpu_part = 0;
    const double t0 = Now(), c0 = Cpu();
    const long p0 = Faults();
    Times(u1, s1);
    std::vector<double> each;
    for (int i = 0; i < times; ++i) {
      const double ti = Now();
      r.lines = work(r.part, r.cpu_part);
      each.push_back(Now() - ti);
    }
    std::sort(each.begin(), each.end());
    r.median = each.empty() ? 0 : (each[(each.size() - 1) / 2] + each[each.size() / 2]) / 2;
    r.seconds = (Now() - t0) / times;
    r.faults = times > 0 ? (Faults() - p0) / times : 0;
    Times(u2, s2);
    r.user = times > 0 ? (u2 - u1) / times : 0;
    r.system = times > 0 ? (s2 - s1) / times : 0;
    r.cpu = (Cpu() - c0) / times;
    r.part /= times;
    r.cpu_part /= times;
    r.huge = FreshHugePageSeconds();
    if (::write(fd[1], &r, sizeof r) != sizeof r) std::_Exit(1);
    std::_Exit(0);
  }
  ::close(fd[1]);
  Run r;
  if (::read(fd[0], &r, sizeof r) != sizeof r) std::abort();
  ::close(fd[0]);
  int status = 0;
  struct rusage ru {};
  ::wait4(pid, &status, 0, &ru);
  r.rss_mb = static_cast<double>(ru.ru_maxrss) / 1024.0;
  return r;
}

// One trial balance of ours, as each run makes it (its lines): a function of its own, so that
// bench/ledger/balance/instructions.sh counts the instructions of each run under callgrind.
[[gnu::noinline]] long OursTrialBalance(double& selection, double& cpuSelection) {
  CgData& d = bench::LedgerApp()->data;
  OptionsBalance o;
  o.DATD = "01/01/2024";
  o.DATF = "31/12/2024";
  const double t0 = Now(), c0 = Cpu();
  o.bornes = SelectionBornes(d, {LigneBornage{"1", "7", "C"}}, OptionsBornes{});
  selection += Now() - t0;
  cpuSelection += Cpu() - c0;
  long lines = 0;
  EditionBalance(d, o, [&](const OperationBalance& op) {
    lines += op.genre == OperationBalance::Genre::Ligne;
    return true;
  });
  return lines;
}

Run Ours() {
  return InChild(
      static_cast<int>(EnvOr("KY_BENCH_RUNS", 11)), [] { OpenCompany(); }, OursTrialBalance);
}

// Memory churned as a busy machine leaves it: a process of its own writes `mb` MB in small pages
// (no huge page) and ends, just before the next fresh process starts, so that the memory that
// process is given comes back from it.
void Churn(long mb) {
  if (mb <= 0) return;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const std::size_t bytes = static_cast<std::size_t>(mb) << 20;
    void* m = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m != MAP_FAILED) {
      ::madvise(m, bytes, MADV_NOHUGEPAGE);
      for (std::size_t k = 0; k < bytes; k += 4096) static_cast<volatile char*>(m)[k] = 1;
    }
    std::_Exit(0);
  }
  int status = 0;
  if (pid > 0) ::waitpid(pid, &status, 0);
}

// The first trial balance of many fresh processes of ours against their later runs: `n`
// processes with the memory as the previous one left it and `n` after churn (KY_BENCH_CHURN_MB,
// 1,024 by default), taking turns. Each figure is the median over its processes.
struct Fresh {
  int processes = 0;
  double first = 0, later = 0, ratio = 0;  // first run, a later run's median, their ratio
  double page = 0, populated = 0, huge = 0;
};
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
}
void FreshProcesses(int n, Fresh& quiet, Fresh& churned) {
  const long churnMb = EnvOr("KY_BENCH_CHURN_MB", 1024);
  std::vector<double> v[2][6];
  for (int i = 0; i < 2 * n; ++i) {
    // The churned process first in even pairs, second in odd ones.
    const bool churn = (i % 2 == 0) == ((i / 2) % 2 == 0);
    if (churn) Churn(churnMb);
    const Run r = Ours();
    const int k = churn ? 1 : 0;
    v[k][0].push_back(r.fresh_work);
    v[k][1].push_back(r.median);
    v[k][2].push_back(r.median > 0 ? r.fresh_work / r.median : 0);
    v[k][3].push_back(r.page);
    v[k][4].push_back(r.populated);
    v[k][5].push_back(r.huge);
  }
  for (int k = 0; k < 2; ++k) {
    Fresh& f = k == 0 ? quiet : churned;
    f.processes = n;
    f.first = Median(v[k][0]);
    f.later = Median(v[k][1]);
    f.ratio = Median(v[k][2]);
    f.page = Median(v[k][3]);
    f.populated = Median(v[k][4]);
    f.huge = Median(v[k][5]);
  }
}

// One SQLite statement prepared once in its process, stepped through at each run.
Run SqliteSide(const char* sql, long (*rows)(sqlite3_stmt*)) {
  sqlite3* db = nullptr;
  sqlite3_stmt* st = nullptr;
  return InChild(
      static_cast<int>(EnvOr("KY_BENCH_RUNS", 11)),
      [&] {
        sqlite3_open_v2((CacheDir() / "mvt.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
          std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
          std::abort();
        }
      },
      [&](double&, double&) {
        const long lines = rows(st);
        sqlite3_reset(st);
        return lines;
      });
}

long SumRows(sqlite3_stmt* st) {
  long lines = 0;
  std::int64_t check = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++lines;
    check += sqlite3_column_int64(st, 1) - sqlite3_column_int64(st, 2);
  }
  benchmark::DoNotOptimize(check);
  return lines;
}

// The same months summed from the kept totals, for the chart's accounts and titles of the range
// 1 to 7, in number order.
Run SqliteTotals() {
  return SqliteSide(
      "SELECT c.account, sum(t.debit), sum(t.credit), c.title FROM chart c "
      "JOIN totals t ON t.account = c.account "
      "WHERE c.account >= '1' AND c.account < '8' AND t.year = 2024 "
      "AND t.month BETWEEN 1 AND 12 GROUP BY c.account ORDER BY c.account",
      SumRows);
}

// The movements summed by account.
Run SqliteGroupBy() {
  return SqliteSide(
      "SELECT account, sum(debit), sum(credit) FROM mvt GROUP BY account ORDER BY account",
      SumRows);
}

// `ledger bal` as a process, output thrown away: its wall time and peak memory.
Run Ledger() {
  const std::string journal = (CacheDir() / "mvt.ledger").string();
  std::vector<std::string> argv = {"ledger", "-f", journal, "bal"};
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  Run r;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  const double t0 = Now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "ledger", &fa, nullptr, args.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&fa);
    r.seconds = -1;
    return r;
  }
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  struct rusage ru {};
  ::wait4(pid, &status, 0, &ru);
  r.seconds = Now() - t0;
  r.rss_mb = static_cast<double>(ru.ru_maxrss) / 1024.0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) r.seconds = -1;
  return r;
}

void BM_TrialBalanceSideBySide(benchmark::State& state) {
  BuildCache();
  Run ours, totals, groupBy, led;
  // KY_BENCH_SIDES: which sides run ("ours,totals,group-by" by default; "ledger" adds the tool).
  const char* env = std::getenv("KY_BENCH_SIDES");
  const std::string sides = env != nullptr && *env != '\0' ? env : "ours,totals,group-by";
  // KY_BENCH_ROUNDS: the sides take turns that many times (3 by default); each side keeps the
  // round of its median.
  const int rounds = static_cast<int>(std::max(1L, EnvOr("KY_BENCH_ROUNDS", 3)));
  auto median = [](std::vector<Run>& runs) {
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.median < b.median; });
    return runs[(runs.size() - 1) / 2];
  };
  Fresh quiet, churned;
  for (auto _ : state) {
    std::vector<Run> oursRuns, totalsRuns, groupByRuns;
    for (int r = 0; r < rounds; ++r) {
      if (sides.find("ours") != std::string::npos) oursRuns.push_back(Ours());
      if (sides.find("totals") != std::string::npos) totalsRuns.push_back(SqliteTotals());
      if (sides.find("group-by") != std::string::npos) groupByRuns.push_back(SqliteGroupBy());
    }
    if (!oursRuns.empty()) ours = median(oursRuns);
    if (!totalsRuns.empty()) totals = median(totalsRuns);
    if (!groupByRuns.empty()) groupBy = median(groupByRuns);
    if (sides.find("ledger") != std::string::npos) led = Ledger();
    // KY_BENCH_FRESH: the fresh processes of ours measured without and after churn (20 each by
    // default; 0 for none).
    const int fresh = static_cast<int>(EnvOr("KY_BENCH_FRESH", 20));
    if (sides.find("ours") != std::string::npos && fresh > 0) {
      FreshProcesses(fresh, quiet, churned);
    }
    state.SetIterationTime(ours.median > 0 ? ours.median : 1e-9);
  }
  // Ours: the range's accounts selected, then the balance computed (the selection's part is
  // given apart, but counted in every figure of ours).
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
  state.counters["movements"] = static_cast<double>(kMovements);
  state.counters["ours_seconds"] = ours.seconds;
  // The whole process: the company taken (every file declared) and the first trial balance, in a
  // fresh child, beside the later runs of the same process.
  state.counters["ours_fresh_seconds"] = ours.fresh;
  state.counters["ours_fresh_balance_seconds"] = ours.fresh_work;
  state.counters["ours_fresh_over_median"] = ratio(ours.fresh, ours.median);
  state.counters["ours_fresh_balance_over_median"] = ratio(ours.fresh_work, ours.median);
  state.counters["ours_fresh_balance_page_faults"] = static_cast<double>(ours.fresh_faults);
  state.counters["ours_page_faults"] = static_cast<double>(ours.faults);
  // The first trial balance split: its fresh pages at what a fresh page costs this process, and
  // the rest, beside the later runs' median.
  const double pages = static_cast<double>(ours.fresh_faults) * ours.page;
  state.counters["fresh_page_us"] = ours.page * 1e6;
  state.counters["populated_page_us"] = ours.populated * 1e6;
  state.counters["fresh_huge_page_ms"] = ours.huge * 1e3;
  state.counters["ours_fresh_balance_user_seconds"] = ours.fresh_user;
  state.counters["ours_fresh_balance_system_seconds"] = ours.fresh_system;
  state.counters["ours_user_seconds"] = ours.user;
  state.counters["ours_system_seconds"] = ours.system;
  state.counters["ours_fresh_balance_pages_seconds"] = pages;
  state.counters["ours_fresh_balance_less_pages_over_median"] =
      ratio(ours.fresh_work - pages, ours.median);
  // The first trial balance of many fresh processes over a later run's (medians over the
  // processes), with the memory the previous process left and after churn; what a fresh page, a
  // page already mapped and a fresh huge page cost those processes.
  if (quiet.processes > 0) {
    state.counters["fresh_processes"] = quiet.processes;
    state.counters["fresh_first_ms"] = quiet.first * 1e3;
    state.counters["fresh_later_ms"] = quiet.later * 1e3;
    state.counters["fresh_first_over_later"] = quiet.ratio;
    state.counters["churned_first_ms"] = churned.first * 1e3;
    state.counters["churned_later_ms"] = churned.later * 1e3;
    state.counters["churned_first_over_later"] = churned.ratio;
    state.counters["fresh_processes_page_us"] = quiet.page * 1e6;
    state.counters["fresh_processes_populated_page_us"] = quiet.populated * 1e6;
    state.counters["fresh_processes_huge_page_ms"] = quiet.huge * 1e3;
    state.counters["churned_page_us"] = churned.page * 1e6;
    state.counters["churned_populated_page_us"] = churned.populated * 1e6;
    state.counters["churned_huge_page_ms"] = churned.huge * 1e3;
  }
  state.counters["ours_median_seconds"] = ours.median;
  state.counters["ours_selection_seconds"] = ours.part;
  state.counters["ours_lines"] = static_cast<double>(ours.lines);
  state.counters["ours_rss_mb"] = ours.rss_mb;
  state.counters["totals_seconds"] = totals.seconds;
  state.counters["totals_median_seconds"] = totals.median;
  state.counters["totals_rows"] = static_cast<double>(totals.lines);
  state.counters["totals_rss_mb"] = totals.rss_mb;
  state.counters["group_by_seconds"] = groupBy.seconds;
  state.counters["group_by_median_seconds"] = groupBy.median;
  state.counters["group_by_rows"] = static_cast<double>(groupBy.lines);
  state.counters["group_by_rss_mb"] = groupBy.rss_mb;
  state.counters["totals_over_ours_median"] = ratio(totals.median, ours.median);
  state.counters["group_by_over_ours_median"] = ratio(groupBy.median, ours.median);
  state.counters["totals_over_ours_cpu"] = ratio(totals.cpu, ours.cpu);
  state.counters["group_by_over_ours_cpu"] = ratio(groupBy.cpu, ours.cpu);
  if (led.seconds < 0) state.SkipWithError("`ledger bal` could not run or failed");
  if (sides.find("ours") != std::string::npos && ours.lines == 0) {
    state.SkipWithError("our trial balance gave no line");
  }
  if (led.seconds != 0) {
    state.counters["ledger_seconds"] = led.seconds;
    state.counters["ledger_rss_mb"] = led.rss_mb;
  }
}
BENCHMARK(BM_TrialBalanceSideBySide)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
