// The printed list of companies through the real report writer: the print dialog answered on
// the in-memory screen, the list written on the PDF pseudo-printer and read back from the
// document.

#include <sstream>

#include "company/ent_fixture.h"
#include "platform/base/cp1252.h"
#include "platform/print/printers.h"
#include "print/output/KyEdition.h"
#include "print/output/mode_dialog.h"
#include "print/preview/screen_preview.h"
#include "print/report/KyImp.h"
#include "print/report/report_life.h"
#include "support/pdf_text.h"
#include "ui/entry/entry_fixture.h"

namespace ky::test {
namespace {

constexpr int kEnter = 13;

class CompanyListPrinted : public CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    auto s = std::make_unique<ScriptedScreen>(100, 40);
    scripted = s.get();
    Display::Get().Install(std::move(s));
    ControlRef main = Display::Get().MainWindow();
    kd.FApp() = main;
    kd.KyF() = main->Find("KyP");
    kd.AppEnCours() = "Prog";
    kd.ClavierAuto() = false;
    Display::Get().SetSink(std::make_shared<KySaisieEvents>());
    KySaisie().VideClavierVirtuel();
    kd.DirEnt().clear();  // no company open: the document goes to the data folder
    kd.Abandon() = false;
    report::ResetReports();
    KyEdition::Reset();
    edition::DiscardModeDialog();
    print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
    preview::InstallScreenPreview();
    kd.DllImp() = std::make_shared<KyImp>();
  }
  void TearDown() override {
    kd.DllImp() = nullptr;
    kd.Abandon() = false;
    print::PrinterService::Get().SetSource(nullptr);
    KyEdition::Reset();
    edition::DiscardModeDialog();
    report::ResetReports();
    CompanyTest::TearDown();
  }
  // The documents written in the data folder's "Editions".
  std::vector<fs::path> Documents() {
    std::vector<fs::path> found;
    if (fs::exists(data / "Editions")) {
      for (const auto& e : fs::directory_iterator(data / "Editions")) found.push_back(e.path());
    }
    return found;
  }
  // The non-empty lines of a PDF document, blanks removed (CP1252).
  static std::vector<std::string> PdfLines(const fs::path& document) {
    std::vector<std::string> lines;
    std::istringstream in(Utf8ToCp1252(testing::PdfText(document.string())));
    for (std::string line; std::getline(in, line);) {
      std::erase_if(line, [](char c) { return c == ' ' || c == '\f'; });
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }
  ScriptedScreen* scripted = nullptr;
};

TEST_F(CompanyListPrinted, TwoCompaniesOnThePdfPrinter) {
  Company("01", "Alpha");
  Company("02", "Beta");
  File("01", "01ECRIT.DAT", 10, "10/03/2025");
  kd.Cp() = "01";        // the company this workstation works on: the page header names it
  scripted->Type("IE");  // the printer ticked, the screen unticked
  scripted->Key(kEnter);
  KyEnt().ListEnt();
  kd.AbandonSaisie() = false;

  const std::vector<fs::path> documents = Documents();
  ASSERT_EQ(documents.size(), 1u);
  ASSERT_EQ(messages->texts.size(), 1u);
  EXPECT_NE(messages->texts[0].find("Editions/Liste_des_Entreprises_"), std::string::npos)
      << messages->texts[0];
  const std::vector<std::string> lines = PdfLines(documents[0]);
  const std::vector<std::string> attendu = {
      "ListedesEntreprises",
      "CodeNomDatesd'ExerciceUtilisation",  // the plain columns' titles beside the groups'
      "DébutFinBlocageOctetsDateSaisie"_cp,
      "01Alpha01/01/2531/12/2531/12/241010/03/2510/03/25",
      "02Beta01/01/2531/12/2531/12/240AucuneAucune",
  };
  ASSERT_EQ(lines.size(), attendu.size() + 1) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0].rfind("NoPage1-EtatListedesEntreprisesAu", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("Alpha"), std::string::npos) << lines[0];  // not the last one listed
  EXPECT_EQ(lines[0].find("Beta"), std::string::npos) << lines[0];
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), attendu)
      << ::testing::PrintToString(lines);
  EXPECT_FALSE(kd.EditionEnCours());
}

}  // namespace
}  // namespace ky::test
