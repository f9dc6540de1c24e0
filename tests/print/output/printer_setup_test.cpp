// The printer set-up of an output: lines per page and width from the printable area of the
// chosen printer, orientation and duplex, and the defaults without any printer.
#include <gtest/gtest.h>

#include "print/output/edition_fixture.h"

namespace ky {
namespace {

TEST_F(EditionTest, SetUpTakesLinesAndWidthFromThePrintableArea) {
  struct Case {
    double width, height, margin;
    const char* orientation;
    std::int32_t lines, twips;
  };
  const Case cases[] = {
      {10000, 15840, 0, "Portrait", 65, 10000},  // 15,840 / 240 = 66, minus 1
      {10000, 15839, 0, "Portrait", 64, 10000},  // the remainder is dropped
      {11906, 16838, 360, "Portrait", 66, 11186},
      {11906, 16838, 360, "Paysage", 45, 16118},  // 11,186 / 240 = 46.6 → 46, minus 1
  };
  for (const Case& c : cases) {
    printers = {TestPrinter("P", c.width, c.height, c.margin, true, true)};
    std::int32_t lines = 0, width = 0;
    KyEdition::InitImprimante(c.orientation, lines, width);
    EXPECT_EQ(lines, c.lines) << c.height << " " << c.orientation;
    EXPECT_EQ(width, c.twips) << c.height << " " << c.orientation;
  }
}

TEST_F(EditionTest, WithoutAnyPrinterTheDefaultsStay) {
  printers.clear();
  print::PrinterService::Get().SetPdfPrinter(false);
  std::int32_t lines = 0, width = 0;
  KyEdition::InitImprimante("Portrait", lines, width);
  EXPECT_EQ(lines, 64);
  EXPECT_EQ(width, 11700);  // 780 × 15 twips to the pixel
}

TEST_F(EditionTest, ThePdfPrinterIsAlwaysOfferedOnA4) {
  printers.clear();
  std::vector<print::Printer> all = print::PrinterService::Get().Printers();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_NE(all[0].name.find("PDF"), std::string::npos);
  EXPECT_TRUE(all[0].is_pdf_file);
  std::int32_t lines = 0, width = 0;
  KyEdition::InitImprimante("Portrait", lines, width);
  // A4 is 11,906 × 16,838 twips; quarter-inch margins leave 11,186 × 16,118.
  EXPECT_EQ(lines, 66);
  EXPECT_EQ(width, 11186);
  EXPECT_EQ(KyEdition::ImprimanteEnCours(), all[0].name);
}

TEST_F(EditionTest, DuplexFollowsTheOrientationAndWhatThePrinterCanDo) {
  struct Case {
    const char* printer;
    bool asked;
    const char* orientation;
    print::Sides sides;
  };
  const Case cases[] = {
      {"Bureau", true, "Portrait", print::Sides::kLongEdge},
      {"Bureau", true, "Paysage", print::Sides::kShortEdge},
      {"Bureau", false, "Portrait", print::Sides::kOneSided},
      {"Atelier", true, "Portrait", print::Sides::kOneSided},  // cannot print both sides
  };
  for (const Case& c : cases) {
    std::string modes;
    // The dialog with the printer box ticked, the duplex box as asked, the printer chosen.
    screen->Type("I");
    if (!c.asked) screen->Type("R");
    if (std::string(c.printer) == "Atelier") {
      // From OK back to the list: duplex, margin, header background, list.
      for (int i = 0; i < 4; ++i) screen->Key(9, kShift);
      screen->Key(kd.FB());
    }
    screen->Key(kd.CR());
    ed.ChoixModeEdition(c.orientation, false, false, modes);
    ASSERT_EQ(ed.NomImprChoisie(), c.printer);
    ed.InitEdition("Imprimante", c.orientation);
    EXPECT_EQ(KyEdition::ImprimanteEnCours(), c.printer);
    EXPECT_EQ(KyEdition::RectoVersoEnCours(), c.sides) << c.printer << " " << c.orientation;
    edition::DiscardModeDialog();
  }
}

}  // namespace
}  // namespace ky
