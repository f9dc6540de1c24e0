// Block reads and writes of an index file: the cost per 1024-byte block, with and without the
// block cache, in a temporary directory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "bench/support/bench_folder.h"
#include "platform/records/RecordFileService.h"

namespace {

struct IndexFile {
  explicit IndexFile(int blocks) {
    dir = ky::bench::BenchFolder("ky_bench_blocks_");
    rf.DeclFichBA("B.Dab", c, dir + "/B.Dab");
    rf.OuvFichBA(dir + "/B.Dab", c);
    const std::string b(ky::kBlockSize, 'k');
    for (int e = 1; e <= blocks; ++e) rf.EcrireBloc(c, e, b);
  }
  ~IndexFile() {
    rf.FermeTout();
    std::filesystem::remove_all(dir);
  }
  std::string dir;
  ky::RecordFileService rf;
  std::int16_t c = 0;
};

void BM_LireBloc(benchmark::State& state) {
  ky::RecordFileService::SetBlockCache(static_cast<std::size_t>(state.range(0)));
  IndexFile f(512);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pick(1, 64);  // a hot set, as the upper tree levels
  char buf[ky::kBlockSize];
  for (auto _ : state) {
    f.rf.LireBloc(f.c, pick(rng), std::span<char>(buf, sizeof buf));
    benchmark::DoNotOptimize(buf);
  }
  const auto s = ky::RecordFileService::ChannelStats(f.c);
  state.counters["disk_reads"] = static_cast<double>(s.reads);
  state.counters["cache_hits"] = static_cast<double>(s.cacheHits);
  ky::RecordFileService::SetBlockCache(0);
}
BENCHMARK(BM_LireBloc)->Arg(0)->Arg(64);

void BM_EcrireBloc(benchmark::State& state) {
  IndexFile f(512);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pick(1, 512);
  const std::string b(ky::kBlockSize, 'w');
  for (auto _ : state) f.rf.EcrireBloc(f.c, pick(rng), b);
}
BENCHMARK(BM_EcrireBloc);

}  // namespace
