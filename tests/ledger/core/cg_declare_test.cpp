// Declaration of the ledger's files before a program: a new company gets every data and index
// file, empty; every buffer starts blank; the chains are declared with their links.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "ledger/core/CgData.h"
#include "ledger/core/cg_fixture.h"
#include "ledger/core/cg_services.h"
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

TEST_F(CgDeclare, DeclaresTheTwoChainsWithTheirLinks) {
  Data().DeclareFichiersCg();
  const auto& chains = cgsvc::DeclaredChains();
  auto find = [&](const std::string& header) -> const cgsvc::ChainDecl* {
    for (const auto& c : chains) {
      if (c.headerFile == header) return &c;
    }
    return nullptr;
  };
  const cgsvc::ChainDecl* ecrit = find("01Ecrit");
  ASSERT_NE(ecrit, nullptr);
  EXPECT_EQ(ecrit->headerLength, 128);
  EXPECT_EQ(ecrit->firstLink, 44);
  EXPECT_EQ(ecrit->lastLink, 47);
  EXPECT_EQ(ecrit->lineFile, "01LibEcr");
  EXPECT_EQ(ecrit->lineLength, 46);
  EXPECT_EQ(ecrit->backLink, 1);
  EXPECT_EQ(ecrit->nextLink, 4);
  const cgsvc::ChainDecl* relrep = find("01Relrep");
  ASSERT_NE(relrep, nullptr);
  EXPECT_EQ(relrep->headerLength, 64);
  EXPECT_EQ(relrep->firstLink, 25);
  EXPECT_EQ(relrep->lastLink, 28);
  EXPECT_EQ(relrep->lineFile, "01Lrep");
  EXPECT_EQ(relrep->lineLength, 64);
  EXPECT_EQ(relrep->backLink, 1);
  EXPECT_EQ(relrep->nextLink, 4);
}

}  // namespace
}  // namespace ky
