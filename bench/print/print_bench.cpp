// Speed of printed output: a listing of 1,000 pages of 64 lines, each line three texts and a
// column rule, drawn through the output device onto PDF pages (the pseudo-printer's file),
// per line as a report does it. Reports pages per second; the screen's page grids alike.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/scratch.h"
#include "platform/print/printers.h"
#include "platform/screen/display.h"
#include "platform/screen/memory_screen.h"
#include "print/output/KyEdition.h"
#include "print/preview/screen_preview.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"

namespace {

using namespace ky;
namespace fs = std::filesystem;

constexpr int kPages = 1000;
constexpr int kLinesPerPage = 64;

fs::path SetUp() {
  KyDec kd;
  Display::Get().InstallMemoryScreen(100, 40);
  ControlRef main = Display::Get().MainWindow();
  kd.FApp() = main;
  kd.KyF() = main->Find("KyP");
  Display::Get().SetSink(std::make_shared<KySaisieEvents>());
  const fs::path dir = fs::temp_directory_path() / ("ky_print_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ky::bench::RemoveWhenDone(dir.string());
  kd.DirEnt() = dir.string() + "/";
  kd.NCE() = "Grand livre";
  kd.NbPageAvAttente() = 0;
  // A printer of 64 lines a page (15,600 twips of printable height).
  print::PrinterService::Get().SetSource([] {
    print::Printer p;
    p.name = "Listing";
    p.is_default = true;
    p.paper_width = 11906;
    p.paper_height = 16320;
    p.margin_left = p.margin_right = p.margin_top = p.margin_bottom = 360;
    return std::vector<print::Printer>{p};
  });
  // Messages (the file's path at the end) are answered at once.
  kd.DllMessage() = nullptr;
  return dir;
}

void Listing(KyEdition& ed, const std::string& mode) {
  ed.InitEdition(mode, "Portrait");
  if (ed.NombreLignesParPage() != kLinesPerPage) std::abort();
  for (int i = 0; i < kPages * kLinesPerPage; ++i) {
    // The report library breaks its pages itself: here every 64 lines.
    bool page = false;
    std::int32_t n = 0;
    ed.NouvelleLigne(page, n);
    if (page) ed.PoliceEdition("Arial", 10.08f, false);
    std::string account = "411" + std::to_string(100000 + i % 5000);
    std::string label = "FACTURE " + std::to_string(i);
    std::string amount = "1 234,50";
    ed.EditionChaine(account, 0, false, 0, false, false);
    ed.EditionChaine(label, 1200, false, 0, false, false);
    ed.EditionChaine(amount, 7000, true, 0, false, false);
    ed.EditionTrace("ColonneSimple", 6900, 1, -1, "", 0);
  }
}

void BM_PdfPages(benchmark::State& state) {
  const fs::path dir = SetUp();
  KyEdition ed;
  KyEdition::SetPreview({nullptr, [] {}, nullptr, nullptr, nullptr, nullptr, nullptr});
  for (auto _ : state) {
    Listing(ed, "Imprimante");
    // The end writes the file, inside the timed part; the message naming it is shown by the
    // shared box, so the document is closed here directly, as FinEdition's first step does.
    if (KyEdition::Surface() != nullptr) KyEdition::Surface()->EndDocument();
    state.PauseTiming();
    ed.SupEdition();
    fs::remove_all(dir / "Editions");
    state.ResumeTiming();
  }
  state.counters["pages_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kPages, benchmark::Counter::kIsRate);
  fs::remove_all(dir);
}
BENCHMARK(BM_PdfPages)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ScreenPages(benchmark::State& state) {
  const fs::path dir = SetUp();
  KyEdition ed;
  for (auto _ : state) {
    Listing(ed, "Ecran");
    ed.SupEdition();
  }
  state.counters["pages_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kPages, benchmark::Counter::kIsRate);
  fs::remove_all(dir);
}
BENCHMARK(BM_ScreenPages)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Browsing a 10,000-line report computed on the screen (157 pages): one Page Down after the
// other from the first line to the last, then back to the top; each move loads the pages it
// enters and repaints the whole screen.
void BM_PreviewPageDown(benchmark::State& state) {
  const fs::path dir = SetUp();
  KyDec kd;
  KyEdition ed;
  preview::InstallScreenPreview();
  ed.InitEdition("Ecran", "Portrait");
  for (int i = 0; i < 10000; ++i) {
    bool page = false;
    std::int32_t n = 0;
    ed.NouvelleLigne(page, n);
    std::string label = "FACTURE " + std::to_string(i);
    ed.EditionChaine(label, 1200, false, 0, false, false);
  }
  // The browsing opens on the first line and Enter ends it at once.
  static_cast<MemoryScreen&>(Display::Get().GetScreen()).Key(kd.CR());
  ed.FinEdition(false);
  std::int64_t moves = 0;
  for (auto _ : state) {
    const std::int32_t before = preview::View().valeur;
    ed.VariationBarreDefilement(1, "P");
    if (preview::View().valeur == before) ed.VariationBarreDefilement(-10000, "L");
    ++moves;
  }
  state.counters["page_downs_per_second"] =
      benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
  state.counters["pages_loaded_per_move"] = static_cast<double>(preview::View().loads) /
                                            static_cast<double>(std::max<std::int64_t>(1, moves));
  ed.SupEdition();
  KyEdition::SetPreview({});
  fs::remove_all(dir);
}
BENCHMARK(BM_PreviewPageDown)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
