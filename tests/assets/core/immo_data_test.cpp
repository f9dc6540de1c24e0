// The register's data layer: the layout table, the declaration of a company's files, the record
// codecs byte for byte, the keys of each index and the keyed updates.
#include <filesystem>
#include <random>
#include <set>
#include <vector>

#include "assets/core/immo_fixture.h"
#include "platform/dates/DateService.h"
#include "treebase/KyBa.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

TEST(ImmoLayout, FilesFieldsAndIndexesAsStored) {
  struct Row {
    ImmoFile file;
    const char* name;
    int length, used;
    std::vector<const char*> indexes;
  };
  const Row rows[] = {
      {ImmoFile::Anaimo, "Anaimo", 128, 38, {"Anaimo"}},
      {ImmoFile::Immo, "Immo", 256, 225, {"Immo", "Immoa", "Immon"}},
      {ImmoFile::Nature, "Nature", 256, 91, {"Nature"}},
      {ImmoFile::Parimo, "Parimo", 256, 106, {"Parimo"}},  // the last exercise opened at 104
      {ImmoFile::Pcimo, "Pcimo", 64, 50, {"Pcimo"}},
  };
  ASSERT_EQ(ImmoFiles().size(), std::size(rows));
  for (const Row& r : rows) {
    const ImmoFileDesc& d = ImmoDesc(r.file);
    EXPECT_EQ(d.name, r.name);
    EXPECT_EQ(d.length, r.length) << r.name;
    EXPECT_EQ(d.used, r.used) << r.name;
    EXPECT_EQ(d.readMember, "Lire" + std::string(r.name));
    EXPECT_EQ(d.writeMember, "Ecrire" + std::string(r.name));
    ASSERT_EQ(d.indexes.size(), r.indexes.size()) << r.name;
    for (std::size_t i = 0; i < r.indexes.size(); ++i) {
      EXPECT_EQ(ImmoDesc(d.indexes[i]).name, r.indexes[i]);
    }
  }
  // Places of the fields an asset's programs unpack.
  const struct {
    std::string ImmoBuffers::*b;
    int pos, width;
    ImmoEnc enc;
  } fields[] = {{&ImmoBuffers::DATACQ, 12, 3, ImmoEnc::Date},
                {&ImmoBuffers::VALACQ, 105, 8, ImmoEnc::Double},
                {&ImmoBuffers::MODAMO, 113, 1, ImmoEnc::Text},
                {&ImmoBuffers::TAUX, 114, 4, ImmoEnc::Single},
                {&ImmoBuffers::CUMAMO, 118, 8, ImmoEnc::Double},
                {&ImmoBuffers::RESIMO, 126, 1, ImmoEnc::Raw},
                {&ImmoBuffers::DATCES, 127, 3, ImmoEnc::Date},
                {&ImmoBuffers::DOTAMO, 160, 8, ImmoEnc::Double},
                {&ImmoBuffers::LCANA, 168, 40, ImmoEnc::List},
                {&ImmoBuffers::MTCESS, 208, 8, ImmoEnc::Double},
                {&ImmoBuffers::NCTRES, 216, 10, ImmoEnc::Text}};
  for (const auto& f : fields) {
    const ImmoField& fd = ImmoFieldOf(ImmoFile::Immo, f.b);
    EXPECT_EQ(fd.pos, f.pos) << fd.name;
    EXPECT_EQ(fd.width, f.width) << fd.name;
    EXPECT_EQ(fd.enc, f.enc) << fd.name;
  }
  const ImmoIndexDesc& a = ImmoDesc(ImmoIndex::Immoa);
  EXPECT_FALSE(a.primary);
  EXPECT_EQ(a.keyLength, 9);
  ASSERT_EQ(a.parts.size(), 2u);
  EXPECT_EQ(a.parts[0].pos, 168);
  EXPECT_EQ(a.parts[0].width, 40);
  EXPECT_EQ(a.parts[0].element, 6);
}

using ImmoDataTest = ImmoTest;

TEST_F(ImmoDataTest, DeclarationCreatesTheFiveFilesAndSevenIndexesEmpty) {
  Buf().CODNATI = "XXXXXX";
  Data().Declare();
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(Path("01"))) names.insert(e.path().filename());
  const std::set<std::string> expected = {
      "01Anaimo.Dat", "01Immo.Dat",  "01Nature.Dat", "01Parimo.Dat", "01Pcimo.Dat",  "01Anaimo.Dab",
      "01Immo.Dab",   "01Immoa.Dab", "01Immon.Dab",  "01Nature.Dab", "01Parimo.Dab", "01Pcimo.Dab"};
  EXPECT_EQ(names, expected);
  RecordFileService rf;
  EXPECT_EQ(rf.ListeFichOuv("F"),
            "[[01ANAIMO.DAT],[01IMMO.DAT],[01NATURE.DAT],[01PARIMO.DAT],[01PCIMO.DAT]]");
  EXPECT_EQ(rf.ListeFichOuv("B"),
            "[[01ANAIMO.DAB],[01IMMO.DAB],[01IMMOA.DAB],[01IMMON.DAB],[01NATURE.DAB],"
            "[01PARIMO.DAB],[01PCIMO.DAB]]");
  for (const ImmoFileDesc& f : ImmoFiles()) {
    EXPECT_EQ(rf.NbEnr(Data().NF(f.id)), 0) << f.name;
    for (const ImmoField& fd : f.fields) {
      EXPECT_EQ(Buf().*fd.buffer, std::string(static_cast<std::size_t>(fd.width), ' '));
    }
  }
}

// Any bytes read by a file's read member are written back unchanged by its write member, the
// asset's reserved byte included; the rest of the record area stays blank.
TEST_F(ImmoDataTest, CodecsGiveBackTheBytesTheyRead) {
  Data().Declare();
  RecordFileService rf;
  std::mt19937 gen(86);
  std::uniform_int_distribution<int> byte(0, 255);
  for (const ImmoFileDesc& f : ImmoFiles()) {
    std::string rec(static_cast<std::size_t>(f.used), ' ');
    for (char& c : rec) c = static_cast<char>(byte(gen));
    rf.EcrireFichier(Data().NF(f.id), 1, rec);
    rf.LireEnr(Data().NF(f.id), 1);  // the read member, called back by name
    EXPECT_EQ(Data().RecordOf(f.id), rec) << f.name;
    rf.EcrireEnr(Data().NF(f.id), 2);  // the write member
    std::string back;
    rf.LireFichier(Data().NF(f.id), 2, back);
    ASSERT_EQ(back.size(), static_cast<std::size_t>(f.length));
    EXPECT_EQ(back.substr(0, rec.size()), rec) << f.name;
    EXPECT_EQ(back.substr(rec.size()), std::string(back.size() - rec.size(), ' '));
  }
  // A buffer assigned at another width is padded or cut: it never moves the fields after it.
  Data().Blank(ImmoFile::Immo);
  Buf().CODNATI = "MAT";
  Buf().NUMNATI = "0000123";
  const std::string r = Data().RecordOf(ImmoFile::Immo);
  EXPECT_EQ(layout::Through(ImmoPlace::CODNATI, ImmoPlace::NUMNATI).Of(r), "MAT   00001");
  EXPECT_EQ(r.size(), 225u);
}

TEST(ImmoKeys, OneKeyPerAnalyticCodeOfTheList) {
  const std::string date = DateService().DateTexteStock("15/03/2005");
  const struct {
    const char* lcana;
    std::vector<std::string> codes;  // the code part of each key
  } cases[] = {
      {"[AB,?]", {"AB    ", "?     "}},
      {"[AB,CDE,F]", {"AB    ", "CDE   ", "F     "}},
      {"", {}},  // blanks stand for the empty list
      {"[]", {}},
      {"[AB,AB]", {"AB    "}},     // one key per distinct code
      {"[ABCDEFGH]", {"ABCDEF"}},  // cut to its width
      {"[AB ,CD]", {"AB    ", "CD    "}},
      {"[AB", {}},  // not a list: no key
  };
  for (const auto& c : cases) {
    std::string rec(225, ' ');
    rec.replace(layout::Through(ImmoPlace::CODNATI, ImmoPlace::NUMNATI).at(),
                layout::Through(ImmoPlace::CODNATI, ImmoPlace::NUMNATI).size(), "MAT   00001");
    rec.replace(ImmoPlace::DATACQ.at(), ImmoPlace::DATACQ.size(), date);
    std::string l = c.lcana;
    l.resize(ImmoPlace::LCANA.size(), ' ');
    rec.replace(ImmoPlace::LCANA.at(), ImmoPlace::LCANA.size(), l);
    std::vector<std::string> expected;
    for (const std::string& code : c.codes) expected.push_back(code + date);
    EXPECT_EQ(ImmoData::Keys(ImmoIndex::Immoa, rec), expected) << c.lcana;
    EXPECT_EQ(ImmoData::Keys(ImmoIndex::Immon, rec), std::vector<std::string>{"MAT   " + date});
    EXPECT_EQ(ImmoData::Keys(ImmoIndex::Immo, rec), std::vector<std::string>{"MAT   00001"});
  }
}

class ImmoUpdateTest : public ImmoTest {
 protected:
  void SetUp() override {
    ImmoTest::SetUp();
    Data().Declare();
  }
  void Asset(const std::string& nat, const std::string& num, const std::string& acq,
             const std::string& lcana) {
    Data().Blank(ImmoFile::Immo);
    Buf().CODNATI = Fit(nat, 6);
    Buf().NUMNATI = Fit(num, 5);
    Buf().DATACQ = DateService().DateTexteStock(acq);
    Buf().LCANA = Fit(lcana, 40);
    Buf().VALACQ = KyNbCh::MKD(1000);
  }
  // Every key of an index with its record number, "key=number" in key order.
  std::vector<std::string> Keys(ImmoIndex i) {
    std::vector<std::string> out;
    KyBa ba;
    std::string k;
    std::int32_t n = 0;
    std::int16_t err = 0;
    for (ba.Prem(Data().NBa(i), k, n, err); err == 0; ba.Suiv(Data().NBa(i), k, n, err)) {
      out.push_back(k + "=" + std::to_string(n));
    }
    return out;
  }
  static std::string D(const std::string& t) { return DateService().DateTexteStock(t); }
};

TEST_F(ImmoUpdateTest, CreationModificationAndDeletionKeepTheThreePlusNKeysInStep) {
  Asset("MAT", "00001", "01/07/2005", "[AB,?]");
  ASSERT_EQ(Data().Cree(ImmoFile::Immo), 1);
  Asset("MAT", "00002", "01/01/2006", "[CD]");
  ASSERT_EQ(Data().Cree(ImmoFile::Immo), 2);
  EXPECT_EQ(Keys(ImmoIndex::Immo), (std::vector<std::string>{"MAT   00001=1", "MAT   00002=2"}));
  EXPECT_EQ(Keys(ImmoIndex::Immoa), (std::vector<std::string>{"?     " + D("01/07/2005") + "=1",
                                                              "AB    " + D("01/07/2005") + "=1",
                                                              "CD    " + D("01/01/2006") + "=2"}));
  // A taken key is refused before anything is written.
  Asset("MAT", "00001", "01/01/2007", "[]");
  EXPECT_THROW(Data().Cree(ImmoFile::Immo), KyError);
  EXPECT_EQ(RecordFileService().NbEnr(Data().NF(ImmoFile::Immo)), 2);

  // A new acquisition date and code list: the record keeps its number, its keys move.
  RecordFileService().LireEnr(Data().NF(ImmoFile::Immo), 1);
  Buf().DATACQ = D("02/07/2005");
  Buf().LCANA = Fit("[AB,EF]", 40);
  EXPECT_EQ(Data().Modifie(ImmoFile::Immo, 1), 1);
  EXPECT_EQ(Keys(ImmoIndex::Immoa), (std::vector<std::string>{"AB    " + D("02/07/2005") + "=1",
                                                              "CD    " + D("01/01/2006") + "=2",
                                                              "EF    " + D("02/07/2005") + "=1"}));
  EXPECT_EQ(Keys(ImmoIndex::Immon), (std::vector<std::string>{"MAT   " + D("02/07/2005") + "=1",
                                                              "MAT   " + D("01/01/2006") + "=2"}));
  // A new primary key that another asset holds is refused, nothing changed.
  Buf().NUMNATI = "00002";
  EXPECT_THROW((void)Data().Modifie(ImmoFile::Immo, 1), KyError);
  EXPECT_EQ(Keys(ImmoIndex::Immo), (std::vector<std::string>{"MAT   00001=1", "MAT   00002=2"}));

  // Deletion: every key goes, the record is marked deleted, its number is given next.
  Data().Supprime(ImmoFile::Immo, 1);
  EXPECT_EQ(Keys(ImmoIndex::Immo), std::vector<std::string>{"MAT   00002=2"});
  EXPECT_EQ(Keys(ImmoIndex::Immoa), std::vector<std::string>{"CD    " + D("01/01/2006") + "=2"});
  EXPECT_EQ(Keys(ImmoIndex::Immon), std::vector<std::string>{"MAT   " + D("01/01/2006") + "=2"});
  std::string t;
  RecordFileService().LireFichier(Data().NF(ImmoFile::Immo), 1, t);
  EXPECT_EQ(t.substr(0, 5), "*SUP*");
  EXPECT_THROW(Data().Supprime(ImmoFile::Immo, 1), KyError);
  Asset("OUT", "00001", "01/01/2008", "[]");
  EXPECT_EQ(Data().Cree(ImmoFile::Immo), 1);
}

}  // namespace
}  // namespace ky::testing
