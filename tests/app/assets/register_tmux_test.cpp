// The fixed-assets register's launcher on a real pseudo-terminal, on a fresh program directory
// and data directory: the working date, a company created from the company choice, the
// register's parameters screen on that new company, its menu, a program not built yet, the end
// of the run, and a second run that finds what was saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ledger_tmux.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

class RegisterTmux : public LedgerTmux {
 protected:
  const char* Prefix() const override { return "kyimmo"; }
  std::string Executable() const override { return KY_IMMO_EXE; }
};

TEST_F(RegisterTmux, NewCompanyParametersMenuAndProgramsNotBuilt) {
  Start();
  ASSERT_TRUE(WaitFor("Confirmez la Date du ")) << last_;
  EXPECT_NE(last_.find("Logiciel Immo - Quorvane"), std::string::npos) << last_;
  EXPECT_NE(last_.find("Immobilisations"), std::string::npos) << last_;  // under the logo
  ASSERT_NO_FATAL_FAILURE(ToCompanyChoice());
  ASSERT_NO_FATAL_FAILURE(CreateCompany("01", "ATELIER DUPONT"));
  ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));
  ASSERT_TRUE(WaitFor("Fichiers de Base")) << last_;
  EXPECT_NE(last_.find("Application Immobilisations"), std::string::npos) << last_;

  // The first program of a new company: its parameters screen, in creation.
  ASSERT_TRUE(SendUntil("P I Enter", "LISTE DES INTITULES ANALYTIQUES")) << last_;
  EXPECT_NE(last_.find("ENTREE DES PARAMETRES DE L'ENTREPRISE"), std::string::npos) << last_;
  ASSERT_TRUE(WaitFor("Cr\u00e9ation")) << last_;
  ASSERT_TRUE(WaitFor("Curseur")) << last_;  // the titles wait
  Type("[Section,Chantier]");                // over the "[]" proposed
  Send("Enter");
  Send("Enter");                                // posted to the ledger: OUI
  ASSERT_NO_FATAL_FAILURE(ChooseOutput(true));  // the printer: "PDF (fichier)"
  ASSERT_TRUE(Key("Enter", ".pdf")) << last_;
  // The program asked for comes then: the same screen, on the record just saved.
  ASSERT_TRUE(SendUntil("Enter", "MODIFICATION")) << last_;
  EXPECT_NE(last_.find("[Section,Chantier]"), std::string::npos) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  EXPECT_TRUE(fs::exists(Company() / "01Parimo.Dat"));
  EXPECT_TRUE(fs::exists(Company() / "01Immoa.Dab"));

  // A program not built yet: the dispatcher says so and the menu comes back.
  ASSERT_TRUE(SendUntil("S I Enter", "Programme Absent dans Immo")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
  EXPECT_FALSE(fs::exists(Data() / "@01.txt"));

  // The next run finds the parameters: the screen opens on them at once.
  ASSERT_NO_FATAL_FAILURE(ToTheMenu());
  ASSERT_TRUE(SendUntil("P I Enter", "MODIFICATION")) << last_;
  EXPECT_NE(last_.find("[Section,Chantier]"), std::string::npos) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
}

}  // namespace
}  // namespace ky::testing
