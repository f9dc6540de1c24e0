// Deletion, the keyed access interface with a data file, and the viewer's dump.
#include "platform/base/cp1252.h"
#include "platform/base/object.h"
#include "tree_fixture.h"

namespace ky::testing {
namespace {

// Keys of 200 characters leave room for very few in a 1024-byte block, so a handful of insertions
// or deletions is enough to split, borrow or merge. The trees of short keys further down have
// order 48 and stay in one leaf.
constexpr int kLc4 = 200;  // order 4

class Deletion : public TreeTest {
 protected:
  // Outputs of the engine's calls: the key, its record number and the status. A status of 51 means
  // that the key was not found or that no entry lies further that way.
  std::string k_;
  std::int32_t e_ = 0;
  std::int16_t st_ = 0;
};

TEST_F(Deletion, BorrowFromTheLeft) {
  std::int16_t nf = Build(
      "b", kLc4, 'S', 4, 2,
      {{2, 'F', {{"A", 1}, {"B", 2}}, {}}, {3, 'F', {{"D", 4}}, {}}, {4, 'R', {{"C", 3}}, {2, 3}}});
  // D is the only key of block 3, so its leaf runs empty. Its left neighbour has two keys and can
  // lend one: B goes up to the root and C comes down into block 3.
  ba_.SupS(nf, "D", 4);
  Check(nf);
  EXPECT_EQ(Keys(nf, 4), V({"B"}));
  EXPECT_EQ(Keys(nf, 2), V({"A"}));
  EXPECT_EQ(Keys(nf, 3), V({"C"}));
  ba_.Prec(nf, k_, e_, st_);  // the cursor ended on C
  EXPECT_EQ(e_, 2);
  // From B, the first step returns to C and the second runs off the end, hence 51.
  ba_.Suiv(nf, k_, e_, st_);
  ba_.Suiv(nf, k_, e_, st_);
  EXPECT_EQ(st_, 51);
}

TEST_F(Deletion, MergeCollapsesTheRoot) {
  std::int16_t nf =
      Build("m", kLc4, 'S', 4, 2,
            {{2, 'F', {{"A", 1}}, {}}, {3, 'F', {{"C", 3}}, {}}, {4, 'R', {{"B", 2}}, {2, 3}}});
  // Neither leaf has a key to spare, so A and the root's B join in block 2. The root is left
  // without a key and its block is given up, which makes block 2 the sole node, of nature U.
  ba_.SupS(nf, "C", 3);
  Check(nf);
  const auto& s = State(nf);
  EXPECT_EQ(s.h.racine, 2);
  EXPECT_EQ(Nature(nf, 2), 'U');
  EXPECT_EQ(Keys(nf, 2), V({"A", "B"}));
  EXPECT_EQ(s.h.niveaux, 1);
  EXPECT_EQ(s.h.noeuds, 1);
  std::string ldg, lnl, ldl;
  ba_.LectBAGlob(nf, ldg, lnl, ldl);
  // The free chain starts with the block freed last: the old root 4, then the emptied leaf 3, then
  // 5, where the never-used blocks begin.
  EXPECT_EQ(lnl, "[4,3,5]");
}

TEST_F(Deletion, KeyInAnInnerNodeIsReplacedByItsSuccessor) {
  std::int16_t nf = Create(kLc4, "S");
  for (int i = 1; i <= 9; ++i) ba_.InsS(nf, std::string(1, static_cast<char>('A' + i - 1)), i);
  Check(nf);
  const auto& s = State(nf);
  // The key to delete is taken from the root as built, so the test does not depend on how the
  // splits fell. Letter and record go together: if the root began with D, record 4, then D must
  // give 51 afterwards and E must still give 5.
  std::vector<std::string> root = Keys(nf, static_cast<std::uint32_t>(s.h.racine));
  ASSERT_FALSE(root.empty());
  std::string inner = root[0];
  int rec = inner[0] - 'A' + 1;
  ba_.SupS(nf, inner, rec);
  Check(nf);
  std::string succ(1, static_cast<char>(inner[0] + 1));
  ba_.Lect(nf, inner, e_, st_);
  EXPECT_EQ(st_, 51);
  auto all = Walk(nf);
  EXPECT_EQ(all.size(), 8u);
  ba_.Lect(nf, succ, e_, st_);
  EXPECT_EQ(e_, rec + 1);
}

TEST_F(Deletion, CursorAfterDeletingTheFirstKey) {
  std::int16_t nf = Create(kLc4, "S");
  for (int i = 1; i <= 12; ++i) ba_.InsS(nf, "K" + std::to_string(10 + i), i);
  // The cursor now stands before K12: nothing precedes it, so Prec gives 51, and Suiv then gives
  // record 2.
  ba_.SupS(nf, "K11", 1);
  ba_.Prec(nf, k_, e_, st_);
  EXPECT_EQ(st_, 51);
  ba_.Suiv(nf, k_, e_, st_);
  EXPECT_EQ(e_, 2);
  // Deleting in the middle: a next step gives the entry that followed the deleted one.
  ba_.SupS(nf, "K15", 5);
  ba_.Suiv(nf, k_, e_, st_);
  EXPECT_EQ(e_, 6);
  Check(nf);
}

TEST_F(Deletion, CursorAfterDeletingInsideOneLeaf) {
  // One leaf: A, K with records 1 to 5, M. After each deletion the cursor stands just before
  // the first entry not less than the deleted user key: Suiv gives that entry, Prec the one
  // before the cursor's.
  std::int16_t nf = Create(10, "S");
  ba_.InsS(nf, "A", 9);
  for (int i = 1; i <= 5; ++i) ba_.InsS(nf, "K", i);
  ba_.InsS(nf, "M", 6);
  struct Case {
    std::string key;
    int rec;
    int next;  // record Suiv gives, 0 for the end
  } cases[] = {{"K", 5, 1}, {"K", 3, 1}, {"M", 6, 0}, {"A", 9, 1}, {"K", 1, 2}};
  // The cases work on the same tree in turn, so their order matters. Deleting K 5 leads back to K
  // 1, the first entry of that key, not on to M; deleting M leaves nothing after it. K 2 and K 4
  // remain at the end.
  for (const auto& c : cases) {
    ba_.SupS(nf, c.key, c.rec);
    ba_.Suiv(nf, k_, e_, st_);
    if (c.next == 0) {
      EXPECT_EQ(st_, 51) << c.key << c.rec;
    } else {
      EXPECT_EQ(e_, c.next) << c.key << c.rec;
    }
    Check(nf);
  }
  ba_.SupS(nf, "K", 4);  // K 2 left: the cursor before it, with nothing before
  ba_.Prec(nf, k_, e_, st_);
  EXPECT_EQ(st_, 51);
  ba_.Suiv(nf, k_, e_, st_);
  EXPECT_EQ(e_, 2);
}

TEST_F(Deletion, OnlyKeyEmptiesTheTree) {
  std::int16_t nf = Create(10);
  ba_.InsP(nf, "A", 0, e_);
  ba_.InsP(nf, "B", 0, e_);
  ba_.SupP(nf, "A", 1, 0);  // number 1 on the free list
  ba_.SupP(nf, "B", 2, 0);
  const auto& s = State(nf);
  EXPECT_EQ(s.h.niveaux, 0);
  EXPECT_EQ(s.h.cles, 0);
  EXPECT_EQ(s.h.noeuds, 0);
  EXPECT_EQ(s.h.racine, 0);
  EXPECT_EQ(s.h.tete_noeuds, 2);
  // The list of freed record numbers is dropped with the last key, and the block that held number
  // 1 is free again.
  EXPECT_EQ(s.h.tete_enr, 0);
  std::string h = Block("t", 1);
  // The explicit length 22 is needed because a plain literal would stop at its first zero byte.
  // The one byte that is not zero belongs to the free-node head, block 2.
  EXPECT_EQ(h.substr(15, 22), std::string("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x82\0\0\0\0", 22));
  Check(nf);
  ba_.InsP(nf, "C", 0, e_);
  // Numbering starts afresh. Had the freed numbers been kept, 2 would have come back first, being
  // the last one freed.
  EXPECT_EQ(e_, 1);
}

TEST_F(Deletion, RefusedDeletionLeavesTheFileAsItWas) {
  std::int16_t nf = Create(10);
  for (const char* k : {"A", "B", "C"}) ba_.InsP(nf, k, 0, e_);
  std::string before = ReadFile(Path("t"));
  // B exists but holds record 2, so asking for record 3 is refused with 25; record number 0 is
  // refused with 24. The rebuild mark is set although no byte of the file has changed.
  EXPECT_EQ(Road([&] { ba_.SupP(nf, "B", 3, 0); }), "Erreur Sur le B-Arbre No :@ 25@");
  EXPECT_EQ(ReadFile(Path("t")), before);
  EXPECT_EQ(kd_.MarqueRecons(), "O");
  EXPECT_EQ(Road([&] { ba_.Sup(nf, "B", 0); }), "Erreur Sur le B-Arbre No :@ 24@");
  EXPECT_EQ(ReadFile(Path("t")), before);
}

TEST_F(Deletion, RandomDeletionsAtOrderFourKeepTheInvariants) {
  std::int16_t nf = Create(kLc4);
  std::vector<std::pair<std::string, int>> live;
  for (int i = 0; i < 80; ++i) {
    // 97 is prime and i stays below it, so the 80 keys are all distinct, as a primary tree needs.
    std::string k = "K" + std::to_string((i * 53) % 97);
    ba_.Ins(nf, k, e_);
    live.emplace_back(k, e_);
  }
  std::uint32_t seed = 7;
  while (!live.empty()) {
    // The fixed seed makes each run delete in the same order, so a failure can be repeated. The
    // unsigned product wraps by definition, and the shift drops the low bits, which vary least.
    seed = seed * 1103515245u + 12345u;
    size_t i = (seed >> 8) % live.size();
    ba_.Sup(nf, live[i].first, live[i].second);
    live.erase(live.begin() + static_cast<long>(i));
    Check(nf);
  }
}

// ---- The keyed access interface with a data file ----------------------------------------------

class Clients : public Object {
 public:
  std::string_view ClassName() const override { return "Clients"; }
  std::int16_t canal = 0;
  // The test puts in valeur the text of the next record written; lu receives the last record read.
  std::string valeur, lu;
  int lectures = 0;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable t = [] {
      MemberTable m;
      // InsP is given a record number but no text: the content reaches the data file through this
      // method, which writes whatever valeur holds at that moment. Set valeur before each
      // insertion.
      m.Method<Clients>("EcrireClients", [](Clients& c, std::span<Value> a) {
        RecordFileService f;
        f.EcrireFichier(c.canal, static_cast<std::int32_t>(AsLong(a[0])), c.valeur);
        return Value{};
      });
      m.Method<Clients>("LireClients", [](Clients& c, std::span<Value> a) {
        RecordFileService f;
        f.LireFichier(c.canal, static_cast<std::int32_t>(AsLong(a[0])), c.lu);
        ++c.lectures;
        return Value{};
      });
      return m;
    }();
    return t;
  }
};

class Interface : public Deletion {
 protected:
  void SetUp() override {
    Deletion::SetUp();
    appl_ = std::make_shared<Clients>();
    // Donnee fills in canal through its reference, so the channel can be copied to data_ only
    // after this call. Records are 20 characters long, hence the padding to 20 in the tests.
    fic_.Donnee(false, "Clients", 20, appl_->canal, appl_, {}, dir_);
    data_ = appl_->canal;
  }
  void TearDown() override {
    fic_.CloDonnee(data_);
    Deletion::TearDown();
  }
  // Reads the file directly, without going through Clients, so neither lu nor the count of reads
  // changes.
  std::string Record(int e) {
    std::string t;
    fic_.LireFichier(data_, e, t);
    return t;
  }
  std::shared_ptr<Clients> appl_;
  std::int16_t data_ = 0;
};

TEST_F(Interface, InsertDeleteModifyThroughThePrimaryTree) {
  std::int16_t nf = Create(10);
  for (int i = 1; i <= 10; ++i) {
    appl_->valeur = "REC" + std::to_string(i);
    ba_.InsP(nf, "K" + std::to_string(i), data_, e_);
    EXPECT_EQ(e_, i);
  }
  appl_->valeur = "ONZE";
  ba_.InsP(nf, "K11", data_, e_);
  EXPECT_EQ(e_, 11);
  EXPECT_EQ(Record(11), Pad("ONZE", 20));
  // Deletion marks the record; a modification by deletion and insertion keeps the number.
  ba_.SupP(nf, "K4", 4, data_);
  EXPECT_EQ(Record(4), Pad("*SUP*", 20));
  appl_->valeur = "QUATRE";
  ba_.InsP(nf, "K4BIS", data_, e_);
  EXPECT_EQ(e_, 4);
  EXPECT_EQ(Record(4), Pad("QUATRE", 20));
  // The modify helper never writes the "*SUP*" mark.
  appl_->valeur = "CINQ";
  std::int32_t five = 5;
  // The deletion frees number 5 and the insertion takes it straight back, so the record stays
  // where it was.
  ba_.ModifP(nf, "K5", "K5NEW", data_, five);
  EXPECT_EQ(five, 5);
  EXPECT_EQ(Record(5), Pad("CINQ", 20));
  bool trouv = false;
  ba_.LectCle(nf, "K5NEW", data_, trouv);
  EXPECT_TRUE(trouv);
  EXPECT_EQ(appl_->lu, Pad("CINQ", 20));
  // The search wants the whole key: K5NEW begins with K5 but does not answer for it.
  ba_.LectCle(nf, "K5", data_, trouv);
  EXPECT_FALSE(trouv);
  // Data channel 0: the data file is not touched.
  ba_.SupP(nf, "K6", 6, 0);
  EXPECT_EQ(Record(6), Pad("REC6", 20));
  Check(nf);
}

TEST_F(Interface, ModifyingTheOnlyEntryMovesTheRecordSafely) {
  std::int16_t nf = Create(10);
  for (int i = 1; i <= 3; ++i) {
    appl_->valeur = "R" + std::to_string(i);
    ba_.InsP(nf, "K" + std::to_string(i), data_, e_);
  }
  ba_.SupP(nf, "K1", 1, data_);
  ba_.SupP(nf, "K2", 2, data_);
  // One entry left, record 3: the tree empties and numbers from 1 again.
  appl_->valeur = "NEW";
  std::int32_t e = 3;
  // Removing K3 empties the tree before K9 goes in, so K9 gets number 1 and e changes from 3 to 1.
  // Callers must use the number handed back, not the one they passed.
  ba_.ModifP(nf, "K3", "K9", data_, e);
  EXPECT_EQ(e, 1);
  EXPECT_EQ(Record(1), Pad("NEW", 20));
  EXPECT_EQ(Record(3), Pad("*SUP*", 20));
  ba_.Lect(nf, "K9", e_, st_);
  EXPECT_EQ(e_, 1);
  Check(nf);
}

TEST_F(Interface, SecondaryTreesTakeTheGivenNumber) {
  std::int16_t np = Create(10, "P", "p");
  std::int16_t ns = Create(10, "S", "s");
  appl_->valeur = "X";
  ba_.InsP(np, "P1", data_, e_);
  ba_.InsS(ns, "NOM", e_);
  // A secondary tree accepts the same key again under another record number, so deleting needs
  // both the key and the number.
  ba_.InsS(ns, "NOM", 7);
  std::string lenr;
  ba_.ListeHomonymeCle(ns, "NOM", lenr, false);
  EXPECT_EQ(lenr, "[1,7]");
  ba_.SupS(ns, "NOM", 7);
  ba_.ModifS(ns, "NOM", "AUTRE", 1);
  ba_.ListeHomonymeCle(ns, "NOM", lenr, false);
  EXPECT_EQ(lenr, "[]");
  // The list goes by the start of the key: AUT finds AUTRE.
  ba_.ListeHomonymeCle(ns, "AUT", lenr, false);
  EXPECT_EQ(lenr, "[1]");
  Check(np);
  Check(ns);
}

TEST_F(Interface, KeyedReadsAndWalks) {
  std::int16_t nf = Create(5, "S");
  bool trouv = true, supr = false;
  appl_->valeur = "R3";
  // InsS stores only the key and the number, so the records it points to are written here
  // beforehand.
  fic_.EcrireFichier(data_, 3, "R3");
  fic_.EcrireFichier(data_, 7, "R7");
  fic_.EcrireFichier(data_, 1, "R1");
  ba_.InsS(nf, "AB", 3);
  ba_.InsS(nf, "AB", 7);
  ba_.InsS(nf, "AC", 1);
  ba_.LectCle(nf, "", data_, trouv);
  EXPECT_FALSE(trouv);
  EXPECT_EQ(appl_->lectures, 0);
  std::string k = "X";
  ba_.PremCle(nf, data_, trouv, k);
  EXPECT_TRUE(trouv);
  EXPECT_EQ(k, "AB   ");
  EXPECT_EQ(appl_->lu, Pad("R3", 20));
  ba_.DernCle(nf, data_, trouv, k);
  EXPECT_EQ(appl_->lu, Pad("R1", 20));
  ba_.SuivCle(nf, data_, trouv, k);
  EXPECT_FALSE(trouv);
  EXPECT_EQ(k, "");
  // Stepping back from past the end gives the last entry again, AC.
  ba_.PreCle(nf, data_, trouv, k);
  EXPECT_EQ(k, "AC   ");
  k = "AB ";
  ba_.RGenCle(nf, k, data_, trouv, supr);
  EXPECT_TRUE(trouv);
  EXPECT_FALSE(supr);
  k = "AB1";
  // No key starts with AB1, so the search moves on to the next greater one: k becomes AC, its
  // record is read, and supr is set instead of trouv.
  ba_.RGenCle(nf, k, data_, trouv, supr);
  EXPECT_FALSE(trouv);
  EXPECT_TRUE(supr);
  EXPECT_EQ(k, "AC   ");
  EXPECT_EQ(appl_->lu, Pad("R1", 20));
  std::string lenr;
  ba_.ListeHomonymeCle(nf, "AB", lenr, false);
  EXPECT_EQ(lenr, "[3,7]");
  ba_.ListeHomonymeCleR(nf, "AB", lenr);
  EXPECT_EQ(lenr, "[\x08,\x0C]");
}

TEST_F(Interface, LastEntryNotGreater) {
  struct Case {
    std::vector<std::string> keys;
    std::string cle;
    std::string result;
    bool exist, infr;
  } cases[] = {
      {{"AA", "AB1", "AB2", "AC"}, "AB", "AB2  ", true, false},
      {{"AA", "AC"}, "AB", "AA   ", false, true},
      {{}, "AB", "AB", false, false},
      {{"AA", "AB"}, "\xFF", "AB   ", false, true},  // no successor of the same length
  };
  int n = 0;
  for (const auto& c : cases) {
    std::int16_t nf = Create(5, "S", "g" + std::to_string(n++));
    int r = 1;
    for (const auto& k : c.keys) ba_.InsS(nf, k, r++);
    std::string cle = c.cle;
    // Both flags start opposite to the expected result, so a call that left one untouched would
    // fail.
    bool exist = !c.exist, infr = !c.infr;
    // With AB both AB1 and AB2 match, and the last is kept. Failing a match, the nearest smaller
    // entry is given and infr is set; in an empty tree the key comes back as it was.
    ba_.RGenDCle(nf, cle, 0, exist, infr);
    EXPECT_EQ(cle, c.result) << n;
    EXPECT_EQ(exist, c.exist) << n;
    EXPECT_EQ(infr, c.infr) << n;
  }
}

// ---- The viewer's dump --------------------------------------------------------------------------

TEST_F(Deletion, DumpOfANewTreeAndOfOneLeaf) {
  std::int16_t nf = Create(15);
  std::string ldg, lnl, ldl, ln;
  ba_.LectBAGlob(nf, ldg, lnl, ldl);
  EXPECT_EQ(ldg, "[1024,15,3,P,48,0,0,0,0]");
  // Block 1 is the header, so the free blocks of a new tree start at 2. The first insertion into
  // the second tree takes block 2, and the chain then starts at 3.
  EXPECT_EQ(lnl, "[2]");
  EXPECT_EQ(ldl, "[]");
  ba_.LectNoeudsBA(nf, ln);
  EXPECT_EQ(ln, "[]");

  std::int16_t n2 = Create(15, "S", "leaf");
  ba_.InsS(n2, "A", 1);
  ba_.InsS(n2, "B", 2);
  // Parking the cursor here shows that the dump moves it: otherwise Prec would find B.
  ba_.Suiv(n2, k_, e_, st_);  // the cursor past the end
  ba_.LectBAGlob(n2, ldg, lnl, ldl);
  EXPECT_EQ(ldg, "[1024,15,3,S,48,1,2,1,2]");
  EXPECT_EQ(lnl, "[3]");
  ba_.LectNoeudsBA(n2, ln);
  EXPECT_EQ(ln, "[[Noeud 2 Nature U Nb Clés 2,| 0 | A 1 | 0 | B 2 | 0 |]]"_cp);
  ba_.Prec(n2, k_, e_, st_);  // LectBAGlob left the cursor on the first key
  EXPECT_EQ(st_, 51);
}

TEST_F(Deletion, DumpShowsControlCharactersAndFreeRecords) {
  std::int16_t nf = Create(15);
  // The space after the escape also ends it: B is a hexadecimal digit and would be read as part of
  // the code. The dump therefore shows two spaces, its own after the 1 and the key's.
  for (const char* k : {"A\x01 B", "C", "D", "E"}) ba_.Ins(nf, k, e_);
  ba_.Sup(nf, "D", 3);
  ba_.Sup(nf, "E", 4);
  std::string ldg, lnl, ldl, ln;
  ba_.LectBAGlob(nf, ldg, lnl, ldl);
  // The freed numbers 3 and 4 are kept in a block of their own, taken from the free chain, which
  // is why that chain now starts at 4.
  EXPECT_EQ(ldl, "[Noeud No 3 Nos Enregistrements :  3 4]");
  EXPECT_EQ(lnl, "[4]");
  ba_.LectNoeudsBA(nf, ln);
  EXPECT_EQ(ln, "[[Noeud 2 Nature U Nb Clés 2,| 0 | Aß1  B 1 | 0 | C 2 | 0 |]]"_cp);
}

TEST_F(Deletion, DumpLevelByLevel) {
  std::int16_t nf = Build(
      "lv", kLc4, 'S', 4, 2,
      {{2, 'F', {{"A", 1}, {"B", 2}}, {}}, {3, 'F', {{"D", 4}}, {}}, {4, 'R', {{"C", 3}}, {2, 3}}});
  std::string ldg, lnl, ldl, ln;
  ba_.LectBAGlob(nf, ldg, lnl, ldl);
  ba_.LectNoeudsBA(nf, ln);
  // The root comes first, then its children from left to right. In each node the child blocks
  // alternate with the keys and their records: C 3 stands between blocks 2 and 3, and leaves show
  // 0 for a child.
  EXPECT_EQ(ln,
            "[[Noeud 4 Nature R Nb Clés 1,| 2 | C 3 | 3 |],"
            "[Noeud 2 Nature F Nb Clés 2,| 0 | A 1 | 0 | B 2 | 0 |],"
            "[Noeud 3 Nature F Nb Clés 1,| 0 | D 4 | 0 |]]"_cp);
}

}  // namespace
}  // namespace ky::testing
