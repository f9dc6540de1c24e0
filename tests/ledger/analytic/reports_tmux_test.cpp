// The analytic results and the analytic accounts in the ledger program on a real
// pseudo-terminal: a company with analytics created through its screens, codes R{A, B} and
// movements carrying them written into its files through the posting service between two runs,
// then both reports from the menu (shortcuts RA and CPA) printed to the PDF pseudo-printer and
// read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "ledger/analytic/analytic_fixture.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_ledger_records.h"
#include "support/ledger_tmux.h"
#include "support/pdf_text.h"

namespace {

namespace fs = std::filesystem;
using namespace ky;

class AnalyticReportsTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kyanar"; }

  // Codes R{A, B} and four movements of March 2026 on them, written while the program is not
  // running.
  void PostLedger() {
    ky::testing::LedgerFiles f = Files();
    CgData& d = f.d();
    ky::testing::AnalyticFiles codes(d);
    codes.Code("R", ky::testing::CI(0, 1), "O", "N", "REGION");
    codes.Code("A", ky::testing::CI(0, 2), "N", "O", "ATELIER");
    codes.Code("B", ky::testing::CI(0, 3), "N", "O", "BUREAU");
    codes.Lien(ky::testing::CI(0, 1), "A");
    codes.Lien(ky::testing::CI(0, 1), "B");
    for (const char* t : {"6", "7"}) ky::testing::NouveauCompte(d, t, true);
    for (const char* a : {"411000", "607000", "706000"}) ky::testing::NouveauCompte(d, a, false);
    ky::testing::NouveauJournal(d, "VT");
    ky::testing::NouvelleColonne(d, "VT", " 1", false);
    ky::testing::ChoisitColonne(d, "VT", " 1");
    struct M {
      const char *account, *date, *sense;
      double amount;
      int code;
    } moves[] = {{"607000", "03/03/2026", "D", 1250.5, 2},
                 {"706000", "10/03/2026", "C", 400, 3},
                 {"706000", "12/03/2026", "C", 100, 2},
                 {"411000", "12/03/2026", "D", 1750.5, 0}};
    for (const M& m : moves) {
      VariablesMvt v;
      v.NOORDM = "0";
      CalOrdEcr(d, v.NOORDM, v.NOMVTM);
      v.NCM = m.account;
      v.DATM = m.date;
      v.SENSM = m.sense;
      v.MTECRM = KyNbCh::MKD(m.amount);
      v.CODANAM = m.code == 0 ? "  " : ky::testing::CI(0, m.code);
      v.CODNATM = "FAC";
      v.LLIBM = "[VENTE MARS]";
      std::int32_t e = 0;
      EnrEcr(d, v, e);
    }
  }
  // The period of the exercise as proposed, each date accepted once its message shows.
  void Period() {
    ASSERT_TRUE(WaitFor("D\u00e9but de Mois")) << last_;
    ASSERT_TRUE(WaitFor("01/01/2026")) << last_;
    ASSERT_TRUE(Key("Enter", "Fin de Mois")) << last_;
    Send("Enter");
  }
  // The report printed to the PDF pseudo-printer, then the menu back; returns the document's
  // text.
  std::string ToPdf(const std::string& name) {
    ky::testing::LedgerTmux::ChooseOutput(true);
    Send("Enter");
    EXPECT_TRUE(WaitFor(kSavedInAFile)) << last_;
    EXPECT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
    for (const auto& e : fs::directory_iterator(root_ / "data" / "01" / "Editions")) {
      if (e.path().filename().string().rfind(name, 0) == 0) {
        return ky::testing::PdfText(e.path().string());
      }
    }
    ADD_FAILURE() << "no document " << name;
    return "";
  }
};

TEST_F(AnalyticReportsTmux, ResultsAndAccountsFromTheMenuToPdf) {
  Start();
  ASSERT_NO_FATAL_FAILURE(ToCompanyChoice());
  ASSERT_NO_FATAL_FAILURE(CreateCompany("01", "ESSAI"));
  ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));
  // The parameters with analytics, through the analytic code entry, left at once.
  ASSERT_NO_FATAL_FAILURE(FillParameters("C A Enter"));
  ASSERT_TRUE(WaitFor("ENTREE DES CODES ANALYTIQUES")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  PostLedger();

  ASSERT_NO_FATAL_FAILURE(ToTheMenu());
  ASSERT_TRUE(SendUntil("R A Enter", "EDITION DES RESULTATS ANALYTIQUES")) << last_;
  ASSERT_NO_FATAL_FAILURE(Period());
  const std::string results = ToPdf("EDITION_DES_RESULTATS_ANALYTIQUES_");
  for (const char* s : {"EDITION DES RESULTATS ANALYTIQUES DU 01/01/2026 AU 31/12/2026", "R REGION",
                        "A ATELIER", "B BUREAU", "1 250.50", "500.00", "750.50", "1 150.50",
                        "TOTAL DES RESULTATS ANALYTIQUES", "SOLDE"}) {
    EXPECT_NE(results.find(s), std::string::npos) << s << "\n" << results;
  }

  ASSERT_TRUE(SendUntil("C P A Enter", "EDITION DES COMPTES ANALYTIQUES")) << last_;
  ASSERT_NO_FATAL_FAILURE(Period());
  ASSERT_TRUE(WaitFor("Codes Analytiques \u00e0 Editer")) << last_;
  ASSERT_TRUE(WaitFor("REGION")) << last_;
  Type("1");  // R, line 1, marked
  Send("Enter");
  ASSERT_TRUE(SendUntil("Enter", "Choix du Mode d'Edition")) << last_;
  const std::string accounts = ToPdf("EDITION_DES_COMPTES_ANALYTIQUES_");
  for (const char* s :
       {"EDITION DES COMPTES ANALYTIQUES DU 01/01/2026 AU 31/12/2026",
        "lection Analytique R : REGION", "Code Analytique A ATELIER", "Code Analytique B BUREAU",
        "VT 1-1", "VENTE MARS FAC", "CUMULS", "Total Comptes Analytiques"}) {
    EXPECT_NE(accounts.find(s), std::string::npos) << s << "\n" << accounts;
  }
  // The running balances with their sense letters, A's totals, and the grand total.
  for (const char* r : {"03/03/2026 +607000 .* 1 250\\.50 +D +1 250\\.50",
                        "12/03/2026 +706000 .* 100\\.00 +D +1 150\\.50",
                        "10/03/2026 +706000 .* 400\\.00 +C +400\\.00",
                        "CUMULS +1 250\\.50 +100\\.00 +D +1 150\\.50",
                        "Total Comptes Analytiques +1 250\\.50 +500\\.00 +D +750\\.50"}) {
    EXPECT_TRUE(std::regex_search(accounts, std::regex(r))) << r << "\n" << accounts;
  }
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
}

}  // namespace
