// The file picker's lines: parent, sub-folders, then the files of the mask without case.
#include "backup_fixture.h"

namespace ky::test {
namespace {

// The order is kept and a folder gets a trailing "/", so one comparison of strings checks the
// name, kind and place of each line.
std::vector<std::string> Names(const std::vector<LigneExplorateur>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.dossier ? l.nom + "/" : l.nom);
  return out;
}

TEST_F(BackupTest, PickerLinesFollowTheMaskWithoutCase) {
  Write(ent / "Sauv" / "012026_12.13.Zip", "a");
  Write(ent / "Sauv" / "01Fin.ZIP", "bb");
  Write(ent / "Sauv" / "notes.txt", "c");
  fs::create_directories(ent / "Sauv" / "Ancien");
  fs::create_directories(ent / "Sauv" / ".kyrestore.abc");
  struct Case {
    std::string mask;
    std::vector<std::string> names;
  } cases[] = {
      {"Sauvegardes|*.Zip", {"../", "Ancien/", "012026_12.13.Zip", "01Fin.ZIP"}},
      {"*.zip", {"../", "Ancien/", "012026_12.13.Zip", "01Fin.ZIP"}},
      {"*.*", {"../", "Ancien/", "012026_12.13.Zip", "01Fin.ZIP", "notes.txt"}},
      {"*.TXT;*.zip", {"../", "Ancien/", "012026_12.13.Zip", "01Fin.ZIP", "notes.txt"}},
  };
  // The folder on disk is "Sauv" but the path asks for "/SAUV/", so the path too must be found
  // without case. The folder ".kyrestore.abc" is in no expected list, not even for "*.*".
  for (const Case& c : cases) {
    EXPECT_EQ(Names(LignesExplorateur(ent.string() + "/SAUV/", c.mask)), c.names) << c.mask;
  }
  // Inside a root folder: no parent line at the root, one below it.
  EXPECT_EQ(Names(LignesExplorateur(ent.string() + "/Sauv/", "*.zip", ent.string() + "/SAUV")),
            (std::vector<std::string>{"Ancien/", "012026_12.13.Zip", "01Fin.ZIP"}));
  // One level below the root the parent line returns, and it stands alone because "Ancien" is
  // empty.
  EXPECT_EQ(
      Names(LignesExplorateur(ent.string() + "/Sauv/Ancien", "*.zip", ent.string() + "/Sauv")),
      (std::vector<std::string>{"../"}));
  const auto lines = LignesExplorateur((ent / "Sauv").string(), "*.zip");
  // Index 3 is "01Fin.ZIP", after "../", "Ancien/" and "012026_12.13.Zip"; its content "bb" gives
  // the size 2.
  EXPECT_EQ(lines[3].taille, 2);
  EXPECT_EQ(lines[3].date.size(), 10u);
}

}  // namespace
}  // namespace ky::test
