// The trial balance in the ledger program on a real pseudo-terminal: a company created through
// its screens, a ledger posted into its files through the posting service between two runs, then
// the balance from the menu (shortcut BAL) printed to the PDF pseudo-printer and read back, and
// printed again to the PDF and the screen; the menu comes back whole after each.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/cg_ledger_records.h"
#include "support/ledger_tmux.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using namespace ky;

std::string PdfText(const fs::path& pdf) {
  const fs::path out = pdf.string() + ".txt";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const std::string p = pdf.string(), o = out.string();
    ::execlp("pdftotext", "pdftotext", "-layout", p.c_str(), o.c_str(), nullptr);
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::ifstream in(out, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class BalanceTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kybal"; }
  int Rows() const override { return 32; }

  // On the balance's screen: the exercise, no selection, titles of 10, the accounts with a nil
  // balance, not comparative; then the first range of accounts as proposed and no second one.
  void ExerciseAndAllAccounts() {
    for (const char* label :
         {"DATE DE DEBUT", "DATE DE FIN", "SELECTIONS ANALYTIQUE", "LONGUEUR DES Nos DE TITRE",
          "EDITION DES COMPTES SOLDES", "Balance Comparative"}) {
      ASSERT_TRUE(Fill(label, "")) << last_;
    }
    // The cells of the ranges' grid, each told by the message under the grid as it waits.
    for (const char* said_under : {"Racine de D\u00e9but - ", "Racine de Fin - ",
                                   "Edition : C Ordre des Nos", "Fin : Rien"}) {
      ASSERT_TRUE(WaitFor(said_under)) << last_;
      Send("Enter");
    }
  }

  // The ledger of company 01 written by this process while the program is not running: a chart
  // with title accounts, a journal and six movements of March 2026.
  void PostLedger() {
    ky::testing::LedgerFiles f = Files();
    CgData& d = f.d();
    for (const char* t : {"4", "41", "6", "7"}) ky::testing::NouveauCompte(d, t, true);
    for (const char* a : {"411000", "512000", "607000", "706000"}) {
      ky::testing::NouveauCompte(d, a, false);
    }
    ky::testing::NouveauJournal(d, "VT");
    ky::testing::NouvelleColonne(d, "VT", " 1", false);
    ky::testing::ChoisitColonne(d, "VT", " 1");
    struct M {
      const char *account, *sense;
      double amount;
    } moves[] = {{"411000", "D", 1200},   {"706000", "C", 1200}, {"607000", "D", 350.25},
                 {"512000", "C", 350.25}, {"512000", "D", 1000}, {"411000", "C", 1000}};
    for (const M& m : moves) {
      VariablesMvt v;
      v.NOORDM = "0";
      CalOrdEcr(d, v.NOORDM, v.NOMVTM);
      v.NCM = m.account;
      v.DATM = "10/03/2026";
      v.SENSM = m.sense;
      v.MTECRM = KyNbCh::MKD(m.amount);
      v.CODNATM = "FAC";
      std::int32_t e = 0;
      EnrEcr(d, v, e);
    }
  }
};

TEST_F(BalanceTmux, PrintedFromTheMenuToPdf) {
  // A new company and its ledger parameters (through the chart program, left at once).
  Start();
  ToCompanyChoice();
  CreateCompany("01", "ESSAI");
  ChooseCompany("01");
  FillParameters("P C Enter");
  ASSERT_TRUE(WaitFor("ENTREE DU PLAN COMPTABLE")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  PostLedger();

  // The balance of the exercise from the menu.
  ToTheMenu();
  ASSERT_TRUE(SendUntil("B A L Enter", "LONGUEUR DES Nos DE TITRE")) << last_;
  ASSERT_TRUE(WaitFor("01/01/2026")) << last_;
  ASSERT_NO_FATAL_FAILURE(ExerciseAndAllAccounts());
  ASSERT_TRUE(WaitFor("Imprimante")) << last_;
  Type("ie");
  Send("Enter");
  ASSERT_TRUE(WaitFor(kSavedInAFile)) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  // The menu comes back whole: nothing of the report's output stays over it.
  ASSERT_TRUE(WaitFor("- Menu 0 - Application Comptabilit\u00e9 G\u00e9n\u00e9rale")) << last_;

  // Again to both outputs: the PDF, then the pages browsed on the screen and left; the menu
  // then takes F9, whose screen is in sight, and Up leaves it.
  ASSERT_TRUE(SendUntil("B A L Enter", "LONGUEUR DES Nos DE TITRE")) << last_;
  ASSERT_TRUE(WaitFor("01/01/2026")) << last_;
  ASSERT_NO_FATAL_FAILURE(ExerciseAndAllAccounts());
  ASSERT_TRUE(WaitFor("[ ] Ecran")) << last_;  // the printer alone, as chosen the last time
  Type("e");
  ASSERT_TRUE(WaitFor("[X] Ecran")) << last_;
  Send("Enter");
  ASSERT_TRUE(WaitFor(kSavedInAFile)) << last_;
  ASSERT_TRUE(SendUntil("Enter", "Entr\u00e9e : Fin")) << last_;  // the preview
  ASSERT_TRUE(WaitFor("\u2502 Compte 411000")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(WaitFor("- Menu 0 - Application Comptabilit\u00e9 G\u00e9n\u00e9rale")) << last_;
  ASSERT_TRUE(SendUntil("F9", "Nom de la Sauvegarde Interne")) << last_;
  ASSERT_TRUE(WaitFor("fournissant un Nom significatif")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  fs::path pdf;
  int pdfs = 0;
  for (const auto& e : fs::directory_iterator(root_ / "data" / "01" / "Editions")) {
    if (e.path().extension() != ".pdf") continue;
    ++pdfs;
    pdf = e.path();
  }
  ASSERT_EQ(pdfs, 2);
  const std::string text = PdfText(pdf);
  for (const char* s : {"Edition de la Balance des Comptes DU 01/01/2026 AU 31/12/2026", "411000",
                        "200.00", "607000", "350.25", "SOUS TOTAL COMPTES DE BILAN",
                        "RESULTAT POSITIF", "849.75", "TOTAL DE LA BALANCE", "2 200.00"}) {
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  }
}

}  // namespace
