// The balance-sheet programs chosen in the real menu under the real shell, on the in-memory
// screen with the screen preview installed: the rubrics computed (RB) and printed to "PDF
// (fichier)", the summary edition (BIL) printed and browsed, the detailed one (BD) printed;
// the menu takes the next code after each.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "ledger/app/KyCG.h"
#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_chart.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "ledger/setup/cg_display_screen.h"
#include "ledger/yearend/bilan/bilan.h"
#include "platform/base/cp1252.h"
#include "platform/print/printers.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/output/KyEdition.h"
#include "print/output/mode_dialog.h"
#include "print/preview/screen_preview.h"
#include "shell/shell_fixture.h"
#include "support/cg_ledger_records.h"
#include "treebase/KyBa.h"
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

constexpr int kEnter = 13, kUp = 38, kF2 = 113;

class BilanShellTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    auto s = std::make_unique<UserScreen>(100, 30);
    user = s.get();
    Display::Get().Install(std::move(s));
    char tmpl[] = "/tmp/ky_bilshell_XXXXXX";
    dir = ::mkdtemp(tmpl);
    for (const char* d : {"01", "Syst", "prog/Menu"}) fs::create_directories(dir / d);
    const char* source = std::getenv("KY_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    fs::copy_file(fs::path(source) / "Menu" / "Cg.Men", dir / "prog" / "Menu" / "Cg.Men");
    fs::copy_file(fs::path(source) / "Fich" / "BILAN.DAT", dir / "Syst" / "BILAN.DAT");
    ResetSystemFileState();
    exe->On("Path", [this](std::span<Value>) { return Value((dir / "prog" / "bin").string()); });
    kd.DirFich() = dir.string() + "/";
    kd.DirFichSyst() = (dir / "Syst").string() + "/";
    kd.DirEnt() = (dir / "01").string() + "/";
    kd.NbPageAvAttente() = 0;
    kd.Entreprise("01", "ATELIER DUPONT", "01/01/2026", "31/12/2026", "31/12/2025",
                  DateService().DateTexteNo("01/01/2026"), DateService().DateTexteNo("31/12/2026"),
                  DateService().DateTexteNo("31/12/2025"), "", "");
    KyApplication::SetMenu(nullptr);
    print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
    print::PrinterService::Get().SetPdfPrinter(true);
    KyEdition::Reset();
    edition::DiscardModeDialog();
    preview::InstallScreenPreview();
    notices = std::make_shared<Recorder>("Msg", log);
    notices->On("Message", [this](std::span<Value> a) {
      log.back() += " " + AsText(a[1]) + " " + AsText(a[2]);
      return Value(std::string("Ok"));
    });
    kd.DllMessage() = notices;
    // As the ledger's start does: the procedures' fields and lists on the entry engine.
    SetCgEcran(EcranCgAvecEntPC(&KyCG::Donnees));
    cg = std::make_shared<KyCG>();
    Ledger();
  }
  void TearDown() override {
    RecordFileService().FermeTout();
    SetCgEcran(nullptr);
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

  // Ledger parameters on the standard chart's parameter file, and one sale paid.
  void Ledger() {
    kd.DllApl() = cg;
    cg->OuvCg();
    CgData& d = KyCG::Donnees();
    d.FillFrom(CgFile::Parcg, "01NN      BILAN.DAT   NE     OOOOO");
    d.Cree(CgFile::Parcg);
    for (const char* t : {"4", "5", "7"}) testing::NouveauCompte(d, t, true);
    for (const char* a : {"120", "411000", "512000", "601000", "706000"})
      testing::NouveauCompte(d, a, false);
    testing::NouveauJournal(d, "OD");
    testing::NouvelleColonne(d, "OD", " 1", false);
    for (const auto& [account, sense] : {std::pair{"411000", "D"}, std::pair{"706000", "C"},
                                         std::pair{"512000", "D"}, std::pair{"411000", "C"}}) {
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
  // A menu code typed at the menu.
  void Menu(const char* code) {
    user->Type(code);
    user->Key(kEnter);
  }

  UserScreen* user = nullptr;
  fs::path dir;
  std::shared_ptr<KyCG> cg;
  std::shared_ptr<Recorder> notices;
};

TEST_F(BilanShellTest, RubricsThenBothEditionsFromTheMenu) {
  user->Key(kEnter);  // the working date
  Menu("RB");
  user->Key(kEnter);  // the exercise's first day
  user->Key(kEnter);  // and last
  user->Type("ie");   // the PDF printer alone
  user->Key(kEnter);
  Menu("BIL");
  user->Key(kEnter);
  user->Key(kEnter);
  user->Type("O");  // with the variations
  user->Type("e");  // the screen besides the PDF printer chosen last
  user->Key(kEnter);
  user->Key(kEnter);  // leaves the pages browsed
  Menu("BD");
  user->Key(kEnter);
  user->Key(kEnter);
  user->Type("N");
  user->Type("e");  // the PDF printer alone again
  user->Key(kEnter);
  user->Key(kF2);
  RunLedger();
  EXPECT_EQ(Pdfs(), 3) << Trace();
  EXPECT_TRUE(anomaly->message.empty()) << anomaly->message;
  EXPECT_EQ(user->Pending(), 0u);
  // The summary edition was browsed: its first page before Enter left it.
  bool vu = false;
  for (const std::string& s : user->seen)
    vu = vu || s.find("BILAN ACTIF DU 01/01/2026") != std::string::npos;
  EXPECT_TRUE(vu) << Trace();
  // The net result of the rubrics: the sale.
  cg->OuvCg();
  double n = 0, n1 = 0;
  EXPECT_TRUE(LectRub(KyCG::Donnees(), "DI", n, n1));
  EXPECT_EQ(n, 1200);
}

// The year-end's first steps from the menu: the history (HIS), the prior-year balances (RAN)
// left without change, the transfer of the result (VR) integrated at once.
TEST_F(BilanShellTest, HistoryPriorYearAndResultFromTheMenu) {
  user->Key(kEnter);  // the working date
  Menu("HIS");
  user->Key(kEnter);  // the exercise's first day
  user->Key(kEnter);  // and last: the transfer runs
  Menu("RAN");
  user->Key(kEnter);  // no deletion
  user->Key(kUp);     // no entry
  user->Type("N");    // no listing
  Menu("VR");
  for (int i = 0; i < 6; ++i) user->Key(kEnter);  // the period, roots, 120 and OD as proposed
  user->Key(kEnter);                              // the integration: the company's own buffer
  user->Key(kEnter);                              // its result read
  user->Key(kF2);
  RunLedger();
  EXPECT_TRUE(anomaly->message.empty()) << anomaly->message;
  EXPECT_EQ(user->Pending(), 0u) << Trace();
  cg->OuvCg();
  CgData& d = KyCG::Donnees();
  auto compte = [&](const std::string& n) {
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::Pc), testing::Fit(n, 10), d.NF(CgFile::Pc), trouve);
    EXPECT_TRUE(trouve) << n;
    return d.buf;
  };
  EXPECT_EQ(compte("706000").SENSAN1, "C");             // the history stored the year's balance
  EXPECT_EQ(KyNbCh::CVD(compte("706000").SOLDEPC), 0);  // then the transfer zeroed it
  EXPECT_EQ(KyNbCh::CVD(compte("120").SOLDEPC), -1200) << Trace();
}

}  // namespace
}  // namespace ky
