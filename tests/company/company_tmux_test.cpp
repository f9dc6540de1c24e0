// The companies in the ledger program on a real pseudo-terminal: two companies created, the first
// chosen from the list that F8 opens on the company choice, then its files copied over the
// second from the menu ("DE").
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_tree.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

class CompanyTmux : public ::testing::Test, protected ky::testing::TmuxSession {
 protected:
  void SetUp() override {
    if (!ky::testing::HaveTmux()) GTEST_SKIP() << "no tmux";
    OpenTmux("kycompany", {});
    root_ = fs::temp_directory_path() / name_;
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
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
  void CreateCompany(const std::string& code, const std::string& name) {
    Type(code);
    Send("Enter");
    ASSERT_TRUE(WaitFor("Cr\u00e9ation")) << last_;
    Type(name);
    Send("Enter");
    Type("01012026");
    Send("Enter");
    Type("31122026");
    Send("Enter");
    Send("Enter");  // blocking date as proposed
    Send("Enter");  // no password
    ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent " + code + ":" + name)) << last_;
  }

  fs::path root_;
};

TEST_F(CompanyTmux, CompanyChosenFromTheListThenCopiedOverAnother) {
  Start();
  ASSERT_TRUE(WaitFor("Confirmez la Date du ")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "CODE OU NOM DE L'ENTREPRISE")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  ASSERT_TRUE(SendUntil("F1", "ENTREE DES ENTREPRISES")) << last_;
  CreateCompany("01", "ALPHA");
  CreateCompany("02", "BETA");
  // Files of both, as the ledger leaves them.
  ky::testing::WriteFile(root_ / "data" / "01" / "01ECRIT.DAT", "ecritures de 01");
  ky::testing::WriteFile(root_ / "data" / "02" / "02ECRIT.DAT", "ecritures de 02");
  ky::testing::WriteFile(root_ / "data" / "02" / "02AUTRE.DAT", "propre a 02");
  ASSERT_TRUE(SendUntil("Up", "CODE OU NOM DE L'ENTREPRISE")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;

  // F8: the list of the companies, with the size of their data files.
  ASSERT_TRUE(SendUntil("F8", "Liste des Entreprises")) << last_;
  // Set up, the list waits on the line of the company held (02, the last one saved).
  ASSERT_TRUE(WaitFor("(Suivant F11) 2")) << last_;
  EXPECT_NE(last_.find("Nom Entreprise"), std::string::npos) << last_;
  EXPECT_NE(last_.find("ALPHA"), std::string::npos) << last_;
  EXPECT_NE(last_.find("BETA"), std::string::npos) << last_;
  Type("1");
  Send("Enter");
  ASSERT_TRUE(WaitFor("F2 Quitter")) << last_;

  // The copy of 01 over 02, from the menu.
  Send("D E Enter");
  ASSERT_TRUE(WaitFor("DUPLICATION DES FICHIERS SUR UNE AUTRE ENTREPRISE")) << last_;
  ASSERT_TRUE(WaitFor("Attention l'Entreprise Cible va \u00eatre Ecras\u00e9e")) << last_;
  Type("02");
  Send("Enter");
  ASSERT_TRUE(WaitFor("F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilDone("F2", [this] { return PaneDead(); })) << Capture();

  EXPECT_EQ(ky::testing::ReadFile(root_ / "data" / "02" / "02ECRIT.DAT"), "ecritures de 01");
  EXPECT_EQ(ky::testing::ReadFile(root_ / "data" / "02" / "02AUTRE.DAT"), "propre a 02");
  EXPECT_EQ(ky::testing::ReadFile(root_ / "data" / "01" / "01ECRIT.DAT"), "ecritures de 01");
  EXPECT_FALSE(fs::exists(root_ / "data" / "02.Copie"));
  EXPECT_FALSE(fs::exists(root_ / "data" / "@02.txt"));
}

}  // namespace
