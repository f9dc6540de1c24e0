// Paths as the suite writes them, as tables of cases.
#include "platform/base/file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace ky {
namespace {

TEST(FileNames, SlashesBecomeOneForwardSlash) {
  struct Cas {
    std::string chemin, attendu;
  };
  // Unescaped, the third path is a//b\/\c: its mixed run of three separators counts as one, like
  // the plain double slash.
  const Cas cas[] = {
      {"", ""},    {"C:\\Ky\\01\\", "C:/Ky/01/"}, {"a//b\\/\\c", "a/b/c"},
      {"//", "/"}, {"Fich.Zip", "Fich.Zip"},
  };
  for (const Cas& c : cas) EXPECT_EQ(PathSlashes(c.chemin), c.attendu) << c.chemin;
}

TEST(FileNames, AFolderLosesItsTrailingSeparatorsButTheRootKeepsOne) {
  struct Cas {
    std::string chemin, attendu;
  };
  // Separators are removed but not converted: "C:\\Ky\\01\\" keeps its inner backslashes and a
  // lone backslash stays one. "//" is all separators, so it shrinks to its first character instead
  // of to nothing.
  const Cas cas[] = {
      {"", ""},
      {"/", "/"},
      {"a", "a"},
      {"a/", "a"},
      {"a//", "a"},
      {"//", "/"},
      {"\\", "\\"},
      {"C:\\Ky\\01\\", "C:\\Ky\\01"},
      {"/srv/ky/01/\\/", "/srv/ky/01"},
      {"/srv/ky/01", "/srv/ky/01"},
      {"a/b/", "a/b"},
      {"/a", "/a"},
  };
  for (const Cas& c : cas) EXPECT_EQ(WithoutTrailingSeparators(c.chemin), c.attendu) << c.chemin;
}

}  // namespace
}  // namespace ky
