// The table of the ledger's files: its shape and the invariants every row must keep.
#include <gtest/gtest.h>

#include <set>

#include "ledger/core/CgLayout.h"

namespace ky {
namespace {

// The counts hold together: 28 files less the two of chained lines leaves 26, one primary index
// for each remaining file.
TEST(CgLayout, CountsFilesIndexesAndNatures) {
  EXPECT_EQ(CgFiles().size(), 28u);
  EXPECT_EQ(CgIndexes().size(), 38u);
  int primary = 0;
  for (const CgIndexDesc& i : CgIndexes()) primary += i.primary ? 1 : 0;
  EXPECT_EQ(primary, 26);
  for (const CgFileDesc& f : CgFiles()) {
    bool chained_lines = f.id == CgFile::Libecr || f.id == CgFile::Lrep;
    // A negative `primary` means the file has no primary index; its lines are reached through the
    // links of their header instead.
    EXPECT_EQ(f.primary < 0, chained_lines) << f.name;
  }
}

// Positions count from 1. `next` is the byte where the following field must start: a field of
// width 10 at 1 puts the next at 11. A gap or an overlap therefore shows at the first field after
// it.
TEST(CgLayout, FieldsFollowEachOtherFromTheFirstByteAndFitTheRecord) {
  for (const CgFileDesc& f : CgFiles()) {
    int next = 1;
    for (const CgField& fd : f.fields) {
      EXPECT_EQ(fd.pos, next) << f.name << "." << fd.name;
      EXPECT_GT(fd.width, 0) << fd.name;
      next = fd.pos + fd.width;
    }
    EXPECT_EQ(f.used, next - 1) << f.name;
    // The record may be longer than its fields; the bytes after `used` are filler.
    EXPECT_LE(f.used, f.length) << f.name;
  }
}

TEST(CgLayout, EveryKeyIsMadeOfWholeFieldsOfItsRecordAndHasItsDeclaredLength) {
  for (const CgIndexDesc& ix : CgIndexes()) {
    const CgFileDesc& f = CgDesc(ix.file);
    int total = 0;
    for (const CgKeyPart& p : ix.parts) {
      total += p.width;
      // Position 0 marks a part with no fixed place in the record, as it can come from either
      // piece-number field. Its width has already been added, because it still counts in the key
      // length.
      if (p.pos == 0) continue;  // a piece number
      EXPECT_LE(p.pos + p.width - 1, f.used) << ix.name;
      bool starts_a_field = false;
      // A part must begin where some field begins, so a field moved in the table without its key
      // parts is caught here.
      for (const CgField& fd : f.fields) starts_a_field |= fd.pos == p.pos;
      EXPECT_TRUE(starts_a_field) << ix.name << " part at " << p.pos;
    }
    EXPECT_EQ(total, ix.keyLength) << ix.name;
    EXPECT_EQ(ix.byPieceNumber, ix.id == CgIndex::Ecritp) << ix.name;
  }
}

TEST(CgLayout, BufferNamesAreUniqueAndOnlyPchSharesItsBuffers) {
  std::set<std::string_view> names;
  int own = 0;
  for (const CgFileDesc& f : CgFiles()) {
    // Pch lists the very fields of Pcm, so counting it would report each of those names as a
    // duplicate.
    if (f.id == CgFile::Pch) continue;
    for (const CgField& fd : f.fields) {
      EXPECT_TRUE(names.insert(fd.name).second) << fd.name;
      ++own;
    }
  }
  EXPECT_EQ(own, kCgFieldCount);
  // Compares addresses, not contents: both files must point at one table, not at two equal ones.
  EXPECT_EQ(CgDesc(CgFile::Pch).fields.data(), CgDesc(CgFile::Pcm).fields.data());
}

TEST(CgLayout, ChainLinksSitWhereTheChainsExpectThem) {
  struct Link {
    CgFile file;
    CgChamp CgBuffers::*buffer;
    int pos;
  };
  const Link links[] = {
      {CgFile::Ecrit, &CgBuffers::PREMLIBM, 44},  {CgFile::Ecrit, &CgBuffers::DERNLIBM, 47},
      {CgFile::Libecr, &CgBuffers::LIEN1LIB, 1},  {CgFile::Libecr, &CgBuffers::LIEN2LIB, 4},
      {CgFile::Relrep, &CgBuffers::PREMLREP, 25}, {CgFile::Relrep, &CgBuffers::DERNLREP, 28},
      {CgFile::Lrep, &CgBuffers::LIEN1LREP, 1},   {CgFile::Lrep, &CgBuffers::LIEN2LREP, 4},
  };
  for (const Link& l : links) {
    // Without this flag a buffer absent from the file's fields would pass unnoticed, as the checks
    // in the loop would not run.
    bool found = false;
    for (const CgField& fd : CgDesc(l.file).fields) {
      if (fd.buffer != l.buffer) continue;
      found = true;
      EXPECT_EQ(fd.pos, l.pos) << fd.name;
      EXPECT_EQ(fd.width, 3) << fd.name;
      EXPECT_EQ(fd.enc, CgEnc::Base256) << fd.name;
    }
    EXPECT_TRUE(found);
  }
}

// The width belongs to the buffer object itself and must agree with the table, which is compared
// field by field before the padding and cutting are tried on NCPC.
TEST(CgLayout, EveryBufferKnowsTheWidthOfItsField) {
  CgBuffers b;
  for (const CgFileDesc& f : CgFiles()) {
    for (const CgField& fd : f.fields) EXPECT_EQ((b.*fd.buffer).Largeur(), fd.width) << fd.name;
  }
  EXPECT_EQ(CgLargeur::NCPC, 10);
  EXPECT_EQ(CgLargeur::CODJA, 6);
  EXPECT_EQ(CgLargeur::TEXTELIB, 40);
  // Assigning by the layout pads or cuts; reading drops the trailing filler.
  struct Cas {
    std::string valeur, pose, net;
  };
  // The 11 characters of "41100000012" lose their last one to fit in 10. In the last case the tab
  // is stored as given, but `Net` drops it together with the blanks after it.
  const Cas cas[] = {{"401", "401       ", "401"},
                     {"41100000012", "4110000001", "4110000001"},
                     {"", "          ", ""},
                     {"4\t  ", "4\t        ", "4"}};
  for (const Cas& c : cas) {
    b.NCPC.Pose(c.valeur);
    EXPECT_EQ(b.NCPC, c.pose) << c.valeur;
    EXPECT_EQ(b.NCPC.Net(), c.net) << c.valeur;
  }
  // A field given another's bytes keeps its own width, as does a copy of the buffers.
  b.NCM = b.NOMPC;
  // NOMPC is 40 wide; had its width come along with its bytes, the `Pose` below would pad "512" to
  // 40 instead of 10.
  EXPECT_EQ(b.NCM.Largeur(), 10);
  b.NCM.Pose("512");
  const CgBuffers copie = b;
  EXPECT_EQ(copie.NCM, "512       ");
  EXPECT_EQ(copie.NOMPC.Largeur(), 40);
}

// The case of the name asked for does not matter, but member names come back in the table's own
// spelling, such as "EcrireCLEANA" for "Cleana". An unknown name gives a null pointer, so callers
// must test the result before using it.
TEST(CgLayout, FindsFilesAndIndexesByNameInAnyCase) {
  ASSERT_NE(CgFindFile("LIBECR"), nullptr);
  EXPECT_EQ(CgFindFile("LIBECR")->id, CgFile::Libecr);
  EXPECT_EQ(CgFindFile("docg")->readMember, "LireDocG");
  EXPECT_EQ(CgFindFile("Cleana")->writeMember, "EcrireCLEANA");
  EXPECT_EQ(CgFindIndex("ecritp")->id, CgIndex::Ecritp);
  EXPECT_EQ(CgFindFile("Immo"), nullptr);
}

}  // namespace
}  // namespace ky
