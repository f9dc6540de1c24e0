// Search, walk and insertion: the examples of small trees of order 4 (key length 200) and of
// wider trees, cursor positions after each step, and the allocation of record numbers.
#include "tree_fixture.h"

namespace ky::testing {
namespace {

// Exercises insertion, search and walks on trees that the fixture creates empty or writes block by
// block. Results are judged from two sides: the stored nodes and header state, and what later
// cursor moves return. The cursor belongs to the tree's state, so call order matters inside a
// test: a search or insertion places it, and Suiv and Prec move on from there.
constexpr int kLc4 = 200;  // order 4: at most 3 keys in a node

using SearchInsert = TreeTest;

// Block 1 holds the header, so the first node takes block 2 and the free chain then starts at 3.
TEST_F(SearchInsert, FirstKeyMakesTheRootLeaf) {
  std::int16_t nf = Create(10);
  std::int32_t e = 0;
  ba_.Ins(nf, "K", e);
  const auto& s = State(nf);
  EXPECT_EQ(s.h.racine, 2);
  EXPECT_EQ(Nature(nf, 2), 'U');
  EXPECT_EQ(s.h.niveaux, 1);
  EXPECT_EQ(s.h.noeuds, 1);
  EXPECT_EQ(s.h.tete_noeuds, 3);
  EXPECT_EQ(s.cur_bloc, 2u);
  EXPECT_EQ(s.cur_pos, 1);
  Check(nf);
}

TEST_F(SearchInsert, FourthKeySplitsTheRoot) {
  std::int16_t nf = Create(kLc4);
  std::int32_t e = 0;
  for (const char* k : {"A", "B", "C"}) {
    ba_.Ins(nf, k, e);
    Check(nf);
  }
  // A, B and C fill block 2. D splits it: A stays, C and D go to new block 3, and B rises into a
  // new root, block 4.
  ba_.Ins(nf, "D", e);
  Check(nf);
  const auto& s = State(nf);
  EXPECT_EQ(s.h.niveaux, 2);
  EXPECT_EQ(s.h.noeuds, 3);
  EXPECT_EQ(s.h.racine, 4);
  EXPECT_EQ(Keys(nf, 2), V({"A"}));
  EXPECT_EQ(Keys(nf, 4), V({"B"}));
  EXPECT_EQ(Keys(nf, 3), V({"C", "D"}));
  EXPECT_EQ(Nature(nf, 2), 'F');
  EXPECT_EQ(Nature(nf, 3), 'F');
  EXPECT_EQ(Nature(nf, 4), 'R');
  EXPECT_EQ(s.cur_bloc, 3u);  // on D
  EXPECT_EQ(s.cur_pos, 2);
}

TEST_F(SearchInsert, FullLeafShiftsIntoTheRightSibling) {
  std::int16_t nf = Build("r", kLc4, 'S', 4, 2,
                          {{2, 'F', {{"A", 1}, {"B", 2}, {"C", 3}}, {}},
                           {3, 'F', {{"E", 5}}, {}},
                           {4, 'R', {{"D", 4}}, {2, 3}}});
  Check(nf);
  // The full leaf would hold A, B, BB, C. C rises to the root and D drops into block 3, which has
  // room, so no node is allocated and the count stays at 3.
  ba_.InsS(nf, "BB", 6);
  Check(nf);
  EXPECT_EQ(Keys(nf, 2), V({"A", "B", "BB"}));
  EXPECT_EQ(Keys(nf, 3), V({"D", "E"}));
  EXPECT_EQ(Keys(nf, 4), V({"C"}));
  EXPECT_EQ(State(nf).cur_bloc, 2u);
  EXPECT_EQ(State(nf).cur_pos, 3);
  EXPECT_EQ(State(nf).h.noeuds, 3);
}

TEST_F(SearchInsert, SplitsAndGrowthKeepTheInvariants) {
  // Ascending, descending and interleaved insertions at order 4 go through rotations, splits of
  // inner nodes and of the root; the cursor always stands on the key just inserted.
  for (int pattern = 0; pattern < 3; ++pattern) {
    std::int16_t nf = Create(kLc4, "S", "p" + std::to_string(pattern));
    for (int i = 0; i < 60; ++i) {
      // 37 and 60 share no factor, so the third pattern still gives each value from 0 to 59 once:
      // 0, 37, 14, 51 and so on.
      int v = pattern == 0 ? i : pattern == 1 ? 59 - i : (i * 37) % 60;
      char k[8];
      std::snprintf(k, sizeof k, "K%03d", v);
      std::int32_t e = v + 1;
      ba_.Ins(nf, k, e);
      Check(nf);
      std::string c;
      std::int16_t st = 0;
      // One step forward and one back must return to the inserted key. When that key is the
      // largest, Suiv runs off the end, so only the status left by Prec is checked.
      ba_.Suiv(nf, c, e, st);
      std::string p;
      ba_.Prec(nf, p, e, st);
      ASSERT_EQ(st, 0);
      EXPECT_EQ(p, Pad(k, kLc4)) << pattern << " " << i;
    }
    auto all = Walk(nf);
    ASSERT_EQ(all.size(), 60u);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(all[i].second, i + 1);
    // Two levels hold at most 3 + 4 * 3 = 15 keys, so 60 keys need at least a third.
    EXPECT_GE(State(nf).h.niveaux, 3);
  }
}

TEST_F(SearchInsert, ExactSearchOfDuplicates) {
  std::int16_t nf = Create(5, "S");
  ba_.InsS(nf, "AB", 7);
  // Equal keys are ordered by record number, so 3 comes before 7 although it was inserted later.
  ba_.InsS(nf, "AB", 3);
  std::int32_t e = 0;
  std::int16_t st = 0;
  ba_.Lect(nf, "AB", e, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(e, 3);
  std::string k;
  ba_.Suiv(nf, k, e, st);
  EXPECT_EQ(e, 7);
  EXPECT_EQ(k, "AB   ");
  ba_.Lect(nf, "AC", e, st);
  EXPECT_EQ(st, 51);
  ba_.Lect(nf, "", e, st);
  EXPECT_EQ(st, 51);
}

TEST_F(SearchInsert, DuplicatesAcrossLevelsGiveTheSmallestRecordFirst) {
  std::int16_t nf = Create(kLc4, "S");
  // Odd records share DUP, 20 entries in all. A node holds at most 3 keys, so the run must span
  // several nodes, and Lect has to find its very first entry.
  for (int r = 40; r >= 1; --r) {
    ba_.InsS(nf, r % 2 ? "DUP" : "Z", r);
    ba_.InsS(nf, "A" + std::to_string(r), r);
  }
  Check(nf);
  std::int32_t e = 0;
  std::int16_t st = 0;
  ba_.Lect(nf, "DUP", e, st);
  EXPECT_EQ(e, 1);
  std::string k;
  for (int r = 3; r < 40; r += 2) {
    ba_.Suiv(nf, k, e, st);
    EXPECT_EQ(e, r);
  }
}

TEST_F(SearchInsert, GenericSearch) {
  std::int16_t nf = Create(5, "S");
  ba_.InsS(nf, "AB", 1);
  ba_.InsS(nf, "CD", 2);
  struct Case {
    const char* prefix;
    int status;
    const char* key;
  } cases[] = {{"A", 0, "AB   "}, {"B", 1, "CD   "}, {"", 0, "AB   "}, {"CD", 0, "CD   "}};
  for (const auto& c : cases) {
    std::string k = c.prefix;
    std::int32_t e = 0;
    std::int16_t st = -1;
    // Status 0 means the key found starts with the prefix; 1 means it is only the next greater
    // key, as B gives CD.
    ba_.RGen(nf, k, e, st);
    EXPECT_EQ(st, c.status) << c.prefix;
    EXPECT_EQ(k, c.key) << c.prefix;
  }
  // "Z": nothing, and the cursor stays on CD.
  std::string k = "Z";
  std::int32_t e = 0;
  std::int16_t st = 0;
  ba_.RGen(nf, k, e, st);
  EXPECT_EQ(st, 51);
  ba_.Prec(nf, k, e, st);
  EXPECT_EQ(k, "AB   ");
}

TEST_F(SearchInsert, GenericSearchClimbsToAnAncestor) {
  std::int16_t nf = Create(kLc4, "S");
  for (int i = 1; i <= 30; ++i) {
    char k[8];
    std::snprintf(k, sizeof k, "K%02d0", i);
    ba_.InsS(nf, k, i);
  }
  // Every gap between two keys: the next greater key, wherever it sits in the tree.
  for (int i = 1; i < 30; ++i) {
    char p[8];
    // With i = 1 the probe K015 falls between K010 and K020, so record 2 is expected.
    std::snprintf(p, sizeof p, "K%02d5", i);
    std::string k = p;
    std::int32_t e = 0;
    std::int16_t st = 0;
    ba_.RGen(nf, k, e, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(e, i + 1);
    std::string n;
    ba_.Suiv(nf, n, e, st);
    // After the last key, record 30, the walk has nothing left and the record number comes back as
    // 0.
    EXPECT_EQ(e, i + 2 <= 30 ? i + 2 : 0);
  }
}

TEST_F(SearchInsert, WalksPastEitherEndAndBack) {
  std::int16_t nf = Create(kLc4, "S");
  for (int i = 1; i <= 20; ++i) ba_.InsS(nf, "K" + std::to_string(100 + i), i);
  std::string k;
  std::int32_t e = 0;
  std::int16_t st = 0;
  ba_.Dern(nf, k, e, st);
  EXPECT_EQ(e, 20);
  ba_.Suiv(nf, k, e, st);
  EXPECT_EQ(st, 51);
  // A second step past the end must not move the cursor further, or the single Prec below would
  // not return to record 20.
  ba_.Suiv(nf, k, e, st);
  EXPECT_EQ(st, 51);
  ba_.Prec(nf, k, e, st);
  EXPECT_EQ(e, 20);
  ba_.Prem(nf, k, e, st);
  EXPECT_EQ(e, 1);
  ba_.Prec(nf, k, e, st);
  EXPECT_EQ(st, 51);
  ba_.Suiv(nf, k, e, st);
  EXPECT_EQ(e, 1);
  // Backwards over the whole tree.
  ba_.Dern(nf, k, e, st);
  for (int i = 19; i >= 1; --i) {
    ba_.Prec(nf, k, e, st);
    EXPECT_EQ(e, i);
  }
}

TEST_F(SearchInsert, EmptyTreeAnswers51Everywhere) {
  std::int16_t nf = Create(10);
  std::string k = "A";
  std::int32_t e = 0;
  std::int16_t st = 0;
  using Op = void (KyBa::*)(std::int16_t, std::string&, std::int32_t&, std::int16_t&);
  for (Op op : {&KyBa::Prem, &KyBa::Dern, &KyBa::Suiv, &KyBa::Prec, &KyBa::RGen}) {
    k = "A";
    // Cleared on each pass so that a 51 left by the previous operation cannot satisfy the check.
    st = 0;
    (ba_.*op)(nf, k, e, st);
    EXPECT_EQ(st, 51);
  }
  ba_.Lect(nf, "A", e, st);
  EXPECT_EQ(st, 51);
}

TEST_F(SearchInsert, PrimaryTreeAllocatesAndSecondaryNeedsANumber) {
  std::int16_t nf = Create(10);
  // A primary tree ignores the number passed in: 99 is replaced by 1.
  std::int32_t e = 99;
  ba_.Ins(nf, "A", e);
  EXPECT_EQ(e, 1);
  std::int16_t ns = Create(10, "S", "s");
  e = 0;
  EXPECT_EQ(Road([&] { ba_.Ins(ns, "A", e); }), "Erreur Sur le B-Arbre No :@ 16@");
}

TEST_F(SearchInsert, KeyComesBackCutOrPadded) {
  std::int16_t nf = Create(4, "S");
  std::string k = "ABCDEFG";
  std::int32_t e = 1;
  std::int16_t st = 0;
  ba_.BA("I", nf, k, e, 0, "", "", st);
  EXPECT_EQ(k, "ABCD");
  ba_.InsS(nf, "X", 2);
  std::string w = "Xyz?";  // already of the key length: overwritten in place
  ba_.BA("L", nf, w, e, 0, "", "", st);
  EXPECT_EQ(w, "X   ");
}

TEST_F(SearchInsert, RefusedInsertionLeavesTheFileAsItWas) {
  std::int16_t nf = Create(10, "S");
  ba_.InsS(nf, "A", 5);
  std::string before = ReadFile(Path("t"));
  // Only the same key with the same record number is refused; the same key with another number is
  // a valid duplicate.
  EXPECT_EQ(Road([&] { ba_.InsS(nf, "A", 5); }), "Erreur Sur le B-Arbre No :@ 1@");
  EXPECT_EQ(ReadFile(Path("t")), before);
}

}  // namespace
}  // namespace ky::testing
