// The printed account listing on the PDF pseudo-printer: its text read back from the document.
#include <algorithm>
#include <sstream>

#include "ledger/consult/listing/listing.h"
#include "ledger/core/chart/cg_chart_fixture.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/print/printers.h"
#include "print/output/KyEdition.h"
#include "print/output/mode_dialog.h"
#include "print/report/KyImp.h"
#include "print/report/report_life.h"
#include "support/noted_messages.h"
#include "support/pdf_text.h"
#include "treebase/KyBa.h"

namespace ky::testing {
namespace {

// Prints account listings to a PDF and compares the text read back with the expected lines. A test
// creates accounts and a journal, posts movements through the posting service, then runs EdtMvtCpt
// on an ImprimeCpt while a KyImp report is open. Document reads the file only once CloEdt has
// closed the report. Grand must run before Poste, which posts on the account and journal that
// Grand sets up. The message handler, the printer source and the report state are global, so the
// tests detach or reset them once the report is closed.
class PrintedListing : public ChartScreenTest {
 protected:
  // Each report starts from a clean report state (outputs chosen, pages).
  void SetUp() override {
    ChartScreenTest::SetUp();
    // An abandon flag left set by an earlier test would still be seen here, because kd outlives
    // the fixture.
    kd.Abandon() = false;
    KyEdition::Reset();
    edition::DiscardModeDialog();
    report::ResetReports();
  }
  void TearDown() override {
    report::ResetReports();
    ChartScreenTest::TearDown();
  }
  // Creates a title account (CPTIT "O") that cannot be lettered. The number varies but the name is
  // always CLIENTS, and the totals start at zero so that only posted movements count.
  void Titre(const std::string& n) {
    CgData& d = Data();
    d.Blank(CgFile::Pc);
    d.buf.NCPC = Fit(n, 10);
    d.buf.NOMPC = Fit("CLIENTS", 40);
    d.buf.CPTIT = "O";
    d.buf.CPTLET = "N";
    d.buf.LETFAITPC = d.buf.MVTPC = "N";
    d.buf.TOTDPC = d.buf.TOTCPC = d.buf.SOLDEPC = d.buf.MTALERTE = d.buf.SOLDEAN1 = KyNbCh::MKD(0);
    d.Cree(CgFile::Pc);
  }
  // A letterable account, the journal VT and its plain column " 1", made current.
  void Grand() {
    CgData& d = Data();
    d.Blank(CgFile::Pc);
    d.buf.NCPC = Fit("411DUP", 10);
    d.buf.NOMPC = Fit("DUPONT SA", 40);
    d.buf.CPTIT = "N";
    d.buf.CPTLET = "O";
    d.buf.LETFAITPC = d.buf.MVTPC = "N";
    d.buf.TOTDPC = d.buf.TOTCPC = d.buf.SOLDEPC = d.buf.MTALERTE = d.buf.SOLDEAN1 = KyNbCh::MKD(0);
    d.Cree(CgFile::Pc);
    d.Blank(CgFile::Ja);
    d.buf.CODJA = Fit("VT", 6);
    d.buf.NOMJA = Fit("Journal VT", 40);
    d.Cree(CgFile::Ja);
    d.Blank(CgFile::Jac);
    d.buf.CODJAC = Fit("VT", 6);
    d.buf.NOCOL = " 1";
    d.buf.COLIB = "O";
    d.buf.COLCENT = "N";
    d.Cree(CgFile::Jac);
    KyBa ba;
    bool j = false, c = false;
    // Reading both records back by key leaves the journal and its column in the buffers, where
    // posting finds them.
    ba.LectCle(d.NBa(CgIndex::Ja), Fit("VT", 6), d.NF(CgFile::Ja), j);
    ba.LectCle(d.NBa(CgIndex::Jac), Fit("VT", 6) + " 1", d.NF(CgFile::Jac), c);
    // A failed ASSERT leaves only this helper; the calling test goes on with its next statement.
    ASSERT_TRUE(j && c);
  }
  // Posts one movement on 411DUP and returns its record number. An empty let leaves it unlettered,
  // and euros other than 0 also records the amount keyed in euros.
  std::int32_t Poste(const std::string& date, const std::string& sens, double mt,
                     const std::string& labels, const std::string& let = "", double euros = 0,
                     const std::string& code = "") {
    VariablesMvt v;
    // Order "0" asks CalOrdEcr for a new number, so successive calls print as 1-1, 2-1, 3-1.
    v.NOORDM = "0";
    EXPECT_TRUE(CalOrdEcr(Data(), v.NOORDM, v.NOMVTM));
    v.NCM = "411DUP";
    v.DATM = date;
    v.SENSM = sens;
    v.MTECRM = KyNbCh::MKD(mt);
    v.DATLETM = let;
    v.LLIBM = labels;
    v.CODNATM = "FAC";
    v.CODANAM = code;
    if (euros != 0) {
      v.DEVM = "E";
      v.MTDEVM = KyNbCh::MKD(euros);
    }
    std::int32_t e = 0;
    EnrEcr(Data(), v, e);
    return e;
  }
  // An analytic code of internal code `interne`.
  void Code(const std::string& interne, const std::string& code, const std::string& nom) {
    CgData& d = Data();
    d.Blank(CgFile::Anal);
    d.buf.CACG = Fit(code, 30);
    d.buf.NACG = Fit(nom, 40);
    d.buf.CAICG = interne;
    d.buf.CAREG = "N";
    d.buf.CAM = "O";
    d.Cree(CgFile::Anal);
  }
  // Reads account n into the Pc buffers.
  void Prend(const std::string& n) {
    std::int32_t e = 0;
    std::int16_t st = 0;
    KyBa().Lect(Data().NBa(CgIndex::Pc), Fit(n, 10), e, st);
    Data().Lire(CgFile::Pc, e);
  }
  // The report opened on the printer only, account 411DUP listed with o, the report closed.
  void Imprime(OptionsMvtCpt o) {
    // Takes the options by value, so the page limit adjusted below does not reach the caller's
    // copy.
    auto messages = std::make_shared<NotedMessages>();
    kd.DllMessage() = messages;
    // The answers are queued before the report opens, since the output choice is asked while it is
    // opening.
    scripted->Type("IE");
    scripted->Key(kEnter);
    KyImp imp;
    imp.OuvEdt("GRAND LIVRE");
    imp.EdTitre("GRAND LIVRE");
    Prend("411DUP");
    // The caller counts LigneLimite from the end of the title. Adding the current line, known only
    // once EdTitre has printed, turns it into a position on the page: a limit of 9 becomes 9 +
    // LI().
    if (o.ControlePage) o.LigneLimite += kd.LI();
    ImprimeCpt s;
    bool cadre = false;
    double td = 0, tc = 0;
    EdtMvtCpt(Data(), s, o, cadre, td, tc);
    imp.CloEdt();
    kd.DllMessage() = nullptr;
  }
  // The lines of the one document printed, blanks removed.
  std::vector<std::string> Document() {
    std::vector<fs::path> documents;
    for (const auto& e : fs::directory_iterator(fs::path(kd.DirEnt()) / "Editions"))
      documents.push_back(e.path());
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value; the empty case is handled just below.
    EXPECT_EQ(documents.size(), 1u);
    std::vector<std::string> lines;
    if (documents.empty()) return lines;
    // The PDF text comes back as UTF-8, while the expected lines hold cp1252 bytes, which matters
    // for the euro sign.
    std::istringstream in(Utf8ToCp1252(PdfText(documents[0].string())));
    for (std::string line; std::getline(in, line);) {
      // Without blanks the comparison does not depend on column widths or padding. Neighbouring
      // columns run together: "Facture12A1500.50D1500.50" is the label, the lettering code A, the
      // debit, then the balance sense and amount.
      line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(PrintedListing, HeaderFrameLinesAndCumulsOfOneAccount) {
  // With an empty printer list the test does not depend on the printers installed on the machine.
  print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
  CgData& d = Data();
  Grand();
  // Both movements carry the same lettering date, so they share the code A in the Let column. The
  // second label has no amounts and prints on its own line.
  Poste("05/03/2024", "D", 1500.5, "[Facture 12,Suite de la facture]", "20/03/2024");
  Poste("20/03/2024", "C", 300, "[Reglement]", "20/03/2024");
  auto messages = std::make_shared<NotedMessages>();
  kd.DllMessage() = messages;
  scripted->Type("IE");  // the printer only
  scripted->Key(kEnter);
  KyImp imp;
  imp.OuvEdt("GRAND LIVRE");
  imp.EdTitre("GRAND LIVRE");
  std::int32_t e = 0;
  std::int16_t st = 0;
  KyBa().Lect(d.NBa(CgIndex::Pc), Fit("411DUP", 10), e, st);
  d.Lire(CgFile::Pc, e);
  ImprimeCpt s;
  OptionsMvtCpt o;
  o.DATD = "01/03/2024";
  o.DATF = "31/03/2024";
  o.SOLDEPROG = true;
  bool cadre = false;
  double td = 0, tc = 0;
  EdtMvtCpt(d, s, o, cadre, td, tc);
  EXPECT_EQ(kd.LMEnt(), "[]");
  imp.CloEdt();
  kd.DllMessage() = nullptr;
  // Done before the fatal assertions below, which would otherwise leave the empty source in place
  // for later tests.
  print::PrinterService::Get().SetSource(nullptr);
  // The totals handed back are those of the two movement columns, not the balance: 1500.50 -
  // 300.00 gives the 1200.50 D printed on the last lines.
  EXPECT_EQ(td, 1500.5);
  EXPECT_EQ(tc, 300);
  const std::vector<std::string> lines = Document();
  const std::string all = ::testing::PrintToString(lines);
  const std::vector<std::string> attendu = {
      "Compte411DUPDUPONTSA",
      "DateJalOrdreLIBELLEDEL'ECRITUREAnaEchLetMouvementSolde",
      "DEBITCREDITSSOLDE",
      "05/03/24VT1-1Facture12A1500.50D1500.50",
      "Suitedelafacture",  // a further label line: its own framed line
      "20/03/24VT2-1ReglementA300.00D1200.50",
      "CUMULS1500.50300.00D1200.50",
  };
  // The comparison starts at the first expected line, so the report title above it and whatever
  // follows the run are ignored.
  const auto debut = std::find(lines.begin(), lines.end(), attendu[0]);
  ASSERT_NE(debut, lines.end()) << all;
  // Guards the copy below: building a range past the end of lines would be undefined behaviour.
  ASSERT_GE(lines.end() - debut, static_cast<long>(attendu.size())) << all;
  EXPECT_EQ(std::vector<std::string>(debut, debut + static_cast<long>(attendu.size())), attendu)
      << all;
}

TEST_F(PrintedListing, TitleAccountCommentsEuroTextAndBalanceAfterTheLastColumn) {
  print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
  CgData& d = Data();
  // The movements are posted on 411DUP only; the title 411 shows them through its monthly totals.
  Titre("411");
  Grand();
  Poste("05/03/2024", "C", 1500.5, "[Avoir]", "", 228.75);
  Poste("06/04/2024", "D", 100, "[Facture]");
  d.Blank(CgFile::Compc);
  d.buf.NCCOMPC = Fit("411DUP", 10);
  // The empty line in the text does not appear in the expected list, because Document drops blank
  // lines.
  d.buf.TEXTECOMPC = Fit("Client depuis 2001\n\nPaie a 30 jours", 960);
  d.Cree(CgFile::Compc);
  auto messages = std::make_shared<NotedMessages>();
  kd.DllMessage() = messages;
  scripted->Type("IE");
  scripted->Key(kEnter);
  KyImp imp;
  imp.OuvEdt("GRAND LIVRE");
  imp.EdTitre("GRAND LIVRE");
  // Both accounts go into one open report, hence one PDF. The output, options and totals are new
  // for each account, so nothing carries over from the title to 411DUP.
  for (const char* n : {"411", "411DUP"}) {
    std::int32_t e = 0;
    std::int16_t st = 0;
    KyBa().Lect(d.NBa(CgIndex::Pc), Fit(n, 10), e, st);
    d.Lire(CgFile::Pc, e);
    ImprimeCpt s;
    OptionsMvtCpt o;
    o.DATD = "01/03/2024";
    o.DATF = "30/04/2024";
    o.EDTCOMPC = true;
    bool cadre = false;
    double td = 0, tc = 0;
    EdtMvtCpt(d, s, o, cadre, td, tc);
  }
  imp.CloEdt();
  kd.DllMessage() = nullptr;
  print::PrinterService::Get().SetSource(nullptr);
  const std::vector<std::string> lines = Document();
  const std::string all = ::testing::PrintToString(lines);
  // Both accounts end on the same balance, 100.00 - 1500.50 = 1400.50 C. The title lists March and
  // April as monthly totals, while 411DUP lists its movements and adds the euro balance, 228.75 C.
  const std::vector<std::string> attendu = {
      "Titre411CLIENTS",
      "DateJalOrdreLIBELLEDEL'ECRITUREAnaEchMouvement",  // no Let column for a title
      "DEBITCREDIT",
      "31/03/24TotalMensuel03/20241500.50",
      "30/04/24TotalMensuel04/2024100.00",
      "CUMULS100.001500.50C1400.50",
      "Compte411DUPDUPONTSA",
      "COMMENTAIRES",
      "Clientdepuis2001",
      "Paiea30jours",
      "DateJalOrdreLIBELLEDEL'ECRITUREAnaEchLetMouvement",
      "DEBITCREDIT",
      "05/03/24VT1-1Avoir1500.50",
      "€228.75C"_cp,  // the amount keyed in euros, as a label line
      "06/04/24VT2-1Facture100.00",
      "CUMULS(C228.75SoldeMvtsen€)100.001500.50C1400.50"_cp,
  };
  const auto debut = std::find(lines.begin(), lines.end(), attendu[0]);
  ASSERT_NE(debut, lines.end()) << all;
  ASSERT_GE(lines.end() - debut, static_cast<long>(attendu.size())) << all;
  EXPECT_EQ(std::vector<std::string>(debut, debut + static_cast<long>(attendu.size())), attendu)
      << all;
}

TEST_F(PrintedListing, AnalyticSectionsWithTheirSubtotals) {
  print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
  CgData& d = Data();
  Grand();
  Prend("411DUP");
  d.buf.CPTANA = "O";
  // Rewrites the record that Prend has just read, so the account is analytic on file as well as in
  // the buffer.
  d.ModifieEnPlace(CgFile::Pc, RecordFileService().LocFich(d.NF(CgFile::Pc)));
  d.buf.ANA = "O";
  // The length is given explicitly because the codes begin with a NUL byte, which would end an
  // ordinary C string at once.
  const std::string c1("\0\x01", 2), c2("\0\x02", 2);
  Code(c1, "ATELIER", "Atelier de montage");
  Code(c2, "BUREAU", "Bureau");
  Poste("05/03/2024", "D", 100, "[Piece A]", "", 0, c1);
  Poste("06/03/2024", "C", 30, "[Piece B]", "", 0, c2);
  // Posted last but under the first code, so grouping by section must move it ahead of the
  // movement of 06/03.
  Poste("07/03/2024", "C", 20, "[Piece C]", "", 0, c1);
  OptionsMvtCpt o;
  o.DATD = "01/03/2024";
  o.DATF = "31/03/2024";
  o.SOLDEPROG = o.AnaSep = true;
  // The order of this list is the order of the sections.
  o.LCodesAna = BracketListService().Crelist({c1, c2});
  Imprime(o);
  print::PrinterService::Get().SetSource(nullptr);
  const std::vector<std::string> lines = Document();
  const std::string all = ::testing::PrintToString(lines);
  // The running balance crosses the sections (100, 80, then 50), while each subtotal covers its
  // own code: 100 - 20 = 80 for the first and 30 for the second. Movement lines show the code,
  // subtotals its name.
  const std::vector<std::string> attendu = {
      "05/03/24VT1-1PieceAATELIER100.00D100.00",
      "07/03/24VT3-1PieceCATELIER20.00D80.00",
      "TotalAtelierdemontage80.00",
      "06/03/24VT2-1PieceBBUREAU30.00D50.00",
      "TotalBureau30.00",
      "CUMULS100.0050.00D50.00",
  };
  const auto debut = std::find(lines.begin(), lines.end(), attendu[0]);
  ASSERT_NE(debut, lines.end()) << all;
  ASSERT_GE(lines.end() - debut, static_cast<long>(attendu.size())) << all;
  EXPECT_EQ(std::vector<std::string>(debut, debut + static_cast<long>(attendu.size())), attendu)
      << all;
}

// Without running balances the final balance stands after the last column: a debit balance as
// "D" and its amount, with no balance columns in the frame.
TEST_F(PrintedListing, DebitBalanceAfterTheLastColumnWithoutRunningBalances) {
  print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
  Grand();
  Poste("05/03/2024", "D", 100, "[Facture]");
  Poste("06/03/2024", "C", 30, "[Reglement]");
  // SOLDEPROG keeps its default here, which is what leaves the balance columns out.
  OptionsMvtCpt o;
  o.DATD = "01/03/2024";
  o.DATF = "31/03/2024";
  Imprime(o);
  print::PrinterService::Get().SetSource(nullptr);
  const std::vector<std::string> lines = Document();
  const std::string all = ::testing::PrintToString(lines);
  const std::vector<std::string> attendu = {
      "DateJalOrdreLIBELLEDEL'ECRITUREAnaEchLetMouvement",
      "DEBITCREDIT",
      "05/03/24VT1-1Facture100.00",
      "06/03/24VT2-1Reglement30.00",
      "CUMULS100.0030.00D70.00",
  };
  const auto debut = std::find(lines.begin(), lines.end(), attendu[0]);
  ASSERT_NE(debut, lines.end()) << all;
  ASSERT_GE(lines.end() - debut, static_cast<long>(attendu.size())) << all;
  EXPECT_EQ(std::vector<std::string>(debut, debut + static_cast<long>(attendu.size())), attendu)
      << all;
}

TEST_F(PrintedListing, LetterExtractWithoutHeaderOrLetColumnContinuesOnTheNextPage) {
  print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
  Grand();
  std::vector<std::int32_t> records;
  for (int i = 1; i <= 4; ++i) {
    // Day, amount and label all follow i, so the day at the start of a printed line identifies the
    // record.
    records.push_back(Poste("0" + std::to_string(i) + "/03/2024", "D", i,
                            "[Ligne " + std::to_string(i) + "]", "20/03/2024"));
  }
  OptionsMvtCpt o;
  o.Courrier = o.SOLDEPROG = o.ControlePage = true;
  // Neither date nor posting order: days 03, 01, 02, 04. No period is set, the records to print
  // being given by number.
  o.LMvtCourrier = {records[2], records[0], records[1], records[3]};
  o.LigneLimite = 9;  // lines after the report's title
  o.LigneReprise = 4;
  Imprime(o);
  print::PrinterService::Get().SetSource(nullptr);
  const std::vector<std::string> lines = Document();
  const std::string all = ::testing::PrintToString(lines);
  EXPECT_EQ(all.find("Compte411DUP"), std::string::npos) << all;
  // The movements are lettered, yet the heading goes straight from Ech to Mouvement.
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "DateJalOrdreLIBELLEDEL'ECRITUREAnaEchMouvementSolde"),
      lines.end())
      << all;
  // The given records in the given order, the page continued between them.
  std::vector<std::string> vus;
  // Keeps the day of each movement line and the continuation marks, in printed order, so that one
  // list shows both the sequence and the page break.
  for (const std::string& l : lines) {
    if (l.rfind("0", 0) == 0 && l.find("/03/24VT") != std::string::npos)
      vus.push_back(l.substr(0, 2));
    if (l == "SuitePagesuivante" || l == "Suite") vus.push_back(l);
  }
  // Fatal, because front() on an empty vector would be undefined.
  ASSERT_GE(vus.size(), 4u) << all;
  EXPECT_EQ(vus.front(), "03") << all;
  EXPECT_NE(std::find(vus.begin(), vus.end(), "SuitePagesuivante"), vus.end()) << all;
  std::vector<std::string> dates;
  // Two characters can only be a day; both continuation marks are longer.
  for (const std::string& v : vus)
    if (v.size() == 2) dates.push_back(v);
  EXPECT_EQ(dates, (std::vector<std::string>{"03", "01", "02", "04"})) << all;
}

}  // namespace
}  // namespace ky::testing
