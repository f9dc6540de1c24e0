// The analysis of accounts by date and the due-date schedule of a whole company, printed to PDF
// (the pseudo-printer), on 2,000 letterable accounts holding 12,500, 50,000 and 200,000
// movements over 2024: entries of an invoice on one account and its counterpart on another,
// most with a due date, one in eight followed by a cash discount ("ESC") merged into its line,
// a quarter lettered and one in ten partially lettered. Each program runs over every account
// with the detail of the movements (three date columns, by due date) from the opening of its
// report to the last page written. Counters: seconds, movements_per_second and
// ns_per_movement (flat when the time is linear in the movements).
//
// The movements are written with their keys directly, without the posting service, so that the
// data builds in seconds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "bench/support/bench_main.h"
#include "bench/support/env.h"
#include "bench/support/report_screen.h"
#include "bench/support/scratch.h"
#include "ledger/consult/ageing/ageing.h"
#include "ledger/core/CgData.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/print/printers.h"
#include "platform/records/RecordFileService.h"
#include "platform/screen/display.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/output/KyEdition.h"
#include "print/report/KyImp.h"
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

constexpr std::int32_t kFirstDay = 45292;  // 01/01/2024
constexpr int kAccounts = 2000;

struct Ledger : testing::CgCompany {
  long size;
  long movements = 0;
  std::string ranges;  // every account, as the range screen selects them
  explicit Ledger(long n) : CgCompany("ky_ageing_bench"), size(n) {
    ky::bench::RemoveWhenDone(dir);  // also when the run is stopped
    // The program's own cache settings (none outside an update), unless KY_BENCH_CACHE gives a
    // block cache kept also outside updates.
    if (std::getenv("KY_BENCH_CACHE") != nullptr) {
      RecordFileService::SetBlockCache(static_cast<std::size_t>(EnvOr("KY_BENCH_CACHE", 0)));
    }
    d().DeclareFichiersCg();
    std::vector<std::string> accounts;
    for (int i = 0; i < kAccounts; ++i) {
      accounts.push_back(std::to_string(4110000 + i));
      testing::NouveauCompte(d(), accounts.back(), false, true);
    }
    testing::NouveauJournal(d(), "VT");
    testing::NouvelleColonne(d(), "VT", " 1", false);
    std::mt19937 gen(7602);
    std::uniform_int_distribution<int> acc(0, kAccounts - 1), cents(1000, 500000), pick(0, 79),
        term(0, 90);
    UpdateNotices notices;
    long entry = 0;
    while (movements < n) {
      ++entry;
      const std::int32_t day = kFirstDay + static_cast<std::int32_t>(movements * 366 / n);
      const double amount = cents(gen) / 100.0;
      const int kind = pick(gen);
      const std::int32_t due = kind % 5 == 0 ? 0 : day + term(gen);
      const int a = acc(gen), b = (a + 1 + acc(gen) % (kAccounts - 1)) % kAccounts;
      const bool discount = kind % 8 == 0 && movements + 3 <= n;
      const double esc = discount ? KyNbCh::FA(amount * 0.02, 2) : 0;
      int mvt = 0;
      const auto write = [&](int account, bool debit, double x, const char* nature) {
        d().Blank(CgFile::Ecrit);
        CgBuffers& r = d().buf;
        r.JALM = r.CPTM = "O";
        r.CODJAM = testing::Fit("VT", 6);
        r.CAIM = "  ";
        r.NCM = testing::Fit(accounts[static_cast<std::size_t>(account)], 10);
        r.DATM = dates::Pack(day);
        r.ORDM = PackOrdMvt(entry, 3);
        r.NOMVTM = PackOrdMvt(++mvt, 2);
        r.DATEVM = due == 0 ? "   " : dates::Pack(due);
        r.DATLETM = kind < 20 ? dates::Pack(day + 30) : "   ";
        r.DATLETPM = kind >= 20 && kind < 28 ? dates::Pack(day + 10) : "   ";
        r.NOCOLM = " 1";
        r.COLCENTM = "N";
        r.CODNATM = testing::Fit(nature, 6);
        r.SENSM = debit ? "D" : "C";
        r.INDM = "N";
        r.MTM = KyNbCh::MKD(x);
        r.NOPM = testing::Fit("F" + std::to_string(100000 + entry), 15);
        r.MTDEVM = KyNbCh::MKD(0);
        r.PREMLIBM = r.DERNLIBM = std::string(3, '\0');
        d().Cree(CgFile::Ecrit);
        ++movements;
      };
      write(a, true, KyNbCh::FA(amount - esc, 2), "FAC");
      if (discount) write(a, true, esc, "ESC");
      if (movements < n) write(b, false, amount, "FAC");
    }
    BracketListService bl;
    std::string codes = "[]";
    KyBa ba;
    std::string k;
    std::int32_t e = 0;
    std::int16_t st = 0;
    for (ba.Prem(d().NBa(CgIndex::Pc), k, e, st); st != 51;
         ba.Suiv(d().NBa(CgIndex::Pc), k, e, st)) {
      bl.AdjQList(codes, KyNbCh::FRedNb(e));
    }
    ranges = "[" + bl.Crelist({"4", "4", "C"});
    ranges.pop_back();
    ranges += "," + codes + "]]";
  }
};

// The company of the runs: removed by main before the program's other statics (the report
// writer's among them) are destroyed, and its folder with it.
std::unique_ptr<Ledger> ledger;

Ledger& Shared(long n) {
  if (!ledger || ledger->size != n) {
    ledger.reset();  // one company folder at a time
    ledger = std::make_unique<Ledger>(n);
  }
  return *ledger;
}

template <class F>
void Measure(benchmark::State& state, F report) {
  const long n = state.range(0);
  Ledger& l = Shared(n);
  bench::InstallReportScreen();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    report::Imp().ModesDemandes = "[Imprimante]";
    report(l);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    fs::remove_all(fs::path(l.dir) / "01" / "Editions");
    state.ResumeTiming();
  }
  const double per = seconds / static_cast<double>(state.iterations());
  state.counters["seconds"] = per;
  state.counters["movements_per_second"] = static_cast<double>(l.movements) / per;
  state.counters["ns_per_movement"] = per * 1e9 / static_cast<double>(l.movements);
}

// The analysis by date of every account, with the detail, in three monthly columns from April.
void BM_AnalysisByDate(benchmark::State& state) {
  Measure(state, [](Ledger& l) {
    DateService ds;
    ColonnesAcd c = ColonnesAcd::Cree(
        ds.DateTexteNo("01/04/2024"),
        {ds.DateTexteNo("30/04/2024"), ds.DateTexteNo("31/05/2024"), ds.DateTexteNo("30/06/2024")},
        "E");
    OptionsAcd o{"01/01/2024", "31/12/2024", "[]", false, true};
    EdtAcdBornes(l.d(), l.ranges, o, c, true, "", "", true);
  });
}
BENCHMARK(BM_AnalysisByDate)
    ->Arg(12500)
    ->Arg(50000)
    ->Arg(200000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The due-date schedule of every account at 30/06/2024.
void BM_DueDateSchedule(benchmark::State& state) {
  Measure(state, [](Ledger& l) {
    EdtEchBornes(l.d(), l.ranges, "01/01/2024", "31/12/2024", false, "30/06/2024", true);
  });
}
BENCHMARK(BM_DueDateSchedule)
    ->Arg(12500)
    ->Arg(50000)
    ->Arg(200000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const int status = ky::bench::RunBenchmarks(argc, argv);
  ledger.reset();
  return status;
}
