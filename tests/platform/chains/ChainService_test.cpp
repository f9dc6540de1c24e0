// Walking the lines chained under a header record.
#include "platform/chains/ChainService.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/context/contexte_entreprise.h"

namespace ky {
namespace {

class ChainsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ky_chains_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    std::filesystem::create_directories(dir_ + "/01");
    kd_.DirFich() = dir_ + "/";
    kd_.Cp() = "01";
    rf_.Donnee(true, "Ecrit", 128, ecrit_, nullptr);
    rf_.Donnee(true, "Libecr", 46, libecr_, nullptr);
    cs_.Chainage("01Ecrit", 128, 44, 47, "01LibEcr", 46, 1, 4);
  }
  void TearDown() override {
    ChainService::Oublie();
    rf_.FermeTout();
    std::filesystem::remove_all(dir_);
  }

  // Header record e with its first and last lines.
  void Header(std::int32_t e, std::int32_t first, std::int32_t last) {
    std::string r(128, ' ');
    if (first != 0) r.replace(43, 3, PackLink(first));
    if (last != 0) r.replace(46, 3, PackLink(last));
    rf_.EcrireFichier(ecrit_, e, r);
  }
  void Line(std::int32_t e, std::int32_t prev, std::int32_t next, const std::string& text) {
    std::string r = (prev ? PackLink(prev) : "   ") + (next ? PackLink(next) : "   ") + text;
    rf_.EcrireFichier(libecr_, e, r);
  }
  std::vector<std::int32_t> Walk() {
    std::vector<std::int32_t> seen;
    for (std::int32_t l = cs_.PremChaine(libecr_); l != 0; l = cs_.SuivChaine(libecr_)) {
      std::string r;
      rf_.LireFichier(libecr_, l, r);
      seen.push_back(l);
    }
    return seen;
  }

  std::string dir_;
  KyDec kd_;
  RecordFileService rf_{DossiersFichiersCourants};
  ChainService cs_;
  std::int16_t ecrit_ = 0, libecr_ = 0;
};

TEST_F(ChainsTest, AHeaderWithThreeLinesIsWalkedFirstToLast) {
  for (std::int32_t e = 1; e <= 9; ++e) Line(e, 0, 0, "libre");
  Line(5, 0, 7, "Premiere");
  Line(7, 5, 2, "Deuxieme");
  Line(2, 7, 0, "Troisieme");
  Header(1, 0, 0);
  Header(2, 5, 2);
  std::string r;
  rf_.LireFichier(ecrit_, 2, r);  // the current movement
  EXPECT_EQ(Walk(), (std::vector<std::int32_t>{5, 7, 2}));
  rf_.LireFichier(ecrit_, 1, r);  // a movement without lines
  EXPECT_EQ(Walk(), std::vector<std::int32_t>{});
  // The walk needs no read between steps, and a line can be named.
  rf_.LireFichier(ecrit_, 2, r);
  EXPECT_EQ(cs_.PremChaine(libecr_), 5);
  EXPECT_EQ(cs_.SuivChaine(libecr_), 7);
  EXPECT_EQ(cs_.SuivChaine(libecr_), 2);
  EXPECT_EQ(cs_.SuivChaine(libecr_, 5), 7);
  EXPECT_EQ(UnpackLink(PackLink(70000)), 70000);
  EXPECT_EQ(PackLink(0x010203), std::string("\x01\x02\x03", 3));
}

// Appends three lines to two headers in turn, then frees one chain: the other keeps its lines in
// order, the header pointers on disk and in the caller's buffers agree, freed lines are marked.
TEST_F(ChainsTest, LinesAppendedInOrderAndFreedWithTheirChain) {
  Header(1, 0, 0);
  Header(2, 0, 0);
  std::string first1, last1, first2, last2, back, next;
  ChainService::NUL(first1);
  EXPECT_EQ(first1, std::string(3, '\0'));
  ChainService::RazPtrChaine(last1);
  first2 = last2 = first1;
  std::string r;
  const char* texts[] = {"un", "deux", "trois"};
  for (const char* t : texts) {
    rf_.LireFichier(ecrit_, 1, r);
    cs_.AjoutChaine(libecr_, first1, last1, back, next, true, std::string(6, ' ') + t);
    rf_.LireFichier(ecrit_, 2, r);
    cs_.AdjChaine(libecr_, first2, last2, back, next, true, std::string(6, ' ') + t + "2");
  }
  EXPECT_EQ(UnpackLink(first1), 1);
  EXPECT_EQ(UnpackLink(last1), 5);
  EXPECT_EQ(UnpackLink(back), 4);  // the last line appended: header 2's second line before it
  EXPECT_EQ(UnpackLink(next), 0);
  rf_.LireFichier(ecrit_, 1, r);
  EXPECT_EQ(r.substr(43, 6), first1 + last1);
  EXPECT_EQ(Walk(), (std::vector<std::int32_t>{1, 3, 5}));
  rf_.LireFichier(ecrit_, 2, r);
  EXPECT_EQ(r.substr(43, 6), first2 + last2);
  EXPECT_EQ(Walk(), (std::vector<std::int32_t>{2, 4, 6}));
  rf_.LireFichier(libecr_, 3, r);
  EXPECT_EQ(r.substr(6, 4), "deux");
  EXPECT_EQ(UnpackLink(r.substr(0, 3)), 1);
  EXPECT_EQ(UnpackLink(r.substr(3, 3)), 5);

  cs_.SupChaine(libecr_, first2, last2, back, next);
  EXPECT_EQ(UnpackLink(first2), 0);
  EXPECT_EQ(UnpackLink(last2), 0);
  for (std::int32_t l : {2, 4, 6}) {
    rf_.LireFichier(libecr_, l, r);
    EXPECT_EQ(r.substr(0, 5), "*SUP*") << l;
  }
  rf_.LireFichier(ecrit_, 1, r);
  EXPECT_EQ(Walk(), (std::vector<std::int32_t>{1, 3, 5}));
  // A freed line never comes back: the next line goes after the end of the file.
  EXPECT_EQ(cs_.AjoutChaine(libecr_, first1, last1, back, next, true, "      quatre"), 7);
  EXPECT_EQ(Walk(), (std::vector<std::int32_t>{1, 3, 5, 7}));
  // Freeing a chain twice is refused, since its lines are no longer its own.
  std::string f = PackLink(2), l = PackLink(6);
  EXPECT_THROW(cs_.SupChaine(libecr_, f, l, back, next), KyError);
}

TEST_F(ChainsTest, ChannelsFollowTheFilesDeclaredAgain) {
  Header(1, 1, 2);
  Line(1, 0, 2, "un");
  Line(2, 1, 0, "deux");
  std::string r;
  rf_.LireFichier(ecrit_, 1, r);  // header 1 current
  EXPECT_EQ(Walk(), (std::vector<std::int32_t>{1, 2}));
  // The files closed and declared again the other way round: each takes the other's channel,
  // and the chain follows its files, not the numbers it met first.
  rf_.FermeTout();
  const std::int16_t oldLines = libecr_;
  rf_.Donnee(true, "Libecr", 46, libecr_, nullptr);
  rf_.Donnee(true, "Ecrit", 128, ecrit_, nullptr);
  ASSERT_NE(libecr_, oldLines);
  rf_.LireFichier(ecrit_, 1, r);
  EXPECT_EQ(Walk(), (std::vector<std::int32_t>{1, 2}));
  EXPECT_THROW(cs_.PremChaine(ecrit_), KyError);  // the header file carries no chain of lines
}

TEST_F(ChainsTest, DamagedChainsGiveAClearErrorNotAnEndlessWalk) {
  Line(1, 0, 2, "a");
  Line(2, 1, 1, "b");  // points back to the first line
  Header(1, 1, 2);
  std::string r;
  rf_.LireFichier(ecrit_, 1, r);
  EXPECT_THROW(Walk(), KyError);
  Header(1, 40, 40);  // beyond the end of the line file
  rf_.LireFichier(ecrit_, 1, r);
  EXPECT_THROW(cs_.PremChaine(libecr_), KyError);
  EXPECT_THROW(cs_.PremChaine(ecrit_), KyError);  // no chain has that line file
  EXPECT_THROW(cs_.Chainage("01Ecrit", 128, 127, 47, "01LibEcr", 46, 1, 4), KyError);
}

}  // namespace
}  // namespace ky
