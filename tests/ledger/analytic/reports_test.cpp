// The analytic results and the analytic accounts listing as the user runs them on the in-memory
// screen: the period typed (and the codes chosen), then the document read back from its PDF
// file, or the pages browsed in the screen preview; on a generated ledger the reports' totals
// equal the movements summed here from the movement records alone.
#include <cmath>
#include <map>
#include <random>

#include "ledger/analytic/analytic_screen_fixture.h"
#include "ledger/analytic/reports/ana_reports.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/dates/DateService.h"
#include "support/cg_ledger_records.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

class AnalyticReports : public AnalyticScreen {
 protected:
  // Wide enough for the preview to show the accounts' frame whole.
  int Columns() const override { return 180; }
  void SetUp() override {
    AnalyticScreen::SetUp();
    report::ResetReports();
    KyEdition::Reset();
    edition::DiscardModeDialog();
    print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
    messages = std::make_shared<NotedMessages>();
    kd.DllMessage() = messages;
    kd.Abandon() = false;
    preview::InstallScreenPreview();
    CgInterrupteurs().GestionAna = true;
    for (const char* t : {"6", "60", "7"}) NouveauCompte(Data(), t, true);
    for (const char* a : {"60100000", "60200000", "70600000", "41100000", "512"}) {
      NouveauCompte(Data(), a, false);
    }
    NouveauJournal(Data(), "VENTES");
    NouvelleColonne(Data(), "VENTES", " 1", false);
    NouvelleColonne(Data(), "VENTES", " 2", true);
  }
  void TearDown() override {
    CgInterrupteurs().GestionAna = false;
    kd.DllMessage() = nullptr;
    kd.Abandon() = false;
    print::PrinterService::Get().SetSource(nullptr);
    KyEdition::Reset();
    edition::DiscardModeDialog();
    report::ResetReports();
    AnalyticScreen::TearDown();
  }
  // Posts one movement in column `col` of VENTES; returns its record number.
  std::int32_t Post(const std::string& account, const std::string& date, const std::string& sense,
                    double amount, const std::string& code, const std::string& col = " 1",
                    const std::string& order = "0", const std::string& labels = "[LIBELLE]") {
    EXPECT_TRUE(ChoisitColonne(Data(), "VENTES", col));
    VariablesMvt v;
    v.NOORDM = order;
    EXPECT_TRUE(CalOrdEcr(Data(), v.NOORDM, v.NOMVTM));
    v.NCM = account;
    v.DATM = date;
    v.SENSM = sense;
    v.MTECRM = KyNbCh::MKD(amount);
    v.CODANAM = code;
    v.CODNATM = "FAC";
    v.NOPM = "P1";
    v.LLIBM = labels;
    std::int32_t e = 0;
    EnrEcr(Data(), v, e);
    return e;
  }
  fs::path Editions() { return fs::path(kd.DirEnt()) / "Editions"; }
  // The non-empty lines of the one document written, blanks removed (CP1252); the document is
  // removed.
  std::vector<std::string> Document() {
    std::vector<fs::path> documents;
    if (fs::exists(Editions())) {
      for (const auto& e : fs::directory_iterator(Editions())) documents.push_back(e.path());
    }
    EXPECT_EQ(documents.size(), 1u) << ::testing::PrintToString(messages->shown) << "\n"
                                    << ::testing::PrintToString(seen->rows);
    if (documents.size() != 1) return {};
    std::vector<std::string> lines;
    std::istringstream in(Utf8ToCp1252(PdfText(documents[0].string())));
    for (std::string line; std::getline(in, line);) {
      std::erase_if(line, [](char c) { return c == ' ' || c == '\f'; });
      if (!line.empty()) lines.push_back(line);
    }
    fs::remove(documents[0]);
    return lines;
  }
  // The program run with the document printed on the PDF pseudo-printer.
  template <class F>
  std::vector<std::string> Printed(F program) {
    edition::DiscardModeDialog();  // the outputs chosen for an earlier report forgotten
    scripted->Type("IE");          // the printer ticked, the screen unticked
    scripted->Key(kEnter);
    Run(program);
    return Document();
  }
  // The dialog's keys for the screen only, then the preview left once it shows.
  void Browse() {
    seen->steps.push_back(
        {false, [](SeenScreen& s) { s.Key(kEnter); }, "Défilement - Entrée : Fin"_cp});
  }
  std::string Row(const std::string& text) const {
    std::string found;
    for (const std::string& r : seen->rows) {
      if (r.find(text) != std::string::npos) found = r;
    }
    return found;
  }
  // The lines from the one beginning with `first`, `n` of them.
  static std::vector<std::string> From(const std::vector<std::string>& lines,
                                       const std::string& first, std::size_t n) {
    auto at = std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.rfind(first, 0) == 0; });
    if (at == lines.end()) return {};
    return std::vector<std::string>(at, at + std::min<std::ptrdiff_t>(n, lines.end() - at));
  }

  std::shared_ptr<NotedMessages> messages;
};

// R{A, B} and T{A}: A under two regroupings; S in no regrouping and without figures; Z without
// figures in the period.
void Arbre(AnalyticFiles f) {
  f.Code("R", CI(0, 1), "O", "N", "LIB R");
  f.Code("T", CI(0, 2), "O", "N", "LIB T");
  f.Code("A", CI(0, 3), "N", "O", "LIB A");
  f.Code("B", CI(0, 4), "N", "O", "LIB B");
  f.Code("S", CI(0, 5), "N", "O", "LIB S");
  f.Lien(CI(0, 1), "A");
  f.Lien(CI(0, 1), "B");
  f.Lien(CI(0, 2), "A");
}

// ---- Analytic results -----------------------------------------------------------------------

TEST_F(AnalyticReports, ResultsPrintEachTreeAndCountACodeUnderTwoRegroupingsOnce) {
  Arbre(Files());
  Post("60100000", "03/03/2025", "D", 100, CI(0, 3));
  Post("70600000", "04/03/2025", "C", 40, CI(0, 4));
  // Ignored: another class, a month outside the period, a code's balance brought to zero.
  Post("41100000", "04/03/2025", "D", 500, CI(0, 3));
  Post("60100000", "03/01/2025", "D", 1000, CI(0, 4));
  Field("01022025");
  Field("30062025");
  const std::vector<std::string> lines = Printed([&] { ResAna(Data()); });
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_NE(messages->shown[0].find("Editions/EDITION_DES_RESULTATS_ANALYTIQUES_"),
            std::string::npos)
      << messages->shown[0];
  const std::vector<std::string> attendu = {
      "EDITIONDESRESULTATSANALYTIQUESDU01/02/2025AU30/06/2025",
      "Entreprise:01-",
      "ARBORESCENCECUMULSSOLDES",  // the groups' titles beside the plain column's header
      "CHARGEPRODUITCHARGEPRODUIT",
      "RLIBR100.0040.0060.00",
      "ALIBA100.00100.00",
      "BLIBB40.0040.00",
      "TLIBT100.00100.00",
      "ALIBA100.00100.00",
      "TOTALDESRESULTATSANALYTIQUES100.0040.00100.0040.00",
      "SOLDE60.0060.00",
  };
  ASSERT_GE(lines.size(), attendu.size() + 1) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0].rfind("NoPage1-EtatEDITIONDESRESULTATSANALYTIQUESAu", 0), 0u) << lines[0];
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), attendu)
      << ::testing::PrintToString(lines);
  EXPECT_FALSE(kd.EditionEnCours());
}

TEST_F(AnalyticReports, ResultsBrowsedOnTheScreenIndentMembersByFive) {
  Arbre(Files());
  Files().Code("C", CI(0, 6), "O", "N", "LIB C");
  Files().Lien(CI(0, 6), "R");  // C{R{A, B}}
  Post("60100000", "03/03/2025", "D", 100, CI(0, 3));
  Post("60200000", "04/03/2025", "C", 100, CI(0, 4));  // equal: no balance on C's and R's lines
  Field("01012025");
  Field("31122025");
  scripted->Key(kEnter);  // the dialog as proposed: the screen only
  Browse();
  Run([&] { ResAna(Data()); });
  EXPECT_TRUE(seen->steps.empty());
  const std::string header = Row("ARBORESCENCE ");
  ASSERT_FALSE(header.empty());
  const std::size_t col = header.find("ARBORESCENCE");
  EXPECT_EQ(Row("C LIB C").find("C LIB C"), col);
  EXPECT_EQ(Row("     R LIB R").find("     R LIB R"), col);
  EXPECT_EQ(Row("          A LIB A").find("          A LIB A"), col);
  // A charge account with more credits than debits: a negative charge, and a product balance.
  const std::string b = Row("          B LIB B");
  EXPECT_NE(b.find("-100.00"), std::string::npos) << b;
  EXPECT_EQ(b.find("-100.00"), b.rfind("-100.00")) << b;
  const std::string c = Row("C LIB C");
  EXPECT_EQ(c.find("100.00"), std::string::npos) << c;  // 0 charges, no balance
  EXPECT_FALSE(Row("TOTAL DES RESULTATS ANALYTIQUES").empty());
  EXPECT_TRUE(Row(" SOLDE ").empty());  // equal totals: no balance line
  EXPECT_TRUE(messages->shown.empty());
  EXPECT_FALSE(fs::exists(Editions()));
  EXPECT_FALSE(kd.EditionEnCours());
}

// A line's text (indentation, code and label) is cut at the column's 60 characters; a tree
// without figures keeps its empty line.
TEST_F(AnalyticReports, ResultLinesAreCutAtSixtyAndEveryTreeEndsWithAnEmptyLine) {
  const std::string x(30, 'X');
  Files().Code("R", CI(0, 1), "O", "N", "LIB R");
  Files().Code(x, CI(0, 2), "N", "O", "Atelier de montage et finition, site Est");
  Files().Code("S", CI(0, 3), "N", "O", "LIB S");
  Files().Lien(CI(0, 1), x);
  Post("60100000", "03/03/2025", "D", 10, CI(0, 2));
  const std::vector<LigneResAna> l = LignesResAna(Data(), DateService().DateTexteNo("01/01/2025"),
                                                  DateService().DateTexteNo("31/12/2025"));
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0].ARB, "R LIB R");
  EXPECT_EQ(l[1].ARB, "     " + x + " Atelier de montage et fi");  // 5 + 30 + 1 + 24
  EXPECT_EQ(l[1].ARB.size(), 60u);
  EXPECT_TRUE(l[2].vide);  // R's tree
  EXPECT_TRUE(l[3].vide);  // S's, which has no figures
  // The internal code counts into the totals once, with the first line that holds it.
  ASSERT_EQ(l[0].cumuls.size(), 1u);
  EXPECT_DOUBLE_EQ(l[0].cumuls[0].CH, 10);
  EXPECT_TRUE(l[1].cumuls.empty());
}

TEST_F(AnalyticReports, ResultsNeedAnalyticsAndCodesAndEndOnUpFromTheStartDate) {
  auto display = std::make_shared<NotingDisplay>();
  const auto before = SetCgEcran(display);
  struct Case {
    const char* what;
    bool analytics, codes;
    int key;           // on the start date; 0: the program asks nothing
    const char* said;  // what it says when it asks nothing
  };
  for (const Case& c : std::vector<Case>{
           {"no code", true, false, 0,
            "Rien \xE0 Editer : aucun Code Analytique (Raccourci @ CA @)."},
           {"analytics off", false, true, 0,
            "Rien \xE0 Editer : la Gestion Analytique n'est pas Active pour cette Entreprise."},
           {"up", true, true, kUp, ""},
           {"page up", true, true, kPgUp, ""}}) {
    CgInterrupteurs().GestionAna = c.analytics;
    if (c.codes && !LectCAna(Data(), "A", false)) Arbre(Files());
    seen->rows.clear();
    display->shown.clear();
    if (c.key != 0) scripted->Key(c.key);
    Run([&] { ResAna(Data()); });
    if (c.key == 0) {
      EXPECT_EQ(display->shown,
                std::vector<std::string>{
                    std::string("Information|EDITION DES RESULTATS ANALYTIQUES|") + c.said})
          << c.what;
    } else {
      EXPECT_TRUE(display->shown.empty()) << c.what;
    }
    EXPECT_EQ(seen->Seen("DATE DE DEBUT"), c.key != 0) << c.what;
    EXPECT_FALSE(fs::exists(Editions())) << c.what;
    EXPECT_FALSE(kd.EditionEnCours()) << c.what;
    if (c.key != 0) {
      EXPECT_EQ(scripted->Pending(), 0u) << c.what;
    }
  }
  SetCgEcran(before);
}

// ---- Analytic accounts ----------------------------------------------------------------------

TEST_F(AnalyticReports, AccountsListTheMovementsOfThePeriodWithTheRunningBalance) {
  Files().Code("A", CI(0, 1), "N", "O", "LIB A");
  Files().Code("B", CI(0, 2), "N", "O", "LIB B");
  Post("60100000", "28/02/2025", "D", 999, CI(0, 1));  // the day before the period
  Post("60100000", "03/03/2025", "D", 100, CI(0, 1), " 1", "0", "[ACHAT MATIERE,SECOND]");
  Post("70600000", "10/03/2025", "C", 30, CI(0, 1), " 1", "0", "[]");
  Post("70600000", "31/03/2025", "C", 70, CI(0, 1));  // on the last day: back to zero
  Post("60100000", "01/04/2025", "D", 5, CI(0, 1));   // after the period
  Post("60100000", "05/03/2025", "D", 1, CI(0, 2));   // another code
  const std::vector<std::string> lines =
      Printed([&] { ImprimeCptAna(Data(), "01/03/2025", "31/03/2025", "[1]"); });
  const std::vector<std::string> attendu = {
      "EDITIONDESCOMPTESANALYTIQUESDU01/03/2025AU31/03/2025",
      "Entreprise:01-",
      "S\xE9lectionAnalytiqueA:LIBA",
      "CodeAnalytiqueALIBA",
      // The label column's heading names only what it holds.
      "DATECPT/JALLIBELLEDEL'ECRITUREMTDEBITMTCREDITSOLDE",
      "03/03/202560100000Compte60100000100.00D100.00",
      "VENTES2-1ACHATMATIEREFACP1",  // the nature and pieces after the first label line
      "SECOND",
      "10/03/202570600000Compte7060000030.00D70.00",
      "VENTES3-1FACP1",
      "31/03/202570600000Compte7060000070.000.00",
      "VENTES4-1LIBELLEFACP1",
      "CUMULS100.00100.000.00",
      "Libell\xE9MTDEBITMTCREDITSOLDE",
      "TotalComptesAnalytiques100.00100.000.00",
  };
  ASSERT_GE(lines.size(), attendu.size() + 1) << ::testing::PrintToString(lines);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), attendu)
      << ::testing::PrintToString(lines);
  EXPECT_FALSE(kd.EditionEnCours());
}

TEST_F(AnalyticReports, AccountsBalanceTextsAndReferencesAsTheyAreShown) {
  Files().Code("A", CI(0, 1), "N", "O", "LIB A");
  Post("60100000", "03/03/2025", "D", 100, CI(0, 1));
  Post("70600000", "10/03/2025", "C", 30, CI(0, 1));
  Post("70600000", "11/03/2025", "C", 0, CI(0, 1));                // nothing in D and C
  Post("70600000", "12/03/2025", "C", 1.5, CI(0, 1), " 2");        // centralised: journal alone
  Post("60100000", "13/03/2025", "D", 2, CI(0, 1), " 1", "1000");  // reference cut at 12
  scripted->Key(kEnter);                                           // the screen only
  Browse();
  Run([&] { ImprimeCptAna(Data(), "01/03/2025", "31/03/2025", "[1]"); });
  EXPECT_TRUE(seen->steps.empty());
  // Each movement's first row: its amount, then its balance text in the last 16 cells.
  struct Case {
    const char* debut;  // the date and the account
    const char* montant;
    const char* solde;
  };
  for (const Case& c : std::vector<Case>{
           {"03/03/2025   60100000", " 100.00 ", "D         100.00"},
           {"10/03/2025   70600000", " 30.00 ", "D          70.00"},
           {"11/03/2025   70600000", nullptr, "D          70.00"},  // nothing in D and C
           {"13/03/2025   60100000", " 2.00 ", "D          72.00"},
           // The centralised credit: one movement on the month's last day.
           {"31/03/2025   70600000", " 1.50 ", "D          70.50"},
       }) {
    const std::string r = Row(c.debut);
    const std::size_t solde = r.find(c.solde);
    EXPECT_NE(solde, std::string::npos) << c.debut << "\n" << r;
    if (c.montant != nullptr) {
      EXPECT_LT(r.find(c.montant), solde) << c.debut << "\n" << r;
    } else {
      EXPECT_EQ(r.find(".00"), solde + 13) << r;
    }
  }
  EXPECT_TRUE(Row("12/03/2025").empty());     // the centralised detail line is not listed
  EXPECT_FALSE(Row("VENTES      ").empty());  // the centralisation movement: the journal alone
  EXPECT_FALSE(Row("VENTES 1000-").empty());  // VENTES 1000-1 cut to 12
  EXPECT_TRUE(Row("VENTES 1000-1").empty());
  const std::string cumuls = Row("CUMULS");
  EXPECT_NE(cumuls.find(" 102.00 "), std::string::npos) << cumuls;
  EXPECT_NE(cumuls.find(" 31.50 "), std::string::npos) << cumuls;
  EXPECT_NE(cumuls.find(" D          70.50"), std::string::npos) << cumuls;
  EXPECT_FALSE(kd.EditionEnCours());
}

// A movement whose account left the chart: listed under its own account number, without a
// name (never the name of the account read before it), and recorded as an anomaly.
TEST_F(AnalyticReports, AccountsShowAMovementOnAnAccountMissingFromTheChartUnderItsOwnNumber) {
  Files().Code("A", CI(0, 1), "N", "O", "LIB A");
  Post("60100000", "03/03/2025", "D", 100, CI(0, 1));
  Post("60300000", "04/03/2025", "D", 7, CI(0, 1));  // no such account
  const std::vector<std::string> lines =
      Printed([&] { ImprimeCptAna(Data(), "01/03/2025", "31/03/2025", "[1]"); });
  const std::vector<std::string> l = From(lines, "04/03/2025", 1);
  ASSERT_EQ(l.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_EQ(l[0], "04/03/2025603000007.00D107.00");
  EXPECT_NE(AnomaliesNotees().find("60300000 Inconnu dans PC.DAT"), std::string::npos)
      << AnomaliesNotees();
  EXPECT_NE(AnomaliesNotees().find("CPTANA"), std::string::npos);
}

// The user's abandon ("A" typed once the dialog is gone): the report stops at the first line it
// meets and is closed, without its totals.
TEST_F(AnalyticReports, AnAbandonClosesEitherReportWithoutItsTotals) {
  Arbre(Files());
  Post("60100000", "03/03/2025", "D", 100, CI(0, 3));
  Post("60100000", "04/03/2025", "D", 100, CI(0, 3));
  struct Case {
    const char* what;
    std::function<void()> report;
    const char* total;
  };
  for (const Case& c : std::vector<Case>{
           {"results", [&] { ImprimeResAna(Data(), "01/01/2025", "31/12/2025"); },
            "TOTALDESRESULTATS"},
           {"accounts", [&] { ImprimeCptAna(Data(), "01/01/2025", "31/12/2025", "[1]"); },
            "TotalComptesAnalytiques"}}) {
    edition::DiscardModeDialog();
    kd.Abandon() = false;
    scripted->Type("IE");
    scripted->Key(kEnter);
    scripted->Type("A");
    Run(c.report);
    const std::vector<std::string> lines = Document();
    const std::string all = ::testing::PrintToString(lines);
    EXPECT_NE(all.find("***EDITIONINTERROMPUE***"), std::string::npos) << c.what << all;
    EXPECT_EQ(all.find(c.total), std::string::npos) << c.what << all;
    EXPECT_EQ(all.find("04/03/2025"), std::string::npos) << c.what << all;
    EXPECT_FALSE(kd.EditionEnCours()) << c.what;
  }
}

TEST_F(AnalyticReports, AccountsChosenFromTheMenuWithTheSelectionAndAnEmptyPeriod) {
  Arbre(Files());
  Post("60100000", "03/03/2024", "D", 100, CI(0, 3));  // before the period
  Field("01012025");
  Field("31122025");
  // Lines of the tree: R, A, B, S, T, A. Nothing selected: the end date again.
  InList("", kF10);
  After("31122025");
  Select({1, 6});  // R and the A under T: R, A, B
  seen->steps.push_back({false,
                         [](SeenScreen& s) {
                           s.Type("IE");  // the PDF pseudo-printer only
                           s.Key(kEnter);
                         },
                         "Choix du Mode d'Edition"});
  Run([&] { cptana(Data()); });
  EXPECT_TRUE(seen->steps.empty());
  EXPECT_TRUE(seen->Seen("EDITION DES COMPTES ANALYTIQUES"));
  const std::vector<std::string> lines = Document();
  const std::vector<std::string> attendu = {
      "EDITIONDESCOMPTESANALYTIQUESDU01/01/2025AU31/12/2025",
      "Entreprise:01-",
      "S\xE9lectionAnalytique[R,A]",
      "CodesRegroup\xE9s:",
      "[B]",
      "Libell\xE9MTDEBITMTCREDITSOLDE",
      "TotalComptesAnalytiques0.000.000.00",
  };
  ASSERT_GE(lines.size(), 1u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), attendu)
      << ::testing::PrintToString(lines);
}

TEST(AnalyticBalanceText, SenseLetterInTheFirstOfSixteenCharacters) {
  struct Case {
    double solde;
    const char* texte;
  };
  for (const Case& c : std::vector<Case>{{100, "D         100.00"},
                                         {-70, "C          70.00"},
                                         {0, "            0.00"},
                                         {-0.001, "            0.00"},
                                         {1234567.5, "D   1 234 567.50"},
                                         // No room for a blank: the digits lose their groups,
                                         // never the sense.
                                         {-123456789012.34, "C123456789012.34"},
                                         {9999999999999.99, "D9999999999999.99"}}) {
    EXPECT_EQ(TexteSoldeAna(c.solde), c.texte) << c.solde;
  }
}

// Amounts wider than their columns are printed whole, in plain digits, rather than ending the
// run; the balance keeps its sense letter.
TEST_F(AnalyticReports, AmountsTooWideForTheirColumnsArePrintedWhole) {
  Files().Code("A", CI(0, 1), "N", "O", "LIB A");
  Post("60100000", "03/03/2025", "D", 5000000000000, CI(0, 1));
  Post("70600000", "04/03/2025", "C", 1, CI(0, 1));
  std::vector<std::string> lines =
      Printed([&] { ImprimeResAna(Data(), "01/01/2025", "31/12/2025"); });
  EXPECT_EQ(From(lines, "ALIBA", 1),
            (std::vector<std::string>{"ALIBA5000000000000.001.004999999999999.00"}))
      << ::testing::PrintToString(lines);
  EXPECT_EQ(From(lines, "SOLDE", 1),
            (std::vector<std::string>{"SOLDE4999999999999.004999999999999.00"}))
      << ::testing::PrintToString(lines);
  lines = Printed([&] { ImprimeCptAna(Data(), "01/01/2025", "31/12/2025", "[1]"); });
  EXPECT_EQ(From(lines, "03/03/2025", 1),
            (std::vector<std::string>{"03/03/202560100000Compte601000005000000000000.00"
                                      "D5000000000000.00"}))
      << ::testing::PrintToString(lines);
  EXPECT_EQ(
      From(lines, "TotalComptesAnalytiques", 1),
      (std::vector<std::string>{"TotalComptesAnalytiques5000000000000.001.00D4999999999999.00"}))
      << ::testing::PrintToString(lines);
}

// ---- Generated ledger -----------------------------------------------------------------------

// Movements on charge, product and other accounts, on every code of the tree R{A, B}, T{A}, S,
// over two years, posted through the posting service with a fixed seed. The results' totals
// count each code once; the accounts' grand totals are the movements of the codes listed.
TEST_F(AnalyticReports, GeneratedLedgerTotalsAreTheMovementsSummedIndependently) {
  Arbre(Files());
  const std::vector<std::string> comptes = {"60100000", "60200000", "70600000", "41100000", "512"};
  std::mt19937 rng(1216);
  for (int i = 0; i < 160; ++i) {
    char date[11];
    std::snprintf(date, sizeof date, "%02d/%02d/%d", 1 + static_cast<int>(rng() % 28),
                  1 + static_cast<int>(rng() % 12), 2024 + static_cast<int>(rng() % 2));
    Post(comptes[rng() % comptes.size()], date, rng() % 3 == 0 ? "C" : "D",
         static_cast<double>(1 + rng() % 9000000) / 100, CI(0, 1 + static_cast<int>(rng() % 5)),
         rng() % 4 == 0 ? " 2" : " 1");
  }
  const std::int32_t deb = DateService().DateTexteNo("01/04/2025");
  const std::int32_t fin = DateService().DateTexteNo("31/10/2025");
  // From the movement records alone: per code, charges and products, debits and credits.
  struct Sums {
    std::int64_t ch = 0, pr = 0, debit = 0, credit = 0;
  };
  std::map<std::string, Sums> sums;
  RecordFileService rf;
  for (std::int32_t e = 1; e <= rf.NbEnr(Data().NF(CgFile::Ecrit)); ++e) {
    std::string r;
    rf.LireFichier(Data().NF(CgFile::Ecrit), e, r);
    if (r[CgPlace::CPTM.at()] != 'O') continue;  // detail of a centralised column
    std::string texte;
    std::int32_t jour = 0;
    DateService().DateStockNo(CgPlace::DATM.Of(r), texte, jour);
    if (jour < deb || jour > fin) continue;
    const std::int64_t c = std::llround(KyNbCh::CVD(CgPlace::MTM.Of(r)) * 100);
    const bool debit = r[CgPlace::SENSM.at()] == 'D';
    Sums& s = sums[CgPlace::CAIM.Of(r)];
    (debit ? s.debit : s.credit) += c;
    if (r[CgPlace::NCM.at()] == '6') s.ch += debit ? c : -c;
    if (r[CgPlace::NCM.at()] == '7') s.pr += debit ? -c : c;
  }
  auto texte = [](std::int64_t cents) {
    std::string t;
    KyNbCh::ChaiNum(static_cast<double>(cents) / 100, 2, t);
    return t;
  };
  auto net = [](std::string t) {
    std::erase(t, ' ');
    return t;
  };
  // Results: every code counted once.
  Sums tous;
  std::int64_t sd = 0, sc = 0;
  for (const auto& [code, s] : sums) {
    tous.ch += s.ch;
    tous.pr += s.pr;
    (s.ch - s.pr > 0 ? sd : sc) += std::llabs(s.ch - s.pr);
  }
  std::vector<std::string> lines =
      Printed([&] { ImprimeResAna(Data(), "01/04/2025", "31/10/2025"); });
  const std::vector<std::string> total = From(lines, "TOTALDESRESULTATSANALYTIQUES", 1);
  ASSERT_EQ(total.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_EQ(total[0], "TOTALDESRESULTATSANALYTIQUES" + net(texte(tous.ch)) + net(texte(tous.pr)) +
                          net(texte(sd)) + net(texte(sc)));
  // The R line covers R's own movements, A's and B's.
  const Sums& sa = sums[CI(0, 3)];
  const Sums& sb = sums[CI(0, 4)];
  const Sums& sr = sums[CI(0, 1)];
  const std::int64_t rch = sr.ch + sa.ch + sb.ch, rpr = sr.pr + sa.pr + sb.pr;
  const std::vector<std::string> r = From(lines, "RLIBR", 1);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], "RLIBR" + net(texte(rch)) + net(texte(rpr)) + net(texte(std::llabs(rch - rpr))));

  // Accounts of R (and so of A and B): the grand total is their movements.
  lines = Printed([&] { ImprimeCptAna(Data(), "01/04/2025", "31/10/2025", "[1]"); });
  const std::int64_t d = sr.debit + sa.debit + sb.debit, c = sr.credit + sa.credit + sb.credit;
  const std::vector<std::string> grand = From(lines, "TotalComptesAnalytiques", 1);
  ASSERT_EQ(grand.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_EQ(grand[0], "TotalComptesAnalytiques" + net(texte(d)) + net(texte(c)) +
                          net(TexteSoldeAna(static_cast<double>(d - c) / 100)));
}

}  // namespace
}  // namespace ky::testing
