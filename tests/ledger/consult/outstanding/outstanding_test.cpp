// Outstanding items of accounts: the amounts of each account judged at the edition date (a table
// of movements posted through the posting service), then the program as the user runs it on the
// in-memory screen, its report printed on the PDF pseudo-printer and read back.
#include "ledger/consult/outstanding/outstanding.h"

#include <algorithm>
#include <sstream>

#include "ledger/core/chart/cg_chart_fixture.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "platform/print/printers.h"
#include "print/output/KyEdition.h"
#include "print/output/mode_dialog.h"
#include "print/report/report_life.h"
#include "support/noted_messages.h"
#include "support/pdf_text.h"

namespace ky::testing {
namespace {

// An account never moved, named "Compte <number>".
void NouveauCompte(CgData& d, const std::string& number, bool title, bool lettrable = false) {
  // The buffer is blanked first so that nothing left from an earlier record reaches the new
  // account. Amount fields hold packed numbers, so a zero is MKD(0) and not blanks.
  d.Blank(CgFile::Pc);
  d.buf.NCPC = Fit(number, 10);
  d.buf.NOMPC = Fit("Compte " + number, 40);
  d.buf.CPTIT = title ? "O" : "N";
  d.buf.CPTLET = lettrable ? "O" : "N";
  d.buf.LETFAITPC = d.buf.MVTPC = "N";
  d.buf.TOTDPC = d.buf.TOTCPC = d.buf.SOLDEPC = d.buf.MTALERTE = d.buf.SOLDEAN1 = KyNbCh::MKD(0);
  d.Cree(CgFile::Pc);
}

// Journal j with its plain column " 1".
void NouveauJournal(CgData& d, const std::string& j) {
  d.Blank(CgFile::Ja);
  d.buf.CODJA = Fit(j, 6);
  d.buf.NOMJA = Fit("Journal " + j, 40);
  d.Cree(CgFile::Ja);
  d.Blank(CgFile::Jac);
  // CODJAC and NOCOL together form the key that ChoisitColonne looks up, the code padded to 6
  // followed by " 1", so both must keep these widths.
  d.buf.CODJAC = Fit(j, 6);
  d.buf.NOCOL = " 1";
  d.buf.COLIB = "O";
  d.buf.COLCENT = "N";
  d.Cree(CgFile::Jac);
}

// Journal j and its column " 1" made current, as the journal entry makes them.
bool ChoisitColonne(CgData& d, const std::string& j) {
  KyBa ba;
  bool journal = false, colonne = false;
  // The journal is looked up before its column, and both results are kept so that a missing one of
  // either fails the caller's check.
  ba.LectCle(d.NBa(CgIndex::Ja), Fit(j, 6), d.NF(CgFile::Ja), journal);
  ba.LectCle(d.NBa(CgIndex::Jac), Fit(j, 6) + " 1", d.NF(CgFile::Jac), colonne);
  return journal && colonne;
}

// Gives each test a fresh chart with two journals, helpers that post movements and select an
// account, and a scripted run of the program whose PDF is read back. Edition, report and printer
// state lives outside the fixture, so it is reset here.
class Outstanding : public ChartScreenTest {
 protected:
  void SetUp() override {
    ChartScreenTest::SetUp();
    kd.Abandon() = false;
    KyEdition::Reset();
    edition::DiscardModeDialog();
    report::ResetReports();
    // An empty printer list keeps the tests independent of the printers installed on the machine.
    print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
    messages = std::make_shared<NotedMessages>();
    kd.DllMessage() = messages;
    CgData& d = Data();
    // BQ is a treasury journal, VT is not.
    for (const char* j : {"BQ", "VT"}) NouveauJournal(d, j);
    std::int32_t e = 0;
    std::int16_t st = 0;
    // The record number of BQ is needed to read the journal back whole before changing its
    // treasury flag. A failed lookup stops SetUp at the assertion, before record 0 could be read
    // and rewritten.
    KyBa().Lect(d.NBa(CgIndex::Ja), Fit("BQ", 6), e, st);
    ASSERT_EQ(st, 0);
    d.Lire(CgFile::Ja, e);
    d.buf.JALTRES = "O";
    d.ModifieEnPlace(CgFile::Ja, e);
  }
  void TearDown() override {
    report::ResetReports();
    kd.DllMessage() = nullptr;
    print::PrinterService::Get().SetSource(nullptr);
    ChartScreenTest::TearDown();
  }

  // The cases fill this by position, so the member order matters. Dates are dd/mm/yyyy text, and
  // an empty due or let means no such date. The amount is unsigned: sense, "D" or "C", gives its
  // direction.
  struct Mvt {
    std::string account, journal, date, due, let, sense;
    double amount = 0;
  };
  // Posted through the posting service in the journal's column " 1", as a new entry.
  std::int32_t Post(const Mvt& m) {
    // The column is selected before numbering and recording, which are both handed the same data
    // object.
    EXPECT_TRUE(ChoisitColonne(Data(), m.journal));
    VariablesMvt v;
    v.NOORDM = "0";
    EXPECT_TRUE(CalOrdEcr(Data(), v.NOORDM, v.NOMVTM));
    v.NCM = m.account;
    v.DATM = m.date;
    v.DATEVM = m.due;
    v.DATLETM = m.let;
    v.SENSM = m.sense;
    v.MTECRM = KyNbCh::MKD(m.amount);
    v.LLIBM = "[Mouvement]";
    v.CODNATM = "FAC";
    std::int32_t e = 0;
    EnrEcr(Data(), v, e);
    return e;
  }
  // CalEncours has no account parameter, so the account to be judged must first be read into the
  // record buffer here. Call it after posting, so that the buffer holds the account and not what
  // the posting left there.
  void Take(const std::string& n) {
    std::int32_t e = 0;
    std::int16_t st = 0;
    KyBa().Lect(Data().NBa(CgIndex::Pc), Fit(n, 10), e, st);
    ASSERT_EQ(st, 0) << n;
    Data().Lire(CgFile::Pc, e);
  }
  // The one PDF document of the company as laid out, CP1252.
  std::string PdfLayout() {
    std::vector<fs::path> documents;
    const fs::path folder = fs::path(kd.DirEnt()) / "Editions";
    if (fs::exists(folder)) {
      for (const auto& e : fs::directory_iterator(folder)) documents.push_back(e.path());
    }
    // No document, or more than one, gives an empty text, in which a later search finds nothing.
    return documents.size() == 1 ? Utf8ToCp1252(PdfText(documents[0].string())) : std::string();
  }
  // The lines of the one PDF document of the company, blanks removed.
  std::vector<std::string> PdfLines() {
    std::vector<fs::path> documents;
    const fs::path folder = fs::path(kd.DirEnt()) / "Editions";
    if (fs::exists(folder)) {
      for (const auto& e : fs::directory_iterator(folder)) documents.push_back(e.path());
    }
    // A fatal assertion can't be used in a function that returns a value, so the count is checked
    // softly and an empty list is returned.
    EXPECT_EQ(documents.size(), 1u);
    std::vector<std::string> lines;
    if (documents.size() != 1) return lines;
    std::istringstream in(Utf8ToCp1252(PdfText(documents[0].string())));
    for (std::string line; std::getline(in, line);) {
      // Without blanks the comparison doesn't depend on column widths, but neighbouring cells run
      // together: "411A", "Compte 411A" and "1300.50" are read as "411ACompte411A1300.50".
      line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }
  // The program run with the range rows, the edition date and the printer only.
  void RunEdtEnc(const std::vector<std::array<std::string, 3>>& ranges, const std::string& date) {
    for (const auto& r : ranges) {
      Field(r[0]);
      Field(r[1]);
      Field(r[2]);
    }
    // An empty field after the last range ends the list and moves on to the edition date.
    Field("");
    Field(date);
    scripted->Type("IE");
    scripted->Key(kEnter);
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    EdtEnc(Data());
    // Every key typed was used (the output device polls for its pause and abandon keys after).
    EXPECT_EQ(scripted->Pending(), 0u) << Dump();
  }

  std::shared_ptr<NotedMessages> messages;
};

// S adds up the open movements, F the part of them in treasury journals that falls after the
// edition date, and E the lettered treasury movements that fall after it. Debits count as positive
// and credits as negative. The due date decides, or the movement's own date if there is none, and
// a date equal to the edition date is not after it. A lettering date of 25/03, later than the
// edition, still counts as lettered.
TEST_F(Outstanding, EachMovementJudgedAtTheEditionDate) {
  // Edition date 15/03/2024. Each case is one movement on an account of its own.
  const struct Case {
    const char* what;
    bool letterable;
    Mvt m;
    double S, F, E;
    bool printed;
  } cases[] = {
      {"treasury, lettered, due after: settled only",
       true,
       {"", "BQ", "01/03/2024", "20/03/2024", "10/03/2024", "D", 100},
       0,
       0,
       100,
       true},
      {"treasury, not lettered, due after: open and not settled",
       true,
       {"", "BQ", "01/03/2024", "20/03/2024", "", "D", 100},
       100,
       100,
       0,
       true},
      {"treasury, lettered, due on the edition date: ignored",
       true,
       {"", "BQ", "01/03/2024", "15/03/2024", "10/03/2024", "D", 100},
       0,
       0,
       0,
       false},
      {"not treasury, lettered, due after: ignored",
       true,
       {"", "VT", "01/03/2024", "20/03/2024", "10/03/2024", "D", 100},
       0,
       0,
       0,
       false},
      {"not treasury, not lettered: open only",
       true,
       {"", "VT", "01/03/2024", "20/03/2024", "", "D", 100},
       100,
       0,
       0,
       true},
      {"treasury, no due date, dated after: judged by its date",
       true,
       {"", "BQ", "20/03/2024", "", "", "C", 40},
       -40,
       -40,
       0,
       true},
      {"treasury, no due date, dated before: open only",
       true,
       {"", "BQ", "10/03/2024", "", "", "D", 40},
       40,
       0,
       0,
       true},
      {"treasury, lettered, no due date, dated after: settled",
       true,
       {"", "BQ", "20/03/2024", "", "25/03/2024", "C", 7.5},
       0,
       0,
       -7.5,
       true},
      {"account not letterable: a lettering date is not looked at",
       false,
       {"", "BQ", "01/03/2024", "20/03/2024", "10/03/2024", "D", 100},
       100,
       100,
       0,
       true},
      {"lettered, not letterable, not treasury: open",
       false,
       {"", "VT", "01/03/2024", "", "10/03/2024", "D", 3},
       3,
       0,
       0,
       true},
  };
  const std::vector<std::string> tresorerie = JournauxTresorerie(Data());
  // The list holds journal codes padded to 6, as they are stored in the journal record.
  EXPECT_EQ(tresorerie, std::vector<std::string>{Fit("BQ", 6)});
  const std::int32_t jour = DateService().DateTexteNo("15/03/2024");
  int i = 0;
  for (const Case& c : cases) {
    // Accounts run from 411C1 to 411C10, one for each case, so that no amount is added to another
    // case's.
    const std::string n = "411C" + std::to_string(++i);
    NouveauCompte(Data(), n, false, c.letterable);
    Mvt m = c.m;
    m.account = n;
    Post(m);
    Take(n);
    const EncoursCompte r = CalEncours(Data(), tresorerie, jour);
    // Exact comparison of doubles works here because amounts such as 7.5 and 100 have exact binary
    // forms.
    EXPECT_EQ(r.S, c.S) << c.what;
    EXPECT_EQ(r.F, c.F) << c.what;
    EXPECT_EQ(r.E, c.E) << c.what;
    EXPECT_EQ(r.Imprime, c.printed) << c.what;
    EXPECT_EQ(r.T(), KyNbCh::FA(c.S - c.F - c.E, 2)) << c.what;
  }
  // The amounts of one account add up; another account's movements stay out.
  NouveauCompte(Data(), "411Z", false, true);
  // The first movement goes to E (100), the second to both S and F (20), the third to S alone
  // (-5). That gives S = 15, F = 20, E = 100 and T = 15 - 20 - 100 = -105.
  Post({"411Z", "BQ", "01/03/2024", "20/03/2024", "10/03/2024", "D", 100});
  Post({"411Z", "BQ", "01/03/2024", "20/03/2024", "", "D", 20});
  Post({"411Z", "VT", "02/03/2024", "", "", "C", 5});
  Take("411Z");
  const EncoursCompte z = CalEncours(Data(), tresorerie, jour);
  EXPECT_EQ(z.S, 15);
  EXPECT_EQ(z.F, 20);
  EXPECT_EQ(z.E, 100);
  EXPECT_EQ(z.T(), -105);
}

TEST_F(Outstanding, ReportWithRangeSubtotalsAndGeneralTotal) {
  CgData& d = Data();
  NouveauCompte(d, "4", true);
  NouveauCompte(d, "411A", false, true);
  NouveauCompte(d, "411B", false, true);
  NouveauCompte(d, "411C", false, true);  // nothing open: no line
  NouveauCompte(d, "413", false, false);
  NouveauCompte(d, "601", false, false);  // never moved: its range selects nothing
  Post({"411A", "VT", "01/03/2024", "", "", "D", 1500.5});
  Post({"411A", "BQ", "05/03/2024", "30/04/2024", "", "C", 200});
  Post({"411A", "BQ", "06/03/2024", "30/04/2024", "20/03/2024", "C", 300});
  Post({"411B", "BQ", "01/03/2024", "20/03/2024", "", "D", 80});
  Post({"411C", "VT", "01/03/2024", "", "10/03/2024", "D", 9});
  Post({"413", "BQ", "01/03/2024", "", "", "C", 12});
  // The bounds act as prefixes: 411 to 411 takes in 411A and 411B.
  RunEdtEnc({{"411", "411", "C"}, {"413", "413", "C"}, {"601", "601", "C"}}, "15032024");
  EXPECT_EQ(kd.NCE(), "EDITION DES ENCOURS DES COMPTES");
  const std::vector<std::string> lines = PdfLines();
  const std::string all = ::testing::PrintToString(lines);
  const std::vector<std::string> attendu = {
      "EDITIONDESENCOURSDESCOMPTESAU15/03/2024",
  };
  const auto titre = std::find(lines.begin(), lines.end(), attendu[0]);
  EXPECT_NE(titre, lines.end()) << all;
  // F and E are printed with their sign reversed, and are left blank on an account line when zero.
  // For range 411, S = 1300.50 + 80 = 1380.50, F = -200 + 80 = -120 shown as 120.00, and T =
  // 1380.50 + 120 + 300 = 1800.50. Adding the -12 of 413 gives the general total, 1368.50 and
  // 1788.50.
  const std::vector<std::string> corps = {
      "CompteTrésorerieNonEchueEnCours"_cp,
      "NoNomSoldeNonSoldéSoldé"_cp,
      // S = 1500.50 - 200, F = -200 shown as 200, E = -300 shown as 300, T = S - F - E.
      "411ACompte411A1300.50200.00300.001800.50",
      "411BCompte411B80.00-80.000.00",
      "De411à411"_cp
      "1380.50120.00300.001800.50",
      "413Compte413-12.00-12.00",
      "De413à413"_cp
      "-12.000.000.00-12.00",  // a subtotal shows every column
      "TOTALGENERAL1368.50120.00300.001788.50",
  };
  const auto debut = std::find(lines.begin(), lines.end(), corps[0]);
  ASSERT_NE(debut, lines.end()) << all;
  // Enough lines must remain after the heading, or the range built below would run past the end of
  // the list.
  ASSERT_GE(lines.end() - debut, static_cast<long>(corps.size())) << all;
  // Consecutive lines are compared, so an unexpected line for 411C would break the match.
  EXPECT_EQ(std::vector<std::string>(debut, debut + static_cast<long>(corps.size())), corps) << all;
  EXPECT_EQ(all.find("601"), std::string::npos) << all;
  // A range's subtotal label stands whole in the name column, where the account names start.
  const std::string layout = PdfLayout();
  // Returns the offset of the text within its line, or -1 if absent. With a line break at 19 and
  // the text at 25, the result is 25 - 20 = 5. CP1252 has one byte per character, so offsets count
  // characters.
  auto column = [&layout](const std::string& text) -> long {
    const std::size_t at = layout.find(text);
    if (at == std::string::npos) return -1;
    const std::size_t line = layout.rfind('\n', at);
    return static_cast<long>(at - (line == std::string::npos ? 0 : line + 1));
  };
  // Checked first because two missing texts would both give -1 and pass the equality below.
  EXPECT_GE(column("Compte 411A"), 0) << layout;
  EXPECT_EQ(column("De 411 à 411"_cp), column("Compte 411A")) << layout;
}

TEST_F(Outstanding, OneRangeHasItsSubtotalButNoGeneralTotal) {
  NouveauCompte(Data(), "411A", false, true);
  Post({"411A", "VT", "01/03/2024", "", "", "D", 10});
  RunEdtEnc({{"411", "411", "C"}}, "15032024");
  const std::vector<std::string> lines = PdfLines();
  const std::string all = ::testing::PrintToString(lines);
  // S = 10, F and E are zero yet printed, and T = 10.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "De411à411"_cp
                      "10.000.000.0010.00"),
            lines.end())
      << all;
  EXPECT_EQ(all.find("TOTALGENERAL"), std::string::npos) << all;
}

TEST_F(Outstanding, UpOnTheRangesOrTheDatePrintsNothing) {
  NouveauCompte(Data(), "411A", false, true);
  Post({"411A", "VT", "01/03/2024", "", "", "D", 10});
  // The first pass presses Up on the ranges at once. The second enters one range, leaves the list
  // with an empty field and presses Up on the date.
  for (bool surLaDate : {false, true}) {
    if (surLaDate) {
      Field("411");
      Field("411");
      Field("C");
      Field("");
    }
    scripted->Key(kUp);
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    EdtEnc(Data());
    // The program must leave on Up by itself, without asking for more keys than were scripted.
    EXPECT_FALSE(scripted->ran_out) << Dump();
    // Both passes share one company folder, so the second check also relies on the first pass
    // having printed nothing.
    EXPECT_FALSE(fs::exists(fs::path(kd.DirEnt()) / "Editions")) << surLaDate;
  }
}

}  // namespace
}  // namespace ky::testing
