// The distribution of a movement in the ledger program on a real pseudo-terminal: a company with
// analytics, codes R{A, B}, the account 607000 distributed by its key (A 60 %, B 40 %) and a
// purchase journal written into its files between two runs; a purchase typed in journal entry
// opens the distribution grid on the key, F1 accepts it; then the analytic accounts listing
// (shortcut CPA) printed to the PDF pseudo-printer shows the split.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <regex>
#include <string>

#include "ledger/analytic/analytic_fixture.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_ledger_records.h"
#include "support/ledger_tmux.h"
#include "support/pdf_text.h"

namespace {

namespace fs = std::filesystem;
using namespace ky;
using ky::testing::CI;
using ky::testing::Fit;

class DistributionTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kyrepana"; }

  void Account(CgData& d, const std::string& number, const std::string& name, bool title,
               bool analytic) {
    d.Blank(CgFile::Pc);
    d.buf.NCPC = Fit(number, 10);
    d.buf.NOMPC = Fit(name, 40);
    d.buf.CPTIT = title ? "O" : "N";
    d.buf.CPTANA = analytic ? "O" : "N";
    d.buf.SENSCPT = "D";
    d.buf.CPTLET = "N";
    d.buf.LETFAITPC = d.buf.MVTPC = "N";
    d.buf.CALESC = Fit("[]", 20);
    d.buf.TOTDPC = d.buf.TOTCPC = d.buf.SOLDEPC = d.buf.MTALERTE = d.buf.SOLDEAN1 = KyNbCh::MKD(0);
    d.Cree(CgFile::Pc);
  }
  void Column(CgData& d, const std::string& col, bool free, const std::string& account,
              const std::string& bounds, const std::string& sense) {
    d.Blank(CgFile::Jac);
    d.buf.CODJAC = Fit("AC", 6);
    d.buf.NOCOL = KyNbCh::FCD(col, 2);
    d.buf.COLIB = free ? "O" : "N";
    d.buf.NOMCOLIB = Fit(free ? "CHARGES" : "", 30);
    d.buf.LBORNESJAC = Fit(bounds, 40);
    d.buf.NCJAC = Fit(account, 10);
    d.buf.SCOL = sense;
    d.buf.COLCENT = d.buf.SOLD = d.buf.SEV = d.buf.LIBCOMPL = d.buf.COLAUTO = d.buf.COLETTRABLE =
        "N";
    d.buf.FORMT = Fit("", 100);
    d.Cree(CgFile::Jac);
  }
  // Codes, accounts, the key of 607000, the nature FA and the journal AC (column 1 free on the
  // charges in debit, column 2 fixed on the bank in credit), while the program is not running.
  void Ledger() {
    ky::testing::LedgerFiles f = Files();
    CgData& d = f.d();
    ky::testing::AnalyticFiles codes(d);
    codes.Code("R", CI(0, 1), "O", "N", "REGION");
    codes.Code("A", CI(0, 2), "N", "O", "ATELIER");
    codes.Code("B", CI(0, 3), "N", "O", "BUREAU");
    codes.Lien(CI(0, 1), "A");
    codes.Lien(CI(0, 1), "B");
    Account(d, "6", "CHARGES", true, false);
    Account(d, "5", "FINANCIERS", true, false);
    Account(d, "607000", "ACHATS", false, true);
    Account(d, "512000", "BANQUE", false, false);
    codes.LigneCle("607000", "001", CI(0, 2), "D", "60");
    codes.LigneCle("607000", "002", CI(0, 3), "D", "40");
    d.Blank(CgFile::DOCG);
    d.buf.CODOCG = Fit("FA", 6);
    d.buf.NOMDOCG = Fit("FACTURE", 30);
    d.buf.SENSDOCG = "N";
    d.buf.ECHDOCNBJ = "   ";
    d.buf.ECHDOCMODE = d.buf.ECHDOCLE = d.buf.ECHDOCJA = "  ";
    d.Cree(CgFile::DOCG);
    d.Blank(CgFile::Ja);
    d.buf.CODJA = Fit("AC", 6);
    d.buf.NOMJA = Fit("ACHATS", 40);
    d.buf.VA = "O";
    d.buf.NBPIECES = "1";
    d.buf.LNPINC = Fit("[1]", 7);
    d.buf.LORDCOL = Fit("[1,2]", 60);
    d.buf.NATDOCJA = "O";
    d.buf.CODNATDOCJA = Fit("FA", 6);
    d.buf.JALTRES = d.buf.DOUBLON = "N";
    d.Cree(CgFile::Ja);
    Column(d, "1", true, "", "[[6,6]]", "D");
    Column(d, "2", false, "512000", "[]", "C");
  }
};

TEST_F(DistributionTmux, APurchaseDistributedByItsKeyIsListedByCode) {
  const std::time_t now = std::time(nullptr);
  const std::string year = std::to_string(std::localtime(&now)->tm_year + 1900);
  Start();
  ASSERT_NO_FATAL_FAILURE(ToCompanyChoice());
  ASSERT_NO_FATAL_FAILURE(CreateCompany("01", "ESSAI", "0101" + year));
  ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));
  // The parameters with analytics, through the analytic code entry, left at once.
  ASSERT_NO_FATAL_FAILURE(FillParameters("C A Enter"));
  ASSERT_TRUE(WaitFor("ENTREE DES CODES ANALYTIQUES")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  Ledger();

  // The purchase: 607000 in column 1, the working date, the nature and label proposed.
  ASSERT_NO_FATAL_FAILURE(ToTheMenu());
  ASSERT_TRUE(SendUntil("S E Enter", "CODE DU JOURNAL")) << last_;
  ASSERT_TRUE(CaretOn("CODE DU JOURNAL")) << last_;
  Type("AC");
  ASSERT_TRUE(Key("Enter", "Ordre Ecriture 1 / Mouvement 1")) << last_;
  ASSERT_TRUE(Key("Enter", "Racine No & F7")) << last_;  // column 1
  Type("607000");
  ASSERT_TRUE(Key("Enter", "Solde du Compte")) << last_;
  ASSERT_TRUE(Key("Enter", "F2 Pr\u00e9c\u00e9dent")) << last_;     // the working date
  ASSERT_TRUE(Key("Enter", "F2 Rappel du Libell\u00e9")) << last_;  // nature FA
  ASSERT_TRUE(Key("Enter", "F2 Incr\u00e9mentation")) << last_;     // label: the account
  Type("F001");
  ASSERT_TRUE(Key("Enter", "Mouvement DEBIT")) << last_;
  Type("100");
  Send("Enter");
  ASSERT_TRUE(CaretOn("O.K")) << last_;
  // The grid on the key: both lines, the whole amount distributed, F1 offered.
  ASSERT_TRUE(Key("Enter", "R\u00e9partition Analytique de 607000 ACHATS")) << last_;
  ASSERT_TRUE(WaitFor("A R\u00e9partir 100.00 D\u00e9biteur - Totalement R\u00e9parti")) << last_;
  ASSERT_TRUE(CaretOn("2\u00e8me")) << last_;
  // The current line shows its code alone: the field being edited covers its label.
  for (const char* s : {"1\u00e8re", "A ATELIER", "60.00", "40.00", "F1 Fin"}) {
    EXPECT_TRUE(WaitFor(s)) << s << "\n" << last_;
  }
  ASSERT_TRUE(Key("F1", "Diff\u00e9rence de Balance D\u00e9bitrice : 100.00")) << last_;
  // The bank in column 2 for the whole amount.
  ASSERT_TRUE(Key("Enter", "Mouvement CREDIT")) << last_;
  Type("100");
  Send("Enter");
  ASSERT_TRUE(CaretOn("O.K")) << last_;
  ASSERT_TRUE(Key("Enter", "Pas de Diff\u00e9rence de Balance")) << last_;
  ASSERT_TRUE(WaitFor("Ordre Ecriture 2 / Mouvement 1")) << last_;
  Send("Up");  // balanced: the journal is left
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;

  // The analytic accounts of R: A and B with their shares of the purchase.
  ASSERT_TRUE(SendUntil("C P A Enter", "EDITION DES COMPTES ANALYTIQUES")) << last_;
  ASSERT_TRUE(WaitFor("D\u00e9but de Mois")) << last_;
  ASSERT_TRUE(WaitFor("01/01/" + year)) << last_;
  ASSERT_TRUE(Key("Enter", "Fin de Mois")) << last_;
  Send("Enter");
  ASSERT_TRUE(WaitFor("Codes Analytiques \u00e0 Editer")) << last_;
  ASSERT_TRUE(WaitFor("REGION")) << last_;
  Type("1");  // R, line 1, marked
  Send("Enter");
  ASSERT_TRUE(SendUntil("Enter", "Choix du Mode d'Edition")) << last_;
  ASSERT_NO_FATAL_FAILURE(ChooseOutput(true));
  Send("Enter");
  ASSERT_TRUE(WaitFor(kSavedInAFile)) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  std::string text;
  for (const auto& e : fs::directory_iterator(root_ / "data" / "01" / "Editions")) {
    if (e.path().filename().string().rfind("EDITION_DES_COMPTES_ANALYTIQUES_", 0) == 0) {
      text = ky::testing::PdfText(e.path().string());
    }
  }
  for (const char* s : {"Code Analytique A ATELIER", "Code Analytique B BUREAU", "AC 1-1"}) {
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  }
  for (const char* r : {"607000 .* 60\\.00 +D +60\\.00", "607000 .* 40\\.00 +D +40\\.00",
                        "Total Comptes Analytiques +100\\.00 .*D +100\\.00"}) {
    EXPECT_TRUE(std::regex_search(text, std::regex(r))) << r << "\n" << text;
  }
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
}

}  // namespace
