// The index rebuild in the ledger program on a real pseudo-terminal: a company with two accounts
// loses its chart indexes; the rebuild from the menu's shortcut (RBA) brings them back, and a
// company left with the rebuild mark is offered the rebuild when it is taken, which then removes
// the mark.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/ledger_tmux.h"

namespace {

namespace fs = std::filesystem;

const char* const kListeEnAttente = "(Suivant F11) 0";

class ReconsTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kyrecons"; }
  bool Ended() {
    return SendUntilDone("F2", [this] { return PaneDead(); });
  }
  // The rebuild of every file of the ledger ends with its notice; on two loaded cores under the
  // sanitizers it may take longer than one wait.
  bool RebuildEnded() {
    for (int wait = 0; wait < 4; ++wait) {
      if (WaitFor("Travaux post-reconstruction")) return true;
    }
    return false;
  }
  // The first row of the terminal: the title whole, the working date, the company in use (the
  // row may be drawn after the screen's other texts: waited for).
  void HeaderLine(const std::string& title) {
    const auto top = [](const std::string& screen) { return screen.substr(0, screen.find('\n')); };
    EXPECT_TRUE(WaitScreen([&](const std::string& screen) {
      return top(screen).find(title) != std::string::npos &&
             top(screen).find("Code Ent 01 : ESSAI") != std::string::npos;
    })) << top(last_);
  }
  // The chart's choice list by number root shows both accounts.
  void BothAccountsListed() {
    ASSERT_TRUE(SendUntil("P C Enter", "Aide : ALT+A")) << last_;
    ASSERT_TRUE(SendUntil("F7", "CHOIX DU COMPTE DE RACINE")) << last_;
    ASSERT_TRUE(WaitFor("ACHATS")) << last_;
    EXPECT_TRUE(WaitFor("401000       FOURNISSEURS")) << last_;
    EXPECT_TRUE(WaitFor("607000       ACHATS")) << last_;
    ASSERT_TRUE(SendUntil("F10", "Aide : ALT+A")) << last_;
    ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  }
};

TEST_F(ReconsTmux, LostIndexesRebuiltFromTheMenuAndOfferedWhenTheMarkIsFound) {
  // A company with its parameters and two accounts.
  Start();
  ASSERT_NO_FATAL_FAILURE(ToCompanyChoice());
  ASSERT_NO_FATAL_FAILURE(CreateCompany("01", "ESSAI"));
  ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));
  ASSERT_NO_FATAL_FAILURE(FillParameters("P C Enter"));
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
  // The list's title is the header line of every screen: the working date and the company.
  HeaderLine("Choix des Fichiers dont les B-Arbres sont \u00e0 Reconstruire au ");
  ASSERT_TRUE(SendUntilDone("F4", [this] {
    return Capture().find(kListeEnAttente) == std::string::npos;
  })) << Capture();
  Send("Enter");
  ASSERT_TRUE(RebuildEnded()) << last_;
  // The notice names the program that may follow by its menu shortcut.
  EXPECT_TRUE(WaitForBoxed("Reconstruction de l'Index des Pi\u00e8ces, raccourci RIP)")) << last_;
  HeaderLine("Reconstruction des B-Arbres des Fichiers S\u00e9lectionn\u00e9s au ");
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
  ASSERT_TRUE(RebuildEnded()) << last_;
  Send("Enter");
  ASSERT_TRUE(WaitFor("F2 Quitter")) << last_;
  EXPECT_FALSE(fs::exists(root_ / "data" / "01Recons.txt"));
  EXPECT_TRUE(fs::exists(Company() / "01Pc.Dab"));
  BothAccountsListed();
  EXPECT_TRUE(Ended()) << Capture();
}

}  // namespace
