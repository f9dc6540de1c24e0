// The fixed-assets register's launcher on a real pseudo-terminal, on the fixture's program and
// data directories; a test may run the ledger's launcher on the same directories in between
// (the two programs share the companies). What the register's screens need beyond the ledger's
// steps: the reports written to PDF files found by title.
// The test program defines KY_IMMO_EXE and KY_LEDGER_EXE.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/ledger_tmux.h"

namespace ky::testing {

class RegisterTmux : public LedgerTmux {
 protected:
  const char* Prefix() const override { return "kyimmo"; }
  std::string Executable() const override { return ledger_ ? KY_LEDGER_EXE : KY_IMMO_EXE; }
  // The next runs are the ledger's (true) or the register's (false, the fixture's first).
  void RunLedger(bool ledger) { ledger_ = ledger; }

  // From the menu, the natures' screen: the nature MAT created and its title "MATERIEL
  // INDUSTRIEL" typed, the caret still in the title.
  void NewNatureTyped() {
    ASSERT_TRUE(SendUntil("N I Enter", "CODE NATURE DE L'IMMOBILISATION")) << last_;
    ASSERT_TRUE(WaitFor("Curseur")) << last_;
    ASSERT_TRUE(CaretOn("CODE NATURE DE L'IMMOBILISATION")) << last_;
    Type("MAT");
    ASSERT_TRUE(Key("Enter", "Cr\u00e9ation")) << last_;
    ASSERT_TRUE(CaretOn("INTITULE DE LA NATURE")) << last_;
    Type("MATERIEL INDUSTRIEL");
  }

  // Company 01 made at the working date 15/06/2026 and chosen; its parameters saved with no
  // analytic titles and not posted to the ledger, then the nature MAT "MATERIEL INDUSTRIEL"
  // typed and the natures printed to a file. Ends on the menu.
  void CompanyWithANature() {
    Start();
    ASSERT_NO_FATAL_FAILURE(ToCompanyChoice("15062026"));
    ASSERT_NO_FATAL_FAILURE(CreateCompany("01", "ATELIER DUPONT"));
    ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));
    ASSERT_TRUE(SendUntil("P I Enter", "LISTE DES INTITULES ANALYTIQUES")) << last_;
    ASSERT_TRUE(WaitFor("Curseur")) << last_;
    ASSERT_TRUE(CaretOn("LISTE DES INTITULES ANALYTIQUES")) << last_;
    Send("Enter");
    ASSERT_TRUE(CaretOn("GESTION COMPTABILITE DES IMMOBILISATIONS")) << last_;
    Send("N");  // a yes/no field ends with its letter
    ASSERT_NO_FATAL_FAILURE(ChooseOutput(true));
    ASSERT_TRUE(Key("Enter", kSavedInAFile)) << last_;
    ASSERT_TRUE(SendUntil("Enter", "MODIFICATION")) << last_;
    ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
    ASSERT_NO_FATAL_FAILURE(NewNatureTyped());
    ASSERT_TRUE(Key("Enter", "Enregistrement Pr\u00e9c\u00e9dent MAT")) << last_;
    ASSERT_TRUE(CaretOn("CODE NATURE DE L'IMMOBILISATION")) << last_;
    ASSERT_TRUE(Key("Enter", "Choix du Mode d'Edition")) << last_;  // the natures printed
    ASSERT_NO_FATAL_FAILURE(ChooseOutput(true));
    ASSERT_TRUE(Key("Enter", kSavedInAFile)) << last_;
    ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  }

  // The PDF file of a report in the company's folder (named after the report's title, then the
  // date and time of the print): the first one found, or the latest one.
  std::filesystem::path Pdf(const std::string& prefix, bool latest = false) {
    std::filesystem::path found;
    for (const auto& e : std::filesystem::directory_iterator(Company() / "Editions")) {
      const std::string name = e.path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      if (!latest) return e.path();
      if (found.empty() || name > found.filename().string()) found = e.path();
    }
    return found;
  }

 private:
  bool ledger_ = false;
};

}  // namespace ky::testing
