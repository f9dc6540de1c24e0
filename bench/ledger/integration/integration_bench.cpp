// Integration of an interface buffer of 10,000 and 100,000 lines into a company of 2,000
// accounts under a 3-level title hierarchy and 10 journals: the verification pass alone, then
// the whole integration (verification again, posting through EnrEcr, trace), each in lines per
// second. The second argument is the number of lines whose writes go to the disk together with
// the trace lines naming them, in one commit at the end of an entry (1: each entry; 0: the
// program's own grouping, by lines, time and bytes held back, as it runs).
//
// Files are written with the program's own settings (the update's cache, nothing set by the
// benchmark).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/support/scratch.h"
#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/CgData.h"
#include "ledger/interface/integration/cg_integration.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/cg_ledger_records.h"

namespace {

using namespace ky;

struct Ledger : ky::testing::CgCompany {
  std::vector<std::string> accounts;
  Ledger() : CgCompany("ky_integration_bench") {
    ky::bench::RemoveWhenDone(dir);
    d().DeclareFichiersCg();
    UpdateNotices notices;
    testing::NouveauCompte(d(), "4", true);
    for (int a = 0; a < 10; ++a) {
      testing::NouveauCompte(d(), "4" + std::to_string(a), true);
      for (int b = 0; b < 10; ++b) {
        const std::string t = "4" + std::to_string(a) + std::to_string(b);
        testing::NouveauCompte(d(), t, true);
        for (int n = 0; n < 20; ++n) {
          accounts.push_back(t + std::to_string(10000 + n));
          testing::NouveauCompte(d(), accounts.back(), false);
        }
      }
    }
    for (int j = 0; j < 10; ++j) {
      testing::NouveauJournal(d(), "J" + std::to_string(j));
      testing::NouvelleColonne(d(), "J" + std::to_string(j), " 1", false);
    }
  }
};

std::string Zone(std::string r, TampZone z, const std::string& t, bool right = false) {
  const TampPlace p = Place(z);
  std::string v = t.substr(0, static_cast<std::size_t>(p.width));
  if (right) v = std::string(static_cast<std::size_t>(p.width) - v.size(), ' ') + v;
  r.replace(static_cast<std::size_t>(p.pos - 1), v.size(), v);
  return r;
}

// n lines: entries of two movements (a debit and a credit of the same amount on two accounts),
// a tenth of the file per journal, months in turn.
void WriteBuffer(const std::string& path, const std::vector<std::string>& accounts, long n) {
  std::mt19937 gen(20241214);
  std::uniform_int_distribution<std::size_t> acc(0, accounts.size() - 1);
  std::uniform_int_distribution<int> cents(1, 1000000);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string amount;
  for (long i = 0; i < n; ++i) {
    if (i % 2 == 0) amount = KyNbCh::FormatNum(cents(gen) / 100.0, 2, 17, false);
    const long month = 1 + (i / 2) % 12;
    std::string r(static_cast<std::size_t>(kTampLongDonnee), ' ');
    r = Zone(r, TampZone::Journal, "J" + std::to_string(i * 10 / n));
    r = Zone(r, TampZone::Date,
             std::string("15/") + (month < 10 ? "0" : "") + std::to_string(month) + "/2024");
    r = Zone(r, TampZone::Colonne, "1", true);
    r = Zone(r, TampZone::Compte, accounts[acc(gen)]);
    r = Zone(r, TampZone::Piece1, "F" + std::to_string(i / 2));
    r = Zone(r, TampZone::Libelle, "Facture " + std::to_string(i / 2));
    r = Zone(r, TampZone::Sens, i % 2 == 0 ? "D" : "C");
    r = Zone(r, TampZone::Montant, amount, true);
    out << r << "\r\n";
  }
  out << std::string(static_cast<std::size_t>(kTampLongDonnee), '\0') << "\r\n";
}

void BM_Integration(benchmark::State& state) {
  const long lines = state.range(0);
  if (state.range(1) > 0) {
    SetPointsInteg({.lignes = static_cast<std::int32_t>(state.range(1)), .millisecondes = 0});
  }
  double verification = 0, integration = 0;
  std::int32_t posted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Ledger l;
    const std::string path = KyDec().DirEnt() + "01TampCG.Dat";
    WriteBuffer(path, l.accounts, lines);
    state.ResumeTiming();
    UpdateNotices notices;
    IntegSuivi none;
    const auto t0 = std::chrono::steady_clock::now();
    const IntegVerification v = VerifieTamp(l.d(), path, {}, none);
    const auto t1 = std::chrono::steady_clock::now();
    const IntegResultat r = IntegreTamp(l.d(), path, {}, none);
    const auto t2 = std::chrono::steady_clock::now();
    if (!v.Acceptee()) {
      const auto e = std::find_if(v.erreurs.begin(), v.erreurs.end(),
                                  [](const IntegErreur& x) { return x.bloquante; });
      state.SkipWithError(("the check refused the buffer: " +
                           (e != v.erreurs.end() ? e->Texte() : std::string("?")))
                              .c_str());
    } else if (r.etat != IntegResultat::Integre) {
      state.SkipWithError(("the integration refused the buffer: " + r.message).c_str());
    }
    posted = r.mouvements;
    verification += std::chrono::duration<double>(t1 - t0).count();
    integration += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = static_cast<double>(lines) * static_cast<double>(state.iterations());
  state.counters["verification_lines_per_second"] = n / verification;
  state.counters["lines_per_second"] = n / integration;
  state.counters["movements"] = posted;
  SetPointsInteg({});
}
BENCHMARK(BM_Integration)
    ->Args({10000, 1})
    ->Args({10000, 64})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
