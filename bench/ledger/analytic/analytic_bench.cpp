// The analytic results and the analytic accounts over ledgers of 100,000 and 200,000 analytic
// movements (KY_BENCH_MOVEMENTS: one size only) on 500 codes: 50 regroupings of 9 codes each,
// the movements spread over the 450 codes, 40 charge and product accounts and one third-party
// account, and the twelve months of 2024, posted through the posting service (which keeps the
// monthly totals by analytic code that the results read). Each report runs as from the menu,
// its period the year and, for the accounts, every regrouping selected (so every code listed),
// and is printed to PDF (the pseudo-printer), the PDF file finished inside the timed part. The
// results read the monthly totals, whose number is bounded by accounts x months x codes; the
// accounts read and print every movement. Counters on wall time: `seconds`, and
// `us_per_movement`, which stays flat from one size to the other when the work is linear in
// the movements; `monthly_totals` (records of the file the results read, titles' included) and
// `us_per_monthly_total`, the results' measure.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "bench/support/env.h"
#include "bench/support/report_screen.h"
#include "bench/support/scratch.h"
#include "ledger/analytic/reports/ana_reports.h"
#include "ledger/core/CgData.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/print/printers.h"
#include "platform/records/RecordFileService.h"
#include "platform/screen/display.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/output/KyEdition.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/cg_ledger_records.h"
#include "ui/entry/KySaisie.h"

namespace {

using namespace ky;
namespace fs = std::filesystem;

using bench::EnvOr;

constexpr int kRegroupements = 50, kMembres = 9;  // 50 + 450 = 500 codes

std::string Interne(int n) {  // internal codes (0,1) .. (1,244): none holds a reserved byte
  const int b1 = n / 200, b2 = 1 + n % 200;
  return std::string{static_cast<char>(b1), static_cast<char>(b2 >= 44 ? b2 + 4 : b2)};
}

struct Ledger : testing::CgCompany {
  long movements;
  std::string regroupements = "[]";  // Anal record numbers of the regroupings
  explicit Ledger(long n) : CgCompany("ky_analytic_bench"), movements(n) {
    ky::bench::RemoveWhenDone(dir);
    CgData& d = this->d();
    d.DeclareFichiersCg();
    // The codes: each regrouping then its members.
    std::vector<std::string> simples;
    int code = 0;
    for (int r = 0; r < kRegroupements; ++r) {
      const std::string ri = Interne(code++);
      d.Blank(CgFile::Anal);
      d.buf.CACG = testing::Fit("REG" + std::to_string(100 + r), 30);
      d.buf.NACG = testing::Fit("REGROUPEMENT " + std::to_string(r), 40);
      d.buf.CAICG = ri;
      d.buf.CAREG = "O";
      d.buf.CAM = "N";
      const std::int32_t e = d.Cree(CgFile::Anal);
      regroupements.insert(regroupements.size() - 1,
                           (regroupements.size() > 2 ? "," : "") + std::to_string(e));
      for (int m = 0; m < kMembres; ++m) {
        const std::string mi = Interne(code++);
        const std::string texte = "SECT" + std::to_string(1000 + r * kMembres + m);
        d.Blank(CgFile::Anal);
        d.buf.CACG = testing::Fit(texte, 30);
        d.buf.NACG = testing::Fit("SECTION " + texte, 40);
        d.buf.CAICG = mi;
        d.buf.CAREG = "N";
        d.buf.CAM = "O";
        d.Cree(CgFile::Anal);
        d.Blank(CgFile::Anar);
        d.buf.CAIREG = ri;
        d.buf.CACGMEMB = testing::Fit(texte, 30);
        d.Cree(CgFile::Anar);
        simples.push_back(mi);
      }
    }
    std::vector<std::string> comptes;
    for (const char* t : {"6", "7"}) testing::NouveauCompte(d, t, true);
    for (int a = 0; a < 20; ++a) {
      comptes.push_back("60" + std::to_string(1000 + a));
      comptes.push_back("70" + std::to_string(1000 + a));
    }
    comptes.push_back("411000");
    for (const std::string& a : comptes) testing::NouveauCompte(d, a, false);
    testing::NouveauJournal(d, "OD");
    testing::NouvelleColonne(d, "OD", " 1", false);
    testing::ChoisitColonne(d, "OD", " 1");
    std::mt19937 gen(1105);
    std::uniform_int_distribution<std::size_t> acc(0, comptes.size() - 1),
        sec(0, simples.size() - 1);
    std::uniform_int_distribution<int> mois(1, 12), jour(1, 28), cents(100, 2000000), sens(0, 2);
    UpdateNotices notices;
    for (long i = 0; i < n; ++i) {
      VariablesMvt v;
      v.NOORDM = "0";
      CalOrdEcr(d, v.NOORDM, v.NOMVTM);
      char date[16];
      std::snprintf(date, sizeof date, "%02d/%02d/2024", jour(gen), mois(gen));
      v.NCM = comptes[acc(gen)];
      v.DATM = date;
      v.SENSM = sens(gen) == 0 ? "C" : "D";
      v.MTECRM = KyNbCh::MKD(cents(gen) / 100.0);
      v.CODANAM = simples[sec(gen)];
      v.CODNATM = "FAC";
      v.LLIBM = "[MOUVEMENT " + std::to_string(i) + "]";
      std::int32_t e = 0;
      EnrEcr(d, v, e);
    }
  }
};

// The ledger of that many movements, the one of the previous size removed first (one company
// open at a time). The last one is left to the end of the process, whose watcher removes its
// folder.
Ledger& Shared(long movements) {
  static Ledger* ledger = nullptr;
  if (ledger == nullptr || ledger->movements != movements) {
    delete ledger;
    ledger = nullptr;
    RecordFileService().FermeTout();
    ledger = new Ledger(movements);
  }
  return *ledger;
}

void Screen() {
  bench::InstallReportScreen();
  KyDec().Abandon() = false;
}

template <class F>
void Mesure(benchmark::State& state, F report) {
  Ledger& l = Shared(state.range(0));
  Screen();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    report(l);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    fs::remove_all(fs::path(l.dir) / "01" / "Editions");
    state.ResumeTiming();
  }
  const double per = seconds / static_cast<double>(state.iterations());
  state.counters["seconds"] = per;
  state.counters["us_per_movement"] = per * 1e6 / static_cast<double>(l.movements);
  const double mensuels = RecordFileService().NbEnr(l.d().NF(CgFile::Pcm));
  state.counters["monthly_totals"] = mensuels;
  state.counters["us_per_monthly_total"] = per * 1e6 / mensuels;
}

void BM_AnalyticResults(benchmark::State& state) {
  Mesure(state,
         [](Ledger& l) { ImprimeResAna(l.d(), "01/01/2024", "31/12/2024", "[Imprimante]"); });
}

void BM_AnalyticAccounts(benchmark::State& state) {
  Mesure(state, [](Ledger& l) {
    ImprimeCptAna(l.d(), "01/01/2024", "31/12/2024", l.regroupements, "[Imprimante]");
  });
}

// Both reports on one ledger, then on the next size.
const bool kEnregistres = [] {
  const long one = EnvOr("KY_BENCH_MOVEMENTS", 0);
  const std::vector<long> sizes =
      one > 0 ? std::vector<long>{one} : std::vector<long>{100000, 200000};
  for (long n : sizes) {
    benchmark::RegisterBenchmark("BM_AnalyticResults", BM_AnalyticResults)
        ->Arg(n)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_AnalyticAccounts", BM_AnalyticAccounts)
        ->Arg(n)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
  }
  return true;
}();

}  // namespace
