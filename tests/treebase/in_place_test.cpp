// Inside an update the engine changes nodes and the header where the record-file service holds
// their blocks back (a key moved in, a father's separator replaced or added, a node packed in
// its slot). The same operations written through, outside an update, must leave the very same
// bytes: every case below builds one tree each way and compares the two files byte for byte,
// also with a small cache and a small write-back limit, where blocks leave the cache and
// flushes come in the middle of an operation's writes. Fixed seeds.
#include <algorithm>
#include <cstring>
#include <map>
#include <random>

#include "tree_fixture.h"

namespace ky::testing {
namespace {

// The key order on texts of equal length against memcmp's, whatever the length and wherever
// the first difference lies (bytes above 127 are unsigned: accented letters come after 'z').
TEST(KeyOrder, EqualLengthCompareFollowsUnsignedBytes) {
  struct Case {
    std::string a, b;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"a", "b"},
      {"z", "\xE9"},
      {"\xE9", "e"},
      {" ", std::string(1, '\0')},
      {"41100000", "41100001"},
      {"411000001", "411000000"},
      {"4110000012345678", "4110000012345679"},
      {"41100000123456789", "41100000123456789"},
      {"41100000\x80", "41100000\x7F"},
      {std::string("\0\0\0\0\0\0\0\x01", 8), std::string("\0\0\0\0\0\0\0\x02", 8)},
      {"\xFF" + std::string(15, 'a'), "\x01" + std::string(15, 'a')},
  };
  auto sign = [](int x) { return (x > 0) - (x < 0); };
  for (const Case& c : cases) {
    ASSERT_EQ(c.a.size(), c.b.size());
    EXPECT_EQ(sign(treebase::CompareN(c.a.data(), c.b.data(), c.a.size())),
              sign(std::memcmp(c.a.data(), c.b.data(), c.a.size())))
        << c.a << " / " << c.b;
  }
  // One byte changed at each place of texts of every length up to 40.
  std::mt19937 rng(77);
  for (std::size_t n = 1; n <= 40; ++n) {
    std::string a(n, ' ');
    for (char& ch : a) ch = static_cast<char>(rng() % 256);
    for (std::size_t i = 0; i < n; ++i) {
      std::string b = a;
      b[i] = static_cast<char>(rng() % 256);
      EXPECT_EQ(sign(treebase::CompareN(a.data(), b.data(), n)),
                sign(std::memcmp(a.data(), b.data(), n)))
          << "length " << n << " at " << i;
      EXPECT_EQ(treebase::CompareN(a.data(), a.data(), n), 0);
    }
  }
}

struct Op {
  bool insert;
  std::string key;
  std::int32_t e;  // the number a secondary tree's insertion gives
};

class InPlace : public TreeTest {
 protected:
  void TearDown() override {
    if (RecordFileService::WriteBackActive()) RecordFileService::EndWriteBack();
    RecordFileService::SetUpdateCache(RecordFileService::kDefaultUpdateCache);
    RecordFileService::SetWriteBackLimit(RecordFileService::kDefaultWriteBackLimit);
    TreeTest::TearDown();
  }

  // The operations on a new tree of that key length and nature; a deletion takes the number
  // its key was inserted with.
  void Run(const std::string& name, int lc, const std::string& nat, const std::vector<Op>& ops) {
    std::int16_t nf = Create(lc, nat, name);
    std::map<std::string, std::int32_t> numbers;
    for (const Op& op : ops) {
      std::int32_t e = op.e;
      if (op.insert) {
        ba_.Ins(nf, op.key, e);
        numbers[op.key] = e;
      } else {
        ba_.Sup(nf, op.key, numbers.at(op.key));
      }
    }
    Check(nf);
  }

  // Builds the tree written through, then inside one update, and compares the two files.
  void Compare(const std::string& label, int lc, const std::string& nat, const std::vector<Op>& ops,
               std::size_t cache, std::size_t limit) {
    Run(label + "a", lc, nat, ops);
    fic_.FermeTout();
    RecordFileService::SetUpdateCache(cache);
    RecordFileService::SetWriteBackLimit(limit);
    RecordFileService::BeginWriteBack();
    Run(label + "b", lc, nat, ops);
    RecordFileService::EndWriteBack();
    fic_.FermeTout();
    const std::string a = ReadFile(Path(label + "a")), b = ReadFile(Path(label + "b"));
    ASSERT_EQ(a.size(), b.size()) << label;
    for (std::size_t i = 0; i < a.size(); i += treebase::kBloc) {
      ASSERT_EQ(a.substr(i, treebase::kBloc), b.substr(i, treebase::kBloc))
          << label << ": block " << i / treebase::kBloc + 1;
    }
  }
};

std::string Key(int i, int width) {
  std::string k = std::to_string(i);
  return std::string(static_cast<std::size_t>(width) - k.size(), '0') + k;
}

// Ascending keys fill the last leaf, which gives to its left sibling until both are full;
// descending keys the first, which gives to its right; random keys every place, then half of
// them deleted (borrowing and merging through the fathers).
std::vector<Op> Ops(const std::string& kind, int n, bool primary) {
  std::vector<Op> ops;
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i + 1;
  if (kind == "desc") std::reverse(order.begin(), order.end());
  std::mt19937 rng(4242);
  if (kind == "random") std::shuffle(order.begin(), order.end(), rng);
  for (int i : order) ops.push_back({true, "411" + Key(i % 997, 5) + Key(i, 7), primary ? 0 : i});
  if (kind == "random") {
    const std::vector<Op> ins = ops;
    for (std::size_t i = 0; i < ins.size(); i += 2) ops.push_back({false, ins[i].key, 0});
  }
  return ops;
}

TEST_F(InPlace, UpdateLeavesTheBytesOfWritingThrough) {
  struct Case {
    std::string kind;
    int lc;
    std::string nat;
    int n;
    std::size_t cache, limit;
  };
  const std::vector<Case> cases = {
      {"asc", 20, "S", 3000, RecordFileService::kDefaultUpdateCache,
       RecordFileService::kDefaultWriteBackLimit},
      {"desc", 20, "S", 3000, RecordFileService::kDefaultUpdateCache,
       RecordFileService::kDefaultWriteBackLimit},
      {"random", 20, "P", 3000, RecordFileService::kDefaultUpdateCache,
       RecordFileService::kDefaultWriteBackLimit},
      // Order 8: four levels and fathers that split in turn.
      {"asc", 120, "P", 1500, RecordFileService::kDefaultUpdateCache,
       RecordFileService::kDefaultWriteBackLimit},
      {"random", 120, "S", 1500, RecordFileService::kDefaultUpdateCache,
       RecordFileService::kDefaultWriteBackLimit},
      // Few blocks kept and flushes every few writes: blocks not where the service holds them.
      {"random", 20, "P", 2000, 4, 3},
      {"asc", 120, "S", 800, 2, 5},
      {"random", 120, "P", 800, 0, 1},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + " lc " + std::to_string(c.lc) + " " + c.nat);
    std::vector<Op> ops = Ops(c.kind, c.n, c.nat == "P");
    for (Op& op : ops) op.key = op.key.substr(0, static_cast<std::size_t>(c.lc));
    Compare("c" + std::to_string(i++), c.lc, c.nat, ops, c.cache, c.limit);
  }
}

}  // namespace
}  // namespace ky::testing
