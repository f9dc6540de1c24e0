// Benchmarks run at sizes in lines that the command line or the environment chooses: the flag
// --lines=N[,N...] (ours, taken out before the library reads the flags), else KY_BENCH_LINES,
// else 10,000 and 100,000, so that a run ends in minutes on a loaded machine. One run a size.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/bench_main.h"

namespace ky::bench {

// The sizes of "N[,N...]", each from 1 to 10^7; none when the text is not such a list.
inline std::vector<long> LineSizes(const char* text) {
  std::vector<long> r;
  for (const char* p = text; p != nullptr && *p != '\0';) {
    char* end = nullptr;
    const long n = std::strtol(p, &end, 10);
    if (end == p || n < 1 || n > 10'000'000) return {};
    r.push_back(n);
    p = *end == ',' ? end + 1 : end;
    if (*end != ',' && *end != '\0') return {};
  }
  return r;
}

// The program's main: `benchmarks` registered at each size asked, one iteration each, in
// milliseconds of wall time, then every benchmark the filter selects run (those the program
// registered by itself too). Returns the exit code: non-zero when a run failed.
inline int RunAtLineSizes(
    int argc, char** argv,
    std::initializer_list<std::pair<const char*, void (*)(benchmark::State&)>> benchmarks) {
  std::vector<long> sizes = LineSizes(std::getenv("KY_BENCH_LINES"));
  int n = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.starts_with("--lines=")) {
      sizes = LineSizes(argv[i] + 8);
      if (sizes.empty()) {
        std::fprintf(stderr, "--lines=N[,N...]: N from 1 to 10000000\n");
        return 1;
      }
    } else {
      argv[n++] = argv[i];
    }
  }
  argc = n;
  if (sizes.empty()) sizes = {10'000, 100'000};
  for (const auto& [name, run] : benchmarks) {
    auto* b = benchmark::RegisterBenchmark(name, run);
    for (long size : sizes) b->Arg(size);
    b->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
  }
  return RunBenchmarks(argc, argv);
}

}  // namespace ky::bench
