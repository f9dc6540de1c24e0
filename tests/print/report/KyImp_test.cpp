// A picture printed outside any report: one PDF document of its own on the printer in force
// (here the PDF pseudo-printer), in landscape when it is too wide for the portrait page.
#include "print/report/KyImp.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "print/output/edition_fixture.h"
#include "support/pdf_text.h"
#include "support/temp_tree.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

class PrintImage : public EditionTest {
 protected:
  void SetUp() override {
    EditionTest::SetUp();
    printers.clear();  // only the pseudo-printer
    dir = testing::FreshTestDir("ky_impimage");
    kd.DirEnt() = dir.string();  // without its final separator
  }
  void TearDown() override {
    fs::remove_all(dir);
    kd.DirEnt().clear();
    EditionTest::TearDown();
  }
  // A picture of `columns` cells with a word on its second row.
  static PictureRef Sample(int columns) {
    auto p = std::make_shared<Picture>(CellBuffer(columns, 3));
    p->cells.PutText(1, 1, "ANOMALIE", TextStyle{});
    return p;
  }
  fs::path dir;
  KyImp imp;
};

TEST_F(PrintImage, APictureBecomesAPdfDocumentOfItsOwn) {
  const std::string narrow = imp.ImpImage(Sample(40).get());
  EXPECT_EQ(fs::path(narrow).parent_path(), dir / "Editions");
  EXPECT_EQ(fs::path(narrow).extension(), ".pdf");
  EXPECT_NE(testing::PdfText(narrow).find("ANOMALIE"), std::string::npos);
  EXPECT_EQ(testing::PdfInfo(narrow, "Pages"), "1");
  EXPECT_NE(testing::PdfInfo(narrow, "Page size").find("595.276 x 841.89"), std::string::npos);
  // A whole 100-column screen is wider than the portrait page: landscape.
  const std::string wide = imp.ImpImage(Sample(100).get());
  EXPECT_NE(wide, narrow);
  EXPECT_NE(testing::PdfInfo(wide, "Page size").find("841.89 x 595.276"), std::string::npos);
}

TEST_F(PrintImage, NothingForNoPictureAndFailuresGoBackToTheCaller) {
  auto obj = std::make_shared<KyImp>();
  Picture empty;
  EXPECT_EQ(imp.ImpImage(&empty), "");
  EXPECT_EQ(AsText(CallByNameV(obj, "ImpImage", {Value()})), "");
  EXPECT_FALSE(fs::exists(dir / "Editions"));
  EXPECT_THROW(CallByNameV(obj, "ImpImage", {Value(ObjectRef(obj))}), KyError);
  std::vector<Value> args{Value(ObjectRef(Sample(10)))};
  EXPECT_EQ(fs::path(AsText(CallByName(obj, "impimage", args))).parent_path(), dir / "Editions");
  // A folder that cannot be made.
  testing::WriteFile(dir / "fichier", "x");
  kd.DirEnt() = (dir / "fichier").string();
  try {
    CallByName(obj, "ImpImage", args);
    ADD_FAILURE() << "no error";
  } catch (const KyError& e) {
    EXPECT_EQ(e.Number(), 57);
  }
}

}  // namespace
}  // namespace ky
