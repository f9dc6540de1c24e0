// A small ledger for the ageing programs: accounts and journals created in company 01, movements
// posted through the posting service (a new entry, or a further movement of the last entry of
// the journal), the program's report printed on the PDF pseudo-printer and read back.
#pragma once

#include <algorithm>
#include <sstream>

#include "ledger/consult/ageing/ageing.h"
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

class AgeingTest : public ChartScreenTest {
 protected:
  void SetUp() override {
    ChartScreenTest::SetUp();
    kd.Abandon() = false;
    KyEdition::Reset();
    edition::DiscardModeDialog();
    report::ResetReports();
    print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
    messages = std::make_shared<NotedMessages>();
    kd.DllMessage() = messages;
    for (const char* j : {"VT", "BQ"}) Journal(j);
  }
  void TearDown() override {
    report::ResetReports();
    kd.DllMessage() = nullptr;
    print::PrinterService::Get().SetSource(nullptr);
    ChartScreenTest::TearDown();
  }

  // An account never moved, named "Compte <number>".
  void Account(const std::string& number, bool lettrable = false, bool analytic = false) {
    CgData& d = Data();
    d.Blank(CgFile::Pc);
    d.buf.NCPC = Fit(number, 10);
    d.buf.NOMPC = Fit("Compte " + number, 40);
    d.buf.CPTIT = "N";
    d.buf.CPTLET = lettrable ? "O" : "N";
    d.buf.CPTANA = analytic ? "O" : "N";
    d.buf.LETFAITPC = d.buf.MVTPC = "N";
    d.buf.TOTDPC = d.buf.TOTCPC = d.buf.SOLDEPC = d.buf.MTALERTE = d.buf.SOLDEAN1 = KyNbCh::MKD(0);
    d.Cree(CgFile::Pc);
  }
  // Journal j with its plain column " 1".
  void Journal(const std::string& j) {
    CgData& d = Data();
    d.Blank(CgFile::Ja);
    d.buf.CODJA = Fit(j, 6);
    d.buf.NOMJA = Fit("Journal " + j, 40);
    d.Cree(CgFile::Ja);
    d.Blank(CgFile::Jac);
    d.buf.CODJAC = Fit(j, 6);
    d.buf.NOCOL = " 1";
    d.buf.COLIB = "O";
    d.buf.COLCENT = "N";
    d.Cree(CgFile::Jac);
  }

  struct Mvt {
    std::string account, journal, date, due, sense;
    double amount = 0;
    std::string nature = "FAC", let = "", letp = "", piece = "", ana = "  ";
    bool sameEntry = false;  // a further movement of the journal's last entry
  };
  // Posted through the posting service in the journal's column " 1"; its record number.
  std::int32_t Post(const Mvt& m) {
    CgData& d = Data();
    KyBa ba;
    bool journal = false, colonne = false;
    ba.LectCle(d.NBa(CgIndex::Ja), Fit(m.journal, 6), d.NF(CgFile::Ja), journal);
    ba.LectCle(d.NBa(CgIndex::Jac), Fit(m.journal, 6) + " 1", d.NF(CgFile::Jac), colonne);
    EXPECT_TRUE(journal && colonne) << m.journal;
    VariablesMvt v;
    v.NOORDM = m.sameEntry ? last_order_[m.journal] : "0";
    EXPECT_TRUE(CalOrdEcr(d, v.NOORDM, v.NOMVTM));
    last_order_[m.journal] = v.NOORDM;
    v.NCM = m.account;
    v.DATM = m.date;
    v.DATEVM = m.due;
    v.DATLETM = m.let;
    v.DATLETPM = m.letp;
    v.SENSM = m.sense;
    v.MTECRM = KyNbCh::MKD(m.amount);
    v.LLIBM = "[Libelle " + m.account + "]";
    v.CODNATM = m.nature;
    v.NOPM = m.piece;
    v.CODANAM = m.ana;
    std::int32_t e = 0;
    EnrEcr(d, v, e);
    return e;
  }
  // The account read into the Pc buffers.
  void Take(const std::string& n) {
    std::int32_t e = 0;
    std::int16_t st = 0;
    KyBa().Lect(Data().NBa(CgIndex::Pc), Fit(n, 10), e, st);
    ASSERT_EQ(st, 0) << n;
    Data().Lire(CgFile::Pc, e);
  }
  static std::int32_t Day(const std::string& t) { return DateService().DateTexteNo(t); }

  // The lines of the one PDF document of the company, blanks removed.
  std::vector<std::string> PdfLines() {
    std::vector<fs::path> documents;
    const fs::path folder = fs::path(kd.DirEnt()) / "Editions";
    if (fs::exists(folder)) {
      for (const auto& e : fs::directory_iterator(folder)) documents.push_back(e.path());
    }
    EXPECT_EQ(documents.size(), 1u);
    std::vector<std::string> lines;
    if (documents.size() != 1) return lines;
    std::istringstream in(Utf8ToCp1252(PdfText(documents[0].string())));
    for (std::string line; std::getline(in, line);) {
      line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }
  // The rows of ranges typed on the range screen, then its end.
  void Ranges(const std::vector<std::array<std::string, 3>>& ranges) {
    for (const auto& r : ranges) {
      Field(r[0]);
      Field(r[1]);
      Field(r[2]);
    }
    Field("");
  }
  // The print choice: the printer (the PDF pseudo-printer) only.
  void Printer() {
    scripted->Type("IE");
    scripted->Key(kEnter);
  }
  void Start() {
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
  }
  // lines holds `expected` one after the other, from the line equal to its first.
  static void ExpectBlock(const std::vector<std::string>& lines,
                          const std::vector<std::string>& expected) {
    const std::string all = ::testing::PrintToString(lines);
    const auto debut = std::find(lines.begin(), lines.end(), expected[0]);
    ASSERT_NE(debut, lines.end()) << all;
    ASSERT_GE(lines.end() - debut, static_cast<long>(expected.size())) << all;
    EXPECT_EQ(std::vector<std::string>(debut, debut + static_cast<long>(expected.size())), expected)
        << all;
  }

  std::shared_ptr<NotedMessages> messages;
  std::map<std::string, std::string> last_order_;
};

}  // namespace ky::testing
