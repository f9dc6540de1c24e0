// The end of every benchmark program: the benchmarks the filter selects run, each shown as the
// library shows it (--benchmark_format, --benchmark_color, --benchmark_counters_tabular), and the
// program's exit status non-zero when a run failed (an error of its own or a check of the
// benchmark), each failed run named on the error output with its reason.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ky::bench {

// A reporter of the library that also keeps the runs that failed.
template <class Base>
class FailureKeeper : public Base {
 public:
  using Base::Base;
  void ReportRuns(const std::vector<benchmark::BenchmarkReporter::Run>& runs) override {
    for (const auto& run : runs) {
      if (run.error_occurred) failed_.push_back(run.benchmark_name() + ": " + run.error_message);
    }
    Base::ReportRuns(runs);
  }
  const std::vector<std::string>& Failed() const { return failed_; }

 private:
  std::vector<std::string> failed_;
};

// The value of the flag `--name=value` among the arguments, or `fallback`.
inline std::string FlagOr(int argc, char** argv, std::string_view name, std::string fallback) {
  const std::string key = "--" + std::string(name) + "=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a.starts_with(key)) fallback = std::string(a.substr(key.size()));
  }
  return fallback;
}

inline bool FlagTrue(const std::string& v) {
  return v == "true" || v == "1" || v == "yes" || v == "t" || v == "y";
}

// The library's flags read from `argv`, then what they select run; returns the program's exit
// status: 1 when a run failed or an argument is unknown.
inline int RunBenchmarks(int argc, char** argv) {
  // Read before the library takes its flags out of argv.
  const std::string format = FlagOr(argc, argv, "benchmark_format", "console");
  std::unique_ptr<benchmark::BenchmarkReporter> reporter;
  const std::vector<std::string>* failed = nullptr;
  if (format == "json") {
    auto* r = new FailureKeeper<benchmark::JSONReporter>();
    failed = &r->Failed();
    reporter.reset(r);
  } else if (format == "csv") {
    // The library marks its CSV reporter deprecated, yet still offers it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    auto* r = new FailureKeeper<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
    failed = &r->Failed();
    reporter.reset(r);
  } else {
    const std::string color = FlagOr(argc, argv, "benchmark_color", "auto");
    const char* term = std::getenv("TERM");
    const bool colored = color == "auto" ? ::isatty(STDOUT_FILENO) != 0 && term != nullptr &&
                                               std::string_view(term) != "dumb"
                                         : FlagTrue(color);
    int options = benchmark::ConsoleReporter::OO_None;
    if (colored) options |= benchmark::ConsoleReporter::OO_Color;
    if (FlagTrue(FlagOr(argc, argv, "benchmark_counters_tabular", "false"))) {
      options |= benchmark::ConsoleReporter::OO_Tabular;
    }
    auto* r = new FailureKeeper<benchmark::ConsoleReporter>(
        static_cast<benchmark::ConsoleReporter::OutputOptions>(options));
    failed = &r->Failed();
    reporter.reset(r);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks(reporter.get());
  benchmark::Shutdown();
  for (const std::string& f : *failed) std::fprintf(stderr, "FAILED %s\n", f.c_str());
  return failed->empty() ? 0 : 1;
}

}  // namespace ky::bench
