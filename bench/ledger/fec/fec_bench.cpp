// The tax-audit entries file of a company of 10^6 movements (KY_BENCH_MOVEMENTS), and of a quarter
// of it, side by side with the disk: the same number of bytes written, flushed and renamed by a
// plain loop of 256 KB writes (what the disk allows, the floor of any exporter).
//
// The ledgers: 2,000 accounts, 20 journals, entries of two to four lines over one year (one to
// three label lines a movement, a third of the customer movements lettered), posted through the
// posting service inside updates. Each is built once and kept under the temporary folder
// (ky-bench-cache/ledger-fec-<movements>): posting takes minutes.
//
// Counters (wall time, the file's flush to the disk and its rename included): seconds,
// cpu_seconds (processor time of the same run), lines_per_second, mb_per_second; disk_seconds and
// disk_mb_per_second for the plain writes of the same bytes; over_disk (our time over the disk's);
// rss_mb (peak memory of the export's process).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/support/env.h"
#include "bench/support/ledger_company.h"
#include "ledger/core/CgData.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "ledger/yearend/fec/fec.h"
#include "platform/dates/DateService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/cg_ledger_records.h"

namespace {

using namespace ky;
namespace fs = std::filesystem;

using bench::EnvOr;

const long kMovements = EnvOr("KY_BENCH_MOVEMENTS", 1000000);

fs::path CacheDir(long movements) {
  return bench::KeptLedgers() / ("ledger-fec-" + std::to_string(movements));
}

// Company 01 of a cache folder, declared and open. The program's own cache settings (none outside
// an update), unless KY_BENCH_CACHE gives a block cache kept also outside updates.
CgData& OpenCompany(long movements) {
  if (std::getenv("KY_BENCH_CACHE") != nullptr) {
    RecordFileService::SetBlockCache(static_cast<std::size_t>(EnvOr("KY_BENCH_CACHE", 0)));
  }
  return bench::OpenLedgerCompany(CacheDir(movements));
}

// Builds the ledger of `movements` in a child process (its memory is not the benchmark's).
void BuildCache(long movements) {
  const fs::path dir = CacheDir(movements);
  if (fs::exists(dir / "complete")) return;
  std::fprintf(stderr, "Building the ledger of %ld movements in %s (once)...\n", movements,
               dir.c_str());
  fs::remove_all(dir);
  const pid_t pid = ::fork();
  if (pid == 0) {
    CgData& d = OpenCompany(movements);
    std::vector<std::string> accounts;
    for (const char* t : {"4", "6", "7"}) testing::NouveauCompte(d, t, true);
    const char* roots[] = {"401", "411", "512", "607", "706"};
    for (int i = 0; i < 2000; ++i) {
      accounts.push_back(std::string(roots[i % 5]) + std::to_string(1000 + i / 5));
      testing::NouveauCompte(d, accounts.back(), false, i % 5 < 2);
    }
    for (int j = 0; j < 20; ++j) {
      testing::NouveauJournal(d, "J" + std::to_string(j));
      testing::NouvelleColonne(d, "J" + std::to_string(j), " 1", false);
    }
    std::mt19937 gen(7305);
    std::uniform_int_distribution<std::size_t> acc(0, accounts.size() - 1);
    std::uniform_int_distribution<int> jal(0, 19), month(1, 12), day(1, 28), cents(1, 10000000),
        lines(2, 4), labels(1, 3), third(0, 2);
    long posted = 0;
    while (posted < movements) {
      UpdateNotices notices;  // one update every 50,000 movements or so
      for (long inUpdate = 0; inUpdate < 50000 && posted < movements;) {
        testing::ChoisitColonne(d, "J" + std::to_string(jal(gen)), " 1");
        char date[16];
        std::snprintf(date, sizeof date, "%02d/%02d/2024", day(gen), month(gen));
        const int n = static_cast<int>(std::min<long>(lines(gen), movements - posted));
        std::string order = "0";
        long balance = 0;
        for (int k = 0; k < n; ++k) {
          VariablesMvt v;
          v.NOORDM = order;
          CalOrdEcr(d, v.NOORDM, v.NOMVTM);
          order = v.NOORDM;
          const std::string& a = accounts[acc(gen)];
          const long c = k + 1 < n ? cents(gen) : std::labs(balance);
          const bool debit = k + 1 < n ? k % 2 == 0 : balance < 0;
          balance += debit ? c : -c;
          v.NCM = a;
          v.DATM = date;
          v.SENSM = debit ? "D" : "C";
          v.MTECRM = KyNbCh::MKD(static_cast<double>(c) / 100.0);
          v.CODNATM = "FAC";
          v.NOPM = "F" + std::to_string(posted);
          std::string l = "[FACTURE " + a;
          for (int x = labels(gen); x > 1; --x) l += ",LIGNE DE LIBELLE " + std::to_string(x);
          v.LLIBM = l + "]";
          if (a[1] == '1' && third(gen) == 0) v.DATLETM = "28/12/2024";
          std::int32_t e = 0;
          EnrEcr(d, v, e);
          ++posted;
          ++inUpdate;
        }
      }
      std::fprintf(stderr, "  %ld\n", posted);
    }
    RecordFileService().FermeTout();
    std::ofstream(dir / "complete") << movements << "\n";
    std::_Exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!fs::exists(dir / "complete")) {
    std::fprintf(stderr, "the ledger could not be built\n");
    std::abort();
  }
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

struct Run {
  double seconds = 0, cpu = 0, disk = 0, rss_mb = 0;
  long lines = 0;
  long long bytes = 0;
};

// In a child process (its peak memory is the export's): one export to warm the caches up, then
// the timed one; then the disk's run on the same number of bytes.
Run Export(long movements) {
  int fd[2];
  if (::pipe(fd) != 0) std::abort();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fd[0]);
    CgData& d = OpenCompany(movements);
    FecSuivi none;
    Run r;
    EcritFec(d, "01/01/2024", "31/12/2024", none);
    const double t0 = Now(), c0 = Cpu();
    const FecResultat res = EcritFec(d, "01/01/2024", "31/12/2024", none);
    r.seconds = Now() - t0;
    r.cpu = Cpu() - c0;
    r.lines = static_cast<long>(res.lignes);
    r.bytes = static_cast<long long>(fs::file_size(res.fichier));

    // The disk: the same bytes, by blocks of 256 KB, flushed and renamed.
    const std::string tmp = res.fichier + ".disk", target = res.fichier + ".disk-done";
    std::string block(std::size_t{1} << 18, 'x');
    const double t1 = Now();
    const int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (long long left = r.bytes; left > 0;) {
      const std::size_t n = static_cast<std::size_t>(std::min<long long>(left, block.size()));
      if (::write(out, block.data(), n) != static_cast<ssize_t>(n)) std::abort();
      left -= static_cast<long long>(n);
    }
    ::fsync(out);
    ::close(out);
    ::rename(tmp.c_str(), target.c_str());
    const int folder = ::open(fs::path(target).parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(folder);
    ::close(folder);
    r.disk = Now() - t1;
    fs::remove(target);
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

void BM_Fec(benchmark::State& state) {
  const long movements = state.range(0);
  BuildCache(movements);
  Run r;
  for (auto _ : state) {
    r = Export(movements);
    state.SetIterationTime(r.seconds);
  }
  state.counters["seconds"] = r.seconds;
  state.counters["cpu_seconds"] = r.cpu;
  state.counters["lines"] = static_cast<double>(r.lines);
  state.counters["lines_per_second"] = static_cast<double>(r.lines) / r.seconds;
  state.counters["mb_per_second"] = static_cast<double>(r.bytes) / 1e6 / r.seconds;
  state.counters["disk_seconds"] = r.disk;
  state.counters["disk_mb_per_second"] = static_cast<double>(r.bytes) / 1e6 / r.disk;
  state.counters["over_disk"] = r.seconds / r.disk;
  state.counters["rss_mb"] = r.rss_mb;
}
BENCHMARK(BM_Fec)
    ->Arg(kMovements / 4)
    ->Arg(kMovements)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
