// Opening by fixed names without following links, and names read from a file kept in its folder.
#include "platform/base/safe_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace ky {
namespace {

namespace fs = std::filesystem;

class SafeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "safe_files_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    fs::create_directory(root_ / "Ent");
    fs::create_directory(root_ / "outside");
    Write(root_ / "outside" / "secret.txt", "secret");
    Write(root_ / "Ent" / "plain.txt", "plain");
  }
  void TearDown() override { fs::remove_all(root_); }
  static void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
  std::string Read(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path root_;
};

TEST_F(SafeFiles, OpensOnlyRegularFilesNeverThroughALink) {
  fs::create_symlink(root_ / "outside" / "secret.txt", root_ / "Ent" / "link.txt");
  ASSERT_EQ(::mkfifo((root_ / "Ent" / "fifo.txt").c_str(), 0600), 0);
  struct Case {
    const char* name;
    int flags;
    int err;  // 0: opened
  } cases[] = {
      {"plain.txt", O_RDONLY, 0},
      {"link.txt", O_RDONLY, ELOOP},
      {"link.txt", O_WRONLY | O_CREAT | O_TRUNC, ELOOP},
      {"fifo.txt", O_RDONLY, EINVAL},  // never waits for a writer
      {".", O_RDONLY, EINVAL},
      {"absent.txt", O_RDONLY, ENOENT},
      {"new.txt", O_WRONLY | O_CREAT | O_EXCL, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errno = 0;
    const int fd = OpenRegular((root_ / "Ent" / c.name).string(), c.flags);
    if (c.err == 0) {
      ASSERT_GE(fd, 0);
      EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
      ::close(fd);
    } else {
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(errno, c.err);
    }
  }
  EXPECT_EQ(Read(root_ / "outside" / "secret.txt"), "secret");
}

TEST_F(SafeFiles, TempBesideItsTargetIsNewAndRenamedInPlace) {
  std::string temp;
  const int fd = CreateTempBeside((root_ / "Ent" / "Export.Txt").string(), temp);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(fs::path(temp).parent_path(), root_ / "Ent");
  struct stat st;
  ASSERT_EQ(::fstat(fd, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, kDataFileMode);
  ::close(fd);
  std::string other;
  const int fd2 = CreateTempBeside((root_ / "Ent" / "Export.Txt").string(), other);
  ASSERT_GE(fd2, 0);
  EXPECT_NE(other, temp);
  ::close(fd2);
}

// A temporary name is created new: a leftover regular file is replaced, a link or a folder at
// the name is refused and left as it is.
TEST_F(SafeFiles, NewFilesByTemporaryNameNeverThroughALink) {
  const fs::path ent = root_ / "Ent";
  Write(ent / "left.tmp", "left by a run cut short");
  fs::create_symlink(root_ / "outside" / "secret.txt", ent / "link.tmp");
  fs::create_directory(ent / "dir.tmp");
  EXPECT_EQ(WriteNewFile((ent / "left.tmp").string(), "new"), 0);
  EXPECT_EQ(Read(ent / "left.tmp"), "new");
  EXPECT_EQ(WriteNewFile((ent / "link.tmp").string(), "new"), ELOOP);
  EXPECT_TRUE(IsLink((ent / "link.tmp").string()));
  EXPECT_EQ(WriteNewFile((ent / "dir.tmp").string(), "new"), EINVAL);
  EXPECT_TRUE(fs::is_directory(ent / "dir.tmp"));
  EXPECT_EQ(Read(root_ / "outside" / "secret.txt"), "secret");

  std::string text;
  EXPECT_EQ(ReadRegularFile((ent / "plain.txt").string(), text), 0);
  EXPECT_EQ(text, "plain");
  EXPECT_EQ(ReadRegularFile((ent / "link.tmp").string(), text), ELOOP);
  EXPECT_EQ(text, "");
  EXPECT_EQ(ReadRegularFile((ent / "absent").string(), text), ENOENT);

  EXPECT_EQ(RefusedFileText("/d/x", ELOOP), "Le fichier /d/x est un lien : refus\xE9");
  EXPECT_EQ(RefusedFileText("/d/x", EINVAL),
            "Le fichier /d/x n'est pas un fichier ordinaire : refus\xE9");
  EXPECT_EQ(RefusedFileText("/d/x", ENOENT), "");
}

// Created: 0660 files and 0770 folders whatever the umask; found: their own mode kept. A
// replacement beside its target takes the target's mode.
TEST_F(SafeFiles, ModesOfWhatIsCreatedAndOfWhatIsFound) {
  const fs::path ent = root_ / "Ent";
  fs::permissions(ent / "plain.txt", fs::perms(0640));
  const mode_t old = ::umask(022);
  const int created = OpenRegular((ent / "new.txt").string(), O_WRONLY | O_CREAT | O_TRUNC);
  const int found = OpenRegular((ent / "plain.txt").string(), O_WRONLY | O_CREAT | O_TRUNC);
  std::string temp, temp2;
  const int beside = CreateTempBeside((ent / "plain.txt").string(), temp);
  const int beside2 = CreateTempBeside((ent / "absent.txt").string(), temp2);
  const int made = MakeDataFolders({}, (ent / "a" / "b").string());
  const int again = MakeDataFolders({}, (ent / "a").string());
  fs::create_symlink(ent / "a", ent / "linked");
  const int linked = MakeDataFolders({}, (ent / "linked").string());
  const int linkedErr = errno;
  ::umask(old);
  for (int fd : {created, found, beside, beside2}) {
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  auto mode = [](const fs::path& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  };
  EXPECT_EQ(mode(ent / "new.txt"), kDataFileMode);
  EXPECT_EQ(mode(ent / "plain.txt"), 0640u);
  EXPECT_EQ(mode(temp), 0640u);
  EXPECT_EQ(mode(temp2), kDataFileMode);
  EXPECT_EQ(made, 0);
  EXPECT_EQ(again, 0);
  EXPECT_EQ(mode(ent / "a"), kDataFolderMode);
  EXPECT_EQ(mode(ent / "a" / "b"), kDataFolderMode);
  EXPECT_EQ(mode(root_), 0700u);  // made by mkdtemp: kept
  EXPECT_EQ(linked, -1);
  EXPECT_EQ(linkedErr, ELOOP);
}

// Below the data folder given no folder is made or written through a link, at any depth (a
// company folder, its Editions/, a closing folder made a link to a folder elsewhere); above it,
// the folders are the user's choice and are not looked at. The data folder is the caller's, not
// the run's: the same paths under another data folder are not looked at.
TEST_F(SafeFiles, NoFolderBelowTheDataFolderIsReachedThroughALink) {
  const fs::path data = root_ / "data";
  fs::create_directories(data / "01");
  fs::create_directory(root_ / "elsewhere");
  fs::create_symlink(root_ / "elsewhere", data / "02");               // a company folder
  fs::create_symlink(root_ / "elsewhere", data / "01" / "Editions");  // a folder inside one
  fs::create_symlink(data, root_ / "data-link");                      // above: the user's
  const std::string dataFolder = data.string() + "/";
  struct Case {
    fs::path path;
    int err;        // of MakeDataFolders: 0 when made
    fs::path link;  // what LinkBelowDataFolder names
  } cases[] = {
      {data / "01" / "Sauv", 0, {}},
      {data / "03" / "Editions", 0, {}},
      {data / "02", ELOOP, data / "02"},
      {data / "02" / "Editions", ELOOP, data / "02"},
      {data / "01" / "Editions", ELOOP, data / "01" / "Editions"},
      {data / "01" / "Editions" / "Sous", ELOOP, data / "01" / "Editions"},
      {data / "01-Cloture-20261231", 0, {}},
      {root_ / "data-link" / "04", 0, {}},  // not below the data folder as the run names it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    EXPECT_EQ(LinkBelowDataFolder(dataFolder, c.path.string()), c.link.string());
    // Under another data folder (a sibling's), the links are not below it: not named.
    EXPECT_EQ(LinkBelowDataFolder((root_ / "other").string() + "/", c.path.string()), "");
    errno = 0;
    const int made = MakeDataFolders(dataFolder, c.path.string());
    const int err = errno;
    EXPECT_EQ(made, c.err == 0 ? 0 : -1);
    EXPECT_EQ(made == 0 ? 0 : err, c.err);
  }
  // Nothing was made through a link.
  EXPECT_TRUE(fs::is_empty(root_ / "elsewhere"));
  EXPECT_EQ(RefusedFolderText("/d/02", ELOOP), "Le dossier /d/02 est un lien : refus\xE9");
  EXPECT_EQ(RefusedFolderText("/d/02", ENOTDIR),
            "Le dossier /d/02 n'est pas un dossier : refus\xE9");
  EXPECT_EQ(RefusedFolderText("/d/02", ENOSPC), "");
}

TEST_F(SafeFiles, NamesReadFromAFileStayInItsFolder) {
  struct Case {
    const char* name;
    bool stays;
  } cases[] = {
      {"01Pcg.Dat", true},
      {"MJ-Cloture/01Pcg.Dat", true},
      {"MJ\\01Pcg.Dat", true},
      {"", false},
      {"/etc/passwd", false},
      {"\\etc\\passwd", false},
      {"../02/01Pcg.Dat", false},
      {"MJ/../../x", false},
      {"MJ//x", false},
      {"./x", false},
      {"..", false},
      {"x/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(NameStaysInFolder(c.name), c.stays) << c.name;

  const std::string ent = (root_ / "Ent").string();
  fs::create_directory_symlink(root_ / "outside", root_ / "Ent" / "away");
  EXPECT_EQ(PathInFolder(ent, "plain.txt").value_or(""), ent + "/plain.txt");
  EXPECT_EQ(PathInFolder(ent, "sub/new.txt").value_or(""), ent + "/sub/new.txt");
  EXPECT_FALSE(PathInFolder(ent, "away/secret.txt"));
  EXPECT_FALSE(PathInFolder(ent, "away"));
  EXPECT_FALSE(PathInFolder(ent, "../outside/secret.txt"));
  EXPECT_TRUE(IsLink(ent + "/away"));
  EXPECT_FALSE(IsLink(ent + "/plain.txt"));
}

// A small file that drives a resumption is read whole, or refused as OpenRegular refuses it,
// never waiting on a FIFO, and never beyond its bound.
TEST_F(SafeFiles, ReadsARegularFileWholeOrSaysWhy) {
  fs::create_symlink(root_ / "outside" / "secret.txt", root_ / "Ent" / "link.txt");
  ASSERT_EQ(::mkfifo((root_ / "Ent" / "fifo.txt").c_str(), 0600), 0);
  Write(root_ / "Ent" / "big.txt", std::string(20000, 'b'));
  struct Case {
    const char* name;
    std::size_t limit;
    int err;  // 0: read
    std::string bytes;
  } cases[] = {
      {"plain.txt", 100, 0, "plain"}, {"big.txt", 20000, 0, std::string(20000, 'b')},
      {"big.txt", 19999, EFBIG, ""},  {"link.txt", 100, ELOOP, ""},
      {"fifo.txt", 100, EINVAL, ""},  {"absent.txt", 100, ENOENT, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.limit));
    std::string bytes = "left over";
    errno = 0;
    const bool read = ReadRegular((root_ / "Ent" / c.name).string(), bytes, c.limit);
    EXPECT_EQ(read, c.err == 0);
    if (c.err != 0) {
      EXPECT_EQ(errno, c.err);
    }
    EXPECT_EQ(bytes, c.bytes);
  }
}

}  // namespace
}  // namespace ky
