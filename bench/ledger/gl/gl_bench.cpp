// The general ledger of a whole company (benchmark B5): 2,000 accounts under title accounts of
// three levels, 200,000 movements (KY_BENCH_MOVEMENTS) over one year, the customer accounts
// letterable with half their movements lettered. The ledger of every moved account is written
// to Comptes.csv, over the whole exercise and over its last month with the lettered movements
// left out (the balance brought forward then walks the movements before the month). Counter
// seconds: one whole ledger; movements_per_second: the movements of the company per second.
//
// The data are written straight into the files (records and keys, monthly and account totals),
// not through the posting service, to keep their generation quick.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/support/env.h"
#include "bench/support/scratch.h"
#include "ledger/consult/account/account.h"
#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/dates/DateService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/cg_ledger_records.h"

namespace {

using namespace ky;

using bench::EnvOr;

constexpr std::int32_t kFirstDay = 45292;  // 01/01/2024
constexpr int kAccounts = 2000;

struct Company : ky::testing::CgCompany {
  long movements;
  std::string ranges;
  explicit Company(long n) : CgCompany("ky_gl_bench"), movements(n) {
    ky::bench::RemoveWhenDone(dir);
    d().DeclareFichiersCg();
    // Titles: classes 4, 6, 7; then 41, 40, 60, 70; then 411, 401, 601, 706.
    for (const char* t : {"4", "6", "7", "40", "41", "60", "70", "401", "411", "601", "706"}) {
      testing::NouveauCompte(d(), t, true);
    }
    std::vector<std::string> numbers;
    const char* roots[] = {"401", "411", "601", "706"};
    for (int i = 0; i < kAccounts; ++i) {
      std::string r = roots[i % 4];
      std::string s = std::to_string(100000 + i / 4).substr(1);
      numbers.push_back(r + s);
    }
    struct Totals {
      double debit = 0, credit = 0;
    };
    std::vector<Totals> totals(kAccounts);
    std::map<std::pair<int, int>, Totals> months;  // (account, month)
    std::mt19937 gen(5005);
    std::uniform_int_distribution<int> cents(1000, 500000), account(0, kAccounts - 1);
    UpdateNotices notices;
    for (long i = 0; i < n; ++i) {
      const int a = account(gen);
      const std::int32_t jour = kFirstDay + static_cast<std::int32_t>(i * 365 / n);
      const bool debit = i % 2 == 0;
      const double amount = cents(gen) / 100.0;
      d().Blank(CgFile::Ecrit);
      CgBuffers& b = d().buf;
      b.JALM = "O";
      b.CPTM = "O";
      b.CODJAM = testing::Fit("VT", 6);
      b.NCM = testing::Fit(numbers[static_cast<std::size_t>(a)], 10);
      b.DATM = dates::Pack(jour);
      b.ORDM = PackOrdMvt(i / 2 + 1, 3);
      b.NOMVTM = PackOrdMvt(i % 2 + 1, 2);
      b.NOCOLM = " 1";
      b.COLCENTM = "N";
      b.SENSM = debit ? "D" : "C";
      b.INDM = "N";
      b.MTM = KyNbCh::MKD(amount);
      b.NOPM = testing::Fit("F" + std::to_string(100000 + i / 2), 15);
      if (a % 4 == 1 && i % 2 == 0) b.DATLETM = dates::Pack(jour + 20);
      b.MTDEVM = KyNbCh::MKD(0);
      b.PREMLIBM = b.DERNLIBM = std::string(3, '\0');
      d().Cree(CgFile::Ecrit);
      Totals& t = totals[static_cast<std::size_t>(a)];
      Totals& m = months[{a, dates::FromDayNumber(jour)->m}];
      if (debit) {
        t.debit = KyNbCh::FA(t.debit + amount, 2);
        m.debit = KyNbCh::FA(m.debit + amount, 2);
      } else {
        t.credit = KyNbCh::FA(t.credit + amount, 2);
        m.credit = KyNbCh::FA(m.credit + amount, 2);
      }
    }
    for (int a = 0; a < kAccounts; ++a) {
      const Totals& t = totals[static_cast<std::size_t>(a)];
      CgBuffers& b = d().buf;
      d().Blank(CgFile::Pc);
      b.NCPC = testing::Fit(numbers[static_cast<std::size_t>(a)], 10);
      b.NOMPC = testing::Fit("Compte " + numbers[static_cast<std::size_t>(a)], 40);
      b.CPTIT = "N";
      b.CPTLET = a % 4 == 1 ? "O" : "N";
      b.LETFAITPC = "N";
      b.MVTPC = t.debit != 0 || t.credit != 0 ? "O" : "N";
      b.TOTDPC = KyNbCh::MKD(t.debit);
      b.TOTCPC = KyNbCh::MKD(t.credit);
      b.SOLDEPC = KyNbCh::MKD(KyNbCh::FA(t.debit - t.credit, 2));
      b.MTALERTE = b.SOLDEAN1 = KyNbCh::MKD(0);
      d().Cree(CgFile::Pc);
    }
    for (const auto& [am, t] : months) {
      d().Blank(CgFile::Pcm);
      CgBuffers& b = d().buf;
      b.NCPCM = testing::Fit(numbers[static_cast<std::size_t>(am.first)], 10);
      b.CAIPCM = "  ";
      b.ANNEEPCM = "2024";
      b.MOISPCM = (am.second < 10 ? "0" : "") + std::to_string(am.second);
      b.DEBITPCM = KyNbCh::MKD(t.debit);
      b.CREDITPCM = KyNbCh::MKD(t.credit);
      d().Cree(CgFile::Pcm);
    }
    ranges = SelectionBornes(d(), {LigneBornage{"0", "9", "C"}}, OptionsBornes{true, false});
  }
};

Company& Shared() {
  static Company company(EnvOr("KY_BENCH_MOVEMENTS", 200000));
  return company;
}

// range(0): 0 the whole exercise, 1 its last month without the lettered movements.
void BM_GeneralLedgerToCsv(benchmark::State& state) {
  Company& company = Shared();
  CgData& d = company.d();
  double seconds = 0;
  for (auto _ : state) {
    OptionsEdtCpt o;
    o.LET = state.range(0) == 0;
    o.DATD = state.range(0) == 0 ? "01/01/2024" : "01/12/2024";
    o.DATF = "31/12/2024";
    o.SOLDANT = o.SOLDEPROG = true;
    o.EDTCOMPC = false;
    const auto start = std::chrono::steady_clock::now();
    FichierComptes f(CheminComptes());
    EdtGLListe(d, f, o, company.ranges, false, false);
    f.Ferme();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double per = seconds / static_cast<double>(state.iterations());
  state.counters["seconds"] = per;
  state.counters["movements_per_second"] = static_cast<double>(company.movements) / per;
}
BENCHMARK(BM_GeneralLedgerToCsv)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("last_month_unlettered")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
