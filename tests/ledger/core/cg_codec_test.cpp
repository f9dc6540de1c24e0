// The record codecs of the 28 files: byte-exact read-then-write through the record-file
// service, buffers cut at their places, and buffers of the wrong width written at their width.
#include <gtest/gtest.h>

#include "ledger/core/CgData.h"
#include "ledger/core/cg_fixture.h"

namespace ky {
namespace {

using testing::CgTest;

class CgCodec : public CgTest {
 protected:
  void Declare(CgFile f) {
    const CgFileDesc& d = CgDesc(f);
    rf_.Donnee(true, std::string(d.name), d.length, Data().NF(f), app_);
  }
};

// A fixture record per file: every used byte drawn from 0..255 (NULs, 255, CR and LF
// included), the rest of the record blank as the service stores it.
TEST_F(CgCodec, ReadThenWriteLeavesEveryFileRecordByteIdentical) {
  for (const CgFileDesc& d : CgFiles()) {
    SCOPED_TRACE(std::string(d.name));
    Declare(d.id);
    std::string fixture =
        Bytes(static_cast<std::size_t>(d.used), 1000u + static_cast<unsigned>(d.id));
    fixture.resize(static_cast<std::size_t>(d.length), ' ');
    rf_.EcrireFichier(Data().NF(d.id), 2, fixture);
    const std::string path = "01/01" + std::string(d.name) + ".Dat";
    const std::string before = ReadAll(path);

    Data().Blank(d.id);
    rf_.LireEnr(Data().NF(d.id), 2);  // calls Lire<File>(2) on the application object
    for (const CgField& fd : d.fields) {
      EXPECT_EQ(Buf().*fd.buffer, fixture.substr(static_cast<std::size_t>(fd.pos - 1),
                                                 static_cast<std::size_t>(fd.width)))
          << fd.name;
    }
    rf_.EcrireEnr(Data().NF(d.id), 2);  // calls Ecrire<File>(2)
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(before.size(), 2u * static_cast<std::size_t>(d.length));
  }
}

TEST_F(CgCodec, CodecMembersAnswerUnderTheirOwnSpellingAndTheFileName) {
  Declare(CgFile::Cleana);
  Buf().NCLES = "411DUPONT ";
  Buf().NOLIGCLE = "001";
  std::vector<Value> args{Value(std::int64_t{1})};
  app_->CallByName("EcrireCLEANA", args);
  Buf().NCLES.clear();
  app_->CallByName("LireCleana", args);  // as the service composes it from the file name
  EXPECT_EQ(Buf().NCLES, "411DUPONT ");
  EXPECT_EQ(Buf().NOLIGCLE, "001");
}

TEST_F(CgCodec, ABufferOfTheWrongWidthNeverMovesTheFieldsAfterIt) {
  Data().Blank(CgFile::Pc);
  Buf().NCPC = "401";                                           // short
  Buf().NOMPC = "FOURNISSEURS" + std::string(40, '.') + "CUT";  // too long
  Buf().CPTIT = "N";
  Buf().CodeTva.clear();  // empty
  std::string rec = Data().RecordOf(CgFile::Pc);
  ASSERT_EQ(rec.size(), 174u);
  EXPECT_EQ(CgPlace::NCPC.Of(rec), "401       ");
  EXPECT_EQ(CgPlace::NOMPC.Of(rec), ("FOURNISSEURS" + std::string(40, '.')).substr(0, 40));
  EXPECT_EQ(CgPlace::CPTIT.Of(rec), "N");
  EXPECT_EQ(CgPlace::CodeTva.Of(rec), "  ");
}

TEST_F(CgCodec, AShortStoredTextGivesTheFieldsBeyondItWhatIsThere) {
  Data().FillFrom(CgFile::Pc, "4010000000FOUR");
  EXPECT_EQ(Buf().NCPC, "4010000000");
  EXPECT_EQ(Buf().NOMPC, "FOUR");
  EXPECT_EQ(Buf().CPTIT, "");
  EXPECT_EQ(Buf().CodeTva, "");
}

TEST_F(CgCodec, BlankGivesEveryBufferBlanksOfItsWidth) {
  for (const CgFileDesc& d : CgFiles()) {
    for (const CgField& fd : d.fields) Buf().*fd.buffer = "left over";
  }
  Data().BlankAll();
  for (const CgFileDesc& d : CgFiles()) {
    for (const CgField& fd : d.fields) {
      EXPECT_EQ(Buf().*fd.buffer, std::string(static_cast<std::size_t>(fd.width), ' ')) << fd.name;
    }
  }
}

}  // namespace
}  // namespace ky
