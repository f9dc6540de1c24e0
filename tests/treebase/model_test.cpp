// Model-based tests: random insertions, deletions, modifications, searches and walks on a
// primary and a secondary tree, compared with std::multimap; the full check runs after each
// batch and the files are reopened in the middle. Fixed seeds. Under the sanitizers the run is
// shorter (2 * 10^4 operations instead of 10^5) to keep the suite fast.
#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "tree_fixture.h"

namespace ky::testing {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kOps = 20000;
#else
constexpr int kOps = 100000;
#endif

class Model : public TreeTest {
 protected:
  using Map = std::multimap<std::string, int>;

  // Entries of the model in the tree's order: by key, then by record number.
  using Order = std::set<std::pair<std::string, int>>;
  static std::vector<std::pair<std::string, int>> Sorted(const Map& m) {
    std::vector<std::pair<std::string, int>> v(m.begin(), m.end());
    std::sort(v.begin(), v.end());
    return v;
  }
  static int First(const Map& m, const std::string& k) {
    auto r = m.equal_range(k);
    int best = 0;
    for (auto it = r.first; it != r.second; ++it)
      best = best == 0 ? it->second : std::min(best, it->second);
    return best;
  }
  static Map::iterator Find(Map& m, const std::string& k, int e) {
    auto r = m.equal_range(k);
    for (auto it = r.first; it != r.second; ++it) {
      if (it->second == e) return it;
    }
    return m.end();
  }
  void RandomOperations();
};

TEST_F(Model, InsertionsAndSearchesWithTheCheckAfterEachStep) {
  // 10^4 random insertions into a tree of order 10, each followed by an exact and a generic
  // search; the full check after every insertion of the first 300, then every 200th.
  const int lc = 100;
  std::int16_t nf = Create(lc, "S", "ins");
  Map m;
  Order o;
  std::mt19937 rng(1214);
  std::int32_t e = 0;
  std::int16_t st = 0;
  for (int i = 1; i <= 10000; ++i) {
    std::string k = Pad(std::to_string(rng() % 3000), lc);
    ba_.InsS(nf, k, i);
    m.emplace(k, i);
    o.emplace(k, i);
    std::string probe = Pad(std::to_string(rng() % 3000), lc);
    ba_.Lect(nf, probe, e, st);
    int want = First(m, probe);
    ASSERT_EQ(st, want ? 0 : 51) << i;
    if (want) {
      ASSERT_EQ(e, want) << i;
    }
    std::string p = probe.substr(0, 2);
    ba_.RGen(nf, p, e, st);
    auto at = o.lower_bound({probe.substr(0, 2), 0});
    ASSERT_EQ(st, at == o.end() ? 51 : at->first.compare(0, 2, probe, 0, 2) == 0 ? 0 : 1) << i;
    if (at != o.end()) {
      ASSERT_EQ(e, at->second) << i;
    }
    if (i <= 300 || i % 200 == 0) {
      ASSERT_EQ(treebase::VerifieArbre(nf), "") << i;
    }
  }
}

// Random insertions, deletions, modifications, searches and walks on a primary tree (key
// length 20, order 40) and a secondary one (100, order 10), against the model.
void Model::RandomOperations() {
  const int lcp = 20, lcs = 100;  // orders 40 and 10
  std::int16_t np = Create(lcp, "P", "prim");
  std::int16_t ns = Create(lcs, "S", "sec");
  Map prim, sec;
  Order oprim, osec;       // the same entries, in the tree's order
  std::vector<int> freed;  // the tree's stack of free record numbers
  std::mt19937 rng(20261214);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto key = [&](int lc) {
    // Few distinct letters: many shared prefixes and equal user keys.
    std::string k;
    int len = 1 + pick(6);
    for (int i = 0; i < len; ++i) k += static_cast<char>('A' + pick(4));
    return Pad(k, lc);
  };
  auto random_entry = [&](Map& m) {
    auto it = m.begin();
    std::advance(it, pick(static_cast<int>(m.size())));
    return it;
  };
  std::int32_t e = 0;
  std::int16_t st = 0;
  std::string k;
  const int batch = 1000;
  for (int op = 1; op <= kOps; ++op) {
    int what = pick(100);
    bool on_prim = pick(2) == 0;
    Map& m = on_prim ? prim : sec;
    Order& o = on_prim ? oprim : osec;
    std::int16_t nf = on_prim ? np : ns;
    int lc = on_prim ? lcp : lcs;
    // Growth wins over shrinking until the trees are a few thousand entries deep.
    int grow = m.size() < 3000 ? 45 : 30;
    if (what < grow) {
      std::string c = key(lc);
      if (on_prim) {
        int expected = freed.empty() ? static_cast<int>(prim.size()) + 1 : freed.back();
        ba_.Ins(np, c, e);
        ASSERT_EQ(e, expected) << op;
        if (!freed.empty()) freed.pop_back();
      } else {
        e = 1 + pick(1000000);
        if (Find(sec, c, e) != sec.end()) continue;
        ba_.Ins(ns, c, e);
      }
      m.emplace(c, e);
      o.emplace(c, e);
    } else if (what < 60) {
      if (m.empty()) continue;
      auto it = random_entry(m);
      ba_.Sup(nf, it->first, it->second);
      if (on_prim) freed.push_back(it->second);
      o.erase({it->first, it->second});
      m.erase(it);
      if (on_prim && prim.empty()) freed.clear();  // an emptied tree numbers from 1 again
    } else if (what < 65) {
      if (m.empty()) continue;
      auto it = random_entry(m);
      std::string c = key(lc);
      int rec = it->second;
      if (on_prim) {
        bool alone = prim.size() == 1 && c != it->first;
        ba_.ModifP(np, it->first, c, 0, rec);
        if (alone) {
          ASSERT_EQ(rec, 1) << op;
          freed.clear();
        } else {
          ASSERT_EQ(rec, it->second) << op;
        }
      } else {
        if (Find(sec, c, rec) != sec.end()) continue;
        ba_.ModifS(ns, it->first, c, rec);
      }
      o.erase({it->first, it->second});
      m.erase(it);
      m.emplace(c, rec);
      o.emplace(c, rec);
    } else if (what < 80) {
      std::string c = key(lc);
      ba_.Lect(nf, c, e, st);
      int want = First(m, c);
      ASSERT_EQ(st, want ? 0 : 51) << op;
      if (want) {
        ASSERT_EQ(e, want) << op;
      }
    } else if (what < 92) {
      // Generic search of a prefix, then a few steps forwards or backwards.
      std::string p = key(lc).substr(0, static_cast<size_t>(1 + pick(3)));
      std::string c = p;
      ba_.RGen(nf, c, e, st);
      auto at = o.lower_bound({p, 0});
      if (at == o.end()) {
        ASSERT_EQ(st, 51) << op;
        continue;
      }
      ASSERT_EQ(st, at->first.compare(0, p.size(), p) == 0 ? 0 : 1) << op;
      ASSERT_EQ(c, at->first) << op;
      ASSERT_EQ(e, at->second) << op;
      bool forward = pick(2) == 0;
      for (int s = 0; s < 5; ++s) {
        forward ? ba_.Suiv(nf, k, e, st) : ba_.Prec(nf, k, e, st);
        if (forward ? std::next(at) == o.end() : at == o.begin()) {
          ASSERT_EQ(st, 51) << op;
          break;
        }
        at = forward ? std::next(at) : std::prev(at);
        ASSERT_EQ(st, 0) << op;
        ASSERT_EQ(e, at->second) << op;
        ASSERT_EQ(k, at->first) << op;
      }
    } else {
      // First or last key.
      bool first = pick(2) == 0;
      first ? ba_.Prem(nf, k, e, st) : ba_.Dern(nf, k, e, st);
      if (o.empty()) {
        ASSERT_EQ(st, 51);
      } else {
        ASSERT_EQ(e, first ? o.begin()->second : o.rbegin()->second) << op;
      }
    }
    if (op % batch == 0) {
      ASSERT_EQ(treebase::VerifieArbre(np), "") << op;
      ASSERT_EQ(treebase::VerifieArbre(ns), "") << op;
    }
    if (op == kOps / 2) {
      // Reopened as at the next program start: the state comes back from the file.
      ba_.OuvT(np, Path("prim"));
      ba_.OuvT(ns, Path("sec"));
      ba_.Prec(np, k, e, st);
      ASSERT_EQ(st, 51);
    }
  }
  // A full walk both ways at the end.
  auto v = Sorted(prim);
  auto w = Walk(np);
  ASSERT_EQ(w.size(), v.size());
  for (size_t i = 0; i < v.size(); ++i) ASSERT_EQ(w[i], v[i]);
  std::vector<std::pair<std::string, int>> back;
  ba_.Dern(np, k, e, st);
  while (st == 0) {
    back.emplace_back(k, e);
    ba_.Prec(np, k, e, st);
  }
  std::reverse(back.begin(), back.end());
  EXPECT_EQ(back, v);
}

TEST_F(Model, RandomOperationsAgainstAMultimap) { RandomOperations(); }

TEST_F(Model, RandomOperationsInsideAnUpdate) {
  // Inside an update the engine answers exact searches of short keys from what it kept since
  // it last wrote the tree: the same operations, every answer still that of the model.
  RecordFileService::BeginWriteBack();
  RandomOperations();
  RecordFileService::EndWriteBack();
}

// Insertions and deletions mixed at random on small orders, where nearly every one splits,
// rotates, borrows or merges: after each, the full check of the tree, and the cursor where the
// operation leaves it (on the new entry; just before the first entry whose user key is not less
// than the deleted one's), seen through the next key. Bounded, with fixed seeds.
struct Melange {
  int lc;           // key length: the order follows from it
  const char* nat;  // "P" allocates the record numbers, "S" takes them
  unsigned seed;
};

void PrintTo(const Melange& c, std::ostream* os) {
  *os << "key length " << c.lc << ", tree " << c.nat << ", seed " << c.seed;
}

class SmallOrders : public Model, public ::testing::WithParamInterface<Melange> {};

TEST_P(SmallOrders, EachInsertionAndDeletionLeavesAWholeTreeAndTheCursorInPlace) {
  const Melange c = GetParam();
  std::int16_t nf = Create(c.lc, c.nat, "mix");
  const bool primary = std::string(c.nat) == "P";
  Order o;
  std::mt19937 rng(c.seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::string k;
  std::int32_t e = 0;
  std::int16_t st = 0;
  // The next key after the cursor is `want`, or there is none.
  auto next_is = [&](Order::const_iterator want, int op) {
    ba_.Suiv(nf, k, e, st);
    if (want == o.end()) {
      ASSERT_EQ(st, StatutBa::Absent) << op;
      return;
    }
    ASSERT_EQ(st, StatutBa::Trouve) << op;
    ASSERT_EQ(k, want->first) << op;
    ASSERT_EQ(e, want->second) << op;
  };
  for (int op = 1; op <= 600; ++op) {
    // Growth first, then as many deletions as insertions, then the tree emptied.
    const int grow = op <= 250 ? 75 : (op <= 450 ? 50 : 10);
    if (o.empty() || pick(100) < grow) {
      std::string u;
      for (int i = 1 + pick(3); i > 0; --i) u += static_cast<char>('A' + pick(5));
      const std::string key = Pad(u, c.lc);
      std::int32_t rec = 1 + pick(5000);
      if (!primary && o.count({key, rec}) != 0) continue;
      ba_.Ins(nf, key, rec);
      const auto at = o.emplace(key, rec).first;
      ASSERT_EQ(treebase::VerifieArbre(nf), "") << op;
      ASSERT_NO_FATAL_FAILURE(next_is(std::next(at), op));
    } else {
      auto at = o.begin();
      std::advance(at, pick(static_cast<int>(o.size())));
      const std::string key = at->first;
      ba_.Sup(nf, key, at->second);
      o.erase(at);
      ASSERT_EQ(treebase::VerifieArbre(nf), "") << op;
      ASSERT_NO_FATAL_FAILURE(next_is(o.lower_bound({key, 0}), op));
    }
  }
  // Every entry is there, in order.
  const std::vector<std::pair<std::string, int>> all(o.begin(), o.end());
  ASSERT_EQ(Walk(nf), all);
}

INSTANTIATE_TEST_SUITE_P(Model, SmallOrders,
                         ::testing::Values(Melange{200, "S", 11},   // order 4
                                           Melange{200, "P", 12},   // order 4, numbers allocated
                                           Melange{150, "S", 13},   // order 6
                                           Melange{120, "P", 14},   // order 8
                                           Melange{60, "S", 15}));  // order 16

}  // namespace
}  // namespace ky::testing
