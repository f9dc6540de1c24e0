// The index rebuild in the ledger program on a real pseudo-terminal: a company with two accounts
// loses its chart indexes; the rebuild from the menu's shortcut (RBA) brings them back, and a
// company left with the rebuild mark is offered the rebuild when it is taken, which then removes
// the mark.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

const char* const kListeEnAttente = "(Suivant F11) 0";

class ReconsTmux : public ::testing::Test, protected ky::testing::TmuxSession {
 protected:
  void SetUp() override {
    if (!ky::testing::HaveTmux()) GTEST_SKIP() << "no tmux";
    OpenTmux("kyrecons", {});
    root_ = fs::temp_directory_path() / name_;
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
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
  bool Ended() {
    return SendUntilDone("F2", [this] { return PaneDead(); });
  }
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
  // The chart's choice list by number root shows both accounts.
  void BothAccountsListed() {
    ASSERT_TRUE(SendUntil("P C Enter", "Aide : ALT+A")) << last_;
    ASSERT_TRUE(SendUntil("F7", "CHOIX DU COMPTE DE RACINE")) << last_;
    ASSERT_TRUE(WaitFor("ACHATS")) << last_;
    EXPECT_NE(last_.find("401000       FOURNISSEURS"), std::string::npos) << last_;
    EXPECT_NE(last_.find("607000       ACHATS"), std::string::npos) << last_;
    ASSERT_TRUE(SendUntil("F10", "Aide : ALT+A")) << last_;
    ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  }
  fs::path Company() { return root_ / "data" / "01"; }

  fs::path root_;
};

TEST_F(ReconsTmux, LostIndexesRebuiltFromTheMenuAndOfferedWhenTheMarkIsFound) {
  // A company with its parameters and two accounts.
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
  Send("Enter");
  Send("Enter");
  ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent 01:ESSAI")) << last_;
  ASSERT_TRUE(SendUntil("Up", "CODE OU NOM DE L'ENTREPRISE")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  Type("01");
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntil("P C Enter", "Param\u00e8tres CG de l'entreprise non renseign\u00e9s"))
      << last_;
  ASSERT_TRUE(SendUntil("Enter", "ENTREE DES PARAMETRES DE L'ENTREPRISE")) << last_;
  for (int i = 0; i < 10; ++i) Send("Enter");
  ASSERT_TRUE(WaitFor("EDITION")) << last_;  // the parameters' listing offered: not now
  Send("N");  // NON ends the answer
  ASSERT_TRUE(WaitFor("ENTREE DU PLAN COMPTABLE")) << last_;
  ASSERT_TRUE(WaitFor("Aide : ALT+A")) << last_;
  CreateAccount("401000", "FOURNISSEURS");
  CreateAccount("607000", "ACHATS");
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;

  // The chart's indexes lost between two programs; the rebuild by its shortcut, every file
  // selected (F4), then Enter.
  ASSERT_TRUE(fs::remove(Company() / "01Pc.Dab")) << "no index file 01Pc.Dab";
  ASSERT_TRUE(fs::remove(Company() / "01Pca.Dab"));
  ASSERT_TRUE(SendUntil("R B A Enter", "Choix des Fichiers dont les B-Arbres")) << last_;
  // The list waits with its number field at 0 once it is set up; F4 selects every line and
  // empties the field.
  ASSERT_TRUE(WaitFor(kListeEnAttente)) << last_;
  ASSERT_TRUE(SendUntilDone("F4", [this] {
    return Capture().find(kListeEnAttente) == std::string::npos;
  })) << Capture();
  Send("Enter");
  ASSERT_TRUE(WaitFor("Travaux post-reconstruction")) << last_;
  Send("Enter");
  ASSERT_TRUE(WaitFor("F2 Quitter")) << last_;
  EXPECT_TRUE(fs::exists(Company() / "01Pc.Dab"));
  EXPECT_TRUE(fs::exists(Company() / "01Pca.Dab"));
  BothAccountsListed();
  ASSERT_TRUE(Ended()) << Capture();

  // A run stopped during an update leaves the mark: taking the company offers the rebuild,
  // which starts with every file selected and removes the mark once done.
  std::ofstream(root_ / "data" / "01Recons.txt") << "O\n";
  ASSERT_TRUE(fs::remove(Company() / "01Pc.Dab"));
  Start();
  ASSERT_TRUE(WaitFor("Confirmez la Date du ")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "CODE OU NOM DE L'ENTREPRISE")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  Send("Enter");
  ASSERT_TRUE(WaitFor("Index \u00e0 Reconstruire")) << last_;
  Send("Enter");
  ASSERT_TRUE(WaitFor("Choix des Fichiers dont les B-Arbres")) << last_;
  ASSERT_TRUE(WaitFor(kListeEnAttente)) << last_;
  Send("Enter");  // every file starts selected
  ASSERT_TRUE(WaitFor("Travaux post-reconstruction")) << last_;
  Send("Enter");
  ASSERT_TRUE(WaitFor("F2 Quitter")) << last_;
  EXPECT_FALSE(fs::exists(root_ / "data" / "01Recons.txt"));
  EXPECT_TRUE(fs::exists(Company() / "01Pc.Dab"));
  BothAccountsListed();
  EXPECT_TRUE(Ended()) << Capture();
}

}  // namespace
