// The chart-of-accounts screen in the ledger program on a real pseudo-terminal: a tmux server of
// its own runs the launcher on fresh program and data directories; the test creates a company,
// opens the chart from the menu, creates two accounts, leaves, starts again and finds both in
// the choice list. Keys go with send-keys, the screen comes back with capture-pane, polled with a
// bounded wait.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

class ChartTmux : public ::testing::Test, protected ky::testing::TmuxSession {
 protected:
  void SetUp() override {
    if (!ky::testing::HaveTmux()) GTEST_SKIP() << "no tmux";
    // Waits of thirty seconds at most: the program is built with the sanitizers and the machine
    // may be busy.
    OpenTmux("kychart", {});
    root_ = fs::temp_directory_path() / name_;
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
    // The balance-sheet parameter file that the company parameters name.
    std::ofstream(root_ / "data" / "BILAN.DAT") << "\n";
  }
  void TearDown() override {
    if (!CloseTmux()) return;
    fs::remove_all(root_);
  }

  void Start() {
    KillSession();
    NewSession("ASAN_OPTIONS=detect_leaks=0 " + std::string(KY_LEDGER_EXE) + " --prog " +
                   (root_ / "prog").string() + " --data " + (root_ / "data").string(),
               100, 32);
  }
  void Type(const std::string& text) { Send("-l '" + text + "'"); }

  // Sends `keys` until the program has ended (its pane is dead).
  bool SendUntilEnded(const std::string& keys) {
    if (SendUntilDone(keys, [this] { return PaneDead(); })) return true;
    last_ = Capture();
    return false;
  }

  // Up to the menu of company 01 (chosen by its remembered name or typed).
  void ToTheMenu(bool typeCode) {
    Start();
    ASSERT_TRUE(WaitFor("Confirmez la Date du ")) << last_;
    ASSERT_TRUE(SendUntil("Enter", "CODE OU NOM DE L'ENTREPRISE")) << last_;
    ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
    if (typeCode) Type("01");
    ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  }
  // The chart screen from the menu, by its shortcut, until `text` shows.
  bool OpenTheChart(const std::string& text) { return SendUntil("P C Enter", text); }
  void CreateAccount(const std::string& number, const std::string& name) {
    Type(number);
    Send("Enter");
    ASSERT_TRUE(WaitFor("Cr\u00e9ation")) << last_;
    Type(name);
    Send("Enter");
    ASSERT_TRUE(WaitFor("Classe et Total de Comptes")) << last_;
    Send("Enter");  // title: NON
    Send("Enter");  // VAT code
    Send("Enter");  // end of entry: OUI, saved
    ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent " + number + " " + name)) << last_;
  }

  fs::path root_;
};

TEST_F(ChartTmux, AccountsCreatedFromTheMenuAreInTheChoiceListOfTheNextRun) {
  // A new company, typed in the company screen.
  Start();
  ASSERT_TRUE(WaitFor("Confirmez la Date du ")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "CODE OU NOM DE L'ENTREPRISE")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  ASSERT_TRUE(SendUntil("F1", "ENTREE DES ENTREPRISES")) << last_;
  Type("01");
  Send("Enter");
  ASSERT_TRUE(WaitFor("Cr\u00e9ation")) << last_;
  Type("ESSAI");
  Send("Enter");
  Type("01012026");
  Send("Enter");
  Type("31122026");
  Send("Enter");
  Send("Enter");  // blocking date as proposed
  Send("Enter");  // no password
  ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent 01:ESSAI")) << last_;
  ASSERT_TRUE(SendUntil("Up", "CODE OU NOM DE L'ENTREPRISE")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  Type("01");
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;

  // The chart from the menu: the company's parameters are asked first, once.
  ASSERT_TRUE(OpenTheChart("Param\u00e8tres CG de l'entreprise non renseign\u00e9s")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "ENTREE DES PARAMETRES DE L'ENTREPRISE")) << last_;
  for (int i = 0; i < 10; ++i) Send("Enter");
  ASSERT_TRUE(WaitFor("EDITION")) << last_;  // the parameters' listing offered: not now
  Send("N");  // NON ends the answer
  ASSERT_TRUE(WaitFor("ENTREE DU PLAN COMPTABLE")) << last_;
  ASSERT_TRUE(WaitFor("Aide : ALT+A")) << last_;
  CreateAccount("401000", "FOURNISSEURS");
  CreateAccount("607000", "ACHATS");
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  // The accounts file holds both, one record each.
  std::ifstream pc(root_ / "data" / "01" / "01Pc.Dat", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(pc), {}};
  ASSERT_EQ(bytes.size(), 2u * 256u);
  EXPECT_EQ(bytes.substr(0, 50), "401000    FOURNISSEURS" + std::string(28, ' '));
  EXPECT_EQ(bytes.substr(256, 50), "607000    ACHATS" + std::string(34, ' '));

  // Next run: the chart's choice list by number root (F7) shows both.
  ToTheMenu(false);
  ASSERT_TRUE(OpenTheChart("Aide : ALT+A")) << last_;
  ASSERT_TRUE(SendUntil("F7", "CHOIX DU COMPTE DE RACINE")) << last_;
  ASSERT_TRUE(WaitFor("ACHATS")) << last_;
  EXPECT_NE(last_.find("401000       FOURNISSEURS"), std::string::npos) << last_;
  EXPECT_NE(last_.find("607000       ACHATS"), std::string::npos) << last_;
  // The second one chosen opens it for a change.
  Type("2");
  Send("Enter");
  ASSERT_TRUE(WaitFor("MODIFICATION")) << last_;
  // The account's values are drawn after its number: wait for them too.
  EXPECT_TRUE(WaitFor("ACHATS")) << last_;
  ASSERT_TRUE(SendUntil("PageUp", "Aide : ALT+A")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  EXPECT_TRUE(SendUntilEnded("F2")) << last_;
}

}  // namespace
