// Walks over damaged trees: a node naming one child twice, keys out of order inside a node,
// two fathers sharing one child. Every walk ends on the damage anomaly with the rebuild notice
// after a bounded number of steps, never loops and never skips keys without saying so.
#include <cstdlib>
#include <filesystem>

#include "platform/base/cp1252.h"
#include "tree_fixture.h"

namespace ky::testing {
namespace {

class WalkDamage : public TreeTest {
 protected:
  static std::filesystem::path Hostile(const std::string& name) {
    const char* env = std::getenv("KY_SOURCE_DIR");
    const std::filesystem::path source =
        env != nullptr ? std::filesystem::path(env)
                       : std::filesystem::path(__FILE__).parent_path() / "../..";
    return source / "tests/fixtures/hostile" / name;
  }
  std::int16_t OpenCopy(const std::string& fixture, const std::string& name) {
    std::filesystem::copy_file(Hostile(fixture), Path(name));
    return Open(name);
  }
  // Walks forwards (or backwards) at most `bound` steps; returns the keys met and whether the
  // anomaly road ended the walk.
  std::pair<int, bool> BoundedWalk(std::int16_t nf, bool forwards, int bound) {
    std::string k;
    std::int32_t e = 0;
    std::int16_t st = 0;
    int n = 0;
    try {
      if (forwards)
        ba_.Prem(nf, k, e, st);
      else
        ba_.Dern(nf, k, e, st);
      while (st == 0 && n < bound) {
        ++n;
        if (forwards)
          ba_.Suiv(nf, k, e, st);
        else
          ba_.Prec(nf, k, e, st);
      }
    } catch (const RoadEnd&) {
      return {n, true};
    }
    return {n, false};
  }
  void ExpectDamage(const std::string& what) {
    EXPECT_NE(road_->message.find("Index Endommagé :@"_cp), std::string::npos) << road_->message;
    EXPECT_NE(road_->message.find(Utf8ToCp1252(what)), std::string::npos) << road_->message;
    EXPECT_EQ(kd_.MarqueRecons(), "O");
    EXPECT_EQ(road_->notice, "Vous Allez Devoir Reconstruire");
    kd_.MarqueRecons() = "N";
    road_->message.clear();
  }
};

TEST_F(WalkDamage, ARootNamingOneLeafTwiceIsRefusedWhenRead) {
  // 200 keys under a root of four keys; one file names its first leaf twice (the forward walk
  // used to come back to it for ever), the other its third leaf twice (the backward walk used
  // to give 161 keys and stop as if done).
  for (const char* f : {"walk-loop-P1eqP0.Dab", "walk-loop-back.Dab"}) {
    std::string name = std::string(f).substr(0, std::string(f).find('.'));
    std::string m = Road([&] { OpenCopy(f, name); });
    EXPECT_NE(m.find("Index Endommagé :@"_cp), std::string::npos) << f << ": " << m;
    EXPECT_NE(m.find("pointeur répété"_cp), std::string::npos) << f << ": " << m;
    EXPECT_EQ(kd_.MarqueRecons(), "O") << f;
    kd_.MarqueRecons() = "N";
  }
}

// Root [M] over two inner nodes, each over two leaves; key length 15, three levels.
//   block 2 N [C] -> 4 [A B], 5 [D]      block 3 N [P] -> 6 [N O], 7 [Q]      block 8 R [M]
std::vector<NodeSpec> ThreeLevels(std::uint32_t n1_right, std::uint32_t n2_left) {
  return {{2, 'N', {{"C", 3}}, {4, n1_right}}, {3, 'N', {{"P", 10}}, {n2_left, 7}},
          {4, 'F', {{"A", 1}, {"B", 2}}, {}},  {5, 'F', {{"D", 4}}, {}},
          {6, 'F', {{"N", 8}, {"O", 9}}, {}},  {7, 'F', {{"Q", 11}}, {}},
          {8, 'R', {{"M", 5}}, {2, 3}}};
}

TEST_F(WalkDamage, TwoFathersSharingALeafEndTheWalkOnTheAnomaly) {
  // Sound, the walks give all 9 keys both ways.
  std::int16_t nf = Build("s", 15, 'S', 8, 3, ThreeLevels(5, 6));
  EXPECT_EQ(BoundedWalk(nf, true, 100), std::make_pair(9, false));
  EXPECT_EQ(BoundedWalk(nf, false, 100), std::make_pair(9, false));
  struct Case {
    std::uint32_t n1_right, n2_left;
    bool forwards;
  } cases[] = {
      // The right inner node's first child is the left one's leaf [D]: forwards the walk came
      // back to D after M for ever; backwards it went from P to D and on, M N O skipped.
      {5, 5, true},
      {5, 5, false},
      // The left inner node's last child is the right one's leaf [N O], both ways.
      {6, 6, false},
      {6, 6, true},
  };
  int i = 0;
  for (const auto& c : cases) {
    std::string name = "w" + std::to_string(i++);
    std::int16_t t = Build(name, 15, 'S', 8, 3, ThreeLevels(c.n1_right, c.n2_left));
    auto [steps, road] = BoundedWalk(t, c.forwards, 100);
    EXPECT_TRUE(road) << name << " walked " << steps << " keys";
    EXPECT_LT(steps, 9) << name;
    ExpectDamage("dans le parcours");
  }
}

TEST_F(WalkDamage, KeysOutOfOrderInsideANodeAreRefused) {
  // A leaf whose keys are not ascending, and a leaf whose outer key lies past its father's
  // separator (reached first by a walk from that end).
  std::int16_t nf = Build("o", 15, 'S', 4, 2,
                          {{2, 'F', {{"A", 1}, {"C", 3}, {"B", 2}}, {}},
                           {3, 'F', {{"E", 5}}, {}},
                           {4, 'R', {{"D", 4}}, {2, 3}}});
  EXPECT_TRUE(BoundedWalk(nf, true, 100).second);
  ExpectDamage("clés hors d'ordre");
  nf = Build(
      "x", 15, 'S', 4, 2,
      {{2, 'F', {{"A", 1}, {"B", 2}}, {}}, {3, 'F', {{"C", 3}}, {}}, {4, 'R', {{"D", 4}}, {2, 3}}});
  EXPECT_TRUE(BoundedWalk(nf, false, 100).second);
  ExpectDamage("clés hors d'ordre dans le parcours");
}

// A program declaring a company's indexes is not stopped by a damaged one: the damage shows
// at the tree's first operation, and emptying it (the rebuild) never reads the old file.
TEST_F(WalkDamage, ADamagedIndexIsReadOnlyByItsFirstOperationAndCanBeEmptied) {
  kd_.Cp() = "01";
  kd_.DirFich() = dir_ + "/";
  std::filesystem::create_directory(dir_ + "/01");
  std::filesystem::copy_file(Hostile("walk-loop-P1eqP0.Dab"), dir_ + "/01/01Cpt.Dab");
  std::string pref;
  std::int16_t nf = 0;
  ba_.B_Arbre(true, "Cpt", 10, "P", nf, pref, false);  // no anomaly: nothing read yet
  opened_.push_back(nf);
  EXPECT_EQ(kd_.MarqueRecons(), "N");
  std::int32_t e = 0;
  std::int16_t st = 0;
  Road([&] { ba_.Lect(nf, "31334", e, st); });
  ExpectDamage("pointeur répété");

  // Declared again at the next program start, then emptied and filled again.
  ba_.B_Arbre(true, "Cpt", 10, "P", nf, pref, false);
  ba_.Tuer(nf);
  EXPECT_EQ(State(nf).h.lc, 10);
  EXPECT_EQ(State(nf).h.nature, 'P');
  for (const char* k : {"B", "A", "C"}) ba_.Ins(nf, k, e);
  Check(nf);
  EXPECT_EQ(Walk(nf).size(), 3u);
  EXPECT_EQ(kd_.MarqueRecons(), "N");

  // A header beyond repair (not even its key length) is emptied all the same.
  std::filesystem::copy_file(Hostile("walk-loop-back.Dab"), dir_ + "/01/01Ana.Dab");
  Patch(dir_ + "/01/01Ana.Dab", 4, std::string(4, 'x'));
  ba_.B_Arbre(true, "Ana", 12, "S", nf, pref, false);
  opened_.push_back(nf);
  ba_.Tuer(nf);
  EXPECT_EQ(State(nf).h.lc, 12);
  EXPECT_EQ(State(nf).h.nature, 'S');
  ba_.InsS(nf, "K", 7);
  Check(nf);
}

}  // namespace
}  // namespace ky::testing
