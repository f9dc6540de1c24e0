// The lettering programs in the ledger program on a real pseudo-terminal, reached from the menu:
// the manual lettering proposes nothing in a new company, says that an account never moved has
// no movement, and leaves with Up; the automatic lettering shows its range screen and leaves
// with Up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

class LetteringTmux : public ::testing::Test, protected ky::testing::TmuxSession {
 protected:
  void SetUp() override {
    if (!ky::testing::HaveTmux()) GTEST_SKIP() << "no tmux";
    OpenTmux("kylettering", {});
    root_ = fs::temp_directory_path() / name_;
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
    std::ofstream(root_ / "data" / "BILAN.DAT") << "\n";
  }
  void TearDown() override {
    if (!CloseTmux()) return;
    fs::remove_all(root_);
  }
  void Type(const std::string& text) { Send("-l '" + text + "'"); }
  void Enter(int n = 1) {
    for (int i = 0; i < n; ++i) Send("Enter");
  }
  fs::path root_;
};

TEST_F(LetteringTmux, BothProgramsFromTheMenu) {
  NewSession("ASAN_OPTIONS=detect_leaks=0 " + std::string(KY_LEDGER_EXE) + " --prog " +
                 (root_ / "prog").string() + " --data " + (root_ / "data").string(),
             100, 32);
  // Company 01, its parameters and one account.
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
  Enter(2);
  ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent 01:ESSAI")) << last_;
  ASSERT_TRUE(SendUntil("Up", "CODE OU NOM DE L'ENTREPRISE")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  Type("01");
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntil("P C Enter", "Param\u00e8tres CG de l'entreprise non renseign\u00e9s"))
      << last_;
  ASSERT_TRUE(SendUntil("Enter", "ENTREE DES PARAMETRES DE L'ENTREPRISE")) << last_;
  Enter(10);
  ASSERT_TRUE(WaitFor("EDITION")) << last_;  // the parameters' listing offered: not now
  Send("N");  // NON ends the answer
  ASSERT_TRUE(WaitFor("ENTREE DU PLAN COMPTABLE")) << last_;
  ASSERT_TRUE(WaitFor("Aide : ALT+A")) << last_;
  Type("411000");
  Send("Enter");
  ASSERT_TRUE(WaitFor("Cr\u00e9ation")) << last_;
  Type("CLIENTS");
  Send("Enter");
  ASSERT_TRUE(WaitFor("Classe et Total de Comptes")) << last_;
  Enter(3);
  ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent 411000 CLIENTS")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;

  // Manual lettering: nothing to propose; the account has never moved; Up leaves.
  ASSERT_TRUE(SendUntil("L M Enter", "LETTRAGE MANUEL D'UN COMPTE")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  Type("411000");
  ASSERT_TRUE(SendUntil("Enter", "Aucun Mouvement sur ce Compte")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;

  // Automatic lettering: its range screen; Up on the first root leaves.
  ASSERT_TRUE(SendUntil("L A Enter", "LETTRAGE AUTOMATIQUE")) << last_;
  ASSERT_TRUE(WaitFor("Racine de D\u00e9but")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilDone("F2", [this] { return PaneDead(); })) << Capture();
}

}  // namespace
