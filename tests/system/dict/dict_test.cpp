// The file dictionary: record codecs, its declaration on an empty system directory, the
// ledger's description written from the ledger's layout table, the system class's members and
// the field-line table.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/base/cp1252.h"
#include "platform/chains/ChainService.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "system/dict/Dictionnaire.h"
#include "system/kys/KyS.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

class DictTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::NewCompanyDir("ky_dict").string();
    kys_ = std::make_shared<KyS>();
  }
  void TearDown() override {
    RecordFileService().FermeTout();
    ChainService::Oublie();
    fs::remove_all(dir_);
  }
  Dictionnaire& D() { return Dictionnaire::Get(); }
  std::string dir_;
  std::shared_ptr<KyS> kys_;
};

TEST_F(DictTest, CodecsWriteTheUsedLengthAndReadBackEveryField) {
  Dictionnaire& d = D();
  const struct {
    DictFile f;
    std::size_t used;
  } cases[] = {{DictFile::Fic, 18},
               {DictFile::Lfic, 135},
               {DictFile::Dom, 68},
               {DictFile::Ba, 118},
               {DictFile::Chain, 32}};
  for (const auto& c : cases) {
    // Every field filled to its width with bytes of every kind, blanks and NULs included.
    std::string text;
    for (std::size_t i = 0; i < c.used; ++i) text += static_cast<char>((i * 37) % 256);
    d.FillFrom(c.f, text);
    EXPECT_EQ(d.RecordOf(c.f), text) << DictDesc(c.f).name;
    EXPECT_EQ(static_cast<std::size_t>(DictDesc(c.f).used), c.used);
  }
  // LF3 10 and LF4 2: two MKI pairs at positions 48 and 50.
  d.Blank(DictFile::Lfic);
  d.c.LF3 = KyNbCh::MKI(10);
  d.c.LF4 = KyNbCh::MKI(2);
  const std::string rec = d.RecordOf(DictFile::Lfic);
  EXPECT_EQ(layout::Through(DictPlace::LF3, DictPlace::LF4).Of(rec),
            std::string("\x0A\x00\x02\x00", 4));
  // Record numbers inside records: 3 bytes, most significant first.
  EXPECT_EQ(PackLink(65536 * 2 + 256 * 3 + 4), std::string("\x02\x03\x04", 3));
}

TEST_F(DictTest, OuvSOnAnEmptySystemDirectoryCreatesTheFilesAndTrees) {
  kys_->OuvS();
  const std::string syst = KyDec().DirFichSyst();
  for (const char* f : {"Fic.Dat", "Lfic.Dat", "Dom.Dat", "Ba.Dat", "Chain.Dat", "Fic.Dab",
                        "Dom.Dab", "Ba.Dab", "Chain.Dab"}) {
    EXPECT_TRUE(fs::exists(syst + f)) << f;
  }
  EXPECT_FALSE(fs::exists(syst + "Lfic.Dab"));
  // Field variables start blank, whatever a program left in them.
  D().c.NOMFIC = "XXXXXX";
  kys_->OuvS();
  EXPECT_EQ(D().c.NOMFIC, std::string(6, ' '));
  EXPECT_EQ(D().c.LCLE, std::string(100, ' '));
}

TEST_F(DictTest, SystemClassMembersAreFoundByName) {
  // The shell calls the menu program "reconsba" as "reconsba·", in any case.
  EXPECT_TRUE(kys_->HasMember("reconsba·"_cp));
  EXPECT_TRUE(kys_->HasMember("RECONSBA·"_cp));
  EXPECT_TRUE(kys_->HasMember("ouvs"));
  EXPECT_TRUE(kys_->HasMember("LireLfic"));
  EXPECT_TRUE(kys_->HasMember("EcrireChain"));
  // Before the application declares its files for the rebuild, its indexes are declared
  // without being opened; the dictionary's declaration ends that.
  kys_->AvantOuv("reconsba");
  EXPECT_TRUE(KyBa::DeclarationSeule());
  kys_->OuvS();
  EXPECT_FALSE(KyBa::DeclarationSeule());
  kys_->AvantOuv("EntFic");
  EXPECT_FALSE(KyBa::DeclarationSeule());
  // The dictionary's programs are members; programs not part of the library are absent, and
  // the shell says so.
  for (const char* p :
       {"EntFic·", "EdtLFic·", "FicApp·", "EntDom·", "EdtDom·", "LectBA·", "GenPS·", "GenPE·"}) {
    EXPECT_TRUE(kys_->HasMember(Utf8ToCp1252(p))) << p;
  }
  EXPECT_FALSE(kys_->HasMember("GenPX·"_cp));
  ObjectRef s = kys_;
  EXPECT_EQ(AsObject(CallByNameV(s, "InstanceKyS", {})), s);
  // Util and ModifEntParam change nothing on disk.
  const auto before = std::distance(fs::recursive_directory_iterator(dir_), {});
  CallByNameV(s, "Util·"_cp, {});
  CallByNameV(s, "ModifEntParam", {Value(std::string("02"))});
  EXPECT_EQ(std::distance(fs::recursive_directory_iterator(dir_), {}), before);
}

TEST_F(DictTest, TheLedgersDescriptionIsWrittenOnceAndAgreesWithItsTable) {
  kys_->OuvS();
  Dictionnaire& d = D();
  const DictAppli& cg = DictionnaireCg();
  ASSERT_EQ(cg.fichiers.size(), 28u);
  for (const DictFichier& f : cg.fichiers) {
    ASSERT_TRUE(d.LitFic(f.nom)) << f.nom;
    EXPECT_EQ(d.c.DFE, "O");
    bool ok = false;
    const std::vector<DictLigne> lines = d.Lignes(&ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(lines.size(), f.lignes.size()) << f.nom;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].variable, f.lignes[i].variable);
      EXPECT_EQ(lines[i].longueur, f.lignes[i].longueur);
      EXPECT_EQ(lines[i].total, f.lignes[i].total);
    }
    EXPECT_EQ(d.Arbres(f.nom).size(), f.arbres.size()) << f.nom;
  }
  const std::vector<DictChainage> chains = d.Chainages();
  ASSERT_EQ(chains.size(), 2u);
  EXPECT_EQ(chains[0].ligne, "LIBECR");
  EXPECT_EQ(chains[0].entete, "ECRIT");
  EXPECT_EQ(chains[0].pnea, 1);
  EXPECT_EQ(chains[0].pnes, 4);
  EXPECT_EQ(chains[0].ppe, 44);
  EXPECT_EQ(chains[0].pde, 47);
  // A second declaration finds nothing to write.
  EXPECT_EQ(d.Installe(cg), 0);
  // A description changed by hand is put back.
  DictFichier changed = cg.fichiers[0];
  changed.lignes.pop_back();
  d.EcritFichier(changed);
  EXPECT_EQ(d.Installe(cg), 1);
  EXPECT_EQ(d.Installe(cg), 0);
}

TEST_F(DictTest, FieldLineTable) {
  kys_->OuvS();
  TableLignes t;
  EXPECT_EQ(t.CalFinLigne(0), 0);
  // Lines of widths 6, 1 and 40 end at 6, 7 and 47.
  const struct {
    const char* name;
    const char* type;
    int total, dec;
    const char* var;
    const char* fmt;
    int width;
  } lines[] = {{"CODE", "A", 6, 0, "CODE", "A", 6},
               {"FLAG", "B", 1, 0, "FLAG", "A", 1},
               {"MONTANT", "M", 10, 2, "MT", "D", 40}};
  for (const auto& l : lines) {
    ++t.NbLignes;
    t.Cell(t.NbLignes, 1) = l.name;
    t.Cell(t.NbLignes, 2) = l.type;
    t.Cell(t.NbLignes, 3) = KyNbCh::MKI(static_cast<std::int16_t>(l.total));
    t.Cell(t.NbLignes, 4) = KyNbCh::MKI(static_cast<std::int16_t>(l.dec));
    t.Cell(t.NbLignes, 5) = l.var;
    t.Cell(t.NbLignes, 7) = "U";
    t.Cell(t.NbLignes, 8) = l.fmt;
    t.Cell(t.NbLignes, 9) = KyNbCh::MKI(static_cast<std::int16_t>(l.width));
  }
  EXPECT_EQ(t.CalFinLigne(1), 6);
  EXPECT_EQ(t.CalFinLigne(2), 7);
  EXPECT_EQ(t.CalFinLigne(3), 47);
  std::string head, data;
  t.ListeLignes(head, data);
  EXPECT_EQ(data,
            "[[    1,CODE,A6,CODE$,U,A6,    6],[    7,FLAG,B1,FLAG$,U,A1,    7],"
            "[    8,MONTANT,M10.2,MT$,U,D40,   47]]");

  // Insertion on the last line appends a copy and moves onto it.
  int n = 3;
  std::string op;
  ASSERT_TRUE(t.InsLigne(n, op));
  EXPECT_EQ(op, "Insertion");
  EXPECT_EQ(t.NbLignes, 4);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(t.Cell(4, 1), "MONTANT");
  // On the line being added, it copies the last line and counts it.
  n = 5;
  t.Cell(5, 1) = "TYPED";
  ASSERT_TRUE(t.InsLigne(n, op));
  EXPECT_EQ(t.NbLignes, 5);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(t.Cell(5, 1), "MONTANT");
  // In the middle, the lines below move down.
  n = 1;
  ASSERT_TRUE(t.InsLigne(n, op));
  EXPECT_EQ(n, 2);
  EXPECT_EQ(t.Cell(2, 1), "CODE");
  EXPECT_EQ(t.Cell(3, 1), "FLAG");

  // Packed cells keep their bytes 0 and 32 through the Lfic fields.
  D().Blank(DictFile::Lfic);
  D().c.LF1 = "NOM";
  D().c.LF3 = std::string("\x20\x00", 2);
  D().c.LfLong = std::string("\x00\x20", 2);
  t.LficVersLigne(1);
  EXPECT_EQ(t.Cell(1, 1), "NOM");
  EXPECT_EQ(t.Cell(1, 3), std::string("\x20\x00", 2));
  EXPECT_EQ(t.Cell(1, 9), std::string("\x00\x20", 2));
  t.LigneVersLfic(1);
  EXPECT_EQ(D().c.LF1, "NOM" + std::string(37, ' '));

  // The 501st line is refused, nothing changed.
  t.NbLignes = TableLignes::kMaxLignes;
  n = TableLignes::kMaxLignes;
  EXPECT_FALSE(t.InsLigne(n, op));
  EXPECT_EQ(t.NbLignes, TableLignes::kMaxLignes);
  EXPECT_NE(op.find("500"), std::string::npos);
}

TEST_F(DictTest, ChargeLignesReadsTheChainOfTheLastFicRecord) {
  kys_->OuvS();
  TableLignes t;
  ASSERT_TRUE(D().LitFic("ECRIT"));
  ASSERT_TRUE(t.ChargeLignes());
  EXPECT_EQ(t.NbLignes, 24);
  EXPECT_EQ(t.Cell(1, 5), "JALM");
  EXPECT_EQ(t.CalFinLigne(t.NbLignes), 121);
  // A file without lines leaves the table empty.
  DictFichier empty{"VIDE", true, 32, {}, {}};
  D().EcritFichier(empty);
  ASSERT_TRUE(D().LitFic("VIDE"));
  ASSERT_TRUE(t.ChargeLignes());
  EXPECT_EQ(t.NbLignes, 0);
}

}  // namespace
}  // namespace ky

namespace ky {
namespace {

DictLigne Line(const char* var, char type, int total, int width) {
  DictLigne l;
  l.nom = var;
  l.variable = var;
  l.type = type;
  l.total = total;
  l.longueur = width;
  return l;
}

TEST(DictRules, ProposedKeyListAndKeyLength) {
  const std::vector<DictLigne> lines = {Line("NOM", 'A', 30, 30), Line("CODE", 'N', 6, 6),
                                        Line("DATE", 'D', 10, 3), Line("MT", 'M', 12, 8),
                                        Line("LST", 'L', 20, 20)};
  EXPECT_EQ(ProposeCle(lines), "[[NOM,_,_],[DATE,_,_]]");
  EXPECT_EQ(ProposeCle({}), "[]");
  const struct {
    const char* lcle;
    bool primary;
    const char* message;
    int length;
  } cases[] = {
      {"[[NOM,_,_]]", true, "", 30},
      {"[[NOM,1,5],[CODE,_,_]]", true, "", 11},
      // A packed amount: "_" is its stored width, 8, and so is its bound.
      {"[[MT,_,_]]", true, "", 8},
      {"[[MT,1,12]]", true, "MT-12 Erreur", 0},
      {"[[NOM,0,5]]", true, "NOM-0 Erreur", 0},
      {"[[NOM,5,3]]", true, "NOM-3 Erreur", 0},
      {"[[NOM,1,X]]", true, "NOM-X Erreur", 0},
      {"[[NOMX,_,_]]", true, "NOMX Inconnue", 0},
      {"[[NOM,_,_],CODE,[DATE,_,_]]", true, "Faux Avant [[DATE,_,_]]", 0},
      {"[[NOM,_,_],[LST,_,5]]", true, "LST : Liste Interdite dans une Clé Primaire", 0},
      {"[[NOM,_,_],[LST,_,5]]", false, "", 35},
      {"[]", true, "[]", 0},
  };
  for (const auto& c : cases) {
    int length = -1;
    EXPECT_EQ(VerifieCle(c.lcle, lines, c.primary, length), Utf8ToCp1252(c.message)) << c.lcle;
    if (std::string(c.message).empty()) {
      EXPECT_EQ(length, c.length) << c.lcle;
    }
  }
  int length = 0;
  const std::string bad = VerifieCle("[[NOM,_,_]", lines, true, length);
  EXPECT_EQ(bad.rfind("Erreur de Syntaxe ", 0), 0u) << bad;
  EXPECT_EQ(bad.substr(bad.size() - 7), "eme Car");
}

TEST(DictRules, ChainPointers) {
  const std::vector<DictLigne> lines = {Line("AR", 'E', 3, 3), Line("AV", 'E', 3, 3),
                                        Line("TXT", 'A', 10, 10)};
  std::string p1, p2;
  int ltot = 0;
  PosChainDef(lines, false, p1, p2, ltot);
  EXPECT_EQ(p1, "1");
  EXPECT_EQ(p2, "4");
  EXPECT_EQ(ltot, 16);
  // An existing chaining keeps its values; no field line: Ltot 0, no proposal.
  std::string q1 = "7", q2 = "10";
  PosChainDef(lines, true, q1, q2, ltot);
  EXPECT_EQ(q1 + "/" + q2, "7/10");
  std::string e1, e2;
  PosChainDef({}, false, e1, e2, ltot);
  EXPECT_EQ(ltot, 0);
  EXPECT_TRUE(e1.empty() && e2.empty());
  const struct {
    int a, b, ltot;
    bool ok;
  } cases[] = {{1, 4, 16, true},  {1, 1, 16, false},  {1, 3, 16, false}, {4, 1, 16, false},
               {1, 14, 16, true}, {1, 15, 16, false}, {0, 4, 16, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(PointeursValides(c.a, c.b, c.ltot), c.ok) << c.a << " " << c.b;
  }
}

}  // namespace
}  // namespace ky
