// Automatic lettering of one customer account.
//
// The account's shape: 30 % invoices with a piece number, two thirds of them paid by one
// payment of the same piece, one third paid in two parts; 30 % other movements without piece
// (amounts drawn at random, debit or credit), all in date order over one year.
//
//  - BM_LetAutoTable/n: the five methods on a loaded table of n movements, in memory, for n from
//    12,500 to 200,000; Google Benchmark fits the cost to n log n (the "BigO" and "RMS" lines),
//    and the counter ns_per_nlogn stays flat when the cost grows as n log n.
//  - BM_LetAutoAccount: the whole road on the disk for an account of KY_BENCH_MOVEMENTS
//    movements (default 100,000: 30,000 invoices and their payments): loading the table from
//    the account index, the five methods, and the write-back, inside one update; counter
//    seconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/support/env.h"
#include "bench/support/scratch.h"
#include "ledger/core/CgData.h"
#include "ledger/lettering/lettering.h"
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

struct Movement {
  std::int32_t day;
  bool debit;
  double amount;
  std::string piece;
};

constexpr std::int32_t kFirstDay = 45292;  // 01/01/2024

// The movements of the account, in date order.
std::vector<Movement> Shape(long n) {
  std::mt19937 gen(4513);
  std::uniform_int_distribution<int> cents(1000, 500000), day(0, 300), delay(5, 60);
  std::vector<Movement> ms;
  ms.reserve(static_cast<std::size_t>(n));
  const long invoices = n * 3 / 10;
  for (long i = 0; i < invoices; ++i) {
    const std::string piece = "F" + std::to_string(100000 + i);
    const double amount = cents(gen) / 100.0;
    const std::int32_t d = kFirstDay + day(gen);
    ms.push_back({d, true, amount, piece});
    if (i % 3 != 2) {
      ms.push_back({d + delay(gen), false, amount, piece});
    } else {
      const double first = std::floor(amount * 50.0) / 100.0;
      ms.push_back({d + delay(gen), false, first, piece});
      ms.push_back({d + delay(gen), false, std::round((amount - first) * 100.0) / 100.0, piece});
    }
  }
  while (static_cast<long>(ms.size()) < n) {
    ms.push_back({kFirstDay + day(gen), gen() % 2 == 0, cents(gen) / 100.0, ""});
  }
  ms.resize(static_cast<std::size_t>(n));
  std::stable_sort(ms.begin(), ms.end(),
                   [](const Movement& a, const Movement& b) { return a.day < b.day; });
  return ms;
}

TableLettrage Table(const std::vector<Movement>& ms) {
  TableLettrage t;
  t.elements.reserve(ms.size());
  std::int32_t e = 0;
  for (const Movement& m : ms) {
    EltLet x;
    x.NOENRL = ++e;
    x.DATL = m.day;
    x.NOPL = m.piece;
    x.NOPL.resize(15, ' ');
    x.SENSL = m.debit ? "D" : "C";
    x.MTL = m.amount;
    t.elements.push_back(std::move(x));
  }
  return t;
}

void BM_LetAutoTable(benchmark::State& state) {
  const long n = state.range(0);
  const TableLettrage loaded = Table(Shape(n));
  MethodesLettrage m;  // every method on, a customer account
  std::int64_t lettered = 0;
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TableLettrage t = loaded;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    LetAuto(t, m, 0, {});
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    lettered = 0;
    for (const EltLet& x : t.elements) lettered += x.DATLETL != 0;
    state.ResumeTiming();
  }
  const double per = seconds / static_cast<double>(state.iterations());
  state.counters["seconds"] = per;
  state.counters["lettered"] = static_cast<double>(lettered);
  state.counters["ns_per_nlogn"] =
      per * 1e9 / (static_cast<double>(n) * std::log2(static_cast<double>(n)));
  state.SetComplexityN(n);
}
BENCHMARK(BM_LetAutoTable)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oNLogN);

// Company 01 with the customer account and its movements written directly through the data
// layer (record and keys; the account totals do not matter to lettering).
struct Account : ky::testing::CgCompany {
  long movements;
  explicit Account(long n) : CgCompany("ky_lettering_bench"), movements(n) {
    ky::bench::RemoveWhenDone(dir);
    d().DeclareFichiersCg();
    testing::NouveauCompte(d(), "411", true);
    testing::NouveauCompte(d(), "41100001", false, true);
    testing::NouveauJournal(d(), "VT");
    UpdateNotices notices;
    std::int64_t order = 0;
    for (const Movement& m : Shape(n)) {
      d().Blank(CgFile::Ecrit);
      CgBuffers& b = d().buf;
      b.JALM = "O";
      b.CPTM = "O";
      b.CODJAM = testing::Fit("VT", 6);
      b.NCM = testing::Fit("41100001", 10);
      b.DATM = dates::Pack(m.day);
      b.ORDM = PackOrdMvt(++order, 3);
      b.NOMVTM = PackOrdMvt(1, 2);
      b.NOCOLM = " 1";
      b.COLCENTM = "N";
      b.SENSM = m.debit ? "D" : "C";
      b.INDM = "N";
      b.MTM = KyNbCh::MKD(m.amount);
      b.NOPM = m.piece;
      b.MTDEVM = KyNbCh::MKD(0);
      b.PREMLIBM = b.DERNLIBM = std::string(3, '\0');
      d().Cree(CgFile::Ecrit);
    }
  }
};

void BM_LetAutoAccount(benchmark::State& state) {
  const long n = EnvOr("KY_BENCH_MOVEMENTS", 100000);
  Account account(n);
  CgData& d = account.d();
  double seconds = 0;
  std::int64_t lettered = 0;
  for (auto _ : state) {
    KyBa ba;
    bool found = false;
    ba.LectCle(d.NBa(CgIndex::Pc), testing::Fit("41100001", 10), d.NF(CgFile::Pc), found);
    const auto start = std::chrono::steady_clock::now();
    {
      UpdateNotices notices;
      std::int32_t deb = 0, fin = 0;
      LetLect(d, TabLet(), false, false, deb, fin);
      LetAuto(TabLet(), MethodesDuCompte(d), 0, {});
      EcrLettrage(d, TabLet());
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    lettered = 0;
    for (const EltLet& x : TabLet().elements) lettered += x.DATLETL != 0;
    TabLet().Vide();
  }
  state.counters["seconds"] = seconds / static_cast<double>(state.iterations());
  state.counters["movements"] = static_cast<double>(n);
  state.counters["lettered"] = static_cast<double>(lettered);
}
BENCHMARK(BM_LetAutoAccount)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
