// Speed of the chart procedures that walk many records: the rebuild of a root title's totals
// over many moved accounts with their monthly totals, and the address search of the account
// choice list, which reads every address.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/scratch.h"
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_accounts.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"

namespace {

using namespace ky;

// A company "01" in a temporary data directory with its ledger files declared.
struct Company : ky::testing::CgCompany {
  Company() : CgCompany("ky_lutil_bench") {
    ky::bench::RemoveWhenDone(dir);  // also when the run is stopped
    app->data.DeclareFichiersCg();
  }
};

std::int32_t Account(CgData& d, const std::string& n, bool title, bool moved) {
  d.Blank(CgFile::Pc);
  d.buf.NCPC = KyNbCh::FCG(n, 10);
  d.buf.NOMPC = KyNbCh::FCG(n, 40);
  d.buf.CPTIT.assign(1, title ? 'O' : 'N');  // (literals trip a false -Wrestrict of GCC 12)
  d.buf.MVTPC.assign(1, moved ? 'O' : 'N');
  d.buf.TOTDPC = KyNbCh::MKD(moved ? 120 : 0);
  d.buf.TOTCPC = KyNbCh::MKD(moved ? 20 : 0);
  return d.Cree(CgFile::Pc);
}

// Title "4" over n moved accounts, each with 12 months x 2 analytic codes of totals. The first
// run creates the title's monthly totals; the runs measured add into them.
void BM_CalCumulTitre(benchmark::State& state) {
  Company c;
  CgData& d = c.d();
  const std::int32_t title = Account(d, "4", true, false);
  for (int i = 0; i < state.range(0); ++i) {
    const std::string n = "401" + std::to_string(10000 + i);
    Account(d, n, false, true);
    for (int month = 1; month <= 12; ++month) {
      for (int ana : {1, 2}) {
        d.Blank(CgFile::Pcm);
        d.buf.NCPCM = KyNbCh::FCG(n, 10);
        d.buf.CAIPCM = KyNbCh::CNA(ana, 2);
        d.buf.ANNEEPCM = "2026";
        d.buf.MOISPCM = KyNbCh::FZeroDev(month, 2);
        d.buf.DEBITPCM = KyNbCh::MKD(10);
        d.buf.CREDITPCM = KyNbCh::MKD(0);
        d.Cree(CgFile::Pcm);
      }
    }
  }
  auto run = [&] {
    CalCumulTitre(d, title, d.NBa(CgIndex::Pct), d.NF(CgFile::Pc), d.NBa(CgIndex::Pcm),
                  d.NF(CgFile::Pcm), d.NBa(CgIndex::Pcma), "4", "O");
  };
  run();
  for (auto _ : state) run();
  state.SetItemsProcessed(state.iterations() * state.range(0) * 24);
}
BENCHMARK(BM_CalCumulTitre)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// n addresses, one in a hundred holding the text looked for.
void BM_AddressSearch(benchmark::State& state) {
  Company c;
  CgData& d = c.d();
  for (int i = 0; i < state.range(0); ++i) {
    const std::string n = "411" + std::to_string(100000 + i);
    Account(d, n, false, false);
    d.Blank(CgFile::Adrpc);
    d.buf.NCADR = KyNbCh::FCG(n, 10);
    d.buf.CODADR = KyNbCh::FCG("A", 5);
    d.buf.CADR1 = KyNbCh::FCG(i % 100 == 0 ? "12 RUE DES TILLEULS" : "3 AVENUE FOCH", 30);
    d.buf.CADR4 = KyNbCh::FCG("75012 PARIS", 30);
    d.Cree(CgFile::Adrpc);
  }
  for (auto _ : state) {
    std::string rows = LignesCptAdr(d, "TILLEULS", "[]");
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddressSearch)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
