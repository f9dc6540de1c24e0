// The temporary file made in a folder of the caller's: nameless there, read back at offsets
// through its descriptor, and a folder that cannot hold it told by errno, not by an exception.
#include "platform/base/temp_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/base/error.h"
#include "support/temp_tree.h"

namespace ky {
namespace {

TEST(TempFileTest, MadeInTheFolderGivenWithoutANameAndReadThroughItsDescriptor) {
  const std::filesystem::path dir = testing::FreshTestDir("ky_temp_file");
  TempFile f(dir.string());
  EXPECT_EQ(f.Folder(), dir.string());
  EXPECT_EQ(f.Descriptor(), -1);
  ASSERT_TRUE(f.TryAppend("abc", 3));
  ASSERT_TRUE(f.TryAppend("defg", 4));
  EXPECT_EQ(f.Size(), 7u);
  ASSERT_GE(f.Descriptor(), 0);
  char b[8] = {};
  ASSERT_EQ(::pread(f.Descriptor(), b, sizeof b, 0), 7);
  EXPECT_EQ(std::string(b, 7), "abcdefg");
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  std::filesystem::remove_all(dir);
}

TEST(TempFileTest, AFolderThatCannotHoldItIsToldByErrno) {
  const std::filesystem::path dir = testing::FreshTestDir("ky_temp_file") / "missing";
  TempFile f(dir.string());
  errno = 0;
  EXPECT_FALSE(f.Create());
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_FALSE(f.TryAppend("a", 1));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(f.Size(), 0u);
  EXPECT_THROW(f.Append("a", 1), KyError);
  std::filesystem::remove_all(dir.parent_path());
}

}  // namespace
}  // namespace ky
