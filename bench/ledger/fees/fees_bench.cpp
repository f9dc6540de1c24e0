// The fee call of 5,000 customer accounts (KY_BENCH_ACCOUNTS) with three tariffs each, drawn
// from twelve tariffs: VAT at 20 %, VAT at 5.5 %, or none; a third of them credited to a revenue
// account that takes analytics. Each account gets six to ten movements: 40,000 buffer lines or
// so. The company is made once; each run works on a copy of its folder (nobody called yet).
//
// Timed, as the menu runs it, the screens apart:
//   call         the selection of the accounts of the range 411 (what the range screen does
//                once its rows are typed), the call inside the update mark (tariffs and VAT
//                codes read, the buffer written, the accounts recorded in Appcot, the buffer's
//                end record, the files synced), the update's end, the channels released:
//                call_seconds;
//   integration  the chained integration of that buffer inside its own update, its end
//                included (everything it held back written and synced): integration_seconds.
// accounts_per_second and lines_per_second count both together: accounts called, and buffer
// lines posted, over call_seconds + integration_seconds. No peer does this work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/env.h"
#include "bench/support/scratch.h"
#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/interface/integration/cg_integration.h"
#include "ledger/letters/fees/fees.h"
#include "platform/base/cp1252.h"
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

using bench::EnvOr;

// The company with its chart, journal, VAT codes, tariffs and the accounts' tariff lists.
struct Company : ky::testing::CgCompany {
  long accounts;
  std::string model;  // the company's folder before any call
  explicit Company(long n) : CgCompany("ky_fees_bench"), accounts(n) {
    ky::bench::RemoveWhenDone(dir);  // also when the run is stopped
    d().DeclareFichiersCg();
    SystemFileService().EcrireEnt("01", "BENCH", "N", "01/01/2026", "31/12/2026", "31/12/2025", "",
                                  "F", "1");
    SystemFileService().ExisteEnt("01");
    UpdateNotices notices;
    CgData& data = d();
    for (const char* t : {"4", "41", "411", "44", "445", "7", "70", "706"}) {
      testing::NouveauCompte(data, t, true);
    }
    for (const char* a : {"445710", "445711", "706000", "706100"}) {
      testing::NouveauCompte(data, a, false);
    }
    testing::NouveauJournal(data, "COT");
    for (const char* c : {" 1", " 2", " 3"}) testing::NouvelleColonne(data, "COT", c, false);
    // 706000 takes analytics: its tariffs carry the internal code of ADH.
    bool found = false;
    KyBa().LectCle(data.NBa(CgIndex::Pc), testing::Fit("706000", 10), data.NF(CgFile::Pc), found);
    data.buf.CPTANA = "O";
    data.ModifieEnPlace(CgFile::Pc, RecordFileService().LocFich(data.NF(CgFile::Pc)));
    data.Blank(CgFile::Anal);
    data.buf.CACG = testing::Fit("ADH", 30);
    data.buf.NACG = testing::Fit("Adhérents"_cp, 40);
    data.buf.CAICG = std::string("\x00\x01", 2);
    data.buf.CAREG = "N";
    data.buf.CAM = "O";
    data.Cree(CgFile::Anal);
    struct V {
      const char *code, *rate, *account;
    };
    for (const V& v : {V{"N20", "20", "445710"}, V{"R55", "5.5", "445711"}}) {
      data.Blank(CgFile::Tva);
      data.buf.CODTVA = v.code;
      data.buf.NOMTVA = std::string("TVA ") + v.rate;
      data.buf.TAUXTVA = v.rate;
      data.buf.CPTVA = v.account;
      data.Cree(CgFile::Tva);
    }
    constexpr int kTariffs = 12;
    for (int t = 0; t < kTariffs; ++t) {
      data.Blank(CgFile::Tarif);
      data.buf.CODTAR = "T" + std::to_string(10 + t);
      data.buf.NOMTAR1 = "Prestation " + std::to_string(t);
      data.buf.NOMTAR2 = t % 4 == 0 ? "Exercice 2026" : "";
      data.buf.MTAR = std::to_string(15 + 7 * t) + "." + std::to_string(10 + 3 * t);
      data.buf.CPTAR = t % 3 == 0 ? "706000" : "706100";
      data.buf.CAITAR = t % 3 == 0 ? std::string("\x00\x01", 2) : "  ";
      data.buf.CODTVATAR = t % 3 == 1 ? "R55" : t % 3 == 2 ? "" : "N20";
      data.Cree(CgFile::Tarif);
    }
    std::mt19937 gen(20261215);
    std::uniform_int_distribution<int> tariff(0, kTariffs - 1);
    for (long i = 0; i < n; ++i) {
      const std::string number = "411" + std::to_string(100000 + i).substr(1);
      testing::NouveauCompte(data, number, false, true);
      std::string list = "[";
      for (int k = 0; k < 3; ++k) {
        list += (k == 0 ? "" : ",") + std::string("T") + std::to_string(10 + tariff(gen));
      }
      data.Blank(CgFile::Tarcpt);
      data.buf.NCTARCPT = number;
      data.buf.LTARCPT = list + "]";
      data.Cree(CgFile::Tarcpt);
    }
  }
};

void BM_FeeCall(benchmark::State& state) {
  static Company* company = [] {
    auto* c = new Company(EnvOr("KY_BENCH_ACCOUNTS", 5000));
    RecordFileService().FermeTout();
    c->model = c->dir + "/modele";
    fs::copy(c->dir + "/01", c->model, fs::copy_options::recursive);
    return c;
  }();
  const std::string folder = company->dir + "/01";
  double call = 0, integration = 0;
  long called = 0, lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RecordFileService().FermeTout();
    fs::remove_all(folder);
    fs::copy(company->model, folder, fs::copy_options::recursive);
    company->d().DeclareFichiersCg();
    state.ResumeTiming();

    const auto t0 = std::chrono::steady_clock::now();
    ResultatAppelCot r;
    {
      UpdateNotices notices;
      RepriseCotisations(company->d());
      const std::string selection =
          SelectionBornes(company->d(), {LigneBornage{"411", "411", "C"}}, OptionsBornes{});
      r = AppelCotisations(company->d(), "31/01/2026", "COT", selection);
    }
    RecordFileService().FermeFichiers();
    const auto t1 = std::chrono::steady_clock::now();
    if (!r.refus.empty() || static_cast<long>(r.comptes.size()) != company->accounts) {
      state.SkipWithError(("call refused: " + r.refus).c_str());
      break;
    }
    company->d().DeclareFichiersCg();
    IntegResultat i;
    {
      UpdateNotices notices;
      IntegSuivi none;
      i = IntegreTamp(company->d(), CheminTampCG(), IntegParams{}, none);
    }
    const auto t2 = std::chrono::steady_clock::now();
    if (i.etat != IntegResultat::Integre || i.mouvements != r.lignes) {
      state.SkipWithError(("integration refused: " + i.message + " " + i.detail).c_str());
      break;
    }
    called += static_cast<long>(r.comptes.size());
    lines += i.mouvements;
    call += std::chrono::duration<double>(t1 - t0).count();
    integration += std::chrono::duration<double>(t2 - t1).count();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["call_seconds"] = call / runs;
  state.counters["integration_seconds"] = integration / runs;
  state.counters["accounts_per_second"] = static_cast<double>(called) / (call + integration);
  state.counters["lines_per_second"] = static_cast<double>(lines) / (call + integration);
  state.counters["lines"] = static_cast<double>(lines) / runs;
}
BENCHMARK(BM_FeeCall)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

}  // namespace
