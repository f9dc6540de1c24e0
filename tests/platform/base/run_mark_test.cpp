// A run's mark: drawn anew each time, written whole into its file, and matched only by a regular
// file holding exactly it; the names of the files that drive a resumption.
#include "platform/base/run_mark.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_tree.h"

namespace ky {
namespace {

TEST(RunMarkTest, EachMarkIsNewAndHasTheFormOfAMark) {
  const std::string a = NewRunMark();
  const std::string b = NewRunMark();
  EXPECT_TRUE(IsRunMark(a));
  EXPECT_TRUE(IsRunMark(b));
  EXPECT_NE(a, b);
  for (const char* bad : {"", "0123", "0123456789abcdef0123456789abcdeg",
                          "0123456789ABCDEF0123456789abcdef", "0123456789abcdef0123456789abcdef0"})
    EXPECT_FALSE(IsRunMark(bad)) << bad;
}

TEST(RunMarkTest, MatchedOnlyByARegularFileHoldingExactlyIt) {
  const std::filesystem::path dir = testing::FreshTestDir("ky_run_mark");
  const std::string mark = NewRunMark();
  const std::string path = (dir / "01Cloture.Marque").string();
  ASSERT_EQ(WriteRunMark(path, mark), 0);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0660u);
  EXPECT_TRUE(RunMarkMatches(path, mark));
  EXPECT_FALSE(RunMarkMatches(path, NewRunMark()));
  EXPECT_FALSE(RunMarkMatches(path, ""));
  EXPECT_FALSE(RunMarkMatches((dir / "missing.Marque").string(), mark));

  const std::string other = (dir / "other.Marque").string();
  std::ofstream(other) << mark << "x\n";
  EXPECT_FALSE(RunMarkMatches(other, mark));
  const std::string link = (dir / "link.Marque").string();
  std::filesystem::create_symlink(path, link);
  EXPECT_FALSE(RunMarkMatches(link, mark));
  std::filesystem::remove_all(dir);
}

TEST(RunMarkTest, RecoveryFileNames) {
  struct Case {
    const char* name;
    bool recovery;
  };
  for (const Case& c :
       {Case{"Maj.Jnl", true}, Case{"Recons.Jnl", true}, Case{"01ClotAn.Jnl", true},
        Case{"01ClotAn.jnl", true}, Case{"01OuvCot.Jnl", true}, Case{"Maj.Jnl.tmp", true},
        Case{"01IntegCKy.txt", true}, Case{"01OuvImo.txt", true}, Case{"01Ecrit.Dat.ouv", true},
        Case{"01Cloture.Marque", true}, Case{"Sauv/x/01ClotAn.Jnl", true},
        Case{"01Ecrit.Dat", false}, Case{"01Ecrit.Dab", false}, Case{"KYEnt.dat", false},
        Case{"01Jnl.Dat", false}, Case{"01TampCG.Dat", false}, Case{"Rep.Txt", false}})
    EXPECT_EQ(IsRecoveryFileName(c.name), c.recovery) << c.name;
}

}  // namespace
}  // namespace ky
