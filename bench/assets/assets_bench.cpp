// The depreciation report of the register over N assets (--lines=N[,N...] or KY_BENCH_LINES,
// 10,000 and 100,000 by default; the former KY_BENCH_ASSETS gives one size) in 50 groups
// (natures), whole: the sort through the work index, the period figures of every asset, the
// report printed to PDF (the pseudo-printer), the gains and losses and the entries written into
// the interface buffer; then those entries posted into the ledger of the same company (the
// integration of the buffer, in its update, with its final writes and syncs). Each size in a child
// process of its own. Counters: seconds and assets per second, peak_rss_mb (the report's peak
// resident memory, from what the register's making left), start_rss_mb (that resident memory,
// when the report begins), buffer_lines; integration_seconds, integration_lines_per_second,
// lines (movements posted) and integration_peak_rss_mb (the integration's peak resident memory,
// taken back at its start to what the process then holds, once the heap's free memory was given
// back: integration_start_rss_mb); the run fails when the work index is left behind or the
// integration refuses the buffer. KY_BENCH_KEEP=<folder>: the interface buffer and the report's PDF
// of each size copied there (TampCG-<N>.Dat, report-<N>.pdf), to compare two builds' outputs.
// KY_BENCH_IN_PROCESS=1: each size in the benchmark's own process (for a heap profiler that does
// not follow a fork; the peak is then the process's).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "assets/app/KyImmo.h"
#include "assets/core/ImmoData.h"
#include "assets/reports/immo_reports.h"
#include "bench/support/line_sizes.h"
#include "bench/support/peak_child.h"
#include "bench/support/report_screen.h"
#include "bench/support/scratch.h"
#include "ledger/buffer/cg_buffer.h"
#include "ledger/interface/integration/cg_integration.h"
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
#include "support/cg_ledger_records.h"
#include "ui/entry/KySaisie.h"

namespace {

using namespace ky;
namespace fs = std::filesystem;

std::string Fit(const std::string& v, int w) { return KyNbCh::FCG(v, w, true); }

struct Register {
  fs::path dir;
  long assets;
  std::shared_ptr<KyImmo> immo = std::make_shared<KyImmo>();
  // The ledger of the same company, which the register's entries are posted into.
  std::shared_ptr<testing::CgApp> ledger = std::make_shared<testing::CgApp>();

  explicit Register(long n) : dir(testing::NewCompanyDir("ky_assets_bench")), assets(n) {
    ky::bench::RemoveWhenDone(dir.string());  // at the end, also when the run is stopped
    KyDec kd;
    DateService ds;
    kd.Entreprise("01", "ESSAI", "01/01/2007", "31/12/2007", "", ds.DateTexteNo("01/01/2007"),
                  ds.DateTexteNo("31/12/2007"), 0, "", "");
    kd.Cp() = "01";
    UpdateNotices notices;
    // The ledger's chart: the accounts the natures post to, and journal OD.
    kd.DllApl() = ledger;
    ledger->data.DeclareFichiersCg();
    for (const char* c : {"2154", "28154", "512", "6752", "68112", "7752"}) {
      testing::NouveauCompte(ledger->data, c, false);
    }
    testing::NouveauJournal(ledger->data, "OD");
    testing::NouvelleColonne(ledger->data, "OD", " 1", false);
    RecordFileService().FermeTout();
    kd.DllApl() = immo;
    immo->OuvImmo();
    ImmoData& d = KyImmo::Donnees();
    std::mt19937 gen(4711);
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

// The report of the exercise 2007 over `n` assets, every group chosen, the entries written, then
// posted into the ledger, in this process (a child of the benchmark's): {seconds, the peak
// resident memory in MB taken from the resident memory the register's making left, buffer lines,
// that resident memory, integration seconds, its peak, movements posted, the resident memory at
// its start}, or nothing when it failed.
std::vector<double> ReportOnce(long n) {
  Register r(n);
  bench::InstallReportScreen();
  ImmoData& d = KyImmo::Donnees();
  const TabExer t = ConsTabExer();
  TitresAna titres;
  // What the register's making left in the heap goes back to the system; the peak starts there.
  ::malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  const double depart = bench::StatusMb("VmRSS");
  const auto start = std::chrono::steady_clock::now();
  const BornesEdition b = BornesExercice(t, 1);
  const std::vector<GroupeImmo> g = TriGroupes(d, b, true, t);
  report::Imp().ModesDemandes = "[Imprimante]";
  const EtatTampon e =
      EditionAmortissements(d, t, titres, true, b, g, {.NumPage = true, .PasChoixMode = true});
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double peak = bench::StatusMb("VmHWM");
  if (e != EtatTampon::Ecrit) return bench::Failed("the report wrote no entries");
  if (fs::exists(CheminTri())) return bench::Failed("the report left its work index behind");
  if (g.size() != 50) {
    // The benchmark's own check: every nature holds an asset only from 50 assets on.
    return bench::Failed("the benchmark's check: the report found " + std::to_string(g.size()) +
                         " groups, not the 50 natures (" + std::to_string(n) +
                         " assets; at least 50 are needed)");
  }
  LecteurTamp l;
  TampLigne ligne;
  double lignes = 0;
  if (l.Ouvre(CheminTampCG())) {
    while (l.Suivante(ligne)) ++lignes;
  }
  if (const char* garde = std::getenv("KY_BENCH_KEEP"); garde != nullptr && *garde != '\0') {
    const fs::path vers(garde);
    const std::string taille = std::to_string(n);
    fs::create_directories(vers);
    fs::copy_file(CheminTampCG(), vers / ("TampCG-" + taille + ".Dat"),
                  fs::copy_options::overwrite_existing);
    for (const fs::directory_entry& e :
         fs::directory_iterator(fs::path(KyDec().DirEnt()) / "Editions")) {
      if (e.path().extension() == ".pdf") {
        fs::copy_file(e.path(), vers / ("report-" + taille + ".pdf"),
                      fs::copy_options::overwrite_existing);
      }
    }
  }
  // The entries posted into the ledger, as its integration program does once the report is
  // closed: the register's files closed, the ledger's declared.
  RecordFileService().FermeTout();
  KyDec().DllApl() = r.ledger;
  r.ledger->data.DeclareFichiersCg();
  ::malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  const double avant = bench::StatusMb("VmRSS");
  const auto debut = std::chrono::steady_clock::now();
  IntegResultat i;
  {
    UpdateNotices notices;
    IntegSuivi none;
    i = IntegreTamp(r.ledger->data, CheminTampCG(), {}, none);
  }
  const double integration =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
  const double pic = bench::StatusMb("VmHWM");
  KyDec().DllApl() = r.immo;
  if (i.etat != IntegResultat::Integre) {
    return bench::Failed("the integration refused the buffer: " + i.message + " " + i.detail);
  }
  return {seconds, peak, lignes, depart, integration, pic, static_cast<double>(i.mouvements),
          avant};
}

// One size (state.range(0) assets) in a child process of its own, so that its peak is its own.
void BM_DepreciationReport(benchmark::State& state) {
  const long n = static_cast<long>(state.range(0));
  std::vector<double> f;
  const char* ici = std::getenv("KY_BENCH_IN_PROCESS");
  const bool enProcessus = ici != nullptr && std::string(ici) == "1";
  for (auto _ : state) {
    bench::ChildRun c;
    if (enProcessus) {
      c.figures = ReportOnce(n);
      c.ok = !c.figures.empty();
      if (!c.ok) c.error = bench::FailureOr("the run gave no figures");
    } else {
      c = bench::RunInChild([n] { return ReportOnce(n); });
    }
    if (!c.ok || c.figures.size() < 8) {
      state.SkipWithError(c.ok ? "the run gave too few figures" : c.error.c_str());
      return;
    }
    f = c.figures;
  }
  state.counters["seconds"] = f[0];
  state.counters["assets_per_second"] = static_cast<double>(n) / f[0];
  state.counters["peak_rss_mb"] = f[1];
  state.counters["buffer_lines"] = f[2];
  state.counters["start_rss_mb"] = f[3];
  state.counters["integration_seconds"] = f[4];
  state.counters["integration_lines_per_second"] = f[6] / f[4];
  state.counters["lines"] = f[6];
  state.counters["integration_peak_rss_mb"] = f[5];
  state.counters["integration_start_rss_mb"] = f[7];
}

}  // namespace

int main(int argc, char** argv) {
  // One size given the former way.
  if (std::getenv("KY_BENCH_LINES") == nullptr && std::getenv("KY_BENCH_ASSETS") != nullptr) {
    ::setenv("KY_BENCH_LINES", std::getenv("KY_BENCH_ASSETS"), 1);
  }
  return ky::bench::RunAtLineSizes(argc, argv, {{"BM_DepreciationReport", BM_DepreciationReport}});
}
