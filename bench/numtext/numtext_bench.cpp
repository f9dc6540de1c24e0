// Speed of the hot members of Numtext: FRD on record fields, key comparisons in a B-tree walk,
// packing of amounts, and the amount texts of report columns.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "shared/numtext/KyNbCh.h"

namespace {

using ky::KyNbCh;

// An 80-byte field whose value is followed by `state.range(0)` blanks.
void BM_FRD(benchmark::State& state) {
  auto blanks = static_cast<std::size_t>(state.range(0));
  // The value and its blanks come to 80 bytes together: with 70 blanks the field is 10 letters and
  // then 70 spaces. An argument above 80 would wrap the unsigned subtraction and ask for an
  // enormous string.
  std::string field(80 - blanks, 'A');
  field.append(blanks, ' ');
  for (auto _ : state) {
    std::string_view v = KyNbCh::FRD(field);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_FRD)->Arg(0)->Arg(10)->Arg(70);

// Keys of `state.range(0)` bytes that share all but their last two bytes.
std::vector<std::string> Keys(std::size_t length) {
  // The fixed seed gives the same keys on every run, so timings stay comparable.
  std::mt19937 rng(3);
  std::vector<std::string> keys;
  for (int i = 0; i < 1024; ++i) {
    // `length` must be at least 2, as the unsigned subtraction would wrap below that.
    std::string k(length - 2, 'K');
    // This byte lies in 0x80 to 0xBF, outside ASCII, and the next one between the space and 'y'.
    // That makes 64 * 90 = 5760 endings for 1024 keys, so equal keys can occur.
    k += static_cast<char>(0x80 + rng() % 64);
    k += static_cast<char>(' ' + rng() % 90);
    keys.push_back(k);
  }
  return keys;
}

void BM_InfChn(benchmark::State& state) {
  auto keys = Keys(static_cast<std::size_t>(state.range(0)));
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask works as a modulo because Keys returns 1024 strings, a power of two; after key 1023
    // is compared with key 0 the walk starts over. Change the count and the mask together.
    bool r = KyNbCh::InfChn(keys[i & 1023], keys[(i + 1) & 1023]);
    benchmark::DoNotOptimize(r);
    ++i;
  }
}
BENCHMARK(BM_InfChn)->Arg(20)->Arg(30);

void BM_RechDifChn(benchmark::State& state) {
  auto keys = Keys(static_cast<std::size_t>(state.range(0)));
  std::size_t i = 0;
  for (auto _ : state) {
    int r =
        KyNbCh::RechDifChn(keys[i & 1023], keys[(i + 1) & 1023], static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(r);
    ++i;
  }
}
BENCHMARK(BM_RechDifChn)->Arg(20)->Arg(30);

std::vector<double> Amounts() {
  std::mt19937_64 rng(5);
  std::uniform_int_distribution<std::int64_t> cents(-10'000'000'000, 10'000'000'000);
  std::vector<double> v;
  // Whole cents are drawn and then divided, so 123456 becomes 1234.56 and no amount has more than
  // two decimals, up to 100,000,000.00 either way.
  for (int i = 0; i < 1024; ++i) v.push_back(static_cast<double>(cents(rng)) / 100);
  return v;
}

void BM_MKD(benchmark::State& state) {
  auto amounts = Amounts();
  std::size_t i = 0;
  for (auto _ : state) {
    std::string p = KyNbCh::MKD(amounts[i++ & 1023]);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_MKD);

void BM_CVD(benchmark::State& state) {
  std::vector<std::string> packed;
  // The packing is done before the timed loop, so that only CVD is measured.
  for (double a : Amounts()) packed.push_back(KyNbCh::MKD(a));
  std::size_t i = 0;
  for (auto _ : state) {
    double v = KyNbCh::CVD(packed[i++ & 1023]);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_CVD);

void BM_FormatNum(benchmark::State& state) {
  auto amounts = Amounts();
  std::size_t i = 0;
  for (auto _ : state) {
    std::string t = KyNbCh::FormatNum(amounts[i++ & 1023]);
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_FormatNum);

void BM_ChaiNum(benchmark::State& state) {
  auto amounts = Amounts();
  std::size_t i = 0;
  // One string serves all the calls, whereas BM_FormatNum receives a new one in each iteration.
  std::string t;
  for (auto _ : state) {
    KyNbCh::ChaiNum(amounts[i++ & 1023], 2, t);
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_ChaiNum);

}  // namespace
