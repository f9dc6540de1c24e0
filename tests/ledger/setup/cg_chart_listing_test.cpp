// The chart of accounts listing end to end: the range screen typed on the in-memory screen, the
// report printed on the PDF pseudo-printer and read back from the document, or computed on the
// screen and shown in the preview.
#include "ledger/setup/cg_chart_listing.h"

#include <algorithm>
#include <array>
#include <sstream>

#include "ledger/core/chart/cg_chart_fixture.h"
#include "ledger/core/util/cg_amounts.h"
#include "platform/base/cp1252.h"
#include "platform/print/printers.h"
#include "print/output/mode_dialog.h"
#include "print/preview/screen_preview.h"
#include "print/report/KyImp.h"
#include "support/noted_messages.h"
#include "support/pdf_text.h"

namespace ky::testing {
namespace {

// The extra settings of an account that the listing prints under it.
struct Extra {
  std::string contrepartie, alerte, echeance, escompte;
};
const Extra kSansExtra{"", "", "", "[]"};

// The chart screen's scripted screen that lets the output look for an abandon key without
// running out of its script, and that, once the preview shows `leave_on`, leaves it with Enter
// (its rows are then kept).
class PreviewScreen : public WatchingScreen {
 public:
  using WatchingScreen::WatchingScreen;
  std::optional<InputEvent> Poll(int timeout_ms) override {
    if (Pending() == 0 && KySaisie().ListeClavierVirtuel().empty() && !left) {
      std::string rows;
      for (int r = 0; r < 40 && !leave_on.empty(); ++r) rows += RowBytes(r) + "\n";
      if (!leave_on.empty() && rows.find(leave_on) != std::string::npos) {
        shown = rows;
        for (int r = 0; r < 40; ++r) {
          std::string g;
          for (int c = 0; c < 100; ++c) g += CellAt(c, r).bold ? 'B' : '.';
          bold.push_back(g);
        }
        left = true;
        Key(13);
      } else if (output_polls > 0) {
        --output_polls;
        return MemoryScreen::Poll(timeout_ms);
      }
    }
    return WatchingScreen::Poll(timeout_ms);
  }
  std::string leave_on, shown;
  std::vector<std::string> bold;  // per row, "B" for a bold cell
  bool left = false;
  int output_polls = 0;
};

class ChartListingTest : public ChartScreenTest {
 protected:
  void SetUp() override {
    ChartScreenTest::SetUp();
    auto s = std::make_unique<PreviewScreen>(100, 40);
    preview_screen = s.get();
    Display::Get().Install(std::move(s));
    screen = scripted = watching = preview_screen;
    kd.FApp() = Display::Get().MainWindow();
    kd.KyF() = Display::Get().MainWindow()->Find("KyP");
    Display::Get().SetSink(std::make_shared<KySaisieEvents>());
    edition::DiscardModeDialog();
    print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
    messages = std::make_shared<NotedMessages>();
    kd.DllMessage() = messages;
  }
  void TearDown() override {
    kd.DllMessage() = nullptr;
    print::PrinterService::Get().SetSource(nullptr);
    ChartScreenTest::TearDown();
  }

  void Account(const std::string& n, const std::string& nom, bool titre,
               const Extra& x = kSansExtra) {
    CgData& d = Data();
    d.Blank(CgFile::Pc);
    d.buf.NCPC = Fit(n, 10);
    d.buf.NOMPC = Fit(nom, 40);
    d.buf.CPTIT = titre ? "O" : "N";
    d.buf.MVTPC = "N";
    d.buf.CPTLET = titre ? "N" : "O";
    d.buf.CPTANA = "N";
    d.buf.CPTBUD = "O";
    d.buf.DETCLOT = "N";
    d.buf.SENSCPT = titre ? " " : "D";
    d.buf.NCONT = Fit(x.contrepartie, 10);
    d.buf.ALERTE = x.alerte.empty() ? "N" : "O";
    d.buf.SENSALERTE = "D";
    d.buf.MTALERTE = KyNbCh::MKD(x.alerte.empty() ? 0 : std::stod(x.alerte));
    if (x.echeance.empty()) {
      d.buf.ECHPCCAL = " ";
      d.buf.ECHPCNBJ = "   ";
      d.buf.ECHPCMODE = "  ";
      d.buf.ECHPCLE = "  ";
    } else {  // "F30FM10": calendar, days, mode, day
      d.buf.ECHPCCAL = x.echeance.substr(0, 1);
      d.buf.ECHPCNBJ = Fit(x.echeance.substr(1, 2), 3);
      d.buf.ECHPCMODE = x.echeance.substr(3, 2);
      d.buf.ECHPCLE = x.echeance.substr(5, 2);
    }
    d.buf.CALESC = Fit(x.escompte, 30);
    d.Cree(CgFile::Pc);
  }

  // The small chart of the listing's rules: titles 4 and 41, accounts under them, 421 without a
  // title 42, 512 without a title 5.
  void SmallChart() {
    Account("4", "TIERS", true);
    Account("41", "CLIENTS", true);
    Account("411", "CLIENT MARTIN", false, {"706", "1500.5", "F30FM10", "[]"});
    Account("412", "CLIENT DURAND", false, {"", "", "R45  00", "[2,10]"});
    Account("421", "PERSONNEL", false);
    Account("512", "BANQUE", false);
    Account("513", "BANQUE 2", false, {"", "", "", "[1.5,10,2.5,20,3.5,30,4.5,40]"});
  }

  // The range rows typed, then the print dialog answered with `sorties` ("IE": the printer only,
  // "": the screen only).
  void Script(const std::vector<std::array<std::string, 3>>& rows, const std::string& sorties) {
    for (const auto& r : rows) {
      Field(r[0]);
      Field(r[1]);
      Field(r[2]);
    }
    Field("");  // an empty start root ends the ranges
    scripted->Type(sorties);
    scripted->Key(kEnter);
  }

  // The lines of the PDF document written into the company's folder, blanks removed.
  std::vector<std::string> PdfLines() {
    std::vector<fs::path> documents;
    const fs::path folder = fs::path(kd.DirEnt()) / "Editions";
    if (fs::exists(folder)) {
      for (const auto& e : fs::directory_iterator(folder)) documents.push_back(e.path());
    }
    EXPECT_EQ(documents.size(), 1u);
    std::vector<std::string> lines;
    if (documents.size() != 1) return lines;
    document = documents[0].string();
    std::istringstream in(Utf8ToCp1252(PdfText(document)));
    for (std::string line; std::getline(in, line);) {
      line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }

  void RunEdtPc() {
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    EdtPc(Data());
    EXPECT_FALSE(scripted->ran_out) << Dump();
  }

  std::shared_ptr<NotedMessages> messages;
  std::string document;
  PreviewScreen* preview_screen = nullptr;
};

// The position of `line` in `lines` at or after `from`; lines.size() when absent.
std::size_t Find(const std::vector<std::string>& lines, const std::string& line,
                 std::size_t from = 0) {
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (lines[i] == line) return i;
  }
  return lines.size();
}

TEST_F(ChartListingTest, ExtraLinesOfAnAccount) {
  Account("411", "CLIENT", false, {"706", "1500.5", "F30FM10", "[]"});
  Account("412", "CLIENT", false, {"", "", "R45  00", "[2,10]"});
  Account("413", "CLIENT", false, {"", "", "", "[]"});
  Account("414", "CLIENT", false, {"", "", "", "[1.5,10,2.5,20,3.5,30,4.5,40]"});
  const std::vector<std::vector<std::string>> attendu = {
      {"No de Cpt de Contrepartie 706       ", "Cote d'Alerte : Sens D Montant 1500.50",
       "Echéance 30 Jrs Fin Mois LE 10 Date Facture"_cp},
      {"Echéance 45 Jrs Date Réception"_cp, "Escompte sur ACH : [2,10]"},
      {},
      {"Escompte sur ACH :", "  [1.5,10,2.5,20,3.5,30,4.5,40]"},
  };
  for (std::int32_t e = 1; e <= 4; ++e) {
    Data().Lire(CgFile::Pc, e);
    const auto lignes = LignesAnnexesPc(Data());
    EXPECT_EQ(lignes, attendu[static_cast<std::size_t>(e - 1)]) << e;
    for (const std::string& l : lignes) EXPECT_LE(l.size(), 45u) << l;
  }
}

TEST_F(ChartListingTest, UpOnTheRangeScreenPrintsNothing) {
  SmallChart();
  scripted->Key(kUp);
  RunEdtPc();
  EXPECT_FALSE(fs::exists(fs::path(kd.DirEnt()) / "Editions"));
  EXPECT_TRUE(messages->shown.empty());
}

TEST_F(ChartListingTest, RangesThatSelectNothingOpenNoReport) {
  SmallChart();
  EdtPcBornes(Data(), "[[6,7,C,[]],[8,9,A,[]]]");
  EXPECT_FALSE(fs::exists(fs::path(kd.DirEnt()) / "Editions"));
  EXPECT_TRUE(messages->shown.empty());
}

// A chart of 500 accounts on the PDF printer: titles, omitted titles, extra lines, the orders
// of the ranges, and every entry followed by its empty framed line.
TEST_F(ChartListingTest, FiveHundredAccountsOnThePdfPrinter) {
  SmallChart();  // 7 accounts
  for (int i = 0; i < 493; ++i) {
    Account(std::to_string(601000 + i), "CHARGE " + std::to_string(i), false);
  }
  Script({{"4", "5", "C"}, {"6", "6", "A"}, {"7", "8", "C"}}, "IE");
  preview_screen->output_polls = 100000;  // the output looks for an abandon key
  RunEdtPc();
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_NE(messages->shown[0].find("Editions/EDITION_DU_PLAN_COMPTABLE_"), std::string::npos);
  const std::vector<std::string> lines = PdfLines();
  ASSERT_GT(lines.size(), 500u);
  EXPECT_EQ(lines[0].rfind("NoPage1-EtatEDITIONDUPLANCOMPTABLEAu", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "EDITIONDUPLANCOMPTABLE");
  const std::vector<std::string> attendu = {
      "Editionde4à5-ORDRENOSDECOMPTES"_cp,
      "NUMERODECOMPTESetTITRESNOMLETANABUDSENSDET",  // the group's title beside the headers
      "TITRECOMPTE",
      "4TIERSNONNONOUINON",
      "41CLIENTSNONNONOUINON",
      "411CLIENTMARTINOUINONOUIDNON",
      "NodeCptdeContrepartie706",
      "Coted'Alerte:SensDMontant1500.50",
      "Echéance30JrsFinMoisLE10DateFacture"_cp,
      "412CLIENTDURANDOUINONOUIDNON",
      "Echéance45JrsDateRéception"_cp,
      "EscomptesurACH:[2,10]",
      "42<ACréer>====COMPTETITREOMIS===="_cp,
      "421PERSONNELOUINONOUIDNON",
      "5<ACréer>====COMPTETITREOMIS===="_cp,
      "512BANQUEOUINONOUIDNON",
      "513BANQUE2OUINONOUIDNON",
      "EscomptesurACH:",
      "[1.5,10,2.5,20,3.5,30,4.5,40]",
  };
  const std::size_t debut = Find(lines, attendu[0]);
  ASSERT_LT(debut + attendu.size(), lines.size()) << ::testing::PrintToString(lines);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(debut),
                                     lines.begin() + static_cast<std::ptrdiff_t>(debut) +
                                         static_cast<std::ptrdiff_t>(attendu.size())),
            attendu);
  // The range in name order: no title, no omitted title, every account once.
  const std::size_t a = Find(lines, "Editionde6à6-ORDREALPHABETIQUE"_cp, debut);
  ASSERT_LT(a, lines.size());
  std::size_t comptes = 0;
  for (std::size_t i = a; i < lines.size(); ++i) {
    if (lines[i].find("CHARGE") != std::string::npos) ++comptes;
    EXPECT_EQ(lines[i].find("<ACréer>"_cp), std::string::npos) << lines[i];
  }
  EXPECT_EQ(comptes, 493u);
  // Name order: "CHARGE 10" comes before "CHARGE 2".
  EXPECT_LT(Find(lines, "601010CHARGE10OUINONOUIDNON", a),
            Find(lines, "601002CHARGE2OUINONOUIDNON", a));
  // The range 7 to 8 selected nothing: no sub-title.
  EXPECT_EQ(Find(lines, "Editionde7à8-ORDRENOSDECOMPTES"_cp), lines.size());
  EXPECT_GT(std::stoi(PdfInfo(document, "Pages")), 5);
}

// The same listing computed on the screen: the preview shows the entries in their cells, the
// nested title indented by one blank, the omitted titles not bold.
TEST_F(ChartListingTest, ShownInTheScreenPreview) {
  preview::InstallScreenPreview();
  SmallChart();
  Script({{"4", "5", "C"}}, "");
  preview_screen->leave_on = "==== COMPTE TITRE OMIS ====";
  preview_screen->output_polls = 1000;
  RunEdtPc();
  const std::string& rows = preview_screen->shown;
  ASSERT_TRUE(preview_screen->left) << Dump();
  // The column where the row showing `name` starts its first cell of text.
  const auto debut = [&rows](const std::string& name) -> std::size_t {
    std::istringstream in(rows);
    for (std::string row; std::getline(in, row);) {
      if (row.find(name) != std::string::npos) return row.find_first_not_of(' ');
    }
    return std::string::npos;
  };
  const std::size_t titre = debut("TIERS");
  ASSERT_NE(titre, std::string::npos) << rows;
  EXPECT_EQ(debut("CLIENTS"), titre + 1) << rows;                 // 41 inside 4: one blank
  EXPECT_EQ(debut("PERSONNEL"), debut("CLIENT MARTIN")) << rows;  // accounts under COMPTE
  EXPECT_GT(debut("CLIENT MARTIN"), titre + 20) << rows;
  EXPECT_NE(rows.find(" 42 <A Créer>"_cp), std::string::npos) << rows;
  EXPECT_NE(rows.find(" 5 <A Créer>"_cp), std::string::npos) << rows;
  EXPECT_LT(rows.find("42 <A Créer>"_cp), rows.find("PERSONNEL")) << rows;
  EXPECT_LT(rows.find("PERSONNEL"), rows.find("5 <A Créer>"_cp)) << rows;
  // Titles are bold, omitted titles and ordinary accounts are not.
  const auto gras = [&](const std::string& text) {
    std::istringstream lignes(rows);
    int r = 0;
    for (std::string row; std::getline(lignes, row); ++r) {
      const std::size_t at = row.find(text);
      if (at != std::string::npos) return preview_screen->bold[static_cast<std::size_t>(r)][at];
    }
    return '?';
  };
  EXPECT_EQ(gras("TIERS"), 'B');
  EXPECT_EQ(gras("CLIENTS"), 'B');
  EXPECT_EQ(gras("CLIENT MARTIN"), '.');
  EXPECT_EQ(gras("42 <A"), '.');
  EXPECT_EQ(gras("==== COMPTE TITRE OMIS"), '.');
  // The omitted 42 is indented like 41, 5 like 4.
  std::istringstream in(rows);
  for (std::string row; std::getline(in, row);) {
    if (row.find("42 <A") != std::string::npos) {
      EXPECT_EQ(row.find("42"), titre + 1) << row;
    }
    if (row.find("5 <A") != std::string::npos) {
      EXPECT_EQ(row.find('5'), titre) << row;
    }
  }
  EXPECT_TRUE(messages->shown.empty()) << ::testing::PrintToString(messages->shown);
  EXPECT_FALSE(fs::exists(fs::path(kd.DirEnt()) / "Editions"));
}

// The label lines of a movement printed in a report column, continued on the next page when the
// page is nearly full.
TEST_F(ChartListingTest, MovementLabelsInAReportColumn) {
  scripted->Type("IE");
  scripted->Key(kEnter);
  preview_screen->output_polls = 100000;
  {
    KyImp imp;
    imp.OuvEdt("LIBELLES", {.NumPage = true});
    imp.EdTitre("LIBELLES");
    imp.CadrEdt("[PS,1,[[LIB,LIBELLE,A,40,G]],[]]");
    Data().Blank(CgFile::Ecrit);
    std::string extra = "[]";
    std::int32_t w = 0;
    EdtLibelles(Data(), false, "[FACTURE DUPONT,LIVRAISON]", w, extra, "", "LIB", false, 60, 3);
    EdtLibelles(Data(), true, "", w, extra, "", "LIB", false, 60, 3);  // no label lines
    EdtLibelles(Data(), false, "[SUITE A,SUITE B]", w, extra, "", "LIB", true, kd.LI() + 5, 3);
    imp.EdtFinCadre("[]");
    imp.EdtFin();
  }
  const std::vector<std::string> lines = PdfLines();
  const std::size_t at = Find(lines, "FACTUREDUPONT");
  ASSERT_LT(at + 3, lines.size()) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[at + 1], "LIVRAISON");
  EXPECT_EQ(lines[at + 2], "***AbsenceAnormaledeLibelle***");
  EXPECT_EQ(lines[at + 3], "SUITEA");
  EXPECT_LT(Find(lines, "SuitePagesuivante", at), Find(lines, "SUITEB", at));
  EXPECT_EQ(PdfInfo(document, "Pages"), "2");
}

}  // namespace
}  // namespace ky::testing
