// Allocation of record numbers and blocks inside the file, and damaged or foreign files: every
// fault gives a clear anomaly with the rebuild notice, never a wild read or an endless loop.
#include <random>

#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "tree_fixture.h"

namespace ky::testing {
namespace {

using Alloc = TreeTest;

TEST_F(Alloc, FreedNumbersComeBackLastFreedFirst) {
  std::int16_t nf = Create(10);
  std::int32_t e = 0;
  for (const char* k : {"A", "B", "C"}) ba_.Ins(nf, k, e);
  ba_.Sup(nf, "B", 2);
  Check(nf);
  ba_.Ins(nf, "D", e);
  EXPECT_EQ(e, 2);
  ba_.Ins(nf, "E", e);
  EXPECT_EQ(e, 4);
  for (const char* k : {"F", "G", "H"}) ba_.Ins(nf, k, e);  // 5, 6, 7
  ba_.Sup(nf, "F", 5);
  ba_.Sup(nf, "H", 7);
  Check(nf);
  ba_.Ins(nf, "X", e);
  EXPECT_EQ(e, 7);
  ba_.Ins(nf, "Y", e);
  EXPECT_EQ(e, 5);
  Check(nf);
}

TEST_F(Alloc, FreeRecordBlocksChainAndEmpty) {
  std::int16_t nf = Create(15);
  const int cap = 330;  // numbers in one free-record block of key length 15
  std::int32_t e = 0;
  for (int i = 1; i <= cap + 5; ++i) ba_.Ins(nf, "K" + std::to_string(1000 + i), e);
  const auto& s = treebase::Moteur::Instance().Etat(nf);
  for (int i = 1; i <= cap; ++i) ba_.Sup(nf, "K" + std::to_string(1000 + i), i);
  Check(nf);
  std::int32_t first = s.h.tete_enr;
  ba_.Sup(nf, "K" + std::to_string(1000 + cap + 1), cap + 1);
  Check(nf);
  std::int32_t second = s.h.tete_enr;
  EXPECT_NE(first, second);
  std::string ldg, lnl, ldl;
  ba_.LectBAGlob(nf, ldg, lnl, ldl);
  std::string expected =
      "Noeud No " + std::to_string(second) + " Nos Enregistrements :  " + std::to_string(cap + 1);
  EXPECT_EQ(ldl.substr(0, expected.size() + 2), "[" + expected + ",");
  // Taking the last number of the head block gives the block back to the free-node chain.
  ba_.Ins(nf, "NEW", e);
  EXPECT_EQ(e, cap + 1);
  EXPECT_EQ(s.h.tete_enr, first);
  EXPECT_EQ(s.h.tete_noeuds, second);
  Check(nf);
  ba_.Ins(nf, "NEW2", e);
  EXPECT_EQ(e, cap);
  Check(nf);
}

TEST_F(Alloc, FreedNodesAreReused) {
  std::int16_t nf = Create(200, "S");
  for (int i = 1; i <= 40; ++i) ba_.InsS(nf, "K" + std::to_string(100 + i), i);
  for (int i = 1; i <= 30; ++i) ba_.SupS(nf, "K" + std::to_string(100 + i), i);
  Check(nf);
  std::string ldg, freed, ldl;
  ba_.LectBAGlob(nf, ldg, freed, ldl);
  BracketListService lists;
  ASSERT_GT(lists.NbListe(freed), 2);  // freed nodes, then the never-used end
  for (int i = 1; i <= 30; ++i) ba_.InsS(nf, "K" + std::to_string(100 + i), i);
  Check(nf);
  std::string after;
  ba_.LectBAGlob(nf, ldg, after, ldl);
  EXPECT_EQ(lists.NbListe(after), 1) << freed << " then " << after;  // all reused
}

class Damage : public TreeTest {
 protected:
  // Root [D] at block 4 over leaves [A B C] (block 2) and [E] (block 3); key length 15.
  std::int16_t Small() {
    return Build("d", 15, 'S', 4, 2,
                 {{2, 'F', {{"A", 1}, {"B", 2}, {"C", 3}}, {}},
                  {3, 'F', {{"E", 5}}, {}},
                  {4, 'R', {{"D", 4}}, {2, 3}}});
  }
  treebase::Geometrie G() {
    treebase::Geometrie g;
    g.Fixe(15, 48);
    return g;
  }
  std::string N3(std::uint32_t x) {
    std::string s(3, '\0');
    treebase::Ecrit3(s.data(), x);
    return s;
  }
  void Expect(const std::string& message, const std::string& what) {
    EXPECT_NE(message.find("Index Endommagé :@"_cp), std::string::npos) << message;
    EXPECT_NE(message.find(what), std::string::npos) << message;
    EXPECT_EQ(kd_.MarqueRecons(), "O");
    EXPECT_EQ(road_->notice, "Vous Allez Devoir Reconstruire");
    kd_.MarqueRecons() = "N";
  }
  std::int32_t e_ = 0;
  std::int16_t st_ = 0;
};

TEST_F(Damage, ForeignOrDamagedHeaders) {
  struct Case {
    size_t offset;
    std::string bytes;
    std::string what;
  } cases[] = {
      {0, std::string(37, 'x'), "en-tête"},
      {10, "Q", "nature du fichier"},
      {11, std::string("\x00\x00\x48\x87", 4), "ordre"},                 // 100, not 48
      {4, std::string("\x00\x00\x00\x00", 4), "longueur de clé"},        // key length 0
      {25, std::string("\x00\x00\x10\x85", 4), "bloc hors du fichier"},  // root 18
      {15, std::string("\x05\x00", 2), "compteurs"},                     // 5 levels for 3 nodes
  };
  for (const auto& c : cases) {
    Small();
    Patch(Path("d"), c.offset, c.bytes);
    std::string m = Road([&] { ba_.OuvT(opened_.back(), Path("d")); });
    Expect(m, Utf8ToCp1252(c.what));
  }
  // A file shorter than two blocks.
  WriteFile(Path("short"), std::string(100, '\0'));
  Expect(Road([&] { Open("short"); }), "fichier trop court");
}

TEST_F(Damage, DamagedNodes) {
  treebase::Geometrie g = G();
  struct Case {
    size_t offset;
    std::string bytes;
    std::string what;
    std::string key;
  } cases[] = {
      {3 * 1024 + static_cast<size_t>(g.Ptr(1)), N3(9), "pointeur hors du fichier", "E"},
      {3 * 1024 + static_cast<size_t>(g.Ptr(0)), N3(4), "pointeur hors du fichier", "A"},
      {1024 + static_cast<size_t>(g.l + 4), N3(200), "nombre de clés", "A"},
      {1024 + static_cast<size_t>(g.l + 4), N3(0), "nombre de clés", "A"},
      {2 * 1024 + static_cast<size_t>(g.l + 3), "R", "niveau du noeud", "E"},
      {2 * 1024 + static_cast<size_t>(g.l + 3), "?", "nature de noeud", "E"},
  };
  for (const auto& c : cases) {
    std::int16_t nf = Small();
    Patch(Path("d"), c.offset, c.bytes);
    std::string m = Road([&] { ba_.Lect(nf, c.key, e_, st_); });
    Expect(m, Utf8ToCp1252(c.what));
  }
}

TEST_F(Damage, NodesCheckedInAnUpdateAreCheckedAgainOnceTheFilesMayHaveChanged) {
  // Inside an update a node checked once is not checked again at each read. A leaf spoilt
  // behind the engine's back is still found once the update has ended, or once its file has
  // been closed and opened again during the update.
  treebase::Geometrie g = G();
  const std::string spoilt = "Z";  // leaf [A B C] (block 2) becomes [Z B C]
  for (bool reopen : {false, true}) {
    std::int16_t nf = Small();
    RecordFileService::BeginWriteBack();
    ba_.Lect(nf, "A", e_, st_);  // root and leaf 2 checked
    ASSERT_EQ(st_, 0);
    ba_.Lect(nf, "E", e_, st_);  // the engine's last block is now leaf 3
    Patch(Path("d"), 1024 + static_cast<size_t>(g.Cle(1)), spoilt);
    if (reopen) {
      fic_.FermeFichier(nf);
      fic_.RouvreFichier(nf);
    } else {
      RecordFileService::EndWriteBack();
    }
    std::string m = Road([&] { ba_.Lect(nf, "B", e_, st_); });
    if (RecordFileService::WriteBackActive()) RecordFileService::EndWriteBack();
    Expect(m, Utf8ToCp1252("clés hors d'ordre"));
  }
}

TEST_F(Damage, NodesCheckedUnderACacheAreCheckedAgainOnceReadAgainFromTheDisk) {
  // With a block cache kept outside updates, a node checked once keeps its mark with the
  // cache's copy, and a walk goes along a checked leaf without reading it again. Once the
  // file has been closed and opened again, a leaf spoilt on the disk meanwhile is read anew
  // and checked again: by a search, and by a walk that had already been along that leaf.
  treebase::Geometrie g = G();
  const std::string spoilt = "Z";  // leaf [A B C] (block 2) becomes [Z B C]
  RecordFileService::SetBlockCache(64);
  for (bool walk : {false, true}) {
    std::int16_t nf = Small();
    std::string k;
    ba_.Prem(nf, k, e_, st_);  // root and leaf 2 checked, the cursor on A
    ASSERT_EQ(st_, 0);
    ba_.Suiv(nf, k, e_, st_);
    ASSERT_EQ(k.substr(0, 1), "B");
    Patch(Path("d"), 1024 + static_cast<size_t>(g.Cle(1)), spoilt);
    fic_.FermeFichier(nf);
    fic_.RouvreFichier(nf);
    std::string m = Road([&] {
      if (walk) {
        ba_.Suiv(nf, k, e_, st_);  // from B, the leaf as the disk now holds it
      } else {
        ba_.Lect(nf, "B", e_, st_);
      }
    });
    Expect(m, Utf8ToCp1252("clés hors d'ordre"));
    fic_.FermeFichier(nf);  // the next tree is written anew under the same name
  }
  RecordFileService::SetBlockCache(0);
}

TEST_F(Damage, CyclesEndWithAnAnomaly) {
  // Two inner levels whose pointers lead back up: the descent is bounded by the levels. (A node
  // naming one child twice is refused as soon as it is read: these pointers are all distinct.)
  std::int16_t nf =
      Build("c", 15, 'S', 4, 3,
            {{2, 'N', {{"B", 2}}, {4, 3}}, {3, 'F', {{"A", 1}}, {}}, {4, 'R', {{"D", 4}}, {2, 3}}});
  Expect(Road([&] { ba_.Lect(nf, "A", e_, st_); }), "niveau du noeud");
  // A free-node chain whose head is a live node: nothing is overwritten.
  nf = Small();
  Patch(Path("d"), 29, std::string("\x00\x00\x00\x82", 4));  // free-node head = block 2
  Expect(Road([&] { ba_.OuvT(nf, Path("d")); }), Utf8ToCp1252("chaîne des blocs libres"));
}

TEST_F(Damage, LiveNodeOnTheFreeChainIsNeverTaken) {
  std::int16_t nf = Small();
  // The chain's end block (5) made to link to the root, after the open checks: the first split
  // takes block 5, the next one would take the root.
  Patch(Path("d"), 4 * 1024 + static_cast<size_t>(G().l), N3(4));
  ba_.OuvT(nf, Path("d"));  // as at the next program start
  bool refused = false;
  for (int i = 0; i < 300 && !refused; ++i) {
    std::string before = ReadFile(Path("d"));
    std::string m;
    try {
      ba_.InsS(nf, "K" + std::to_string(1000 + i), 10 + i);
      continue;
    } catch (const RoadEnd&) {
      m = road_->message;
    }
    refused = true;
    Expect(m, Utf8ToCp1252("chaîne des blocs libres"));
    EXPECT_EQ(ReadFile(Path("d")), before);  // nothing written by the refused insertion
  }
  EXPECT_TRUE(refused);
}

TEST_F(Damage, RandomlyDamagedFilesGiveTheRoadOrWorkNeverAWildRead) {
  // A secondary tree of 300 keys, some deleted; then copies of its file with a few bytes
  // changed at random (often in the header), each opened, walked both ways, searched, added
  // to and deleted from. Under the sanitizers a read outside a block fails the run, and the
  // bounded walks show that no step loops on a damaged chain.
  std::int16_t nf = Create(12, "S", "f");
  for (int i = 0; i < 300; ++i) ba_.InsS(nf, "K" + std::to_string((i * 7919) % 1000), i + 1);
  for (int i = 0; i < 100; i += 3) ba_.SupS(nf, "K" + std::to_string((i * 7919) % 1000), i + 1);
  const std::string good = ReadFile(Path("f"));
  std::mt19937 rng(99);
  for (int it = 0; it < 300; ++it) {
    std::string bad = good;
    const int changes = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < changes; ++k) {
      const size_t pos = rng() % (rng() % 3 == 0 ? 1024 : bad.size());
      bad[pos] = static_cast<char>(rng() % 4 == 0 ? bad[pos] ^ (1 << (rng() % 8)) : rng());
    }
    WriteFile(Path("g"), bad);
    std::int16_t g = 0;
    fic_.DeclFichBA("g.Dab", g, Path("g"));
    kd_.MarqueRecons() = "N";
    try {
      ba_.OuvT(g, Path("g"));
      std::string c;
      std::int32_t e = 0;
      std::int16_t st = 0;
      ba_.Prem(g, c, e, st);
      for (int n = 0; n < 1000 && st == 0; ++n) ba_.Suiv(g, c, e, st);
      ba_.Dern(g, c, e, st);
      for (int n = 0; n < 1000 && st == 0; ++n) ba_.Prec(g, c, e, st);
      ba_.Lect(g, "K500", e, st);
      c = "K1";
      ba_.RGen(g, c, e, st);
      for (int n = 0; n < 40; ++n) ba_.InsS(g, "N" + std::to_string(n), 5000 + n);
      for (int n = 100; n < 140; ++n) ba_.SupS(g, "K" + std::to_string((n * 7919) % 1000), n + 1);
    } catch (const RoadEnd&) {
      const bool clear = road_->message.starts_with("Index Endommagé :@"_cp) ||
                         road_->message.starts_with("Erreur Sur le B-Arbre No :@");
      EXPECT_TRUE(clear) << it << ": " << road_->message;
      EXPECT_EQ(kd_.MarqueRecons(), "O") << it;
    }
    fic_.CloDonnee(g);
  }
}

}  // namespace
}  // namespace ky::testing
