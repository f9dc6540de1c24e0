// Renumbering of 1,000 accounts over a ledger of 100,000 movements: the table read and
// checked, then the fifteen passes. Each run turns the numbers one way, the next run back.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/support/scratch.h"
#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_renumber.h"
#include "platform/records/RecordFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"

namespace {

using namespace ky;

constexpr int kComptes = 1000;
constexpr int kMouvements = 100000;

std::string Numero(char classe, int i) {
  char b[16];
  std::snprintf(b, sizeof b, "%c1%06d", classe, i);
  return KyNbCh::FCG(b, 10);
}

void Table(const std::string& chemin, char de, char vers) {
  std::ofstream out(chemin, std::ios::binary | std::ios::trunc);
  for (int i = 0; i < kComptes; ++i) out << Numero(de, i) << Numero(vers, i) << "\r\n";
}

void BM_RenumberAccounts(benchmark::State& state) {
  ky::testing::CgCompany c("ky_renumber_bench");
  ky::bench::RemoveWhenDone(c.dir);
  CgData& d = c.d();
  d.DeclareFichiersCg();
  for (int i = 0; i < kComptes; ++i) {
    d.Blank(CgFile::Pc);
    d.buf.NCPC = Numero('4', i);
    d.buf.NOMPC = KyNbCh::FCG("COMPTE " + std::to_string(i), 40);
    d.buf.CPTIT = "N";
    d.buf.MVTPC = "O";
    d.Cree(CgFile::Pc);
  }
  // Movements written straight into the data file: renumbering reads records, not keys.
  RecordFileService rf;
  for (int e = 1; e <= kMouvements; ++e) {
    d.Blank(CgFile::Ecrit);
    d.buf.JALM = "O";
    d.buf.CPTM = "O";
    d.buf.CODJAM = "VTE   ";
    d.buf.NCM =
        Numero('4', (e * 7919) % (kComptes * 2));  // half of them on accounts not renumbered
    d.buf.SENSM = "D";
    d.buf.MTM = KyNbCh::MKD(e);
    rf.EcrireFichier(d.NF(CgFile::Ecrit), e, d.RecordOf(CgFile::Ecrit));
  }
  const std::string chemin = CheminTableNop();
  bool aller = true;
  double secondes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Table(chemin, aller ? '4' : '7', aller ? '7' : '4');
    aller = !aller;
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ModNop(d));
    secondes += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["seconds"] =
      benchmark::Counter(secondes / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RenumberAccounts)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

}  // namespace
