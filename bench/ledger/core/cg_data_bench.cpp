// Speed of the ledger's data layer on the paths every program takes: the declaration of the
// company's files before each program, and the record codecs behind every keyed read.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "ledger/core/CgData.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "support/cg_company.h"

namespace {

using namespace ky;

// A company "01" in a temporary data directory, removed at the end.
struct Company : ky::testing::CgCompany {
  Company() : CgCompany("ky_ldata_bench") {}
};

// Record text → buffers → record text, for the account (33 fields) and the movement (24).
void BM_CodecRoundTrip(benchmark::State& state) {
  const CgFile f = static_cast<CgFile>(state.range(0));
  CgData data;
  std::mt19937 gen(7);
  std::string rec(static_cast<std::size_t>(CgDesc(f).used), ' ');
  for (char& c : rec) c = static_cast<char>(gen() & 0xFF);
  for (auto _ : state) {
    data.FillFrom(f, rec);
    std::string back = data.RecordOf(f);
    benchmark::DoNotOptimize(back);
  }
  state.SetLabel(std::string(CgDesc(f).name));
}
BENCHMARK(BM_CodecRoundTrip)
    ->Arg(static_cast<int>(CgFile::Pc))
    ->Arg(static_cast<int>(CgFile::Ecrit));

// What the shell does before each program of an existing company: every channel closed at
// the turn of its loop, then the 28 files, 38 indexes and 2 chains declared again.
void BM_DeclareExistingCompany(benchmark::State& state) {
  Company c;
  c.app->data.DeclareFichiersCg();
  for (auto _ : state) {
    RecordFileService().FermeTout();
    c.app->data.DeclareFichiersCg();
  }
}
BENCHMARK(BM_DeclareExistingCompany)->Unit(benchmark::kMillisecond);

// The first program of a new company: every file and index created.
void BM_DeclareNewCompany(benchmark::State& state) {
  Company c;
  for (auto _ : state) {
    state.PauseTiming();
    RecordFileService().FermeTout();
    std::filesystem::remove_all(c.dir + "/01");
    std::filesystem::create_directories(c.dir + "/01");
    state.ResumeTiming();
    c.app->data.DeclareFichiersCg();
  }
}
BENCHMARK(BM_DeclareNewCompany)->Unit(benchmark::kMillisecond);

}  // namespace
