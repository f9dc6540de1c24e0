#include "print/report/KyImp.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shared/context/KyDec.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

class PrintImage : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ky_printor_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    kd.DirEnt() = dir.string();  // without its final separator
  }
  void TearDown() override {
    fs::remove_all(dir);
    kd.DirEnt().clear();
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Four columns, three rows: "Aé", a ruled cell, a control byte, blank last row.
  static PictureRef Sample() {
    auto p = std::make_shared<Picture>(CellBuffer(4, 3));
    p->cells.PutText(0, 0, "A\xE9", TextStyle{});
    p->cells.AddLines(1, 1, kLineLeft | kLineRight, kBlack);
    p->cells.At(3, 1).ch = 0x01;
    return p;
  }

  fs::path dir;
  KyDec kd;
};

TEST_F(PrintImage, CellsWrittenAsTextLinesIntoNewFiles) {
  KyImp imp;
  PictureRef p = Sample();
  std::string first = imp.ImpImage(p.get());
  EXPECT_EQ(first, (dir / "Image001.txt").string());
  // Trailing blanks dropped, characters as shown on screen, in UTF-8.
  EXPECT_EQ(Read(first), "A\xC3\xA9\n \xE2\x94\x80 \xEF\xBF\xBD\n\n");
  std::string second = imp.ImpImage(p.get());
  EXPECT_EQ(second, (dir / "Image002.txt").string());
  EXPECT_EQ(Read(first), Read(second));
}

TEST_F(PrintImage, NothingForAnEmptyPicture) {
  KyImp imp;
  Picture empty;
  EXPECT_EQ(imp.ImpImage(&empty), "");
  EXPECT_EQ(imp.ImpImage(nullptr), "");
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(PrintImage, ByNameAndFailuresGoBackToTheCaller) {
  auto imp = std::make_shared<KyImp>();
  std::vector<Value> args{Value(ObjectRef(Sample()))};
  Value where = CallByName(imp, "impimage", args);
  EXPECT_EQ(AsText(where), (dir / "Image001.txt").string());
  EXPECT_EQ(AsText(CallByNameV(imp, "ImpImage", {Value()})), "");
  EXPECT_THROW(CallByNameV(imp, "ImpImage", {Value(ObjectRef(imp))}), KyError);

  kd.DirEnt() = (dir / "absent").string();
  try {
    CallByName(imp, "ImpImage", args);
    ADD_FAILURE() << "no error";
  } catch (const KyError& e) {
    EXPECT_EQ(e.Number(), 57);
  }
}

TEST_F(PrintImage, FolderOfTheImages) {
  kd.DirEnt() = "/e\\";
  EXPECT_EQ(KyImp::DossierImages(), "/e/");
  kd.DirEnt().clear();
  kd.DirFich() = "/f/";
  EXPECT_EQ(KyImp::DossierImages(), "/f/");
  kd.DirFich().clear();
}

}  // namespace
}  // namespace ky
