// The sort in runs of a bounded size: the same records in the same order as std::stable_sort,
// whether they fit in memory, spill into many runs, or need merging by groups.
#include "platform/base/run_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace ky {
namespace {

// Records ordered by their first two bytes only, so that many are of equal order and the
// stability shows; the prefix is those two bytes.
struct TwoBytes {
  bool operator()(std::string_view a, std::string_view b) const {
    return a.substr(0, 2) < b.substr(0, 2);
  }
  std::uint64_t Prefix(std::string_view r) const { return BytePrefix(r.substr(0, 2)); }
};
// The same order with no prefix to help.
struct TwoBytesNoPrefix : TwoBytes {
  std::uint64_t Prefix(std::string_view) const { return 0; }
};

std::vector<std::string> Records(std::size_t n, std::uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> byte(0, 255), size(0, 40), key(0, 5);
  std::vector<std::string> r;
  for (std::size_t i = 0; i < n; ++i) {
    std::string s;
    const int len = size(gen);
    // Keys drawn from few values (with high bytes), then a tail that tells the records apart.
    for (int k = 0; k < len; ++k) {
      s += static_cast<char>(k < 2 ? 250 - key(gen) * 50 : byte(gen));
    }
    s += std::to_string(i);
    r.push_back(s);
  }
  return r;
}

template <class Order>
std::vector<std::string> Sorted(const std::vector<std::string>& in, RunSortLimits limits,
                                std::size_t* runs = nullptr, std::size_t* held = nullptr) {
  RunSort<Order> sort(Order{}, limits);
  std::size_t most = 0;
  for (const std::string& r : in) {
    sort.Add(r);
    most = std::max(most, sort.Held());
  }
  if (runs != nullptr) *runs = sort.Runs();  // written before the last is
  sort.Finish();
  std::vector<std::string> out;
  sort.ForEach([&](std::string_view r) {
    out.emplace_back(r);
    most = std::max(most, sort.Held());
  });
  if (held != nullptr) *held = most;
  sort.Release();
  return out;
}

TEST(RunSortTest, TheOrderOfAStableSortWhateverTheRuns) {
  struct Case {
    const char* what;
    std::size_t records;
    RunSortLimits limits;
    bool manyRuns;
  };
  const std::vector<Case> cases = {
      {"empty", 0, {}, false},
      {"one record", 1, {}, false},
      {"one record, a tiny budget", 1, {64, 16, 2}, false},
      {"all in memory", 3000, {}, false},
      {"many runs merged at once", 3000, {4096, 128, 1000}, true},
      {"many runs merged by groups of two", 3000, {2048, 64, 2}, true},
      {"many runs merged by groups of five", 5000, {1024, 4096, 5}, true},
      {"a run a record", 200, {1, 1, 3}, true},
      {"a record larger than the budget among small ones", 300, {8, 4, 4}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> in = Records(c.records, 9271);
    std::vector<std::string> expected = in;
    std::stable_sort(expected.begin(), expected.end(), TwoBytes{});
    std::size_t runs = 0;
    EXPECT_EQ(Sorted<TwoBytes>(in, c.limits, &runs), expected);
    EXPECT_EQ(Sorted<TwoBytesNoPrefix>(in, c.limits), expected);
    if (c.manyRuns) {
      EXPECT_GT(runs, 1u);
    } else {
      EXPECT_EQ(runs, 0u);
    }
  }
}

TEST(RunSortTest, HoldsItsBudgetAndABlockARunMerged) {
  const std::vector<std::string> in = Records(20000, 41);
  RunSortLimits limits;
  limits.memory = 16 * 1024;
  limits.readAhead = 1024;
  limits.fanIn = 8;
  std::size_t held = 0, runs = 0;
  std::vector<std::string> expected = in;
  std::stable_sort(expected.begin(), expected.end(), TwoBytes{});
  EXPECT_EQ(Sorted<TwoBytes>(in, limits, &runs, &held), expected);
  EXPECT_GT(runs, 8u);
  // The records and places of a run (the buffers' room grown at most twice over), or the merge's
  // blocks: a block and a record each.
  EXPECT_LE(held, 2 * limits.memory + limits.fanIn * (limits.readAhead + 64));
}

TEST(RunSortTest, ReleasedItIsEmptyAndReady) {
  RunSort<TwoBytes> sort(TwoBytes{}, RunSortLimits{64, 16, 2});
  for (const std::string& r : Records(100, 3)) sort.Add(r);
  sort.Finish();
  std::string_view r;
  ASSERT_TRUE(sort.Next(r));
  sort.Release();
  EXPECT_EQ(sort.Held(), 0u);
  sort.Add("b");
  sort.Add("a");
  sort.Finish();
  std::vector<std::string> out;
  sort.ForEach([&](std::string_view x) { out.emplace_back(x); });
  EXPECT_EQ(out, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace ky
