// Loops over long lists as the screens and reports run them: taking the first element until the
// list is empty, reading every element by position, and appending one element at a time.
#include <benchmark/benchmark.h>

#include "platform/lists/BracketListService.h"

namespace {

std::string LongList(ky::BracketListService& s, int n) {
  std::string l = "[]";
  for (int i = 0; i < n; ++i) s.AdjQList(l, "element " + std::to_string(i) + ", escaped");
  return l;
}

void BM_PremListLoop(benchmark::State& state) {
  ky::BracketListService s;
  const std::string list = LongList(s, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string l = list, x;
    while (l != "[]") s.PremList(l, x);
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PremListLoop)->Arg(100)->Arg(1000)->Arg(10000);

void BM_ElemListeLoop(benchmark::State& state) {
  ky::BracketListService s;
  const std::string list = LongList(s, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string x;
    const int n = s.NbListe(list);
    for (int i = 1; i <= n; ++i) s.ElemListe(list, i, x);
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ElemListeLoop)->Arg(100)->Arg(1000)->Arg(10000);

void BM_AdjQListLoop(benchmark::State& state) {
  ky::BracketListService s;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LongList(s, static_cast<int>(state.range(0))));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AdjQListLoop)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
