// The ledger checks over a ledger posted through the posting service: 500 accounts under
// titles, 4 journals, a quarter of the movements lettered, a third in centralised columns.
// Reports the seconds of one full check from the movements (with and without the duplicate
// search), of the check from the monthly totals, and of the piece-number index rebuild.
//
// KY_BENCH_MOVEMENTS sets the movements posted (default 1,000,000; posting them takes most of
// the run). Files are read with the program's own settings (no cache outside an update).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/support/env.h"
#include "bench/support/scratch.h"
#include "ledger/consult/checks/checks.h"
#include "ledger/core/CgData.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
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
  std::vector<std::string> accounts;
  std::mt19937 gen{5401};
  long movements = 0;

  Ledger() : CgCompany("ky_checks_bench") {
    ky::bench::RemoveWhenDone(dir);
    d().DeclareFichiersCg();
    Account("4", true, false);
    for (int a = 0; a < 5; ++a) {
      const std::string t = "4" + std::to_string(a);
      Account(t, true, false);
      for (int n = 0; n < 100; ++n) {
        accounts.push_back(t + std::to_string(100000 + n));
        Account(accounts.back(), false, n % 2 == 0);
      }
    }
    Account("512", false, false);
    for (int j = 0; j < 4; ++j) Journal("J" + std::to_string(j));
    movements = EnvOr("KY_BENCH_MOVEMENTS", 1000000);
    std::uniform_int_distribution<std::size_t> acc(0, accounts.size() - 1);
    std::uniform_int_distribution<int> j(0, 3), month(1, 12), day(1, 28), cents(1, 1000000);
    // Posted inside one update, as a journal entry posts: writes held back.
    UpdateNotices notices;
    for (long i = 0; i + 1 < movements; i += 2) {
      Use("J" + std::to_string(j(gen)), i % 3 == 0 ? " 2" : " 1");
      const std::string date = Date(month(gen), day(gen));
      const double amount = cents(gen) / 100.0;
      const bool debit = i % 4 == 0;
      Post(accounts[acc(gen)], date, debit, amount, i % 8 < 2 ? date : "");
      Post("512", date, !debit, amount, "");
    }
  }
  static std::string Date(int month, int day) {
    return (day < 10 ? "0" : "") + std::to_string(day) + (month < 10 ? "/0" : "/") +
           std::to_string(month) + "/2024";
  }
  void Account(const std::string& number, bool title, bool lettrable) {
    testing::NouveauCompte(d(), number, title, lettrable);
  }
  void Journal(const std::string& code) {
    testing::NouveauJournal(d(), code);
    testing::NouvelleColonne(d(), code, " 1", false);
    testing::NouvelleColonne(d(), code, " 2", true);
  }
  void Use(const std::string& j, const std::string& col) { testing::ChoisitColonne(d(), j, col); }
  void Post(const std::string& account, const std::string& date, bool debit, double amount,
            const std::string& let) {
    VariablesMvt v;
    v.NOORDM = "0";
    CalOrdEcr(d(), v.NOORDM, v.NOMVTM);
    v.NCM = account;
    v.DATM = date;
    v.SENSM = debit ? "D" : "C";
    v.MTECRM = KyNbCh::MKD(amount);
    v.DATLETM = let;
    v.NOPM = "F" + date.substr(0, 2) + date.substr(3, 2);
    std::int32_t e = 0;
    EnrEcr(d(), v, e);
  }
};

Ledger& Big() {
  static Ledger ledger;  // built once per run: posting takes most of it
  return ledger;
}

template <class F>
void Seconds(benchmark::State& state, F run) {
  Ledger& l = Big();
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    run(l);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["seconds"] = total / static_cast<double>(state.iterations());
  state.counters["movements"] = static_cast<double>(l.movements);
}

void BM_VerCg(benchmark::State& state) {
  const bool duplicates = state.range(0) != 0;
  Seconds(state, [&](Ledger& l) {
    const CgCheckResult r = VerifieEcritures(l.d(), duplicates);
    if (!r.fault.empty()) state.SkipWithError(r.fault.c_str());
  });
  state.SetLabel(duplicates ? "with duplicates" : "without duplicates");
}
BENCHMARK(BM_VerCg)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void BM_VerCgM(benchmark::State& state) {
  Seconds(state, [&](Ledger& l) {
    const CgCheckResult r = VerifieTotauxMensuels(l.d());
    if (!r.fault.empty()) state.SkipWithError(r.fault.c_str());
  });
}
BENCHMARK(BM_VerCgM)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void BM_RecEcrP(benchmark::State& state) {
  Seconds(state, [](Ledger& l) { benchmark::DoNotOptimize(ReconstruitEcritp(l.d())); });
}
BENCHMARK(BM_RecEcrP)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
