// Speed of the report writer: a framed listing of 10,000 lines of 10 columns (8 values, two
// totalled amounts, a sub-total every 20 lines), built through KyImp on the printer (PDF pages
// of the pseudo-printer) and replayed from memory on the screen's page grids, as a report
// asked for both outputs. Reports lines per second over both outputs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/support/report_screen.h"
#include "bench/support/scratch.h"
#include "platform/print/printers.h"
#include "platform/screen/display.h"
#include "print/output/KyEdition.h"
#include "print/report/KyImp.h"
#include "print/report/report_life.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"

namespace {

using namespace ky;
namespace fs = std::filesystem;

constexpr int kLines = 10000;

const char kFrame[] =
    "[PS,1,[[NO,COMPTE,A,10,G],[NOM,NOM,A,24,G],[JAL,JAL,A,3,G],[PIECE,PIECE,A,8,G],"
    "[LIB,LIBELLE,A,20,G],[DT,DATE,A,8,G],[LET,L,A,1,C],[Q,QTE,N,5,0,D],"
    "[@MONTANTS,[D,DEBIT,M,12,2,D],[C,CREDIT,M,12,2,D]]],[D,C]]";

void BM_FramedReportPrintedThenShown(benchmark::State& state) {
  KyDec kd;
  bench::InstallReportScreen();
  const fs::path dir =
      fs::temp_directory_path() / ("ky_report_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ky::bench::RemoveWhenDone(dir.string());
  kd.DirEnt() = dir.string() + "/";
  KyImp imp;
  for (auto _ : state) {
    report::Imp().ModesDemandes = "[Imprimante,Ecran]";  // the choice of an earlier report
    imp.OuvEdt("Grand livre", {.NumPage = true, .PasChoixMode = true});
    imp.EdTitre("GRAND LIVRE");
    imp.CadrEdt(kFrame);
    for (int i = 0; i < kLines; ++i) {
      imp.ACol("NO", "411" + std::to_string(100000 + i % 5000));
      imp.ACol("NOM", "CLIENT " + std::to_string(i % 5000));
      imp.ACol("JAL", "VT");
      imp.ACol("PIECE", std::to_string(i));
      imp.ACol("LIB", "FACTURE " + std::to_string(i));
      imp.ACol("DT", "14/12/26");
      imp.ACol("LET", "A");
      imp.ACol("Q", "1");
      imp.AColMnNul("D", (i % 2) ? 1234.56 : 0);
      imp.AColMnNul("C", (i % 2) ? 0 : 789.01);
      imp.Elc();
      if (i % 20 == 19) imp.EdSTotal("[[[LIB,Sous-total]],[[D,1],[C,1]]]", "+");
    }
    imp.EdtFinCadre("[D,C]");
    imp.EdTotal("[[[LIB,TOTAL]],[[D,2],[C,2]]]");
    imp.EdtFin(true);
    state.PauseTiming();
    fs::remove_all(dir / "Editions");
    state.ResumeTiming();
  }
  state.counters["lines_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kLines * 2, benchmark::Counter::kIsRate);
  KyEdition::SetPreview({});
  kd.DllMessage() = nullptr;
  fs::remove_all(dir);
}
BENCHMARK(BM_FramedReportPrintedThenShown)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
