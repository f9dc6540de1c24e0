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
