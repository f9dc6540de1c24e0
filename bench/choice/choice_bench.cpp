// Speed of the choice lists on long lists: the set-up (matrix filled from the data list, lines
// drawn into stored page images) and page down through the whole list, for 10 000 and 100 000
// lines. The set-up should grow linearly with the number of lines.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/base/cp1252.h"
#include "platform/screen/display.h"
#include "platform/screen/services.h"
#include "shared/context/KyDec.h"
#include "ui/choice/choice_procs.h"

namespace {

using namespace ky;

std::string Data(std::int64_t lines) {
  std::string data = "[";
  data.reserve(static_cast<std::size_t>(lines) * 32);
  for (std::int64_t i = 1; i <= lines; ++i) {
    if (i > 1) data += ',';
    data +=
        "[411" + std::to_string(100000 + i % 5000) + ",FACTURE " + std::to_string(i) + ",1 234.50]";
  }
  return data + "]";
}

void Screen() {
  KyDec kd;
  Display::Get().InstallMemoryScreen(100, 40);
  ControlRef main = Display::Get().MainWindow();
  kd.FApp() = main;
  kd.KyF() = main->Find("KyP");
}

void SetUpList(const std::string& data, std::int32_t lines) {
  KyDec kd;
  choice::InitMat("[[D,6,No,NF],[G,9,Compte,,RF],[G,20,Libellé],[D,12,Montant]]"_cp,
                  kd.GrisTresClair(), kd.Bleu(), lines);
  choice::RemplitMat(data, true, "[]");
  float h = 30 * 240.0f;
  choice::MemPagesMat(h, "");
  choice::AffLigneMat(1, true, false, false);
}

void BM_SetUp(benchmark::State& state) {
  Screen();
  const auto lines = static_cast<std::int32_t>(state.range(0));
  const std::string data = Data(lines);
  for (auto _ : state) {
    ScrollBarHelper::VidePages();
    SetUpList(data, lines);
  }
  state.SetItemsProcessed(state.iterations() * lines);
  state.SetComplexityN(lines);
}
BENCHMARK(BM_SetUp)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// One page down, as the choice loop makes it; the list wraps to line 1 at its end.
void BM_PageDown(benchmark::State& state) {
  Screen();
  const auto lines = static_cast<std::int32_t>(state.range(0));
  ScrollBarHelper::VidePages();
  SetUpList(Data(lines), lines);
  auto& m = choice::Mat();
  for (auto _ : state) {
    std::int32_t next = choice::LignePageMat("B");
    if (next == m.LigneCour) next = 1;
    choice::AffLigneMat(next, true, true, false);
  }
}
BENCHMARK(BM_PageDown)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
