// The ".Dab" format byte for byte: header, nodes, free blocks, order of a tree, and the
// dispatcher's errors on the tree table.
#include "platform/base/cp1252.h"
#include "shared/numtext/KyNbCh.h"
#include "support/temp_tree.h"
#include "tree_fixture.h"

namespace ky::testing {
namespace {

// Each test drives a tree through the fixture's ba_ object, then reads the index file back with
// ReadFile or Block, so what is compared is the stored bytes rather than the engine's memory. Hex
// turns those bytes into spaced pairs that a failure message can show. Refused calls run through
// Road, which hands back the message text; the tests then look at the reconstruction mark in kd_
// or at the files. A test that expects the mark to stay unset must reset it first, since an
// earlier refusal may have set it.
std::string Hex(const std::string& s) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (!out.empty()) out += ' ';
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

using Format = TreeTest;

TEST_F(Format, WorkedExampleTwoKeysThreeBlocks) {
  std::int16_t nf = Create(4);
  std::int32_t e = 0;
  ba_.Ins(nf, "AB", e);
  EXPECT_EQ(e, 1);
  ba_.Ins(nf, "CD", e);
  EXPECT_EQ(e, 2);
  std::string f = ReadFile(Path("t"));
  ASSERT_EQ(f.size(), 3u * 1024);
  // The header's used part is 37 bytes; 37 + 987 = 1024, so the next check covers the rest of the
  // block.
  EXPECT_EQ(Hex(f.substr(0, 37)),
            "00 00 00 8B 00 00 00 83 03 00 50 00 00 4C 87 01 00 00 00 00 82 00 00 00 81 00 00 00 "
            "82 00 00 40 82 00 00 00 00");
  EXPECT_EQ(f.substr(37, 987), std::string(987, '\0'));
  std::string b2 = f.substr(1024, 1024);
  // A slot takes key length + 6 bytes: the padded key, three bytes of record number and three
  // more. The first key starts at byte 3, so with key length 4 the second starts at 3 + 10 = 13
  // and two keys end at 23.
  EXPECT_EQ(Hex(b2.substr(0, 23)),
            "00 00 00 41 42 20 20 00 00 01 00 00 00 43 44 20 20 00 00 02 00 00 00");
  EXPECT_EQ(b2.substr(23, 990), std::string(990, '\0'));
  // The tail follows the last possible slot: 101 slots give 3 + 101 * 10 = 1013. Its 7 bytes end
  // at 1020, and spaces fill the block.
  EXPECT_EQ(Hex(b2.substr(1013, 7)), "00 00 00 55 00 00 02");
  EXPECT_EQ(b2.substr(1020), "    ");
  EXPECT_EQ(f.substr(2048), std::string(1024, '\0'));
  Check(nf);
}

TEST_F(Format, NewTreeIsHeaderAndOneNulBlock) {
  std::int16_t nf = Create(15);
  std::string f = ReadFile(Path("t"));
  ASSERT_EQ(f.size(), 2048u);
  EXPECT_EQ(Hex(f.substr(0, 37)),
            "00 00 00 8B 00 00 70 84 03 00 50 00 00 40 86 00 00 00 00 00 00 00 00 00 00 00 00 00 "
            "00 00 00 00 82 00 00 00 00");
  EXPECT_EQ(f.substr(37), std::string(2048 - 37, '\0'));
  Check(nf);
}

TEST_F(Format, OrderFromKeyLength) {
  // The expected orders are even and fit (1024 - 10) / (lc + 6) + 1 rounded down to even: for 30,
  // 1014 / 36 = 28, plus 1 is 29, hence 28. At 332 three slots of 338 bytes just fit; at 333 they
  // do not, and the order falls to 2.
  struct Case {
    int lc, m;
  } cases[] = {{1, 144}, {10, 64},  {15, 48}, {20, 40}, {30, 28},
               {50, 18}, {100, 10}, {200, 4}, {332, 4}, {333, 2}};
  for (const auto& c : cases) EXPECT_EQ(treebase::OrdreArbre(c.lc), c.m) << c.lc;
  std::int16_t nf = Create(332);
  EXPECT_EQ(treebase::Moteur::Instance().Etat(nf).h.ordre, 4);
  // The node fills at most the block: with key length 20 exactly.
  treebase::Geometrie g;
  g.Fixe(20, 40);
  // Here l is where the tail starts: 3 + 39 * 26 = 1017, and the 7 bytes of the tail end the block
  // exactly.
  EXPECT_EQ(g.l + 7, 1024);
}

TEST_F(Format, HeaderNumbersPackAsMks) {
  // The header's own packer gives, for every whole number it takes, the bytes of MKS: every
  // power of two and its neighbours, the largest number, and a fixed sample in between.
  std::vector<std::uint32_t> values = {0, 1, 2, 3, 1024, 16777215};
  for (int e = 0; e < 24; ++e) {
    const std::uint32_t p = std::uint32_t{1} << e;
    values.insert(values.end(), {p - 1, p, p + 1});
  }
  std::uint32_t x = 12345;
  for (int i = 0; i < 2000; ++i) {
    x = x * 1103515245u + 12345u;
    // The mask keeps 24 bits, so a value never passes 16777215 and the cast to float below is
    // exact.
    values.push_back((x >> 4) & 0xFFFFFF);
  }
  for (std::uint32_t v : values) {
    // The filler is not zero, so a zero byte the packer forgot to write would show.
    std::string ours(4, '?');
    treebase::PackEntierS(v, ours.data());
    EXPECT_EQ(Hex(ours), Hex(KyNbCh::MKS(static_cast<float>(v)))) << v;
  }
}

TEST_F(Format, KeyTooLongIsTreeError14) {
  EXPECT_EQ(Road([&] { Create(333); }), "Erreur Sur le B-Arbre No :@ 14@");
  EXPECT_EQ(road_->notice, "Vous Allez Devoir Reconstruire");
  EXPECT_EQ(kd_.MarqueRecons(), "O");
}

TEST_F(Format, EqualUserKeysSortByRecordNumber) {
  std::int16_t nf = Create(5, "S");
  ba_.InsS(nf, "AB", 9);
  ba_.InsS(nf, "AB", 4);
  std::string b2 = Block("t", 2);
  // The record number is stored high byte first right after the key, so comparing bytes also
  // orders equal keys by number: 4 comes before 9 though inserted later.
  EXPECT_EQ(Hex(b2.substr(3, 8)), "41 42 20 20 20 00 00 04");
  EXPECT_EQ(Hex(b2.substr(14, 8)), "41 42 20 20 20 00 00 09");
  // Only the pair of key and record number must be unique; the same pair again is refused.
  EXPECT_EQ(Road([&] { ba_.InsS(nf, "AB", 9); }), "Erreur Sur le B-Arbre No :@ 1@");
}

TEST_F(Format, RecordNumbersOfThreeCharacters) {
  std::int16_t nf = Create(5, "S");
  ba_.InsS(nf, "A", 16777215);
  EXPECT_EQ(Hex(Block("t", 2).substr(8, 3)), "FF FF FF");
  // 16777216 is 2^24, one more than three bytes can hold.
  EXPECT_EQ(Road([&] { ba_.InsS(nf, "B", 16777216); }), "Erreur Sur le B-Arbre No :@ 7@");
  std::int16_t nf2 = Create(5, "S", "u");
  EXPECT_EQ(Road([&] { ba_.InsS(nf2, "B", -1); }), "Erreur Sur le B-Arbre No :@ 6@");
}

TEST_F(Format, DispatcherErrors) {
  std::int16_t nf = Create(10);
  std::string c;
  std::int32_t e = 0;
  std::int16_t st = 0;
  EXPECT_EQ(Road([&] { ba_.BA("X", nf, c, e, 0, "", "", st); }), "Erreur Sur le B-Arbre No :@ 15@");
  const std::int16_t never = 399;  // a tree number no test opens
  EXPECT_EQ(Road([&] { ba_.BA("S", never, c, e, 0, "", "", st); }),
            "Erreur Sur le B-Arbre No :@ 36@");
  // Outside the table: refused before anything is read or written, the indexes are sound.
  kd_.MarqueRecons() = "N";
  std::string before = ReadFile(Path("t"));
  // The number's sign place shows in the text: a space before 401, a minus for -1.
  EXPECT_EQ(Road([&] { ba_.BA("C", 401, c, e, 10, "P", Path("t"), st); }),
            "Numéro d'Arbre Hors Limites :@ 401@#~ Dans ~@BA@."_cp);
  EXPECT_EQ(Road([&] { ba_.BA("S", -1, c, e, 0, "", "", st); }),
            "Numéro d'Arbre Hors Limites :@-1@#~ Dans ~@BA@."_cp);
  EXPECT_EQ(kd_.MarqueRecons(), "N");
  EXPECT_EQ(ReadFile(Path("t")), before);
}

TEST_F(Format, ArgumentAnomalies) {
  std::string c = "A";
  std::int32_t e = 0;
  std::int16_t st = 0;
  struct Case {
    int n;
    // The lambdas hold c, e and st by reference, so these must live until the loop has run.
    std::function<void()> call;
  } cases[] = {
      {1, [&] { ba_.Cre(1, 10, "X", Path("x")); }},
      {1, [&] { ba_.Cre(0, 10, "P", Path("x")); }},
      {1, [&] { ba_.Cre(1, 0, "P", Path("x")); }},
      {1, [&] { ba_.Cre(1, 10, "P", ""); }},
      {2, [&] { ba_.OuvT(0, Path("x")); }},
      {2, [&] { ba_.OuvT(1, ""); }},
      {3, [&] { ba_.Ins(0, "A", e); }},
      {3, [&] { ba_.Ins(1, "", e); }},
      {4, [&] { ba_.Lect(0, "A", e, st); }},
      {5, [&] { ba_.RGen(0, c, e, st); }},
      {6, [&] { ba_.Sup(1, "", 1); }},
      {7, [&] { ba_.Prem(0, c, e, st); }},
      {8, [&] { ba_.Dern(0, c, e, st); }},
      {9, [&] { ba_.Suiv(0, c, e, st); }},
      {10, [&] { ba_.Prec(0, c, e, st); }},
  };
  for (const auto& k : cases) {
    // The expected text comes from KyAno itself, so this checks which anomaly is raised, not its
    // wording.
    EXPECT_EQ(Road(k.call), KyAno::TexteAno(static_cast<std::int16_t>(k.n))) << k.n;
  }
}

TEST_F(Format, BArbreComposesThePathAndKeepsAnExistingFile) {
  kd_.Cp() = "01";
  kd_.DirFich() = dir_;
  std::filesystem::create_directory(dir_ + "/01");
  std::string pref;
  std::int16_t nf = 0;
  ba_.B_Arbre(true, "Adrpc", 15, "P", nf, pref, false);
  // The number comes from B_Arbre and not from Create, so it is added to the fixture's list by
  // hand.
  opened_.push_back(nf);
  EXPECT_EQ(pref, "01");
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/01/01Adrpc.Dab"));
  std::int32_t e = 0;
  ba_.Ins(nf, "X", e);
  // A second program start with another key length: the file keeps its own.
  ba_.B_Arbre(true, "Adrpc", 30, "S", nf, pref, false);
  // Key length 30 and nature "S" were asked for, yet the values stored at creation win.
  EXPECT_EQ(treebase::Moteur::Instance().Etat(nf).h.lc, 15);
  EXPECT_EQ(treebase::Moteur::Instance().Etat(nf).h.nature, 'P');
  std::string k;
  std::int16_t st = 0;
  ba_.Prec(nf, k, e, st);
  EXPECT_EQ(st, 51);  // opened: before the first key
  ba_.Suiv(nf, k, e, st);
  EXPECT_EQ(k, Pad("X", 15));
}

TEST_F(Format, BArbreRefusesACompanyPrefixThatNamesAnotherFolder) {
  kd_.DirFich() = dir_ + "/data";
  std::filesystem::create_directory(dir_ + "/data");
  for (const char* p : {"..", "../x", "a/b", "a\\b"}) {
    std::string pref = p;
    std::int16_t nf = 0;
    EXPECT_THROW(ba_.B_Arbre(true, "Adrpc", 15, "P", nf, pref, false), KyError) << p;
  }
  // With both the prefix and the company code empty there is no folder to name, which is refused
  // too.
  kd_.Cp().clear();
  std::string pref;
  std::int16_t nf = 0;
  EXPECT_THROW(ba_.B_Arbre(true, "Adrpc", 15, "P", nf, pref, false), KyError);
  // No refused call may leave a file or folder behind, even beside the data folder, where "../x"
  // would lead.
  EXPECT_EQ(testing::TreeOf(dir_), (testing::Tree{{"data", "<dir>"}}));
}

TEST_F(Format, EmptyingTheTree) {
  std::int16_t nf = Create(10);
  std::int32_t e = 0;
  for (const char* k : {"A", "B", "C"}) ba_.Ins(nf, k, e);
  ba_.Tuer(nf);
  std::string k;
  std::int16_t st = 0;
  ba_.Suiv(nf, k, e, st);
  EXPECT_EQ(st, 51);
  ba_.Prem(nf, k, e, st);
  EXPECT_EQ(st, 51);
  std::string h = Block("t", 1);
  // Bytes 15 to 36 are the header's changing part; they must equal those of a newly created tree.
  EXPECT_EQ(Hex(h.substr(15, 22)),
            "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 82 00 00 00 00");
  EXPECT_EQ(Block("t", 2), std::string(1024, '\0'));
  ba_.Ins(nf, "Z", e);
  // Numbering starts again at 1, though three numbers were given before the tree was emptied.
  EXPECT_EQ(e, 1);
  Check(nf);
}

}  // namespace
}  // namespace ky::testing
