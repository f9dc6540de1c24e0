// The depreciation report of the register over 20,000 assets (KY_BENCH_ASSETS) in 50 groups
// (natures), whole: the sort through the work index, the period figures of every asset, the
// report printed to PDF (the pseudo-printer), the gains and losses and the entries written into
// the interface buffer. Counters: seconds and assets per second; the run fails when the work
// index is left behind.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "assets/app/KyImmo.h"
#include "assets/core/ImmoData.h"
#include "assets/reports/immo_reports.h"
#include "bench/support/env.h"
#include "bench/support/report_screen.h"
#include "bench/support/scratch.h"
#include "ledger/buffer/cg_buffer.h"
#include "platform/dates/DateService.h"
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
#include "ui/entry/KySaisie.h"

namespace {

using namespace ky;
namespace fs = std::filesystem;

using bench::EnvOr;

std::string Fit(const std::string& v, int w) { return KyNbCh::FCG(v, w, true); }

struct Register {
  fs::path dir;
  long assets;
  std::shared_ptr<KyImmo> immo = std::make_shared<KyImmo>();

  explicit Register(long n) : dir(testing::NewCompanyDir("ky_assets_bench")), assets(n) {
    ky::bench::RemoveWhenDone(dir.string());  // at the end, also when the run is stopped
    KyDec kd;
    DateService ds;
    kd.Entreprise("01", "ESSAI", "01/01/2007", "31/12/2007", "", ds.DateTexteNo("01/01/2007"),
                  ds.DateTexteNo("31/12/2007"), 0, "", "");
    kd.Cp() = "01";
    kd.DllApl() = immo;
    immo->OuvImmo();
    ImmoData& d = KyImmo::Donnees();
    std::mt19937 gen(4711);
    UpdateNotices notices;
    for (int g = 0; g < 50; ++g) {
      d.Blank(ImmoFile::Nature);
      d.buf.CODNAT = Fit("N" + std::to_string(100 + g), 6);
      d.buf.LIBNAT = Fit("NATURE " + std::to_string(g), 30);
      d.buf.NUMNAT = Fit("0", 5);
      d.buf.NCIMAT = Fit("2154", 10);
      d.buf.NCIAMO = Fit("28154", 10);
      d.buf.NCIDOT = Fit("68112", 10);
      d.buf.NCIVNC = Fit("6752", 10);
      d.buf.NCIPROD = Fit("7752", 10);
      d.Cree(ImmoFile::Nature);
    }
    // The fixed-asset chart names every account the natures post to.
    for (const char* c : {"2154", "28154", "68112", "6752", "7752", "512"}) {
      d.Blank(ImmoFile::Pcimo);
      d.buf.NOCPTCG = Fit(c, 10);
      d.buf.NOMCPTCG = Fit(std::string("Compte ") + c, 40);
      d.Cree(ImmoFile::Pcimo);
    }
    const std::int32_t debut = ds.DateTexteNo("01/01/2000");
    const TabExer t = ConsTabExer();
    for (long i = 0; i < n; ++i) {
      ActifAmort a;
      a.mode = gen() % 3 == 0 ? 'D' : 'L';
      // Small equipment, so that the general total (about 5 million) fits its 12-character column.
      a.val = static_cast<double>(1000 + gen() % 49000) / 100;
      a.taux = 10.0f + static_cast<float>(gen() % 4) * 5.0f;
      a.acq = debut + static_cast<std::int32_t>(gen() % (t(1).OFin - debut + 1));
      if (gen() % 10 == 0) a.ces = std::max(a.acq, t(1).ODeb) + 30;
      const ResultatAmort r = CalculeAmort(a, t(1), true);
      d.Blank(ImmoFile::Immo);
      d.buf.CODNATI = Fit("N" + std::to_string(100 + i % 50), 6);
      d.buf.NUMNATI = KyNbCh::FZeroDev(static_cast<std::int32_t>(i / 50 + 1), 5);
      d.buf.DATACQ = ds.DateTexteStock(ds.DateNoTexte(a.acq));
      d.buf.DATCES = a.ces != 0 ? ds.DateTexteStock(ds.DateNoTexte(a.ces)) : std::string(3, ' ');
      d.buf.NOMFRN = Fit("FOURNISSEUR " + std::to_string(i), 30);
      d.buf.VALACQ = KyNbCh::MKD(a.val);
      d.buf.MODAMO = std::string(1, a.mode);
      d.buf.TAUX = KyNbCh::MKS(a.taux);
      d.buf.CUMAMO = KyNbCh::MKD(r.cum);
      d.buf.DOTAMO = KyNbCh::MKD(r.dot);
      d.buf.LCANA = Fit("[]", 40);
      d.buf.MTCESS = KyNbCh::MKD(a.ces != 0 ? 100 : 0);
      d.buf.NCTRES = Fit("512", 10);
      d.Cree(ImmoFile::Immo);
    }
  }
};

Register& Shared() {
  static Register r(EnvOr("KY_BENCH_ASSETS", 20000));
  return r;
}

// The report of the exercise 2007, every group chosen, the entries written.
void BM_DepreciationReport(benchmark::State& state) {
  Register& r = Shared();
  bench::InstallReportScreen();
  ImmoData& d = KyImmo::Donnees();
  const TabExer t = ConsTabExer();
  TitresAna titres;
  double seconds = 0;
  std::size_t groupes = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const BornesEdition b = BornesExercice(t, 1);
    const std::vector<GroupeImmo> g = TriGroupes(d, b, true, t);
    groupes = g.size();
    report::Imp().ModesDemandes = "[Imprimante]";
    const EtatTampon e =
        EditionAmortissements(d, t, titres, true, b, g, {.NumPage = true, .PasChoixMode = true});
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (e != EtatTampon::Ecrit) state.SkipWithError("the entries were not written");
    state.PauseTiming();
    fs::remove_all(r.dir / "01" / "Editions");
    std::string tamp;
    SupTampCG(tamp);
    state.ResumeTiming();
  }
  if (fs::exists(CheminTri())) state.SkipWithError("the work index was left behind");
  if (groupes != 50) state.SkipWithError("not 50 groups");
  const double per = seconds / static_cast<double>(state.iterations());
  state.counters["seconds"] = per;
  state.counters["assets_per_second"] = static_cast<double>(r.assets) / per;
}
BENCHMARK(BM_DepreciationReport)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
