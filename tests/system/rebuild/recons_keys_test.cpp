// Key descriptions resolved on field lines, the keys of records, and the ledger's and the
// register's key descriptions written from their layout tables giving exactly the keys each
// application composes.
#include <gtest/gtest.h>

#include <random>

#include "assets/core/ImmoData.h"
#include "ledger/core/CgData.h"
#include "platform/base/cp1252.h"
#include "system/dict/Dictionnaire.h"
#include "system/rebuild/Reconstruction.h"

namespace ky {
namespace {

DictLigne L(const char* var, char type, int width) {
  DictLigne l;
  l.nom = var;
  l.variable = var;
  l.type = type;
  l.total = width;
  l.longueur = width;
  return l;
}

// CODE 6 at 1, FL 1 at 7, NOM 30 at 8, DATE 3 at 38, LST (list) 20 at 41, LST2 12 at 61.
const std::vector<DictLigne> kLines = {L("CODE", 'A', 6), L("FL", 'B', 1),   L("NOM", 'A', 30),
                                       L("DATE", 'D', 3), L("LST", 'L', 20), L("LST2", 'L', 12)};

std::string Pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

std::string Record() {
  return Pad("AB1234", 6) + "O" + Pad("DUPONT", 30) + "xyz" + Pad("[a,b]", 20) + Pad("[x,y]", 12);
}

TEST(ReconsKeys, DescriptionsAreResolvedOrRefusedWithTheirMessage) {
  const struct {
    const char* lcle;
    bool primary;
    const char* message;  // "" when sound
  } cases[] = {
      {"[[NOM,_,_]]", true, ""},
      {"[[CODE,1,2],[NOM,_,_]]", true, ""},
      {"[[NOM,0,5]]", false, "NOM-0 Erreur"},
      {"[[NOM,5,3]]", false, "NOM-3 Erreur"},
      {"[[NOM,1,X]]", false, "NOM-X Erreur"},
      {"[[NOM,1,31]]", false, "NOM-31 Erreur"},  // beyond the field's stored width
      {"[[NOMX,_,_]]", false, "NOMX Inconnue"},
      {"[[NOM,_,_],CODE,[DATE,_,_]]", false, "Faux Avant [[DATE,_,_]]"},
      {"[[CODE,_,_],[LST,_,_]]", true, "Liste LST Interdite dans la Clé d'un B-Arbre Primaire"},
      {"[[CODE,_,_],[LST,_,_]]", false, ""},
      {"[[NOM,_,_]", false, "Liste des Clés Mal Formée : [[NOM,_,_]"},
  };
  for (const auto& c : cases) {
    std::vector<ElementCle> e;
    EXPECT_EQ(DecritCle(c.lcle, kLines, c.primary, e), Utf8ToCp1252(c.message)) << c.lcle;
  }
}

TEST(ReconsKeys, KeysOfARecord) {
  const struct {
    const char* lcle;
    std::vector<std::string> keys;
  } cases[] = {
      // A whole field at position 8: characters 8 to 37 of the record.
      {"[[NOM,_,_]]", {Pad("DUPONT", 30)}},
      {"[[CODE,1,2],[NOM,_,_]]", {"AB" + Pad("DUPONT", 30)}},
      {"[[CODE,3,6],[DATE,_,_]]", {"1234xyz"}},
      // A plain field then a list field: one key per list element, padded to Pf.
      {"[[FL,_,_],[LST,_,3]]", {"Oa  ", "Ob  "}},
      // Two lists: the later list varies slowest.
      {"[[LST,_,1],[LST2,_,1]]", {"ax", "bx", "ay", "by"}},
  };
  for (const auto& c : cases) {
    std::vector<ElementCle> e;
    ASSERT_EQ(DecritCle(c.lcle, kLines, false, e), "") << c.lcle;
    std::vector<std::string> keys;
    ClesEnregistrement(Record(), e, keys);
    EXPECT_EQ(keys, c.keys) << c.lcle;
  }
  std::vector<ElementCle> e;
  ASSERT_EQ(DecritCle("[[FL,_,_],[LST,_,3]]", kLines, false, e), "");
  const struct {
    const char* list;
    std::vector<std::string> keys;
    int cut;
  } lists[] = {{"", {}, 0},                 // an empty field counts as []
               {"[]", {}, 0},               // no key at all
               {"[a,a]", {"Oa  "}, 0},      // a key is given once per record
               {"[abcdef]", {"Oabc"}, 1}};  // an element longer than Pf is cut
  for (const auto& l : lists) {
    std::string rec = Record();
    rec.replace(40, 20, Pad(l.list, 20));
    std::vector<std::string> keys;
    int cut = 0;
    ClesEnregistrement(rec, e, keys, &cut);
    EXPECT_EQ(keys, l.keys) << l.list;
    EXPECT_EQ(cut, l.cut) << l.list;
  }
}

// Every index of the ledger described in the dictionary gives, on any record, the keys the
// ledger itself composes (the piece-number index: its first piece number).
TEST(ReconsKeys, TheLedgersDescriptionsComposeTheLedgersKeys) {
  const DictAppli& cg = DictionnaireCg();
  std::mt19937 gen(41);
  std::uniform_int_distribution<int> byte(0, 255);
  for (const CgIndexDesc& ix : CgIndexes()) {
    const CgFileDesc& f = CgDesc(ix.file);
    std::string upper(ix.name);
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const DictFichier* df = nullptr;
    for (const DictFichier& x : cg.fichiers) {
      std::string n(f.name);
      for (char& ch : n) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (x.nom == n) df = &x;
    }
    ASSERT_NE(df, nullptr) << f.name;
    EXPECT_LE(df->nom.size(), 6u);
    int pos = 1;
    for (std::size_t i = 0; i < df->lignes.size(); ++i) {
      EXPECT_LE(df->lignes[i].variable.size(), 20u);
      EXPECT_EQ(pos, f.fields[i].pos) << f.name << " " << df->lignes[i].variable;
      pos += df->lignes[i].longueur;
    }
    const DictArbre* a = nullptr;
    for (const DictArbre& x : df->arbres) {
      if (x.nom == upper) a = &x;
    }
    ASSERT_NE(a, nullptr) << ix.name;
    EXPECT_LE(a->lcle.size(), 100u) << a->lcle;
    EXPECT_EQ(a->longCle, ix.keyLength);
    EXPECT_EQ(a->nature, ix.primary ? 'P' : 'S');
    std::vector<ElementCle> e;
    ASSERT_EQ(DecritCle(a->lcle, df->lignes, a->nature == 'P', e), "") << a->lcle;
    for (int round = 0; round < 20; ++round) {
      std::string rec(static_cast<std::size_t>(f.length), ' ');
      for (char& ch : rec) ch = static_cast<char>(byte(gen));
      std::vector<std::string> keys;
      ClesEnregistrement(rec, e, keys);
      const std::vector<std::string> want = CgData::Keys(ix.id, rec);
      if (ix.byPieceNumber) {
        ASSERT_FALSE(keys.empty());
        if (!want.empty()) {
          const layout::Place piece = ix.ComposedPlace();
          EXPECT_EQ(piece.Of(keys[0]), piece.Of(want[0]));
        }
      } else {
        EXPECT_EQ(keys, want) << ix.name;
      }
    }
  }
}

// Every index of the register described in the dictionary gives, on any record, the keys the
// register composes, its analytic index included: one key per code of an asset's code list.
TEST(ReconsKeys, TheRegistersDescriptionsComposeTheRegistersKeys) {
  const DictAppli& immo = DictionnaireImmo();
  ASSERT_EQ(immo.fichiers.size(), ImmoFiles().size());
  std::mt19937 gen(86);
  std::uniform_int_distribution<int> byte(0, 255);
  const char* lists[] = {"[AB,?]", "[AB,CDE,F]", "", "[]", "[AB,AB]", "[ABCDEFGH,X]", "[AB ,CD]"};
  for (const ImmoIndexDesc& ix : ImmoIndexes()) {
    const ImmoFileDesc& f = ImmoDesc(ix.file);
    std::string name(f.name), tree(ix.name);
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (char& ch : tree) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const DictFichier* df = nullptr;
    for (const DictFichier& x : immo.fichiers) {
      if (x.nom == name) df = &x;
    }
    ASSERT_NE(df, nullptr) << name;
    EXPECT_EQ(df->longEnr, f.length);
    const DictArbre* a = nullptr;
    for (const DictArbre& x : df->arbres) {
      if (x.nom == tree) a = &x;
    }
    ASSERT_NE(a, nullptr) << tree;
    EXPECT_EQ(a->longCle, ix.keyLength);
    EXPECT_EQ(a->nature, ix.primary ? 'P' : 'S');
    std::vector<ElementCle> e;
    ASSERT_EQ(DecritCle(a->lcle, df->lignes, a->nature == 'P', e), "") << a->lcle;
    for (int round = 0; round < 20; ++round) {
      std::string rec(static_cast<std::size_t>(f.used), ' ');
      for (char& ch : rec) ch = static_cast<char>(byte(gen));
      if (ix.file == ImmoFile::Immo) {
        rec.replace(ImmoPlace::LCANA.at(), ImmoPlace::LCANA.size(),
                    Pad(lists[round % std::size(lists)], 40));
      }
      std::vector<std::string> keys;
      ClesEnregistrement(rec, e, keys);
      EXPECT_EQ(keys, ImmoData::Keys(ix.id, rec)) << ix.name << " " << a->lcle;
    }
  }
  EXPECT_EQ(immo.fichiers[1].arbres[1].lcle, "[[LCANA,1,6],[DATACQ,_,_]]");
}

}  // namespace
}  // namespace ky
