// Company 01 for the account listings: exercise 2024, the journal VT with its plain column " 1",
// movements posted through the posting service, the message box noted, the PDF pseudo-printer as
// the only printer, and the options kept between listings reset.
#pragma once

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ledger/consult/account/account.h"
#include "ledger/core/chart/cg_chart_fixture.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "platform/print/printers.h"
#include "print/output/KyEdition.h"
#include "print/output/mode_dialog.h"
#include "print/report/report_life.h"
#include "shared/context/KyDec.h"
#include "support/noted_messages.h"
#include "support/pdf_text.h"

namespace ky::testing {

inline constexpr int kF1Key = 112, kPgUpKey = 33, kUpKey = 38;

// The scripted screen that types more once a text shows: keys typed ahead of a report would be
// taken by its pause and abandon keys, so what follows a report is typed when the next screen
// shows. While reactions wait, an empty script is no abandon (up to a bound of passes).
class ReactingScreen : public WatchingScreen {
 public:
  ReactingScreen(int columns, int rows) : WatchingScreen(columns, rows) {}
  std::optional<InputEvent> Poll(int timeout_ms) override {
    if (!reactions.empty()) {
      for (int r = 0; r < 40; ++r) {
        if (RowBytes(r).find(reactions.front().first) != std::string::npos) {
          auto action = reactions.front().second;
          reactions.pop_front();
          action();
          break;
        }
      }
      if (!reactions.empty() && Pending() == 0 && ++idle_ < 200000) return std::nullopt;
    }
    return WatchingScreen::Poll(timeout_ms);
  }
  // Once `text` shows, `action` types.
  void When(const std::string& text, std::function<void()> action) {
    reactions.emplace_back(text, std::move(action));
  }
  std::deque<std::pair<std::string, std::function<void()>>> reactions;

 private:
  long idle_ = 0;
};

class AccountTest : public ChartScreenTest {
 protected:
  void SetUp() override {
    ChartScreenTest::SetUp();
    auto s = std::make_unique<ReactingScreen>(100, 40);
    reacting = s.get();
    Display::Get().Install(std::move(s));
    screen = scripted = watching = reacting;
    DateService ds;
    kd.Dat() = "15/03/2024";
    kd.Entreprise("01", "ESSAI", "01/01/2024", "31/12/2024", "31/12/2023",
                  ds.DateTexteNo("01/01/2024"), ds.DateTexteNo("31/12/2024"),
                  ds.DateTexteNo("31/12/2023"), "", "");
    kd.NbPageAvAttente() = 0;
    kd.Abandon() = false;
    messages = std::make_shared<NotedMessages>();
    kd.DllMessage() = messages;
    KyEdition::Reset();
    edition::DiscardModeDialog();
    report::ResetReports();
    print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
    print::PrinterService::Get().SetPdfPrinter(true);
    CgInterrupteurs().GestionAna = false;
    MemoireEdtCpt& m = MemEdtCpt();
    m.SortExcel = m.EDTSEPANA = m.EditionTitreCpt = m.CPTPAGE = false;
    m.MemEdtCompc = true;
    m.MemSelAna = "[]";
    m.Excel.reset();
    CgData& d = Data();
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
  }
  void TearDown() override {
    MemEdtCpt().Excel.reset();
    report::ResetReports();
    KyEdition::Reset();
    edition::DiscardModeDialog();
    print::PrinterService::Get().SetSource(nullptr);
    kd.DllMessage() = nullptr;
    ChartScreenTest::TearDown();
  }

  // An account: title, letterable ("O"), or with the lettering flag given ("N", " ").
  void NouveauCpt(const std::string& n, bool titre, const std::string& let = " ",
                  bool analytique = false) {
    CgData& d = Data();
    d.Blank(CgFile::Pc);
    d.buf.NCPC = Fit(n, 10);
    d.buf.NOMPC = Fit("COMPTE " + n, 40);
    d.buf.CPTIT = titre ? "O" : "N";
    d.buf.CPTLET = let;
    d.buf.CPTANA = analytique ? "O" : "N";
    d.buf.LETFAITPC = d.buf.MVTPC = "N";
    d.buf.TOTDPC = d.buf.TOTCPC = d.buf.SOLDEPC = d.buf.MTALERTE = d.buf.SOLDEAN1 = KyNbCh::MKD(0);
    d.Cree(CgFile::Pc);
  }
  // One movement of a new entry on the journal VT, column " 1".
  std::int32_t Poste(const std::string& compte, const std::string& date, const std::string& sens,
                     double montant, const std::string& libelles = "[Mouvement]") {
    CgData& d = Data();
    ChoisitColonne(d, "VT", " 1");
    VariablesMvt v;
    v.NOORDM = "0";
    EXPECT_TRUE(CalOrdEcr(d, v.NOORDM, v.NOMVTM));
    v.NCM = compte;
    v.DATM = date;
    v.SENSM = sens;
    v.MTECRM = KyNbCh::MKD(montant);
    v.LLIBM = libelles;
    v.CODNATM = "FAC";
    std::int32_t e = 0;
    EnrEcr(d, v, e);
    return e;
  }
  static bool ChoisitColonne(CgData& d, const std::string& j, const std::string& col) {
    KyBa ba;
    bool journal = false, colonne = false;
    ba.LectCle(d.NBa(CgIndex::Ja), Fit(j, 6), d.NF(CgFile::Ja), journal);
    ba.LectCle(d.NBa(CgIndex::Jac), Fit(j, 6) + col, d.NF(CgFile::Jac), colonne);
    return journal && colonne;
  }
  // Reads account n into the Pc buffers.
  CgBuffers Lit(const std::string& n) {
    auto c = Compte(n);
    EXPECT_TRUE(c.has_value()) << n;
    return c.value_or(CgBuffers{});
  }

  // The lines of the last PDF written, blanks removed, CP1252.
  std::vector<std::string> Pdf() {
    std::vector<std::string> lines;
    const std::string path = KyEdition::LastDocument();
    EXPECT_FALSE(path.empty());
    if (path.empty()) return lines;
    std::istringstream in(Utf8ToCp1252(PdfText(path)));
    for (std::string line; std::getline(in, line);) {
      line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }
  static std::string Lire(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  // A number as the listings print it, blanks removed ("1 500.50" -> "1500.50").
  static std::string Nb(double v) {
    std::string s = KyNbCh::FormatNum(v < 0 ? -v : v, 2, 16, true);
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
  }

  std::shared_ptr<NotedMessages> messages;
  ReactingScreen* reacting = nullptr;
};

}  // namespace ky::testing
