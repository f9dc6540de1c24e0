// The rubrics of the balance sheet computed over a ledger of 5,000 accounts (one for each of
// 5,000 roots of four digits of classes 1 to 7, under the class titles) and 10^6 movements
// (KY_BENCH_MOVEMENTS) posted through the posting service over 2024, a prior-year balance on
// every third account, with the parameter file shipped for the standard chart:
//
//   BM_RubricsProgram   what the menu program does once its period is typed: the figures of
//                       the period from the trial balance's computation, every range walked,
//                       the derived rubrics, the listing printed to PDF (the pseudo-printer),
//                       and Rubil written, its update's final writes included
//   BM_RubricsFile      the same without the listing: the figures, the rubrics and Rubil
//
// Counters: `seconds` a run, `accounts_per_second`, `records` of Rubil. There is no outside
// program that computes these rubrics to set beside it. The generated ledger is kept under the
// temporary folder (ky-bench-cache/ledger-rubrics-<movements>) and reused by later runs.
#include <benchmark/benchmark.h>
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
#include "bench/support/report_screen.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "ledger/yearend/bilan/bilan.h"
#include "platform/print/printers.h"
#include "platform/records/RecordFileService.h"
#include "platform/screen/display.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/output/KyEdition.h"
#include "print/report/report_life.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/cg_ledger_records.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace {

using namespace ky;
namespace fs = std::filesystem;

using bench::EnvOr;

const long kMovements = EnvOr("KY_BENCH_MOVEMENTS", 1000000);
constexpr int kAccounts = 5000;

fs::path CacheDir() {
  return bench::KeptLedgers() / ("ledger-rubrics-" + std::to_string(kMovements));
}

// The program's own cache settings (none outside an update), unless KY_BENCH_CACHE gives a block
// cache kept also outside updates.
CgData& OpenCompany() {
  if (std::getenv("KY_BENCH_CACHE") != nullptr) {
    RecordFileService::SetBlockCache(static_cast<std::size_t>(EnvOr("KY_BENCH_CACHE", 0)));
  }
  return bench::OpenLedgerCompany(CacheDir());
}

std::vector<std::string> Accounts() {
  std::vector<std::string> a;
  for (int i = 0; i < kAccounts; ++i)
    a.push_back(std::to_string(1000 + i * 7000 / kAccounts) + "00");
  return a;
}

// Builds the ledger in a child process (its memory is not the benchmark's).
void BuildCache() {
  const fs::path dir = CacheDir();
  if (fs::exists(dir / "complete")) return;
  std::fprintf(stderr, "Building the ledger of %ld movements in %s (once)...\n", kMovements,
               dir.c_str());
  fs::remove_all(dir);
  const pid_t pid = ::fork();
  if (pid == 0) {
    CgData& d = OpenCompany();
    const std::vector<std::string> accounts = Accounts();
    for (const char* t : {"1", "2", "3", "4", "5", "6", "7"}) testing::NouveauCompte(d, t, true);
    for (const std::string& a : accounts) testing::NouveauCompte(d, a, false);
    testing::NouveauJournal(d, "OD");
    testing::NouvelleColonne(d, "OD", " 1", false);
    std::mt19937 gen(7404);
    std::uniform_int_distribution<std::size_t> acc(0, accounts.size() - 1);
    std::uniform_int_distribution<int> month(1, 12), day(1, 28), cents(1, 10000000), sense(0, 1);
    {
      UpdateNotices notices;
      for (std::size_t i = 0; i < accounts.size(); i += 3) {
        std::int32_t e = 0;
        std::int16_t st = 0;
        KyBa().Lect(d.NBa(CgIndex::Pc), testing::Fit(accounts[i], 10), e, st);
        d.Lire(CgFile::Pc, e);
        d.buf.SENSAN1 = i % 2 == 0 ? "D" : "C";
        d.buf.SOLDEAN1 = KyNbCh::MKD(cents(gen) / 100.0);
        d.ModifieEnPlace(CgFile::Pc, e);
      }
      testing::ChoisitColonne(d, "OD", " 1");
      for (long i = 0; i < kMovements; ++i) {
        VariablesMvt v;
        v.NOORDM = "0";
        CalOrdEcr(d, v.NOORDM, v.NOMVTM);
        char date[16];
        std::snprintf(date, sizeof date, "%02d/%02d/2024", day(gen), month(gen));
        v.NCM = accounts[acc(gen)];
        v.DATM = date;
        v.SENSM = sense(gen) == 0 ? "D" : "C";
        v.MTECRM = KyNbCh::MKD(cents(gen) / 100.0);
        v.CODNATM = "OD";
        std::int32_t e = 0;
        EnrEcr(d, v, e);
        if (i % 100000 == 99999) std::fprintf(stderr, "  %ld\n", i + 1);
      }
    }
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

struct Company {
  CgData* d = nullptr;
  ParametresBilan p;
  Company() {
    BuildCache();
    d = &OpenCompany();
    bench::InstallReportScreen();
    print::PrinterService::Get().SetPdfPrinter(true);
    std::ifstream in(fs::path(KY_SOURCE_ROOT) / "Fich" / "BILAN.DAT", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
    p = LitParametresBilan(lines);
  }
};

Company& Shared() {
  static Company c;
  return c;
}

std::int64_t RubilRecords(CgData& d) {
  std::int64_t n = 0;
  KyBa ba;
  std::string key;
  std::int32_t e = 0;
  std::int16_t st = 0;
  for (ba.Prem(d.NBa(CgIndex::Rubil), key, e, st); st == 0;
       ba.Suiv(d.NBa(CgIndex::Rubil), key, e, st))
    ++n;
  return n;
}

void Report(benchmark::State& state, double seconds, CgData& d) {
  const double per = seconds / static_cast<double>(state.iterations());
  state.counters["seconds"] = per;
  state.counters["accounts_per_second"] = kAccounts / per;
  state.counters["movements"] = static_cast<double>(kMovements);
  state.counters["records"] = static_cast<double>(RubilRecords(d));
}

void BM_RubricsProgram(benchmark::State& state) {
  Company& c = Shared();
  double seconds = 0;
  for (auto _ : state) {
    SuiviCalculRub none;
    std::string message;
    report::Imp().ModesDemandes = "[Imprimante]";
    const auto start = std::chrono::steady_clock::now();
    if (!CalculEtListeRubriques(*c.d, c.p, "01/01/2024", "31/12/2024", none, {.PasChoixMode = true},
                                message)) {
      state.SkipWithError(message.c_str());
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    fs::remove_all(CacheDir() / "01" / "Editions");
    state.ResumeTiming();
  }
  Report(state, seconds, *c.d);
}
BENCHMARK(BM_RubricsProgram)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

void BM_RubricsFile(benchmark::State& state) {
  Company& c = Shared();
  double seconds = 0;
  for (auto _ : state) {
    SuiviCalculRub none;
    const auto start = std::chrono::steady_clock::now();
    std::vector<EnrRubil> enr;
    CalculeRubriques(*c.d, c.p, "01/01/2024", "31/12/2024", none, enr);
    RubriquesDerivees(enr);
    EcritRubil(*c.d, enr, "01/01/2024", "31/12/2024");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  Report(state, seconds, *c.d);
}
BENCHMARK(BM_RubricsFile)->Iterations(5)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
