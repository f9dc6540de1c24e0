// Inside an update a search or an insertion whose key lies strictly inside the bounds of the
// leaf the tree's last descent reached starts at that leaf. These cases run sequences of
// insertions, deletions, exact and generic searches inside updates and check every answer, the
// walk and the full check against an ordered set; and they show that a leaf damaged on the disk
// between two updates is refused, not searched from what the engine kept. Fixed seeds.
#include <algorithm>
#include <random>
#include <set>

#include "tree_fixture.h"

namespace ky::testing {
namespace {

constexpr int kLc = 100;  // order 10: nine keys a node, three levels from a few hundred keys

struct Step {
  char op;          // 'I' insert, 'D' delete, 'S' exact search, 'G' generic search
  std::string key;  // a prefix for 'G'
  std::int32_t e;   // the record number of 'I' and 'D'
};

class LastLeaf : public TreeTest {
 protected:
  using Model = std::set<std::pair<std::string, std::int32_t>>;

  void TearDown() override {
    if (RecordFileService::WriteBackActive()) RecordFileService::EndWriteBack();
    TreeTest::TearDown();
  }

  // Runs the steps inside updates (a new one every `par_maj` steps) on a secondary tree and
  // checks each answer against the model.
  void Run(const std::string& label, const std::vector<Step>& steps, std::size_t par_maj) {
    std::int16_t nf = Create(kLc, "S", label);
    Model m;
    RecordFileService::BeginWriteBack();
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (i > 0 && i % par_maj == 0) {
        RecordFileService::EndWriteBack();
        RecordFileService::BeginWriteBack();
      }
      const Step& s = steps[i];
      const std::string at = label + ", step " + std::to_string(i) + " " + s.op + " " + s.key;
      const std::string k = Pad(s.key, kLc);
      if (s.op == 'I') {
        ba_.InsS(nf, s.key, s.e);
        m.emplace(k, s.e);
      } else if (s.op == 'D') {
        ba_.SupS(nf, s.key, s.e);
        m.erase({k, s.e});
      } else if (s.op == 'S') {
        std::int32_t e = 0;
        std::int16_t st = 0;
        ba_.Lect(nf, s.key, e, st);
        const auto it = m.lower_bound({k, 0});
        const bool there = it != m.end() && it->first == k;
        ASSERT_EQ(st, there ? StatutBa::Trouve : StatutBa::Absent) << at;
        if (there) {
          ASSERT_EQ(e, it->second) << at;
        }
      } else {
        std::string g = s.key;
        std::int32_t e = 0;
        std::int16_t st = 0;
        ba_.RGen(nf, g, e, st);
        // The first entry whose key, on the prefix's length, is not below the prefix.
        auto it = m.lower_bound({s.key, 0});
        while (it != m.end() && it->first.compare(0, s.key.size(), s.key) < 0) ++it;
        if (it == m.end()) {
          ASSERT_EQ(st, StatutBa::Absent) << at;
          continue;
        }
        const bool begins = it->first.compare(0, s.key.size(), s.key) == 0;
        ASSERT_EQ(st, begins ? StatutBa::Trouve : StatutBa::Suivante) << at;
        ASSERT_EQ(Pad(g, kLc), it->first) << at;
        ASSERT_EQ(e, it->second) << at;
      }
    }
    RecordFileService::EndWriteBack();
    Check(nf);
    std::vector<std::pair<std::string, int>> want;
    for (const auto& [key, e] : m) want.emplace_back(key, e);
    EXPECT_EQ(Walk(nf), want) << label;
  }
};

std::string Num(int i, int width) {
  std::string s = std::to_string(i);
  return std::string(static_cast<std::size_t>(width) - s.size(), '0') + s;
}

// Keys at the right end, each insertion after a generic search of the last prefix.
std::vector<Step> RightEnd() {
  std::vector<Step> v;
  for (int i = 1; i <= 600; ++i) {
    v.push_back({'G', "A" + Num(i - 1, 6), 0});
    v.push_back({'I', "A" + Num(i, 6), i});
    if (i % 7 == 0) v.push_back({'S', "A" + Num(i / 2, 6), 0});
  }
  return v;
}

// The numbering of journals: the last key of a journal is sought, then the next number is
// inserted beside it, journals taken at random.
std::vector<Step> BesideTheLastSearch() {
  std::mt19937 rng(90210);
  std::vector<int> next(12, 1);
  std::vector<Step> v;
  int e = 0;
  for (int i = 0; i < 1500; ++i) {
    const int j = static_cast<int>(rng() % next.size());
    const std::string jal = "J" + Num(j, 2);
    v.push_back({'G', jal + Num(next[static_cast<std::size_t>(j)], 6), 0});
    v.push_back({'I', jal + Num(next[static_cast<std::size_t>(j)]++, 6), ++e});
    if (rng() % 5 == 0) v.push_back({'G', jal, 0});
  }
  return v;
}

// Random keys: leaves split and fathers take rotations all the time, each step searched.
std::vector<Step> Splits() {
  std::mt19937 rng(4711);
  std::vector<Step> v;
  for (int i = 1; i <= 1500; ++i) {
    const std::string k = "K" + Num(static_cast<int>(rng() % 100000), 5);
    v.push_back({'I', k, i});
    v.push_back({'G', k.substr(0, 1 + rng() % 5), 0});
    v.push_back({'S', "K" + Num(static_cast<int>(rng() % 100000), 5), 0});
  }
  return v;
}

// Runs of keys searched, then deleted until their leaves are empty and merged, then searched
// and inserted again inside the old range.
std::vector<Step> DeletionsEmptyingTheLeaf() {
  std::mt19937 rng(1789);
  std::vector<Step> v;
  std::vector<bool> in(800, false);
  for (int i = 0; i < 800; ++i) {
    v.push_back({'I', "D" + Num(i, 5), i + 1});
    in[static_cast<std::size_t>(i)] = true;
  }
  for (int round = 0; round < 40; ++round) {
    const int from = static_cast<int>(rng() % 760);
    v.push_back({'G', "D" + Num(from + 20, 5), 0});
    for (int i = from; i < from + 40; ++i) {
      if (!in[static_cast<std::size_t>(i)]) continue;
      v.push_back({'D', "D" + Num(i, 5), i + 1});
      in[static_cast<std::size_t>(i)] = false;
    }
    v.push_back({'G', "D" + Num(from + 20, 5), 0});
    v.push_back({'S', "D" + Num(from + 10, 5), 0});
    for (int i = from + 5; i < from + 35; i += 3) {
      v.push_back({'I', "D" + Num(i, 5), i + 1});
      in[static_cast<std::size_t>(i)] = true;
      v.push_back({'G', "D" + Num(i + 1, 5), 0});
    }
  }
  return v;
}

// Few user keys, each under many record numbers: equal user keys stand on both sides of the
// fathers' separators, and the searches of a user key equal to a bound's must still give its
// first entry.
std::vector<Step> KeyEqualToABound() {
  std::mt19937 rng(2024);
  std::vector<Step> v;
  for (int i = 1; i <= 1200; ++i) {
    const std::string u = "E" + Num(static_cast<int>(rng() % 25), 2);
    v.push_back({'I', u, static_cast<std::int32_t>(rng() % 1000000) + 1});
    const std::string s = "E" + Num(static_cast<int>(rng() % 25), 2);
    v.push_back({'S', s, 0});
    v.push_back({'G', s, 0});
    v.push_back({'G', s.substr(0, 2), 0});
  }
  return v;
}

TEST_F(LastLeaf, SequencesInsideUpdatesGiveTheAnswersOfAnOrderedSet) {
  struct Case {
    std::string label;
    std::vector<Step> steps;
    std::size_t par_maj;  // steps of one update
  };
  const std::vector<Case> cases = {
      {"right", RightEnd(), 100000},
      {"rightcut", RightEnd(), 97},
      {"beside", BesideTheLastSearch(), 100000},
      {"besidecut", BesideTheLastSearch(), 251},
      {"splits", Splits(), 100000},
      {"deletions", DeletionsEmptyingTheLeaf(), 100000},
      {"bounds", KeyEqualToABound(), 100000},
      {"boundscut", KeyEqualToABound(), 113},
  };
  for (const Case& c : cases) {
    // Duplicates of one (key, record) are not insertions a tree takes: drop them.
    std::set<std::pair<std::string, std::int32_t>> seen;
    std::vector<Step> steps;
    for (const Step& s : c.steps) {
      if (s.op == 'I' && !seen.emplace(s.key, s.e).second) continue;
      if (s.op == 'D') seen.erase({s.key, s.e});
      steps.push_back(s);
    }
    Run(c.label, steps, c.par_maj);
  }
}

TEST_F(LastLeaf, ASearchBesideTheLastOneReadsOnlyItsLeaf) {
  // Three levels; inside an update, a generic search next to the last one comes back to its
  // leaf and reads nothing else; out of an update, it comes down the road.
  std::int16_t nf = Create(kLc, "S", "reads");
  for (int i = 1; i <= 400; ++i) ba_.InsS(nf, "R" + Num(i * 10, 6), i);
  ASSERT_EQ(State(nf).h.niveaux, 3);
  auto reads = [&](const std::string& prefix) {
    std::string g = prefix;
    std::int32_t e = 0;
    std::int16_t st = 0;
    const std::uint64_t before = KyBa::LecturesBlocs();
    ba_.RGen(nf, g, e, st);
    EXPECT_EQ(st, StatutBa::Suivante) << prefix;
    return KyBa::LecturesBlocs() - before;
  };
  RecordFileService::BeginWriteBack();
  const std::uint64_t road = reads("R002015");
  EXPECT_GE(road, 3u);
  EXPECT_EQ(reads("R002025"), 1u);
  RecordFileService::EndWriteBack();
  EXPECT_EQ(reads("R002035"), road);
  RecordFileService::BeginWriteBack();
  EXPECT_EQ(reads("R002045"), road);  // a new update: nothing kept from the last one
  RecordFileService::EndWriteBack();
}

TEST_F(LastLeaf, ALeafDamagedOnTheDiskBetweenTwoUpdatesIsRefused) {
  // The leaf reached in the first update is damaged on the disk (two keys swapped, then its
  // nature), or the root is (its nature), and the next update's search beside it reports the
  // damage.
  for (int faute = 0; faute < 3; ++faute) {
    SCOPED_TRACE(faute);
    const std::string name = "damaged" + std::to_string(faute);
    std::int16_t nf = Create(kLc, "S", name);
    for (int i = 1; i <= 400; ++i) ba_.InsS(nf, "R" + Num(i * 10, 6), i);
    RecordFileService::BeginWriteBack();
    std::int32_t e = 0;
    std::int16_t st = 0;
    // Twice down the tree: the second descent finds every block in the update's memory.
    for (const char* k : {"R000105", "R002005"}) {
      std::string g = k;
      ba_.RGen(nf, g, e, st);
    }
    const std::uint32_t leaf = State(nf).cur_bloc;
    RecordFileService::EndWriteBack();  // everything on the disk, the tree still open

    // Keys 1 and 2 of the leaf swapped.
    treebase::Geometrie geo;
    geo.Fixe(kLc, treebase::OrdreArbre(kLc));
    std::string block = Block(name, static_cast<int>(leaf));
    const std::string k1 = block.substr(static_cast<std::size_t>(geo.Cle(1)), kLc + 3);
    const std::string k2 = block.substr(static_cast<std::size_t>(geo.Cle(2)), kLc + 3);
    const std::size_t at = (leaf - 1) * static_cast<std::size_t>(treebase::kBloc);
    if (faute == 0) {
      Patch(Path(name), at + static_cast<std::size_t>(geo.Cle(1)), k2);
      Patch(Path(name), at + static_cast<std::size_t>(geo.Cle(2)), k1);
    } else if (faute == 1) {
      Patch(Path(name), at + static_cast<std::size_t>(geo.l + 3), "N");
    } else {
      const std::size_t root = static_cast<std::size_t>(State(nf).h.racine - 1) * treebase::kBloc;
      Patch(Path(name), root + static_cast<std::size_t>(geo.l + 3), "N");
    }

    RecordFileService::BeginWriteBack();
    const std::string m = Road([&] {
      std::string h = "R002015";
      std::int32_t e2 = 0;
      std::int16_t st2 = 0;
      ba_.RGen(nf, h, e2, st2);
    });
    EXPECT_NE(m.find("Index Endommag"), std::string::npos) << m;
    EXPECT_EQ(kd_.MarqueRecons(), "O");
    RecordFileService::EndWriteBack();
    fic_.FermeTout();
    kd_.MarqueRecons() = "N";
  }
}

}  // namespace
}  // namespace ky::testing
