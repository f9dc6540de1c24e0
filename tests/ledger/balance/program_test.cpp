// The trial balance as the user runs it, on the in-memory screen: the options typed (with the
// values the screen refuses), the account ranges, the print-or-screen choice, then the PDF read
// back with the poppler tools, or the pages kept for the screen preview.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "ledger/balance/balance_print.h"
#include "ledger/core/chart/cg_chart_fixture.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "platform/print/printers.h"
#include "print/output/KyEdition.h"
#include "print/output/edition_state.h"
#include "print/output/mode_dialog.h"
#include "print/preview/screen_preview.h"
#include "support/noted_messages.h"

namespace ky::testing {
namespace {

std::string RunTool(const std::vector<std::string>& argv) {
  const fs::path out = fs::temp_directory_path() / ("ky_bal_tool_" + std::to_string(::getpid()));
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::ifstream in(out, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  fs::remove(out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << argv[0] << " failed";
  return text;
}

class ProgramTest : public ChartScreenTest {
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
    for (const char* t : {"4", "40", "6"}) c.Account(t, true);
    for (const char* a : {"4011", "4012", "411", "512", "601", "706"}) c.Account(a, false);
    d.Blank(CgFile::Ja);
    d.buf.CODJA = Fit("VT", 6);
    d.Cree(CgFile::Ja);
    d.Blank(CgFile::Jac);
    d.buf.CODJAC = Fit("VT", 6);
    d.buf.NOCOL = " 1";
    d.buf.COLIB = "O";
    d.buf.COLCENT = "N";
    d.Cree(CgFile::Jac);
    Post("4011", "1200", "D");
    Post("4012", "300", "C");
    Post("411", "45.5", "D");
    Post("512", "1000", "C");
    Post("601", "80", "D");
    Post("706", "25.5", "C");
  }
  void TearDown() override {
    KyEdition::SetPreview({});
    KyEdition::Reset();
    edition::DiscardModeDialog();
    print::PrinterService::Get().SetSource(nullptr);
    kd.DllMessage() = nullptr;
    ChartScreenTest::TearDown();
  }
  void Post(const std::string& account, const std::string& amount, const std::string& sense) {
    VariablesMvt v;
    v.NOORDM = "0";
    CalOrdEcr(Data(), v.NOORDM, v.NOMVTM);
    v.NCM = account;
    v.DATM = "15/03/2024";
    v.SENSM = sense;
    v.MTECRM = KyNbCh::MKD(std::strtod(amount.c_str(), nullptr));
    v.CODNATM = "FAC";
    std::int32_t e = 0;
    EnrEcr(Data(), v, e);
  }
  // The options up to the ranges, the whole chart as one range, and the outputs chosen.
  void Ranges() {
    Enters(3);
    Field("");
  }
  void Run() {
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    EdtBal(Data());
    // Every key typed was used (the output device polls for its pause and abandon keys after).
    EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  }
  // The screen preview, the pages of the report kept as the user browses them: once the report
  // is over the device has dropped them.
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
  // The preview put away with the report's pages.
  void ExpectPreviewPutAway() {
    EXPECT_TRUE(KyEdition::StoredPages().empty());
    auto main = std::dynamic_pointer_cast<Control>(kd.FApp());
    ASSERT_TRUE(main);
    ControlRef frame = main->Find("CImp");
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->visible);
  }

  std::shared_ptr<NotedMessages> messages;
  std::vector<CellBuffer> pages;  // the screen output's pages, as browsed
};

TEST_F(ProgramTest, PrintedInLandscapeWithThePriorYearAsPdf) {
  Field("01012024");
  Field("31122024");
  Enters(2);            // LNT 10, ECS yes
  scripted->Type("O");  // BC: a yes/no answer ends at once
  Ranges();
  scripted->Type("IE");  // the printer only: the PDF pseudo-printer
  scripted->Key(kEnter);
  Run();
  const std::string path = KyEdition::LastDocument();
  ASSERT_FALSE(path.empty()) << Dump();
  EXPECT_EQ(fs::path(path).parent_path(), dir / "01" / "Editions");
  const std::string info = RunTool({"pdfinfo", path});
  EXPECT_NE(info.find("841.89 x 595.276 pts (A4)"), std::string::npos) << info;
  const std::string text = RunTool({"pdftotext", "-layout", path, "-"});
  for (const char* s : {"Edition de la Balance des Comptes DU 01/01/2024 AU 31/12/2024",
                        "Soldes AN-1 Du 01/01/2023 Au 31/12/2023", "CUMULS", "SOLDES", "Ecart",
                        "4011", "COMPTE 4011", "1 200.00", "SOUS TOTAL COMPTES DE BILAN",
                        "RESULTAT NEGATIF", "TOTAL DE LA BALANCE", "2 651.00"}) {
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  }
  EXPECT_EQ(text.find("Edition des Titres limit"), std::string::npos);  // LNT 10: all of them
  // Balanced: no SOLDE line.
  EXPECT_EQ(text.find("SOLDE "), std::string::npos) << text;
}

// After a closing: the trial balance over the closed year's months gives the history's figures
// (the monthly totals left with the closing are no longer in the exercise's file).
TEST_F(ProgramTest, ClosedMonthsArePrintedFromTheHistory) {
  DateService ds;
  kd.Entreprise("01", "T", "01/01/2024", "31/12/2024", "31/12/2023", ds.DateTexteNo("01/01/2024"),
                ds.DateTexteNo("31/12/2024"), ds.DateTexteNo("31/12/2023"), "", "");
  CgData& d = Data();
  const struct {
    const char *account, *month;
    double debit, credit;
  } historique[] = {{"411", "06", 1234.5, 0}, {"706", "06", 0, 1234.5}};
  for (const auto& h : historique) {
    d.Blank(CgFile::Pch);
    d.buf.NCPCM = Fit(h.account, 10);
    d.buf.CAIPCM = "  ";
    d.buf.ANNEEPCM = "2023";
    d.buf.MOISPCM = h.month;
    d.buf.DEBITPCM = KyNbCh::MKD(h.debit);
    d.buf.CREDITPCM = KyNbCh::MKD(h.credit);
    d.Cree(CgFile::Pch);
  }
  Field("01012023");
  Field("31122023");
  Enters(2);            // LNT 10, ECS yes
  scripted->Type("N");  // BC: no comparison
  Ranges();
  scripted->Type("IE");
  scripted->Key(kEnter);
  Run();
  const std::string path = KyEdition::LastDocument();
  ASSERT_FALSE(path.empty()) << Dump();
  const std::string text = RunTool({"pdftotext", "-layout", path, "-"});
  for (const char* s : {"DU 01/01/2023 AU 31/12/2023", "COMPTE 411", "COMPTE 706", "1 234.50",
                        "TOTAL DE LA BALANCE"}) {
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  }
  // The exercise's movements (March 2024) are not in it.
  EXPECT_EQ(text.find("COMPTE 4011"), std::string::npos) << text;
}

TEST_F(ProgramTest, RefusedValuesAreTypedAgainAndTheScreenPreviewKeepsThePages) {
  InstallPreview();
  Field("15012024");  // not the first of a month: typed again
  Field("01012024");
  Field("29042024");  // not the end of a month
  Field("31122023");  // before the start
  Field("29022024");
  Field("11");          // more than 10 characters
  Field("0");           // no title printed
  scripted->Type("N");  // zero balances left out
  Enters(1);            // no prior year
  Ranges();
  scripted->Key(kEnter);  // the screen only
  scripted->Key(kEnter);  // leaves the preview
  Run();
  const std::string text = PageText();
  for (const char* s : {"DU 01/01/2024 AU 29/02/2024", "Pas d'Edition des Titres",
                        "Pas d'Edition des Comptes sold", "TOTAL DE LA BALANCE"}) {
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  }
  // Nothing moved in January and February.
  EXPECT_EQ(text.find("4011"), std::string::npos) << text;
  // Left, the preview is put away with the report's pages.
  ExpectPreviewPutAway();
}

TEST_F(ProgramTest, AnAbandonWhilePagesAreComputedStillGivesTheScreenBack) {
  InstallPreview();
  kd.AppEnCours() = "Prog";
  Field("01012024");
  Field("31122024");
  Enters(3);
  Ranges();
  scripted->Key(kEnter);  // the screen only
  scripted->Type("a");    // abandon, taken while the first lines are computed
  scripted->Key(kEnter);  // leaves the preview of what was computed
  Run();
  EXPECT_TRUE(kd.Abandon());
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(PageText().find("TOTAL DE LA BALANCE"), std::string::npos) << PageText();
  // The preview put away, the device's pages dropped, the program's state back.
  ExpectPreviewPutAway();
  EXPECT_EQ(kd.AppEnCours(), "Prog");
  EXPECT_FALSE(kd.EditionEnCours());
  kd.Abandon() = false;
}

TEST_F(ProgramTest, UpOnTheStartDateLeavesWithoutAReport) {
  scripted->Key(kUp);
  Run();
  EXPECT_TRUE(KyEdition::LastDocument().empty());
  EXPECT_TRUE(KyEdition::StoredPages().empty());
}

TEST_F(ProgramTest, AnAnalyticSelectionNotYetAvailableIsSaidAndSanaTypedAgain) {
  CgInterrupteurs().GestionAna = true;
  Field("01012024");
  Field("31122024");
  scripted->Type("O");  // SANA: no selection installed
  watching->watch = "Sélection Analytique non disponible"_cp;
  scripted->Type("N");
  Enters(3);  // EDTSEPANA not offered; LNT, ECS, BC
  Ranges();
  scripted->Key(kEnter);
  Run();
  EXPECT_TRUE(watching->seen);
  CgInterrupteurs().GestionAna = false;
}

TEST_F(ProgramTest, WithoutAnalyticsUpFromTheTitleLengthGoesBackToTheEndDate) {
  InstallPreview();
  Field("01012024");
  Field("31122024");
  scripted->Key(kUp);  // LNT → SANA (not offered) → DATF
  Field("31032024");
  Enters(3);
  Ranges();
  scripted->Key(kEnter);
  scripted->Key(kEnter);
  Run();
  const std::string text = PageText();
  EXPECT_NE(text.find("DU 01/01/2024 AU 31/03/2024"), std::string::npos) << text;
  EXPECT_EQ(text.find("Sélection Analytique"_cp), std::string::npos);
}

TEST_F(ProgramTest, OneBalanceACodeWhenAskedEachWithItsHeaderTotalsAndPageBreak) {
  CgInterrupteurs().GestionAna = true;
  int asked = 0;
  std::string title;
  AnalytiqueBalance a;
  a.choisit = [&](CgData&, const std::string& t, std::string& choix) {
    title = t;
    choix = "[1,2,3]";
    return ++asked > 1;  // nothing chosen the first time: SANA is typed again
  };
  a.developpe = [](CgData&, const std::string& choix, bool parCode) {
    EXPECT_EQ(choix, "[1,2,3]");
    EXPECT_TRUE(parCode);
    std::vector<BalanceAna> b(3);
    const char* codes[] = {"VENTE", "ATELIER", "SIEGE"};
    for (int i = 0; i < 3; ++i) {
      b[i].codes = {codes[i]};
      b[i].libelle = std::string("Code ") + codes[i];
      b[i].LCodesAna = std::string("[") + static_cast<char>('a' + i) + "a]";
    }
    return b;
  };
  SetAnalytiqueBalance(a);
  InstallPreview();
  Field("01012024");
  Field("31122024");
  scripted->Type("O");  // SANA: nothing chosen
  scripted->Type("O");  // again: three codes
  scripted->Type("O");  // one balance a code
  Enters(3);
  Ranges();
  scripted->Key(kEnter);
  scripted->Key(kEnter);
  Run();
  SetAnalytiqueBalance({});
  CgInterrupteurs().GestionAna = false;
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(title, "Codes Analytiques à Editer"_cp);
  const std::string text = PageText();
  std::size_t totals = 0;
  for (std::size_t p = 0; (p = text.find("TOTAL DE LA BALANCE", p)) != std::string::npos; ++p) {
    ++totals;
  }
  EXPECT_EQ(totals, 3u) << text;
  for (const char* c : {"VENTE : Code VENTE", "ATELIER : Code ATELIER", "SIEGE : Code SIEGE"}) {
    EXPECT_NE(text.find("Sélection Analytique "_cp + c), std::string::npos) << c << text;
  }
  // Each balance on pages of its own.
  EXPECT_GE(pages.size(), 3u);
}

TEST_F(ProgramTest, APercentageTooWideForItsColumnShowsAsNotSignificant) {
  InstallPreview();
  std::vector<OperationBalance> ops(3);
  ops[0].genre = OperationBalance::Genre::Titre;
  ops[0].texte = "ESSAI";
  ops[1].genre = OperationBalance::Genre::Cadre;
  ops[1].texte = CadreBalance(true, "01/01/2023", "31/12/2023");
  ops[2].genre = OperationBalance::Genre::Ligne;
  ops[2].numero = "4011";
  for (auto [col, x, t] : {std::tuple<const char*, double, const char*>{"NCPC", 0, "4011"},
                           {"D", 1200, ""},
                           {"PE", 123456789012.5, "123456789012.50"},
                           {"E", 1199.99, ""}}) {
    CelluleBalance c;
    c.col = col;
    c.montant = x;
    c.texte = t;
    c.genre =
        std::string(col) == "NCPC" ? CelluleBalance::Genre::Texte : CelluleBalance::Genre::Affiche;
    ops[2].cellules.push_back(c);
  }
  scripted->Key(kEnter);  // leaves the preview
  EXPECT_TRUE(SortieEdition(ops, "Ecran", true, true));
  const std::string text = PageText();
  // "NS" in the last column, right of the difference on the same line.
  const std::size_t e = text.find("1 199.99");
  ASSERT_NE(e, std::string::npos) << text;
  EXPECT_NE(text.substr(e, text.find('\n', e) - e).find("NS"), std::string::npos) << text;
  EXPECT_EQ(text.find("123456789012"), std::string::npos) << text;
  EXPECT_NE(text.find("1 200.00"), std::string::npos) << text;
  EXPECT_NE(text.find("1 199.99"), std::string::npos) << text;
}

}  // namespace
}  // namespace ky::testing
