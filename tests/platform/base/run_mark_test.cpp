// A run's mark: drawn anew each time, written whole into its file, and matched only by a regular
// file holding exactly it; the names of the files that drive a resumption.
#include "platform/base/run_mark.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace ky {
namespace {

TEST(RunMarkTest, EachMarkIsNewAndHasTheFormOfAMark) {
  const std::string a = NewRunMark();
  const std::string b = NewRunMark();
  EXPECT_TRUE(IsRunMark(a));
  EXPECT_TRUE(IsRunMark(b));
  EXPECT_NE(a, b);
  // Each string fails for its own reason: empty, too short, a "g" that is no hex digit, capitals,
  // and 33 characters where a mark has 32.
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
  // The mask leaves out the file type bits that st_mode also carries. Under a umask of 022, merely
  // asking for 0660 at creation would give 0640.
  EXPECT_EQ(st.st_mode & 0777, 0660u);
  EXPECT_TRUE(RunMarkMatches(path, mark));
  EXPECT_FALSE(RunMarkMatches(path, NewRunMark()));
  // An empty mark matches nothing, so a caller that has none cannot take a file for its own.
  EXPECT_FALSE(RunMarkMatches(path, ""));
  EXPECT_FALSE(RunMarkMatches((dir / "missing.Marque").string(), mark));

  const std::string other = (dir / "other.Marque").string();
  // The file begins with the right mark, so comparing only the start would accept it. The unnamed
  // stream closes at the end of the statement, which puts the bytes in the file before the next
  // line reads it.
  std::ofstream(other) << mark << "x\n";
  EXPECT_FALSE(RunMarkMatches(other, mark));
  const std::string link = (dir / "link.Marque").string();
  // The link leads to the file that matched above, so only its being a link can make the answer
  // false.
  std::filesystem::create_symlink(path, link);
  EXPECT_FALSE(RunMarkMatches(link, mark));
  std::filesystem::remove_all(dir);
}

// Only a folder of the prefix holding nothing but its mark (or the temporary of a mark cut
// short) goes: a folder with anything else, a link to such a folder, a folder of another prefix
// or another mark's name stay.
TEST(RunMarkTest, FoldersHoldingOnlyTheirMarkGo) {
  namespace fs = std::filesystem;
  const fs::path dir = testing::FreshTestDir("ky_run_mark_folders");
  struct Case {
    const char* folder;
    std::vector<const char*> files;
    bool goes;
  };
  // What decides is the folder's prefix and the names inside, since the files written all hold the
  // same text. An empty folder goes too, as does one holding only the mark's name with a leading
  // dot and a six-character suffix. In the last two cases the mark's name is right and only the
  // folder's prefix differs.
  const std::vector<Case> cases = {
      {"01-Cloture-a", {"01Cloture.Marque"}, true},
      {"01-Cloture-b", {".01Cloture.Marque.x1Y2z3"}, true},
      {"01-Cloture-c", {}, true},
      {"01-Cloture-d", {"01Cloture.Marque", "01Ecrit.Dat"}, false},
      {"01-Cloture-e", {"02Cloture.Marque"}, false},
      {"02-Cloture-f", {"01Cloture.Marque"}, false},
      {"01-AppCot-g", {"01Cloture.Marque"}, false},
  };
  for (const Case& c : cases) {
    fs::create_directories(dir / c.folder);
    for (const char* f : c.files)
      std::ofstream(dir / c.folder / f) << "0123456789abcdef0123456789abcdef\n";
  }
  fs::create_directories(dir / "elsewhere");
  std::ofstream(dir / "elsewhere" / "01Cloture.Marque") << "x";
  // The link's name has the prefix and its target holds only the mark's name, so a check that
  // followed links would find it fit to remove.
  fs::create_directory_symlink(dir / "elsewhere", dir / "01-Cloture-link");
  RemoveFoldersHoldingOnlyTheirMark(dir.string(), "01-Cloture-", "01Cloture.Marque");
  for (const Case& c : cases) EXPECT_EQ(fs::exists(dir / c.folder), !c.goes) << c.folder;
  // is_symlink looks at the link itself, where exists would follow it and answer for the target.
  EXPECT_TRUE(fs::is_symlink(dir / "01-Cloture-link"));
  EXPECT_TRUE(fs::exists(dir / "elsewhere" / "01Cloture.Marque"));
  fs::remove_all(dir);
}

TEST(RunMarkTest, RecoveryFileNames) {
  struct Case {
    const char* name;
    bool recovery;
  };
  // Letter case, a leading folder and a temporary's additions do not hide a recovery file, as
  // 01ClotAn.jnl, Sauv/x/01ClotAn.Jnl and Maj.Jnl.tmp show. "Jnl" must be in the right place,
  // though: 01Jnl.Dat is an ordinary data file.
  for (const Case& c :
       {Case{"Maj.Jnl", true}, Case{"Recons.Jnl", true}, Case{"01ClotAn.Jnl", true},
        Case{"01ClotAn.jnl", true}, Case{"01OuvCot.Jnl", true}, Case{"Maj.Jnl.tmp", true},
        Case{"01IntegCKy.txt", true}, Case{"01IntegCKy-Refusee-20261218.txt", true},
        Case{".01IntegCKy.txt.a1B2c3", true}, Case{"01OuvImo.txt", true},
        Case{"01Ecrit.Dat.ouv", true}, Case{"01Cloture.Marque", true},
        Case{"Sauv/x/01ClotAn.Jnl", true}, Case{"01Ecrit.Dat", false}, Case{"01Ecrit.Dab", false},
        Case{"KYEnt.dat", false}, Case{"01Jnl.Dat", false}, Case{"01TampCG.Dat", false},
        Case{"Rep.Txt", false}})
    EXPECT_EQ(IsRecoveryFileName(c.name), c.recovery) << c.name;
}

TEST(RunMarkTest, TheLinesOfARecoveryFileAndWhyOneIsNotRead) {
  using Lines = std::vector<std::string>;
  // Empty text has no lines at all, not one empty line.
  EXPECT_EQ(RecoveryFileLines(""), Lines{});
  // The line break at the end closes the last line without opening an empty third one, and the \r
  // goes with the \n.
  EXPECT_EQ(RecoveryFileLines("Etat=Bascule\r\nMarque=ab\r\n"),
            (Lines{"Etat=Bascule", "Marque=ab"}));
  EXPECT_EQ(RecoveryFileLines("a\n\nb"), (Lines{"a", "", "b"}));
  // A \r left at the very end, with no \n after it, is dropped as well.
  EXPECT_EQ(RecoveryFileLines("a\r"), Lines{"a"});
  // ELOOP and EINVAL are the errors OpenRegular gives for a link and for something that is no
  // regular file, hence one shared wording; EIO stands for a read that failed.
  EXPECT_EQ(UnreadableRecoveryCause(ELOOP),
            "Lien ou Fichier Sp\xE9"
            "cial");
  EXPECT_EQ(UnreadableRecoveryCause(EINVAL),
            "Lien ou Fichier Sp\xE9"
            "cial");
  EXPECT_EQ(UnreadableRecoveryCause(EIO), "Fichier Illisible");
}

}  // namespace
}  // namespace ky
