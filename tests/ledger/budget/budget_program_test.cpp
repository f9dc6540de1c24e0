// The budget file listing and the budget balance as the user runs them on the in-memory screen:
// the ranges and options typed (with the values the screen refuses), the print-or-screen
// choice, then the PDF read back with the poppler tools, or the pages kept for the preview.
#include <gtest/gtest.h>

#include <sstream>
#include <tuple>

#include "ledger/budget/budget.h"
#include "ledger/core/chart/cg_chart_fixture.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/print/printers.h"
#include "print/output/KyEdition.h"
#include "print/output/edition_state.h"
#include "print/output/mode_dialog.h"
#include "print/preview/screen_preview.h"
#include "support/cg_noting_display.h"
#include "support/noted_messages.h"
#include "support/pdf_text.h"

namespace ky::testing {
namespace {

class BudgetPrograms : public ChartScreenTest {
 protected:
  void SetUp() override {
    ChartScreenTest::SetUp();
    messages = std::make_shared<NotedMessages>();
    kd.DllMessage() = messages;
    kd.NbPageAvAttente() = 0;
    kd.Abandon() = false;
    KyEdition::Reset();
    edition::DiscardModeDialog();
    print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
    print::PrinterService::Get().SetPdfPrinter(true);
    CgInterrupteurs().GestionAna = false;
    CgData& d = Data();
    Chart c(d);
    c.Account("6", true);
    c.Account("601", false);
    c.Account("602", false);
    c.Account("706", false);
    for (auto [n, sense] : {std::pair<const char*, const char*>{"6", "D"},
                            {"601", "D"},
                            {"602", "D"},
                            {"706", "C"}}) {
      const std::int32_t e = Numero(n);
      d.Lire(CgFile::Pc, e);
      d.buf.CPTBUD = "O";
      d.buf.SENSCPT = sense;
      d.ModifieEnPlace(CgFile::Pc, e);
    }
    d.Blank(CgFile::Ja);
    d.buf.CODJA = Fit("VT", 6);
    d.Cree(CgFile::Ja);
    d.Blank(CgFile::Jac);
    d.buf.CODJAC = Fit("VT", 6);
    d.buf.NOCOL = " 1";
    d.buf.COLIB = "O";
    d.buf.COLCENT = "N";
    d.Cree(CgFile::Jac);
  }
  void TearDown() override {
    KyEdition::SetPreview({});
    KyEdition::Reset();
    edition::DiscardModeDialog();
    print::PrinterService::Get().SetSource(nullptr);
    kd.DllMessage() = nullptr;
    ChartScreenTest::TearDown();
  }
  void Post(const std::string& account, double amount, const std::string& sense,
            const std::string& date) {
    VariablesMvt v;
    v.NOORDM = "0";
    CalOrdEcr(Data(), v.NOORDM, v.NOMVTM);
    v.NCM = account;
    v.DATM = date;
    v.SENSM = sense;
    v.MTECRM = KyNbCh::MKD(amount);
    v.CODNATM = "FAC";
    std::int32_t e = 0;
    EnrEcr(Data(), v, e);
  }
  void Budget(const std::string& n, const std::string& interne, double annuel) {
    std::string t;
    KyNbCh::ChaiNum(annuel, 2, t);
    ASSERT_EQ(EnrBud(Data(), n, interne, t, RepartitionDefaut(annuel)), EnrBudStatut::Fait) << n;
  }
  void InstallPreview() {
    preview::InstallScreenPreview();
    auto& p = edition::State().preview;
    p.browse = [this, browse = p.browse] {
      pages = KyEdition::StoredPages();
      browse();
    };
  }
  std::string PageText() {
    std::string all;
    for (const CellBuffer& p : pages) {
      for (int r = 0; r < p.Rows(); ++r) all += p.RowBytes(r) + "\n";
    }
    return all;
  }
  // The line of the text holding `what`.
  static std::string LineOf(const std::string& text, const std::string& what) {
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
      if (l.find(what) != std::string::npos) return l;
    }
    return "";
  }
  // Where the text `what` ends on its line.
  static std::size_t EndOf(const std::string& line, const std::string& what) {
    const std::size_t p = line.find(what);
    return p == std::string::npos ? 0 : p + what.size();
  }
  void Ranges() {
    Enters(3);
    Field("");
  }
  void Run(void (*program)(CgData&)) {
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    program(Data());
    EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  }

  std::shared_ptr<NotedMessages> messages;
  std::vector<CellBuffer> pages;
};

TEST_F(BudgetPrograms, TheBudgetFileListedWithItsTotalsAndBalance) {
  const std::string ci("\x00\x01", 2);
  Data().Blank(CgFile::Anal);
  Data().buf.CACG = Fit("ATELIERS", 30);
  Data().buf.CAICG = ci;
  Data().Cree(CgFile::Anal);
  Budget("601", "", 1200);
  Budget("601", ci, 300);
  Budget("6", "", 100);
  Budget("706", "", 500);
  Budget("999", "", 50);  // an account no longer in the chart
  scripted->Type("IE");   // the printer only: the PDF pseudo-printer
  scripted->Key(kEnter);
  Run(EdtBud);
  const std::string path = KyEdition::LastDocument();
  ASSERT_FALSE(path.empty()) << Dump();
  const std::string text = PdfText(path);
  for (const char* s : {"EDITION DU FICHIER BUDGET", "MT BUDGET ANNUEL", "COMPTE 601", "ATELIE",
                        "1 200.00", "Totaux", "1 600.00", "550.00"}) {
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  }
  EXPECT_EQ(text.find("ATELIER"), std::string::npos) << text;
  // The balance in the debit column, under the debit total (the text is laid out from a
  // proportional font: a column's right edge moves by a few characters).
  const std::string totaux = LineOf(text, "Totaux"), solde = LineOf(text, "SOLDE");
  ASSERT_FALSE(solde.empty()) << text;
  const std::size_t debit = EndOf(totaux, "1 600.00");
  auto colonne = [&](const std::string& ligne, const char* montant) {
    const std::size_t fin = EndOf(LineOf(text, ligne), montant);
    return fin + 4 < debit ? "?" : (fin <= debit + 4 ? "D" : "C");
  };
  EXPECT_STREQ(colonne("SOLDE", "1 050.00"), "D") << text;
  EXPECT_STREQ(colonne("1 200.00", "1 200.00"), "D") << text;
  // The credit column: 706 and the account missing from the chart.
  EXPECT_STREQ(colonne("COMPTE 706", "500.00"), "C") << text;
  EXPECT_STREQ(colonne("999", "50.00"), "C") << text;
  EXPECT_NE(LineOf(text, "COMPTE 6 ").find("100.00"), std::string::npos) << text;
  EXPECT_NE(ReadFile(SystemFileService().CheminAnomalies()).find("999 Inconnu"), std::string::npos);
}

TEST_F(BudgetPrograms, NoBudgetNoReport) {
  auto display = std::make_shared<NotingDisplay>();
  const auto before = SetCgEcran(display);
  Run(EdtBud);
  SetCgEcran(before);
  EXPECT_TRUE(KyEdition::LastDocument().empty());
  EXPECT_EQ(display->shown,
            std::vector<std::string>{
                "Information|EDITION DU FICHIER BUDGET|Rien \xE0 Editer : aucun Budget Saisi."});
}

TEST_F(BudgetPrograms, TheBudgetBalanceAsPdf) {
  Budget("601", "", 1200);
  Budget("6", "", 120);
  Budget("706", "", 2400);
  Post("601", 350.25, "D", "10/03/2024");
  Post("706", 1200, "C", "12/03/2024");
  Ranges();
  Field("15032024");  // not the first of a month: typed again
  Field("01032024");
  Field("15032024");  // not the end of a month
  Field("29022024");  // before the start
  Field("31032024");
  scripted->Type("N");  // CNM
  scripted->Type("IE");
  scripted->Key(kEnter);
  Run(EdtBalB);
  const std::string path = KyEdition::LastDocument();
  ASSERT_FALSE(path.empty()) << Dump();
  const std::string text = PdfText(path);
  for (const char* s :
       {"EDITION DE LA BALANCE BUDGETAIRE DU 01/03/2024 AU 31/03/2024", "ORDRE NOS DE COMPTES",
        "REEL", "BUDGET", "ECART", "% ECART", "Budget sur Titre 6", "TOTAL DE LA BALANCE"}) {
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  }
  // March: 601 real 350.25 against 100.00; 706 real -1200.00 against -200.00.
  for (auto [compte, valeurs] : {std::pair<const char*, std::vector<const char*>>{
                                     "COMPTE 601", {"350.25", "100.00", "250.25", "71.45"}},
                                 {"COMPTE 706", {"-1 200.00", "-200.00", "-1 000.00", "83.33"}}}) {
    const std::string l = LineOf(text, compte);
    std::size_t at = 0;
    for (const char* v : valeurs) {
      const std::size_t p = l.find(v, at);
      EXPECT_NE(p, std::string::npos) << compte << " " << v << "\n" << text;
      if (p != std::string::npos) at = p + 1;
    }
  }
  // Totals: the two accounts and the title's own budget.
  const std::string total = LineOf(text, "TOTAL DE LA BALANCE");
  for (const char* v : {"-849.75", "-90.00", "-759.75"}) {
    EXPECT_NE(total.find(v), std::string::npos) << v << "\n" << text;
  }
}

// A real of one cent against a budget of a billion: the percentage cannot stand in its column
// and reads "NS"; the report goes on to its totals.
TEST_F(BudgetPrograms, APercentageTooWideReadsNotSignificant) {
  Budget("601", "", 12000000000.0);
  Post("601", 0.01, "D", "10/03/2024");
  Ranges();
  Field("01032024");
  Field("31032024");
  scripted->Type("N");
  scripted->Type("IE");
  scripted->Key(kEnter);
  Run(EdtBalB);
  const std::string path = KyEdition::LastDocument();
  ASSERT_FALSE(path.empty()) << Dump();
  const std::string text = PdfText(path);
  const std::string l = LineOf(text, "COMPTE 601");
  EXPECT_NE(l.find("1000000000.00"), std::string::npos) << text;  // no room for groups
  EXPECT_NE(l.find("NS"), std::string::npos) << text;
  EXPECT_NE(text.find("TOTAL DE LA BALANCE"), std::string::npos) << text;
}

TEST_F(BudgetPrograms, TheBudgetBalanceOnTheScreenAndUpBackToTheRanges) {
  InstallPreview();
  Budget("601", "", 1200);
  Ranges();
  scripted->Key(kUp);  // back to the ranges
  Ranges();
  Field("01012024");
  Field("31122024");
  scripted->Type("O");    // CNM: every account
  scripted->Key(kEnter);  // the screen only
  scripted->Key(kEnter);  // leaves the preview
  Run(EdtBalB);
  const std::string text = PageText();
  EXPECT_NE(text.find("DU 01/01/2024 AU 31/12/2024"), std::string::npos) << text;
  EXPECT_NE(LineOf(text, "COMPTE 601").find("1 200.00"), std::string::npos) << text;
  EXPECT_NE(text.find("COMPTE 602"), std::string::npos) << text;
  EXPECT_NE(text.find("TOTAL DE LA BALANCE"), std::string::npos) << text;
}

TEST_F(BudgetPrograms, TheBudgetAgainstTheAnalyticResultsInThreeSections) {
  const std::string x("\x00\x01", 2);
  Data().Blank(CgFile::Anal);
  Data().buf.CACG = Fit("X", 30);
  Data().buf.NACG = Fit("ATELIER", 40);
  Data().buf.CAICG = x;
  Data().buf.CAM = "O";
  Data().Cree(CgFile::Anal);
  for (auto [compte, debit, credit] :
       {std::tuple<const char*, double, double>{"601", 100, 20}, {"706", 0, 500}}) {
    Data().Blank(CgFile::Pcm);
    Data().buf.NCPCM = Fit(compte, 10);
    Data().buf.CAIPCM = x;
    Data().buf.ANNEEPCM = "2024";
    Data().buf.MOISPCM = "03";
    Data().buf.DEBITPCM = KyNbCh::MKD(debit);
    Data().buf.CREDITPCM = KyNbCh::MKD(credit);
    Data().Cree(CgFile::Pcm);
  }
  Budget("601", x, 600);   // 50 a month
  Budget("706", x, 1200);  // 100 a month
  // Without analytics: nothing asked, no report.
  Run(BudResA);
  EXPECT_TRUE(KyEdition::LastDocument().empty());
  CgInterrupteurs().GestionAna = true;
  Field("15012024");  // not the first of a month: typed again
  Field("01012024");
  Field("31032024");
  scripted->Type("IE");
  scripted->Key(kEnter);
  Run(BudResA);
  CgInterrupteurs().GestionAna = false;
  const std::string path = KyEdition::LastDocument();
  ASSERT_FALSE(path.empty()) << Dump();
  const std::string text = PdfText(path);
  for (const char* s :
       {"EDITION DES ECARTS BUDGETS/RESULTATS ANALYTIQUES", "CHARGES DU 01/01/2024 AU 31/03/2024",
        "ARBORESCENCE", "TOTAL DES CHARGES", "PRODUITS DU 01/01/2024 AU 31/03/2024",
        "TOTAL DES PRODUITS", "RESULTAT DU 01/01/2024 AU 31/03/2024", "TOTAL DES RESULTATS"}) {
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  }
  // Each section on pages of its own, each code's line and its section's total.
  EXPECT_EQ(PdfInfo(path, "Pages"), "3") << text;
  for (auto [ligne, valeurs] : {std::pair<const char*, std::vector<const char*>>{
                                    "X ATELIER", {"80.00", "150.00", "-70.00", "-87.50"}},
                                {"TOTAL DES CHARGES", {"80.00", "150.00", "-70.00", "-87.50"}},
                                {"TOTAL DES RESULTATS", {"420.00", "150.00", "270.00", "64.29"}}}) {
    const std::string l = LineOf(text, ligne);
    std::size_t at = 0;
    for (const char* v : valeurs) {
      const std::size_t p = l.find(v, at);
      EXPECT_NE(p, std::string::npos) << ligne << " " << v << "\n" << text;
      if (p != std::string::npos) at = p + 1;
    }
  }
}

}  // namespace
}  // namespace ky::testing
