// One framed report with three levels of totals, printed as a PDF document (the pseudo-
// printer) and shown on the screen preview from the same calls: the same lines, the totals
// right to the cent on both.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <sstream>

#include "platform/base/cp1252.h"
#include "print/preview/screen_preview.h"
#include "print/report/report_fixture.h"
#include "support/pdf_text.h"
#include "support/temp_tree.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

// The line without blanks nor the rules drawn on the screen (box-drawing characters).
std::string NoBlanks(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(),
                         [](char c) { return c == ' ' || static_cast<unsigned char>(c) >= 0x80; }),
          s.end());
  return s;
}

// The line of `lines` that holds `label`, without blanks; "" when none does.
std::string LineOf(const std::vector<std::string>& lines, const std::string& label) {
  for (const std::string& l : lines) {
    if (l.find(label) != std::string::npos) return NoBlanks(l);
  }
  return {};
}

class ReportPdf : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    KyEdition::SetSurfaceFactory(nullptr);  // real PDF pages and screen page grids
    printers.clear();                       // only the pseudo-printer
    dir = testing::FreshTestDir("ky_report_pdf");
    kd.DirEnt() = dir.string() + "/";
    KyEdition::Preview preview;
    preview.page_stored = [this](std::int32_t n, const CellBuffer& page) {
      if (screen_pages.size() < static_cast<std::size_t>(n)) screen_pages.resize(n);
      screen_pages[n - 1] = page;
    };
    preview.browse = [] {};
    KyEdition::SetPreview(preview);
  }
  void TearDown() override {
    fs::remove_all(dir);
    kd.DirEnt().clear();
    ReportTest::TearDown();
  }
  std::vector<std::string> ScreenLines() const {
    std::vector<std::string> out;
    for (const CellBuffer& p : screen_pages) {
      for (int r = 0; r < p.Rows(); ++r) out.push_back(p.RowText(r));
    }
    return out;
  }
  fs::path dir;
  std::vector<CellBuffer> screen_pages;
};

struct Ligne {
  const char* lib;
  double debit;
  double credit;
};

TEST_F(ReportPdf, ThreeLevelsOfTotalsOnPaperAndOnScreen) {
  // Two sections of two groups; amounts whose sums are not exact in binary.
  const std::vector<std::vector<std::vector<Ligne>>> sections = {
      {{{"a1", 0.10, 0}, {"a2", 0.20, 0}, {"a3", 1000.05, 0.30}},
       {{"b1", 12345.67, 0.01}, {"b2", 0, 0.02}}},
      {{{"c1", 999.99, 1.10}, {"c2", 0, 2.20}}, {{"d1", 0.01, 3333.33}}},
  };
  Answer("I");  // printer, then screen
  imp.OuvEdt("Totaux", {.NumPage = true});
  imp.EdTitre("ETAT DES TOTAUX");
  imp.CadrEdt(
      "[PS,1,[[LIB,LIBELLE,A,20,G],[@MONTANTS,[D,DEBIT,M,13,2,D],[C,CREDIT,M,13,2,D]]],"
      "[D,C]]");
  for (const auto& section : sections) {
    for (const auto& group : section) {
      for (const Ligne& l : group) {
        imp.ACol("LIB", l.lib);
        imp.AColMnNul("D", l.debit);
        imp.AColMnNul("C", l.credit);
        imp.Elc();
      }
      imp.EdSTotal("[[[LIB,Sous-total]],[[D,1],[C,1]]]", "+");
    }
    imp.EdSTotal("[[[LIB,Total section]],[[D,2],[C,2]]]", "+");
    imp.Lvt(1);
  }
  imp.EdtFinCadre("[D,C]");
  imp.EdTotal("[[[LIB,TOTAL GENERAL]],[[D,3],[C,3]]]");
  imp.EdtFin();

  // On paper.
  ASSERT_TRUE(fs::exists(KyEdition::LastDocument())) << KyEdition::LastDocument();
  std::vector<std::string> paper;
  {
    std::istringstream in(Utf8ToCp1252(testing::PdfText(KyEdition::LastDocument())));
    for (std::string line; std::getline(in, line);) paper.push_back(line);
  }
  const std::vector<std::string> screen_lines = ScreenLines();
  for (const std::vector<std::string>* lines :
       std::vector<const std::vector<std::string>*>{&paper, &screen_lines}) {
    EXPECT_NE(LineOf(*lines, "ETAT DES TOTAUX"), "");
    // The group's title above its columns, the other column's header on the title's level.
    EXPECT_NE(LineOf(*lines, "MONTANTS").find("LIBELLE"), std::string::npos);
    EXPECT_NE(LineOf(*lines, "DEBIT").find("CREDIT"), std::string::npos);
    EXPECT_NE(LineOf(*lines, "a3").find("1000.05"), std::string::npos);
    std::vector<std::string> subtotals;
    for (const std::string& l : *lines) {
      if (l.find("Sous-total") != std::string::npos) subtotals.push_back(NoBlanks(l));
      if (l.find("Total section") != std::string::npos) subtotals.push_back(NoBlanks(l));
    }
    ASSERT_EQ(subtotals.size(), 6u);
    const char* expected[][2] = {{"1000.35", "0.30"}, {"12345.67", "0.03"}, {"13346.02", "0.33"},
                                 {"999.99", "3.30"},  {"0.01", "3333.33"},  {"1000.00", "3336.63"}};
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_NE(subtotals[i].find(std::string(expected[i][0]) + expected[i][1]), std::string::npos)
          << subtotals[i];
    }
    EXPECT_NE(LineOf(*lines, "TOTAL GENERAL").find("14346.023336.96"), std::string::npos)
        << LineOf(*lines, "TOTAL GENERAL");
  }
  // The screen shows the frame's rules.
  for (const std::string& l : screen_lines) {
    if (l.find("a1") != std::string::npos) {
      EXPECT_NE(l.find("\xE2\x94\x82"), std::string::npos) << l;  // │
    }
  }
  // Where a rule crosses a column's rule the cell is a cross, never a tee that a rule runs
  // into; a rule's row is single or double all along, never both.
  std::string all;
  for (const std::string& l : screen_lines) all += l + "\n";
  bool crossed = false;
  for (const std::string& l : screen_lines) {
    for (const char* wrong : {"\u2500\u251C", "\u2524\u2500", "\u2550\u2560", "\u2563\u2550",
                              "\u2550\u251C", "\u2500\u2560"}) {
      EXPECT_EQ(l.find(wrong), std::string::npos) << wrong << "\n" << all;
    }
    const bool single = l.find("\u2500") != std::string::npos;
    const bool dbl = l.find("\u2550") != std::string::npos;
    EXPECT_FALSE(single && dbl) << l << "\n" << all;
    crossed |= l.find("\u253C") != std::string::npos || l.find("\u256C") != std::string::npos;
  }
  EXPECT_TRUE(crossed) << all;
}

}  // namespace
}  // namespace ky

namespace ky {
namespace {

// A screen that runs scripted steps when the program waits for a key, while armed.
class StepScreen : public MemoryScreen {
 public:
  using Step = std::function<void(StepScreen&)>;
  StepScreen(int columns, int rows) : MemoryScreen(columns, rows) {}
  std::optional<InputEvent> Poll(int timeout_ms) override {
    if (armed && Pending() == 0 && KySaisie().ListeClavierVirtuel().empty()) {
      if (steps.empty()) {
        KyDec().AbandonSaisie() = true;
      } else {
        Step step = std::move(steps.front());
        steps.pop_front();
        step(*this);
      }
    }
    return MemoryScreen::Poll(timeout_ms);
  }
  bool armed = false;
  std::deque<Step> steps;
};

class ReportPreview : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    KyEdition::SetSurfaceFactory(nullptr);
    auto s = std::make_unique<StepScreen>(100, 40);
    steps = s.get();
    Display::Get().Install(std::move(s));
    screen = steps;
    main = Display::Get().MainWindow();
    kd.FApp() = main;
    kd.KyF() = main->Find("KyP");
    Display::Get().SetSink(std::make_shared<KySaisieEvents>());
    preview::InstallScreenPreview();
  }
  std::string Rows() {
    Display::Get().Refresh();
    std::string out;
    for (int r = 0; r < screen->Rows(); ++r) out += screen->RowBytes(r) + "\n";
    return out;
  }
  StepScreen* steps = nullptr;
};

TEST_F(ReportPreview, TheScreenOutputIsBrowsedWithItsFrameAndTotals) {
  Answer("");  // the screen only
  imp.OuvEdt("Essai");
  imp.CadrEdt("[PS,1,[[LIB,LIBELLE,A,12,G],[D,DEBIT,M,10,2,D]],[D]]");
  for (double v : {0.10, 0.20, 0.30}) {
    imp.ACol("LIB", "ligne");
    imp.AColM("D", v);
    imp.Elc();
  }
  imp.EdtFinCadre("[D]");
  imp.EdTotal("[[[LIB,TOTAL]],[[D,1]]]");
  std::string shown;
  bool ruled = false;  // a column rule left of the first value, drawn in the cells
  steps->steps.push_back([&](StepScreen&) {
    shown = Rows();
    for (int r = 0; r < screen->Rows() && !ruled; ++r) {
      const std::size_t at = screen->RowBytes(r).find("ligne");
      if (at != std::string::npos && at >= 2) {
        ruled = (screen->CellAt(static_cast<int>(at) - 2, r).lines & (kLineUp | kLineDown)) != 0;
      }
    }
  });
  steps->steps.push_back([](StepScreen& s) { s.Key(KyDec().CR()); });
  steps->armed = true;
  imp.EdtFin();
  steps->armed = false;
  kd.AbandonSaisie() = false;
  EXPECT_NE(shown.find("LIBELLE"), std::string::npos) << shown;
  EXPECT_NE(shown.find("TOTAL               0.60"), std::string::npos) << shown;
  EXPECT_TRUE(ruled) << shown;
  EXPECT_TRUE(steps->steps.empty());
  EXPECT_FALSE(kd.EditionEnCours());
}

}  // namespace
}  // namespace ky
