// The trial balance chosen in the real menu under the real shell, on the in-memory screen with
// the screen preview installed: printed to "PDF (fichier)" alone, or to the PDF and then
// browsed on the screen. Once the report is done the menu must be drawn again whole (nothing
// of the output left over it) and take the next key: F9 brings the backup name screen, in
// sight, and Up leaves it.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "ledger/app/KyCG.h"
#include "ledger/core/CgData.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/print/printers.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/output/KyEdition.h"
#include "print/output/mode_dialog.h"
#include "print/preview/screen_preview.h"
#include "shell/shell_fixture.h"
#include "support/cg_ledger_records.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

// A user who types only what he sees asked for: a key reaches a field, the menu or a dialog
// that waits for one, never the output device's look for its pause and abandon keys while the
// pages are computed (a wait of no time), nor the menu before the number it proposes is in
// its prompt. Each key taken notes the screen the user saw when pressing it (UTF-8).
class UserScreen : public MemoryScreen {
 public:
  using MemoryScreen::MemoryScreen;
  std::optional<InputEvent> Poll(int timeout_ms) override {
    if (timeout_ms == 0 || !KySaisie().ListeClavierVirtuel().empty()) return std::nullopt;
    if (Pending() == 0) {
      // Nothing more scripted: every wait left ends as abandoned, and a loop that keeps on
      // waiting stops the test.
      KyDec().AbandonSaisie() = true;
      if (++idle_ > 5000) throw Stuck{};
      return std::nullopt;
    }
    std::optional<InputEvent> e = MemoryScreen::Poll(timeout_ms);
    if (e) seen.push_back(Dump());
    return e;
  }
  std::vector<std::string> seen;  // the screen before each key taken, in order

 private:
  int idle_ = 0;
};

constexpr int kEnter = 13, kUp = 38, kF2 = 113, kF9 = 120;

class BalanceShellTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    auto s = std::make_unique<UserScreen>(100, 30);
    user = s.get();
    Display::Get().Install(std::move(s));
    char tmpl[] = "/tmp/ky_balshell_XXXXXX";
    dir = ::mkdtemp(tmpl);
    for (const char* d : {"01", "Syst", "prog/Menu"}) fs::create_directories(dir / d);
    std::ofstream(dir / "Syst" / "BILAN.DAT") << "\n";
    const char* source = std::getenv("KY_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    fs::copy_file(fs::path(source) / "Menu" / "Cg.Men", dir / "prog" / "Menu" / "Cg.Men");
    ResetSystemFileState();
    // The program directory is the one above the program's own folder.
    exe->On("Path", [this](std::span<Value>) { return Value((dir / "prog" / "bin").string()); });
    kd.DirFich() = dir.string() + "/";
    kd.DirFichSyst() = (dir / "Syst").string() + "/";
    kd.DirEnt() = (dir / "01").string() + "/";
    kd.NbPageAvAttente() = 0;
    kd.Entreprise("01", "ATELIER DUPONT", "01/01/2026", "31/12/2026", "31/12/2025",
                  DateService().DateTexteNo("01/01/2026"), DateService().DateTexteNo("31/12/2026"),
                  DateService().DateTexteNo("31/12/2025"), "", "");
    // The real menu of the ledger.
    KyApplication::SetMenu(nullptr);
    // The PDF pseudo-printer alone, and the preview of the screen output.
    print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
    print::PrinterService::Get().SetPdfPrinter(true);
    KyEdition::Reset();
    edition::DiscardModeDialog();
    preview::InstallScreenPreview();
    // What the output device says (where the PDF went) is answered at once.
    notices = std::make_shared<Recorder>("Msg", log);
    notices->On("Message", [this](std::span<Value> a) {
      log.back() += " " + AsText(a[1]) + " " + AsText(a[2]);
      return Value(std::string("Ok"));
    });
    kd.DllMessage() = notices;
    cg = std::make_shared<KyCG>();
    Ledger();
  }
  void TearDown() override {
    RecordFileService().FermeTout();
    kd.DllMessage() = nullptr;
    KyEdition::SetPreview({});
    KyEdition::Reset();
    edition::DiscardModeDialog();
    print::PrinterService::Get().SetSource(nullptr);
    CgInterrupteurs() = CgSwitches{};
    ResetSystemFileState();
    fs::remove_all(dir);
    ShellTest::TearDown();
  }

  // Ledger parameters without analytics, a chart under two titles and one sale.
  void Ledger() {
    kd.DllApl() = cg;
    cg->OuvCg();
    CgData& d = KyCG::Donnees();
    d.FillFrom(CgFile::Parcg, "01NN      BILAN.DAT   NE     OOOOO");
    d.Cree(CgFile::Parcg);
    for (const char* t : {"4", "7"}) testing::NouveauCompte(d, t, true);
    for (const char* a : {"411000", "706000"}) testing::NouveauCompte(d, a, false);
    for (const auto& [account, sense] : {std::pair{"411000", "D"}, std::pair{"706000", "C"}}) {
      VariablesMvt v;
      v.NOORDM = "0";
      CalOrdEcr(d, v.NOORDM, v.NOMVTM);
      v.NCM = account;
      v.DATM = "05/01/2026";
      v.SENSM = sense;
      v.MTECRM = KyNbCh::MKD(1200);
      v.CODNATM = "FAC";
      std::int32_t e = 0;
      EnrEcr(d, v, e);
    }
    RecordFileService().FermeTout();
  }

  // The keys from the working date to the balance's print choice, through the menu.
  void ToThePrintChoice() {
    user->Key(kEnter);  // the working date
    user->Type("BAL");
    user->Key(kEnter);
    for (int i = 0; i < 5; ++i) user->Key(kEnter);  // the period, 10, zero balances, no N-1
    for (int i = 0; i < 3; ++i) user->Key(kEnter);  // the first range as proposed
    user->Key(kEnter);                              // no second range
  }
  // After the report: F9 at the menu, Up on the backup's name, F2 at the menu.
  void BackupAskedThenLeft() {
    user->Key(kF9);
    user->Key(kUp);
    user->Key(kF2);
  }
  // The screen the user saw before the `n`th key from the end.
  const std::string& FromTheEnd(std::size_t n) { return user->seen[user->seen.size() - n]; }

  void ExpectTheMenuWholeThenTheBackupScreen() {
    ASSERT_GE(user->seen.size(), 3u);
    // The menu waits for F9: its tree from the top row of the surface, and its prompt.
    const std::string& menu = FromTheEnd(3);
    for (const char* row :
         {"- Menu 0 - Application Comptabilit\u00e9 G\u00e9n\u00e9rale", "BAL 2 - Balance",
          "No Choisi ou Raccourci", "F2 Quitter - F1 Entr\u00e9e Entreprises"}) {
      EXPECT_NE(menu.find(row), std::string::npos) << row << "\n" << menu;
    }
    // Nothing of the report's output stays there.
    for (const char* left : {"Page", "P : Pause - A : Abandon", "Edition de la Balance"}) {
      EXPECT_EQ(menu.find(left), std::string::npos) << left << "\n" << menu;
    }
    // F9 was taken: the backup's name is asked, its whole screen in sight.
    const std::string& backup = FromTheEnd(2);
    for (const char* row : {"Nom de la Sauvegarde Interne 2026_01.31",
                            "Le Syst\u00e8me K-Y vous propose un Nom Automatique",
                            "fournissant un Nom significatif"}) {
      EXPECT_NE(backup.find(row), std::string::npos) << row << "\n" << backup;
    }
    // Up left it for the menu again, whole, where F2 ends the run.
    EXPECT_NE(FromTheEnd(1).find("- Menu 0 - Application"), std::string::npos) << FromTheEnd(1);
    EXPECT_EQ(user->Pending(), 0u);
    EXPECT_TRUE(anomaly->message.empty()) << anomaly->message;
  }

  // The PDF files written in the company's editions folder.
  int Pdfs() {
    int n = 0;
    if (!fs::exists(dir / "01" / "Editions")) return 0;
    for (const auto& e : fs::directory_iterator(dir / "01" / "Editions")) {
      n += e.path().extension() == ".pdf";
    }
    return n;
  }

  void RunLedger() {
    kd.Dat() = "31/01/2026";
    DateService::SetToday(DateService().DateTexteNo("31/01/2026"));
    try {
      shell->Application(cg, "Cg", "LectParamCG", exe, form, "", "[]");
    } catch (const Stuck&) {
      ADD_FAILURE() << "a screen waited for a key not scripted\n" << Trace();
    } catch (const testing::Ended& e) {
      ADD_FAILURE() << "the run ended (" << e.code << ") " << anomaly->message << "\n" << Trace();
    }
  }
  std::string Trace() {
    std::string t;
    for (const std::string& s : log) t += s + "\n";
    return t + user->Dump();
  }

  UserScreen* user = nullptr;
  fs::path dir;
  std::shared_ptr<KyCG> cg;
  std::shared_ptr<Recorder> notices;
};

TEST_F(BalanceShellTest, PrintedToThePdfAloneThenTheMenuWholeTakesF9) {
  ToThePrintChoice();
  user->Type("ie");  // the printer ticked, the screen not
  user->Key(kEnter);
  BackupAskedThenLeft();
  RunLedger();
  EXPECT_EQ(Pdfs(), 1);
  ExpectTheMenuWholeThenTheBackupScreen();
}

TEST_F(BalanceShellTest, PrintedToThePdfThenBrowsedThenTheMenuWholeTakesF9) {
  ToThePrintChoice();
  user->Type("i");  // the printer ticked beside the screen
  user->Key(kEnter);
  user->Key(kEnter);  // the pages browsed on the screen: Enter leaves
  BackupAskedThenLeft();
  RunLedger();
  EXPECT_EQ(Pdfs(), 1);
  // The preview showed the report before Enter left it.
  EXPECT_NE(FromTheEnd(4).find("SOUS TOTAL COMPTES DE BILAN"), std::string::npos) << FromTheEnd(4);
  ExpectTheMenuWholeThenTheBackupScreen();
}

}  // namespace
}  // namespace ky
