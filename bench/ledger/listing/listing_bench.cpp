// Listing of one customer account: 50,000 movements (KY_BENCH_MOVEMENTS) over one year, 20,000
// distinct piece numbers (two movements each: an invoice and its payment; the rest without
// piece; one movement in ten with a second piece of its own), 365 lettering dates; in date order,
// monthly totals, grouped by piece and grouped by lettering code, to an output that drops the lines
// (the cost of the walk and the line building) and to Comptes.csv. Counter movements_per_second:
// movements of the account listed per second; it stays flat when the walk is linear in the number
// of movements.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "bench/support/env.h"
#include "bench/support/scratch.h"
#include "ledger/consult/listing/listing.h"
#include "ledger/core/CgData.h"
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

constexpr std::int32_t kFirstDay = 45292;  // 01/01/2024

// Lines built, then dropped.
class Nulle : public SortieCpt {
 public:
  bool Tableur() const override { return false; }
  bool OuvreCompte(CgData&, const LigneCpt&, const EtatCpt&) override { return true; }
  void Ligne(CgData& d, const LigneCpt& l, double) override {
    // What a printed line computes beyond the walk.
    benchmark::DoNotOptimize(TexteOrdre(l));
    benchmark::DoNotOptimize(TexteAnaEch(d, l));
    ++lignes;
  }
  void LignesVides(int) override {}
  void SousTotal(CgData&, const std::string&, double) override {}
  void Total(CgData&, const TotalCptLigne&) override {}
  std::int64_t lignes = 0;
};

struct Account : ky::testing::CgCompany {
  long movements;
  explicit Account(long n) : CgCompany("ky_listing_bench"), movements(n) {
    ky::bench::RemoveWhenDone(dir);
    d().DeclareFichiersCg();
    testing::NouveauCompte(d(), "411", true);
    testing::NouveauCompte(d(), "41100001", false, true);
    testing::NouveauJournal(d(), "VT");
    std::mt19937 gen(4811);
    std::uniform_int_distribution<int> cents(1000, 500000), day(0, 364);
    const long pieces = n * 2 / 5;                            // 20,000 for 50,000 movements
    std::map<std::string, std::pair<double, double>> months;  // "YYYYMM" -> debit, credit
    UpdateNotices notices;
    for (long i = 0; i < n; ++i) {
      const std::int32_t jour = kFirstDay + static_cast<std::int32_t>(i * 365 / n);
      const bool debit = i % 2 == 0;
      const double amount = cents(gen) / 100.0;
      d().Blank(CgFile::Ecrit);
      CgBuffers& b = d().buf;
      b.JALM = "O";
      b.CPTM = "O";
      b.CODJAM = testing::Fit("VT", 6);
      b.NCM = testing::Fit("41100001", 10);
      b.DATM = dates::Pack(jour);
      b.ORDM = PackOrdMvt(i + 1, 3);
      b.NOMVTM = PackOrdMvt(1, 2);
      b.NOCOLM = " 1";
      b.COLCENTM = "N";
      b.SENSM = debit ? "D" : "C";
      b.INDM = "N";
      b.MTM = KyNbCh::MKD(amount);
      if (i < 2 * pieces) b.NOPM = testing::Fit("F" + std::to_string(100000 + i / 2), 15);
      // One movement in ten carries a second piece of its own: the shared one is looked up.
      if (i % 10 == 3) b.ANOPM = testing::Fit("R" + std::to_string(i), 15);
      if (i % 5 < 2) b.DATLETM = dates::Pack(kFirstDay + static_cast<std::int32_t>(i / 2 % 365));
      b.MTDEVM = KyNbCh::MKD(0);
      b.PREMLIBM = b.DERNLIBM = std::string(3, '\0');
      d().Cree(CgFile::Ecrit);
      const auto ymd = dates::FromDayNumber(jour);
      auto& m = months[std::to_string(ymd->y) + (ymd->m < 10 ? "0" : "") + std::to_string(ymd->m)];
      (debit ? m.first : m.second) += amount;
    }
    for (const auto& [ym, dc] : months) {
      d().Blank(CgFile::Pcm);
      CgBuffers& b = d().buf;
      b.NCPCM = testing::Fit("41100001", 10);
      b.CAIPCM = "  ";
      b.ANNEEPCM = ym.substr(0, 4);
      b.MOISPCM = ym.substr(4, 2);
      b.DEBITPCM = KyNbCh::MKD(KyNbCh::FA(dc.first, 2));
      b.CREDITPCM = KyNbCh::MKD(KyNbCh::FA(dc.second, 2));
      d().Cree(CgFile::Pcm);
    }
  }
};

Account& Shared() {
  static Account account(EnvOr("KY_BENCH_MOVEMENTS", 50000));
  return account;
}

// range(0): 0 date order, 1 monthly, 2 piece, 3 lettering; range(1): 0 dropped, 1 Comptes.csv.
void BM_AccountListing(benchmark::State& state) {
  Account& account = Shared();
  CgData& d = account.d();
  const std::string csv = account.dir + "/01/01Comptes.csv";
  double seconds = 0;
  std::int64_t lignes = 0;
  for (auto _ : state) {
    KyBa ba;
    bool found = false;
    ba.LectCle(d.NBa(CgIndex::Pc), testing::Fit("41100001", 10), d.NF(CgFile::Pc), found);
    OptionsMvtCpt o;
    o.DATD = "01/01/2024";
    o.DATF = "31/12/2024";
    o.SOLDEPROG = true;
    o.MENS = state.range(0) == 1;
    o.Mode = state.range(0) == 2 ? "P" : "N";
    o.ELetr = state.range(0) == 3;
    bool cadre = false;
    double td = 0, tc = 0;
    const auto start = std::chrono::steady_clock::now();
    if (state.range(1) == 0) {
      Nulle s;
      EdtMvtCpt(d, s, o, cadre, td, tc);
      lignes = s.lignes;
    } else {
      FichierComptes f(csv);
      EdtMvtCpt(d, f, o, cadre, td, tc);
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double per = seconds / static_cast<double>(state.iterations());
  state.counters["seconds"] = per;
  state.counters["movements_per_second"] = static_cast<double>(account.movements) / per;
  if (state.range(1) == 0) state.counters["lines"] = static_cast<double>(lignes);
}
BENCHMARK(BM_AccountListing)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"order", "csv"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
