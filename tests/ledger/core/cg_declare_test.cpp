// Declaration of the ledger's files before a program: a new company gets every data and index
// file, empty; every buffer starts blank; the chains are declared with their links.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "ledger/core/CgData.h"
#include "ledger/core/cg_fixture.h"
#include "platform/chains/ChainService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

using CgDeclare = testing::CgTest;

std::set<std::string> FilesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

TEST_F(CgDeclare, FirstProgramOfANewCompanyCreatesEveryFileEmptyAndFindsNothing) {
  Data().DeclareFichiersCg();

  std::set<std::string> expected;
  for (const CgFileDesc& f : CgFiles()) expected.insert("01" + std::string(f.name) + ".Dat");
  for (const CgIndexDesc& i : CgIndexes()) expected.insert("01" + std::string(i.name) + ".Dab");
  ASSERT_EQ(expected.size(), 28u + 38u);
  EXPECT_EQ(FilesIn(dir_ + "/01"), expected);

  KyBa ba;
  for (const CgIndexDesc& i : CgIndexes()) {
    bool found = true;
    std::string key;
    ba.PremCle(Data().NBa(i.id), Data().NF(i.file), found, key);
    EXPECT_FALSE(found) << i.name;
  }
  for (const CgFileDesc& f : CgFiles()) EXPECT_EQ(rf_.NbEnr(Data().NF(f.id)), 0) << f.name;
}

TEST_F(CgDeclare, ChannelsAndTreesFollowTheDeclarationOrder) {
  Data().DeclareFichiersCg();
  for (int f = 1; f < kCgFileCount; ++f) {
    EXPECT_LT(Data().NF(static_cast<CgFile>(f - 1)), Data().NF(static_cast<CgFile>(f)));
  }
  for (int i = 1; i < kCgIndexCount; ++i) {
    EXPECT_LT(Data().NBa(static_cast<CgIndex>(i - 1)), Data().NBa(static_cast<CgIndex>(i)));
  }
  EXPECT_EQ(rf_.LongEnr(Data().NF(CgFile::Compc)), 1024);
  EXPECT_EQ(rf_.LongEnr(Data().NF(CgFile::Libecr)), 46);
}

TEST_F(CgDeclare, TheNextProgramStartsWithBlankBuffersWhateverTheLastOneLeft) {
  Data().DeclareFichiersCg();
  Buf().NCPC = "512";
  Buf().MTM = "junk";
  Buf().DEBITPCM.clear();
  Buf().LREP5 = "x";
  const std::int16_t pc = Data().NF(CgFile::Pc);

  Data().DeclareFichiersCg();
  EXPECT_EQ(Data().NF(CgFile::Pc), pc);  // the same file keeps its channel
  for (const CgFileDesc& f : CgFiles()) {
    for (const CgField& fd : f.fields) {
      EXPECT_EQ(Buf().*fd.buffer, std::string(static_cast<std::size_t>(fd.width), ' ')) << fd.name;
    }
  }
}

TEST_F(CgDeclare, AfterAChangeOfCompanyTheFilesAreTheNewCompanys) {
  Data().DeclareFichiersCg();
  KyDec().Cp() = "02";
  std::filesystem::create_directories(dir_ + "/02");
  Data().DeclareFichiersCg();
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/02/02Ecrit.Dat"));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/02/02Ecritp.Dab"));
  EXPECT_NE(rf_.NoFichier("02Pc.Dat"), 0);
  EXPECT_EQ(rf_.NoFichier("02Pc.Dat"), Data().NF(CgFile::Pc));
}

// Two lines chained under a header through the links the table places: the chain service,
// given the declaration, walks from the header's first-line link along the lines' next links.
TEST_F(CgDeclare, DeclaresTheTwoChainsWithTheirLinksWhereTheRecordsHoldThem) {
  Data().DeclareFichiersCg();
  struct Chain {
    CgFile header, line;
    CgChamp CgBuffers::*first;
    CgChamp CgBuffers::*last;
    CgChamp CgBuffers::*back;
    CgChamp CgBuffers::*next;
  };
  const Chain chains[] = {
      {CgFile::Ecrit, CgFile::Libecr, &CgBuffers::PREMLIBM, &CgBuffers::DERNLIBM,
       &CgBuffers::LIEN1LIB, &CgBuffers::LIEN2LIB},
      {CgFile::Relrep, CgFile::Lrep, &CgBuffers::PREMLREP, &CgBuffers::DERNLREP,
       &CgBuffers::LIEN1LREP, &CgBuffers::LIEN2LREP},
  };
  ChainService cs;
  for (const Chain& c : chains) {
    SCOPED_TRACE(std::string(CgDesc(c.header).name));
    // Lines 2 then 3 under header 1; line 1 belongs to no one.
    for (std::int32_t line : {1, 2, 3}) {
      Data().Blank(c.line);
      Buf().*c.back = line == 3 ? KyNbCh::CNA(2, 3) : "   ";
      Buf().*c.next = line == 2 ? KyNbCh::CNA(3, 3) : "   ";
      Data().Ecrire(c.line, line);
    }
    Data().Blank(c.header);
    Buf().*c.first = KyNbCh::CNA(2, 3);
    Buf().*c.last = KyNbCh::CNA(3, 3);
    Data().Ecrire(c.header, 1);
    rf_.LireEnr(Data().NF(c.header), 1);  // header 1 becomes the current header record

    const std::int16_t lines = Data().NF(c.line);
    EXPECT_EQ(cs.PremChaine(lines), 2);
    EXPECT_EQ(cs.SuivChaine(lines), 3);
    EXPECT_EQ(cs.SuivChaine(lines), 0);
  }
}

}  // namespace
}  // namespace ky
