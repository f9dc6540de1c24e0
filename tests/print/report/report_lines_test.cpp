// The report's line buffer on the recording device: zones, events, feeds, centring, bold carry
// and the move up.
#include "print/report/report_lines.h"

#include <gtest/gtest.h>

#include "platform/base/cp1252.h"
#include "platform/base/process.h"
#include "print/output/edition_fixture.h"
#include "print/report/print_modes.h"
#include "support/anomaly_capture.h"

namespace ky {
namespace {

// Texts 60 twips a character.
class NarrowSurface : public edition::RecordingSurface {
 public:
  double TextWidth(const std::string& text) override { return 60.0 * text.size(); }
};

class ReportLines : public EditionTest {
 protected:
  void SetUp() override {
    EditionTest::SetUp();
    presenter = std::make_shared<testing::CapturedAnomaly>();
    KyAno::SetPresenter(presenter);
    SetExitOverride([this](int, bool) { throw testing::RunEnded{presenter->message}; });
    KyEdition::SetSurfaceFactory([this](const std::string&, const print::Printer&, bool) {
      recorded = std::make_shared<NarrowSurface>();
      return std::static_pointer_cast<print::DrawingSurface>(recorded);
    });
    report::Lignes() = report::LignesState{};
    report::Polices() = report::PoliceState{};
    report::Polices().ModeEdtCourant = "Imprimante";
    report::OuvreLignes();
    report::DebutSortie();
    // The blank line, line 1.
    Place(" ", "PS", 1, 0);
    report::MemTypeLigne("SL", 1);
    ed.InitEdition("Imprimante", "Portrait");
    kd.NLI() = 64;
    kd.LI() = 0;
  }
  void TearDown() override {
    SetExitOverride(nullptr);
    KyAno::SetPresenter(nullptr);
    report::Lignes() = report::LignesState{};
    report::Polices() = report::PoliceState{};
    EditionTest::TearDown();
  }
  // Places a text item; returns the zone width afterwards.
  std::int16_t Place(const std::string& text, std::string mode, std::int16_t width,
                     std::int16_t column, const std::string& align = "G", bool err = false,
                     bool bold = false, const std::string& type = "A",
                     const std::string& nd = "0") {
    report::AffEd(text, err, mode, type, width, nd, column, align, bold, 0, -1, "", false, false);
    return width;
  }
  std::shared_ptr<testing::CapturedAnomaly> presenter;
};

TEST_F(ReportLines, ZonesFitTheirTextOrAreWidenedOrRefused) {
  EXPECT_EQ(Place("abc   ", "PS", 3, 1, "G", true), 3);  // right blanks do not count
  EXPECT_EQ(Place("abcd", "PS", 3, 1, "G", false), 4);
  EXPECT_EQ(report::Lignes().LignesMem[2][1].F, 4);
  try {
    Place("abcd", "PS", 3, 1, "G", true);
    FAIL() << "no anomaly";
  } catch (const testing::RunEnded& e) {
    EXPECT_NE(e.message.find("Dépassement de Zone :@ 4@ Max @ 3@ Dans Chaine @abcd"_cp),
              std::string::npos)
        << e.message;
    EXPECT_NE(e.message.find("AffEd"), std::string::npos);
  }
  // Numbers are formatted in their zone; "?" keeps the decimals written.
  Place("12.5", "PS", 8, 1, "D", true, false, "N", "?");
  Place("1234.5", "PS", 10, 1, "D", true, false, "M", "2");
  const auto& line = report::Lignes().LignesMem[2];
  EXPECT_EQ(line[2].D, "    12.5");
  EXPECT_EQ(line[3].D, "  1 234.50");
  // "@" takes the mode of the previous item.
  Place("x", "MS", 1, 1);
  std::string mode = "@";
  std::int16_t w = 1;
  report::AffEd("y", false, mode, "A", w, "0", 1, "G", false, 0, -1, "", false, false);
  EXPECT_EQ(mode, "MS");
}

TEST_F(ReportLines, EventsOfLinesAndFeeds) {
  Place("Total", "PS", 10, 1);
  report::EdtLigne(true);
  report::EdtLigne(true);  // nothing placed: nothing output, nothing recorded
  EXPECT_EQ(report::ListeSorties(), "[[2,,1]]");
  EXPECT_EQ(kd.LI(), 1);
  kd.LI() = 59;  // five lines left: three blank lines
  report::AvanceLignes(3);
  EXPECT_EQ(report::ListeSorties(), "[[2,,1],[1,,3]]");
  EXPECT_EQ(kd.LI(), 62);
  report::AvanceLignes(3);  // two left: the page is filled instead
  EXPECT_EQ(report::ListeSorties(), "[[2,,1],[1,,3],[1,,2]]");
  EXPECT_EQ(kd.LI(), 0);
  kd.LI() = 64;
  report::AvancePage();  // on the last line: nothing but the count reset
  EXPECT_EQ(report::ListeSorties(), "[[2,,1],[1,,3],[1,,2]]");
  EXPECT_EQ(kd.LI(), 0);
  // Moving up by 5 with 2 lines output goes up 2 lines only.
  report::AvanceLignes(2);
  report::RemonteLignes(5);
  EXPECT_EQ(kd.LI(), 0);
  EXPECT_EQ(report::ListeSorties(), "[[2,,1],[1,,3],[1,,2],[1,,2],[4,F,1],[5,F,1]]");
  // The text, then the seven blank lines (each holds an empty text); the move up prints nothing.
  const std::vector<std::string> texts = Calls("Texte");
  ASSERT_EQ(texts.size(), 8u);
  EXPECT_EQ(texts[0], "Texte 72,0 \"Total\"");
  EXPECT_EQ(texts[7], "Texte 0,1680 \"\"");
}

TEST_F(ReportLines, PositionsOfItemsAndTheBoldOfAMode) {
  // PS on the printer: 72-twip cells; a 10-cell zone at column 5 spans 360 to 1008.
  Place("abcde", "PS", 10, 5, "C");  // 300 twips: 360 + 174
  Place("abcde", "PS", 10, 5, "D");  // 1008 - 36 - 300
  Place("abcde", "PS", 10, 5, "G");
  report::EdtLigne(true);
  EXPECT_EQ(Calls("Texte"),
            (std::vector<std::string>{"Texte 534,0 \"abcde\"", "Texte 672,0 \"abcde\"",
                                      "Texte 360,0 \"abcde\""}));
  EXPECT_EQ(report::Lignes().PosColonne[5], 360.0f);
  // A bold mode makes its first item bold and carries to the next items of the same mode;
  // an item bold by itself does not carry.
  Place("a", "PSG", 1, 1);
  Place("b", "PSG", 1, 3);
  Place("c", "PS", 1, 5, "G", false, true);
  Place("d", "PS", 1, 7);
  report::EdtLigne(true);
  const auto& line = report::Lignes().LignesMem[3];
  EXPECT_TRUE(line[0].MG);
  EXPECT_TRUE(line[1].MG);
  EXPECT_TRUE(line[2].MG);
  EXPECT_FALSE(line[3].MG);
}

TEST_F(ReportLines, ThePageHeaderTakesTwoLinesOnEachNewPage) {
  report::Lignes().PagesNumerotees = true;
  Place("Total", "PS", 10, 1);
  report::EdtLigne(true);
  const std::vector<std::string> texts = Calls("Texte");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].rfind("Texte 72,0 \"No Page 1 - Etat Essai Au ", 0), 0u) << texts[0];
  EXPECT_EQ(texts[1], "Texte 72,480 \"Total\"");
  EXPECT_EQ(kd.LI(), 3);
  EXPECT_EQ(report::ListeSorties(), "[[2,,1]]");  // the header is not memorised
}

TEST_F(ReportLines, AnAbandonRecordsNoItemAndStartsNoLine) {
  kd.Abandon() = true;
  Place("x", "PS", 1, 1);
  report::EdtLigne(true);
  report::AvanceLignes(3);
  EXPECT_EQ(report::ListeSorties(), "[]");
  EXPECT_EQ(kd.LI(), 0);
  kd.Abandon() = false;
}

}  // namespace
}  // namespace ky
