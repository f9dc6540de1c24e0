// The imports in the ledger program on a real pseudo-terminal: a tax-audit entries file chosen in
// the file list of the company folder, posted in the journal Fec, and kept; the invoice file
// Fact.txt looked for, then posted in the journal VTE, and kept; a Pavlen export chosen in its
// own folder, posted in VTE, and kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/import_tmux.h"

namespace {

namespace fs = std::filesystem;
using namespace ky;

class ImportsTmux : public ky::testing::ImportTmux {
 protected:
  const char* Prefix() const override { return "kyimports"; }
  // The number the list shows before the line that names `name` ("" while the list does not
  // show it: the number may be drawn after the name).
  std::string LineOf(const std::string& name) {
    std::istringstream in(last_);
    std::string row;
    const std::regex number("([0-9]+)");
    while (std::getline(in, row)) {
      const std::size_t at = row.find(name);
      if (at == std::string::npos) continue;
      const std::string before = row.substr(0, at);
      std::smatch m;
      if (std::regex_search(before, m, number)) return m[1];
    }
    return "";
  }
};

TEST_F(ImportsTmux, RefusedWithoutTheJournalFecThenPostedAndKept) {
  ASSERT_NO_FATAL_FAILURE(NewCompany());
  const std::string fichier = (Company() / "00Fec.txt").string();
  const std::string texte =
      "JournalCode|JournalLib|EcritureNum|EcritureDate|CompteNum|CompteLib|CompAuxNum|"
      "CompAuxLib|PieceRef|PieceDate|EcritureLib|Debit|Credit\r\n"
      "VT|Ventes|1|20260315|411|Clients|DUP001|Dupont SA|F12|20260315|Facture 12|120,50|\r\n"
      "VT|Ventes|1|20260315|706000|Ventes|||F12|20260315|Facture 12||120,50\r\n";
  std::ofstream(fichier, std::ios::binary) << texte;
  auto choisit = [&] {
    // The first file of the list (the folder Sauv stands before it).
    ASSERT_TRUE(Key("Enter", "00Fec.txt")) << last_;
    ASSERT_TRUE(WaitScreen([&](const std::string&) { return !LineOf("00Fec.txt").empty(); }))
        << last_;
    const std::string n = LineOf("00Fec.txt");
    ASSERT_FALSE(n.empty()) << last_;
    Type(n);
  };

  // Without the journal Fec: the message, nothing written.
  FillParameters("I F E Enter");
  ASSERT_TRUE(WaitFor("Vous allez indiquer l'emplacement du Fichier Fec")) << last_;
  choisit();
  ASSERT_TRUE(Key("Enter", "Journal Inconnu")) << last_;
  ASSERT_TRUE(Key("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
  EXPECT_EQ(ReadAll(fichier), texte);
  EXPECT_FALSE(fs::exists(Company() / "01TampCG.Dat"));

  // The journal made, the file is posted and stays.
  AddJournal("Fec", {" D"});
  ToTheMenu();
  ASSERT_TRUE(SendUntil("I F E Enter", "Vous allez indiquer l'emplacement du Fichier Fec"))
      << last_;
  choisit();
  ASSERT_TRUE(SendUntil("Enter", "Int\u00e9gration Termin\u00e9e : 2 Mouvement(s)")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
  PostedAndKept(fichier, texte);
}

TEST_F(ImportsTmux, InvoiceFileLookedForThenPostedAndKept) {
  ASSERT_NO_FATAL_FAILURE(NewCompany());
  // No Fact.txt: the message names where it was looked for.
  FillParameters("I S O Enter");
  // The file is named with its path, wrapped at the box's width wherever the path makes it fall.
  ASSERT_TRUE(WaitForBoxed("Fact.txt")) << last_;
  ASSERT_TRUE(WaitFor("Introuvable")) << last_;
  ASSERT_TRUE(Key("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  // The journal VTE and the file: posted at once, the file kept.
  AddJournal("VTE", {" 1", " 2", " 3"});
  const std::string fichier = (Company() / "Fact.txt").string();
  const std::string texte =
      "VTE\t15/03/2026\tF12\t41100001\t\tDupont SA\t\t120,50\t\n"
      "VTE\t15/03/2026\tF12\t70600000\t\tDupont SA\t\t\t120,50\n";
  std::ofstream(fichier, std::ios::binary) << texte;
  ToTheMenu();
  ASSERT_TRUE(SendUntil("I S O Enter", "Int\u00e9gration Termin\u00e9e : 2 Mouvement(s)")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
  PostedAndKept(fichier, texte);
}

TEST_F(ImportsTmux, PavlenExportChosenInItsFolderPostedAndKept) {
  ASSERT_NO_FATAL_FAILURE(NewCompany());
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
  AddJournal("VTE", {" 1", " 2", " 3"});
  fs::create_directory(Company() / "Interface_comptable");
  const std::string fichier = (Company() / "Interface_comptable" / "pavlen.csv").string();
  const std::string texte =
      "VTE;15;3;2026;411;41100001;x;F12;;Dupont SA/Facture 12;D;120.50;;;;\r\n"
      "VTE;15;3;2026;70600000;;x;F12;;Dupont SA/Facture 12;C;100;20.5;;;\r\n";
  std::ofstream(fichier, std::ios::binary) << texte;
  ToTheMenu();
  // The list opens on the export's folder.
  FillParameters("I P A Enter");
  ASSERT_TRUE(WaitFor("pavlen.csv")) << last_;
  ASSERT_TRUE(WaitScreen([&](const std::string&) { return !LineOf("pavlen.csv").empty(); }))
      << last_;
  const std::string n = LineOf("pavlen.csv");
  ASSERT_FALSE(n.empty()) << last_;
  Type(n);
  ASSERT_TRUE(SendUntil("Enter", "Int\u00e9gration Termin\u00e9e : 2 Mouvement(s)")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
  PostedAndKept(fichier, texte);
}

}  // namespace
