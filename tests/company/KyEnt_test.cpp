/*
 * Checks how KyEnt releases a company by deleting its marker, the file "@01.txt" in the data
 * folder for company 01. The fixture points KyDec at a fresh temporary folder with 01 as current
 * company. Tests plant markers there, call DeBlocage directly or by name, then look at which files
 * remain. KyEnt receives no KyDec: it sees the values set through the fixture's own because KyDec
 * objects share them.
 */
#include "company/KyEnt.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "shared/context/KyDec.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

class CompanyMarker : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep parallel runs out of each other's folders.
    dir = fs::temp_directory_path() /
          ("ky_companor_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    kd.DirFich() = dir.string() + "/";
    kd.Cp() = "01";
  }
  void TearDown() override {
    fs::remove_all(dir);
    // The shared values outlive this fixture, so they are emptied for the next test.
    kd.DirFich().clear();
    kd.Cp().clear();
  }
  void Make(const std::string& name) { std::ofstream(dir / name) << "host\n1\n"; }
  bool Exists(const std::string& name) { return fs::exists(dir / name); }

  fs::path dir;
  KyDec kd;
};

TEST_F(CompanyMarker, ReleasesOnlyTheCompanyTakenHere) {
  struct Case {
    const char* arg;
    const char* cp;
    bool released;
  } cases[] = {
      {"01 ", "01", true},       {"01", "01\t \r", true}, {"01", "02", false},
      {"02", "01", false},       {"", "", false},         {"0", "0", false},
      {"../01", "../01", false}, {"a1", "a1", false},     {"01 x", "01 x", false},
  };
  for (const auto& c : cases) {
    // Planted again for each case, since a releasing case deletes it.
    Make("@01.txt");
    kd.Cp() = c.cp;
    KyEnt().DeBlocage(c.arg);
    EXPECT_EQ(!Exists("@01.txt"), c.released) << "'" << c.arg << "' / '" << c.cp << "'";
  }
}

TEST_F(CompanyMarker, PathFromTheDataFolder) {
  kd.DirFich() = "/data/";
  EXPECT_EQ(KyEnt::CheminMarqueur("0A"), "/data/@0A.txt");
  kd.DirFich() = "/data";
  EXPECT_EQ(KyEnt::CheminMarqueur("0A"), "/data/@0A.txt");
  // A final backslash counts as a separator and comes out as a slash.
  kd.DirFich() = "/data\\";
  EXPECT_EQ(KyEnt::CheminMarqueur("0A"), "/data/@0A.txt");
  EXPECT_EQ(KyEnt::CheminMarqueur(".."), "");
  EXPECT_EQ(KyEnt::CheminMarqueur("0/"), "");
  // Blank, control byte and tab are all cut from the end.
  EXPECT_EQ(KyEnt::CodeSansFin(std::string("AB \x01\t", 5)), "AB");
}

TEST_F(CompanyMarker, MarkerFoundWhateverTheCaseOfItsName) {
  Make("@01.TXT");
  Make("@02.txt");
  KyEnt().DeBlocage("01");
  EXPECT_FALSE(Exists("@01.TXT"));
  EXPECT_TRUE(Exists("@02.txt"));
}

TEST_F(CompanyMarker, ByNameAndNeverThrows) {
  auto ent = std::make_shared<KyEnt>();
  Make("@01.txt");
  std::vector<Value> args{Value(std::string("01 "))};
  EXPECT_NO_THROW(CallByName(ent, "Deblocage", args));
  EXPECT_FALSE(Exists("@01.txt"));
  EXPECT_EQ(AsText(args[0]), "01 ");  // the caller's code is left as it was

  kd.DirFich() = (dir / "missing" / "").string();
  EXPECT_NO_THROW(CallByNameV(ent, "Deblocage", {Value(std::string("01"))}));
  EXPECT_NO_THROW(CallByNameV(ent, "Deblocage", {}));
  EXPECT_NO_THROW(CallByNameV(ent, "Deblocage", {Value(std::int64_t{1})}));
  // A folder in place of the marker is not removed.
  kd.DirFich() = dir.string() + "/";
  // The folder is empty, so a plain fs::remove would delete it.
  fs::create_directories(dir / "@01.txt");
  EXPECT_NO_THROW(KyEnt().DeBlocage("01"));
  EXPECT_TRUE(Exists("@01.txt"));
}

}  // namespace
}  // namespace ky
