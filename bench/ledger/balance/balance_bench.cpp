// The trial balance side by side with SQLite and with a plain-text ledger tool, on one generated
// ledger: 10^6 movements (KY_BENCH_MOVEMENTS) over 2,000 accounts under three levels of title
// accounts, posted through the posting service. The same movements are also written into an
// SQLite table with an index on the account (covering the amounts), and as a journal of the
// `ledger` tool (one virtual posting each, on an account path of one level per character of the
// number, so that it computes the title subtotals too).
//
//   ours    the whole trial balance of the year, every account and title, from the kept monthly
//           totals (the range selection included), as the report computes it
//   SQLite  SELECT account, sum(debit), sum(credit) FROM mvt GROUP BY account
//   ledger  `ledger -f <journal> bal`, timed as a process
//
// Each side runs in a process of its own (forked, or spawned for the tool), so that its peak
// resident memory is its own. The generated ledger is kept under the build folder
// (bench-cache/ledger-balance-<movements>) and reused by later runs: building it posts every
// movement, which takes minutes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ledger/balance/balance.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/entry/numbering/numbering.h"
#include "ledger/entry/posting/posting.h"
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

long EnvOr(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtol(v, nullptr, 10) : fallback;
}

const long kMovements = EnvOr("KY_BENCH_MOVEMENTS", 1000000);

fs::path CacheDir() {
  return fs::path(KY_BENCH_CACHE_ROOT) / ("ledger-balance-" + std::to_string(kMovements));
}

std::shared_ptr<testing::CgApp>& App() {
  static std::shared_ptr<testing::CgApp> app = std::make_shared<testing::CgApp>();
  return app;
}

// Company 01 of the cache folder, declared and open.
CgData& OpenCompany() {
  const fs::path dir = CacheDir();
  fs::create_directories(dir / "01");
  fs::create_directories(dir / "Syst");
  KyDec kd;
  kd.DirFich() = dir.string() + "/";
  kd.DirFichSyst() = (dir / "Syst").string() + "/";
  kd.Cp() = "01";
  kd.DirEnt() = (dir / "01").string() + "/";
  kd.DllApl() = App();
  RecordFileService::SetBlockCache(static_cast<std::size_t>(EnvOr("KY_BENCH_CACHE", 2000)));
  App()->data.DeclareFichiersCg();
  return App()->data;
}

std::string Path(const std::string& number) {
  std::string p = "c";
  for (char ch : number) p += std::string(":") + ch;
  return p;
}

// Five classes, four sub-classes each, five groups each, twenty accounts a group: 2,000
// accounts under 125 title accounts.
std::vector<std::string> Chart(CgData& d) {
  std::vector<std::string> accounts;
  for (const char* c : {"1", "4", "5", "6", "7"}) {
    testing::NouveauCompte(d, c, true);
    for (int s = 0; s < 4; ++s) {
      const std::string t2 = c + std::to_string(s);
      testing::NouveauCompte(d, t2, true);
      for (int g = 0; g < 5; ++g) {
        const std::string t3 = t2 + std::to_string(g);
        testing::NouveauCompte(d, t3, true);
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
    const std::vector<std::string> accounts = Chart(d);
    for (int j = 0; j < 10; ++j) {
      testing::NouveauJournal(d, "J" + std::to_string(j));
      testing::NouvelleColonne(d, "J" + std::to_string(j), " 1", false);
    }
    sqlite3* db = nullptr;
    sqlite3_open((dir / "mvt.sqlite").c_str(), &db);
    Sql(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    Sql(db, "CREATE TABLE mvt(account TEXT, debit INTEGER, credit INTEGER)");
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
    Sql(db, "COMMIT");
    Sql(db, "CREATE INDEX mvt_cover ON mvt(account, debit, credit)");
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
  double part = 0;      // ours: the part of the time spent selecting the accounts of the range
  double cpu_part = 0;  // the same in processor time
  double median = 0;    // median of the timed runs, less the part of each (what a loaded
                        // machine disturbs least: a run that lost the processor does not count)
};

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
// Processor time of this process: on a loaded machine it varies less than the wall time.
double Cpu() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs `setup`, then `work` in a child process: once to warm up, then `times` times; the mean
// time of `work` and the child's peak memory.
template <class S, class F>
Run InChild(int times, S setup, F work) {
  int fd[2];
  if (::pipe(fd) != 0) std::abort();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fd[0]);
    setup();
    Run r;
    r.lines = work(r.part, r.cpu_part);
    r.part = r.cpu_part = 0;
    const double t0 = Now(), c0 = Cpu();
    std::vector<double> each;
    for (int i = 0; i < times; ++i) {
      const double part = r.part, ti = Now();
      r.lines = work(r.part, r.cpu_part);
      each.push_back(Now() - ti - (r.part - part));
    }
    std::sort(each.begin(), each.end());
    r.median = each.empty() ? 0
                            : (each[(each.size() - 1) / 2] + each[each.size() / 2]) / 2;
    r.seconds = (Now() - t0) / times;
    r.cpu = (Cpu() - c0) / times;
    r.part /= times;
    r.cpu_part /= times;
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

Run Ours() {
  return InChild(
      static_cast<int>(EnvOr("KY_BENCH_RUNS", 11)), [] { OpenCompany(); },
      [](double& selection, double& cpuSelection) {
        CgData& d = App()->data;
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
      });
}

Run Sqlite() {
  static sqlite3* db = nullptr;
  return InChild(
      static_cast<int>(EnvOr("KY_BENCH_RUNS", 11)),
      [] {
        sqlite3_open_v2((CacheDir() / "mvt.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // The index covers the query, so that SQLite sums from the index alone, in account
        // order, without a lookup into the table per movement (made once, kept in the cache).
        Sql(db, "CREATE INDEX IF NOT EXISTS mvt_cover ON mvt(account, debit, credit)");
      },
      [](double&, double&) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT account, sum(debit), sum(credit) FROM mvt GROUP BY account "
                           "ORDER BY account",
                           -1, &st, nullptr);
        long lines = 0;
        std::int64_t check = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
          ++lines;
          check += sqlite3_column_int64(st, 1) - sqlite3_column_int64(st, 2);
        }
        benchmark::DoNotOptimize(check);
        sqlite3_finalize(st);
        return lines;
      });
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
  Run ours, sql, led;
  // KY_BENCH_SIDES: which sides run ("ours,sqlite,ledger" by default).
  const char* env = std::getenv("KY_BENCH_SIDES");
  const std::string sides = env != nullptr && *env != '\0' ? env : "ours,sqlite,ledger";
  // KY_BENCH_ROUNDS: ours and SQLite take turns that many times (3 by default), so that a
  // change of the machine's load falls on both sides; each side keeps the round of its median.
  const int rounds = static_cast<int>(std::max(1L, EnvOr("KY_BENCH_ROUNDS", 3)));
  auto median = [](std::vector<Run>& runs) {
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.median < b.median; });
    return runs[(runs.size() - 1) / 2];
  };
  for (auto _ : state) {
    std::vector<Run> oursRuns, sqlRuns;
    for (int r = 0; r < rounds; ++r) {
      if (sides.find("ours") != std::string::npos) oursRuns.push_back(Ours());
      if (sides.find("sqlite") != std::string::npos) sqlRuns.push_back(Sqlite());
    }
    if (!oursRuns.empty()) ours = median(oursRuns);
    if (!sqlRuns.empty()) sql = median(sqlRuns);
    if (sides.find("ledger") != std::string::npos) led = Ledger();
    state.SetIterationTime(ours.seconds > ours.part ? ours.seconds - ours.part : 1e-9);
  }
  // Ours: the balance computed from the range list (what the report does once the user has
  // given the ranges), and the selection of the range's accounts apart.
  const double balance = ours.seconds - ours.part;
  state.counters["movements"] = static_cast<double>(kMovements);
  state.counters["ours_seconds"] = balance;
  state.counters["ours_with_selection_seconds"] = ours.seconds;
  state.counters["ours_lines"] = static_cast<double>(ours.lines);
  state.counters["ours_rss_mb"] = ours.rss_mb;
  state.counters["ours_selection_seconds"] = ours.part;
  state.counters["sqlite_seconds"] = sql.seconds;
  state.counters["sqlite_rows"] = static_cast<double>(sql.lines);
  state.counters["sqlite_rss_mb"] = sql.rss_mb;
  state.counters["ledger_seconds"] = led.seconds;
  state.counters["ledger_rss_mb"] = led.rss_mb;
  state.counters["sqlite_over_ours"] = balance > 0 ? sql.seconds / balance : 0;
  state.counters["ledger_over_ours"] = balance > 0 ? led.seconds / balance : 0;
  state.counters["sqlite_over_ours_with_selection"] =
      ours.seconds > 0 ? sql.seconds / ours.seconds : 0;
  // Medians of the runs, each side's own.
  state.counters["ours_median_seconds"] = ours.median;
  state.counters["sqlite_median_seconds"] = sql.median;
  state.counters["sqlite_over_ours_median"] = ours.median > 0 ? sql.median / ours.median : 0;
  // The same in processor time, which a loaded machine disturbs less.
  const double balanceCpu = ours.cpu - ours.cpu_part;
  state.counters["ours_cpu_seconds"] = balanceCpu;
  state.counters["sqlite_cpu_seconds"] = sql.cpu;
  state.counters["sqlite_over_ours_cpu"] = balanceCpu > 0 ? sql.cpu / balanceCpu : 0;
}
BENCHMARK(BM_TrialBalanceSideBySide)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
