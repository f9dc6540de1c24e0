// The companies in the ledger program on a real pseudo-terminal: two companies created, the first
// chosen from the list that F8 opens on the company choice, then its files copied over the
// second from the menu ("DE").
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/ledger_tmux.h"
#include "support/temp_tree.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

class CompanyTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kycompany"; }
  int Rows() const override { return 32; }
};

TEST_F(CompanyTmux, CompanyChosenFromTheListThenCopiedOverAnother) {
  Start();
  ToCompanyChoice();
  CreateCompany("01", "ALPHA");
  CreateCompany("02", "BETA");
  // Files of both, as the ledger leaves them.
  ky::testing::WriteFile(Data() / "01" / "01ECRIT.DAT", "ecritures de 01");
  ky::testing::WriteFile(Data() / "02" / "02ECRIT.DAT", "ecritures de 02");
  ky::testing::WriteFile(Data() / "02" / "02AUTRE.DAT", "propre a 02");

  // F8: the list of the companies, with the size of their data files.
  ASSERT_TRUE(SendUntil("F8", "Liste des Entreprises")) << last_;
  // Set up, the list waits on the line of the company held (02, the last one saved).
  ASSERT_TRUE(WaitFor("(Suivant F11) 2")) << last_;
  EXPECT_TRUE(WaitFor("Nom Entreprise")) << last_;
  EXPECT_TRUE(WaitFor("ALPHA")) << last_;
  EXPECT_TRUE(WaitFor("BETA")) << last_;
  Type("1");
  Send("Enter");
  ASSERT_TRUE(WaitFor("F2 Quitter")) << last_;

  // The copy of 01 over 02, from the menu.
  Send("D E Enter");
  ASSERT_TRUE(WaitFor("DUPLICATION DES FICHIERS SUR UNE AUTRE ENTREPRISE")) << last_;
  ASSERT_TRUE(WaitFor("Attention l'Entreprise Cible va \u00eatre Ecras\u00e9e")) << last_;
  Type("02");
  Send("Enter");
  // The overwriting is confirmed, then the copy says what it did.
  ASSERT_TRUE(WaitFor("Confirmez l'Ecrasement de l'Entreprise 02 par l'Entreprise 01")) << last_;
  Type("O");
  ASSERT_TRUE(WaitFor("ont \u00e9t\u00e9 Copi\u00e9s sur")) << last_;
  ASSERT_TRUE(SendUntilDone("Enter", [this] {
    last_ = Capture();
    return last_.find("Copi\u00e9s") == std::string::npos &&
           last_.find("F2 Quitter") != std::string::npos;
  })) << last_;
  ASSERT_TRUE(SendUntilDone("F2", [this] { return PaneDead(); })) << Capture();

  EXPECT_EQ(ky::testing::ReadFile(Data() / "02" / "02ECRIT.DAT"), "ecritures de 01");
  EXPECT_EQ(ky::testing::ReadFile(Data() / "02" / "02AUTRE.DAT"), "propre a 02");
  EXPECT_EQ(ky::testing::ReadFile(Data() / "01" / "01ECRIT.DAT"), "ecritures de 01");
  EXPECT_FALSE(fs::exists(Data() / "02.Copie"));
  EXPECT_FALSE(fs::exists(Data() / "@02.txt"));
}

}  // namespace
