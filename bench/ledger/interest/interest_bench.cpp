// The reading of a current account's interest periods (LectMvtInt: the account's movements read
// through its index, sorted by day, carried over from the last interest posting, grouped by day,
// turned into running balances) on accounts of 12,500, 50,000, 100,000 and 200,000 movements of
// one year: due dates drawn at random (one movement in ten on the day of another), a third of the
// movements dated without one, one interest posting in the middle of the year.
//
// The ledger is posted through the posting service once and kept under the temporary folder
// (ky-bench-cache/ledger-interest). Counters (wall time of one reading, the computation of the
// interest included): seconds, cpu_seconds (processor time of the same), ns_per_movement,
// ns_per_nlogn (seconds / (n log2 n)), which stays flat when the growth is n log n; periods (the
// periods found).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/support/ledger_company.h"
#include "ledger/core/CgData.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "ledger/yearend/interest/interest.h"
#include "platform/dates/DateService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/cg_ledger_records.h"
#include "treebase/KyBa.h"

namespace {

using namespace ky;
namespace fs = std::filesystem;

const long kTailles[] = {12500, 50000, 100000, 200000};

fs::path CacheDir() { return bench::KeptLedgers() / "ledger-interest"; }

CgData& OpenCompany() { return bench::OpenLedgerCompany(CacheDir()); }

std::string Compte(long n) { return "455" + std::to_string(n); }

std::string Date(int jour) {
  return DateService().DateNoTexte(DateService().DateTexteNo("01/01/2024") + jour);
}

void BuildCache() {
  const fs::path dir = CacheDir();
  if (fs::exists(dir / "complete")) return;
  std::fprintf(stderr, "Building the interest ledger in %s (once)...\n", dir.c_str());
  fs::remove_all(dir);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The posting only (this child process's): the readings run with the program's own cache
    // settings (none outside an update).
    RecordFileService::SetBlockCache(4000);
    CgData& d = OpenCompany();
    testing::NouveauCompte(d, "512000", false);
    for (const char* j : {"BQ", "CALINT"}) {
      testing::NouveauJournal(d, j);
      testing::NouvelleColonne(d, j, " 1", false);
    }
    std::mt19937 gen(7311);
    std::uniform_int_distribution<int> jour(0, 364), cents(1, 1000000), tiers(0, 2), dix(0, 9);
    for (const long n : kTailles) {
      const std::string compte = Compte(n);
      testing::NouveauCompte(d, compte, false);
      int dernier = 0;
      for (long i = 0; i < n;) {
        UpdateNotices notices;
        for (long k = 0; k < 50000 && i < n; ++k, ++i) {
          const bool interets = i == n / 2;
          testing::ChoisitColonne(d, interets ? "CALINT" : "BQ", " 1");
          VariablesMvt v;
          v.NOORDM = "0";
          CalOrdEcr(d, v.NOORDM, v.NOMVTM);
          const int j = dix(gen) == 0 ? dernier : jour(gen);
          dernier = j;
          v.NCM = compte;
          v.DATM = Date(jour(gen));
          if (tiers(gen) != 0) v.DATEVM = Date(j);
          v.SENSM = cents(gen) % 2 == 0 ? "D" : "C";
          v.MTECRM = KyNbCh::MKD(cents(gen) / 100.0);
          v.LLIBM = interets ? "[CALINT]" : "[MOUVEMENT]";
          std::int32_t e = 0;
          EnrEcr(d, v, e);
        }
      }
      std::fprintf(stderr, "  %s: %ld\n", compte.c_str(), n);
    }
    RecordFileService().FermeTout();
    std::ofstream(dir / "complete") << "1\n";
    std::_Exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!fs::exists(dir / "complete")) {
    std::fprintf(stderr, "the ledger could not be built\n");
    std::abort();
  }
}

// Processor time of this process: on a loaded machine it varies less than the wall time.
double Cpu() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_LectMvtInt(benchmark::State& state) {
  const long n = state.range(0);
  BuildCache();
  CgData& d = OpenCompany();
  const std::int32_t limite = DateService().DateTexteNo("31/12/2024");
  std::size_t periodes = 0;
  double total = 0, cpu = 0;
  int runs = 0;
  for (auto _ : state) {
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::Pc), testing::Fit(Compte(n), 10), d.NF(CgFile::Pc), trouve);
    if (!trouve) state.SkipWithError("account missing");
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = Cpu();
    const std::vector<PerInt> p = LectMvtInt(d, limite, false);
    const InteretCompte i = CalculInteret(p, limite, 5);
    benchmark::DoNotOptimize(i.total);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    cpu += Cpu() - c0;
    total += s;
    ++runs;
    periodes = p.size();
  }
  const double s = total / runs;
  state.counters["seconds"] = s;
  state.counters["cpu_seconds"] = cpu / runs;
  state.counters["ns_per_movement"] = s * 1e9 / static_cast<double>(n);
  state.counters["ns_per_nlogn"] =
      s * 1e9 / (static_cast<double>(n) * std::log2(static_cast<double>(n)));
  state.counters["periods"] = static_cast<double>(periodes);
  RecordFileService().FermeTout();
}
BENCHMARK(BM_LectMvtInt)
    ->Arg(12500)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
