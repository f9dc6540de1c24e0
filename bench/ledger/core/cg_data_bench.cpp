// Speed of the ledger's data layer on the paths every program takes: the declaration of the
// company's files before each program, and the record codecs behind every keyed read.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "bench/support/scratch.h"
#include "ledger/core/CgData.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"

namespace {

using namespace ky;

// A company "01" in a temporary data directory, removed at the end (also when stopped).
struct Company : ky::testing::CgCompany {
  Company() : CgCompany("ky_ldata_bench") { ky::bench::RemoveWhenDone(dir); }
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

namespace {

using namespace ky;

std::string Fit(std::string v, std::size_t w) {
  v.resize(w, ' ');
  return v;
}

// Movement records with their keys: 10^4 movements created through the keyed layer (the record
// and its keys), writing through at each write (argument 0) or inside an update that holds
// writes back (argument 1, its final writes timed). This is not posting: no account, title or
// monthly total is written; posting is measured by bench/ledger/posting.
void BM_MovementRecordsWithKeys(benchmark::State& state) {
  const bool held = state.range(0) != 0;
  constexpr int kMovements = 10000;
  std::int64_t done = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Company c;
      c.d().DeclareFichiersCg();
      CgBuffers& b = c.d().buf;
      state.ResumeTiming();
      if (held) RecordFileService::BeginWriteBack();
      for (int i = 0; i < kMovements; ++i) {
        c.d().Blank(CgFile::Ecrit);
        b.JALM = "O";
        b.CPTM = "O";
        b.CODJAM = Fit(i % 3 == 0 ? "AC" : "VT", 6);
        b.NCM = Fit("401" + std::to_string(i % 200), 10);
        b.DATM = KyNbCh::CNA(45000 + i % 365, 3);
        b.ORDM = KyNbCh::CNA(i / 3 + 1, 3);
        b.NOMVTM = KyNbCh::CNA(i % 3 + 1, 2);
        b.SENSM = i % 2 ? "C" : "D";
        b.MTM = KyNbCh::MKD(10.0 + i);
        b.NOPM = Fit("F" + std::to_string(i), 15);
        b.ANOPM = Fit("", 15);
        c.d().Cree(CgFile::Ecrit);
      }
      if (held) RecordFileService::EndWriteBack();
      state.PauseTiming();
    }
    done += kMovements;
    state.ResumeTiming();
  }
  state.counters["records_per_second"] =
      benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
  state.SetLabel(held ? "held back" : "written through");
}
BENCHMARK(BM_MovementRecordsWithKeys)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
