// The account consultation in the ledger program on a real pseudo-terminal: a company created
// through its screens, a sale posted on 411000 through the posting service between two runs,
// then F3 on the account 411000 of journal entry opens the consultation, which shows the
// movement and its balance on the screen.
#include <gtest/gtest.h>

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

class ConsultationTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kycons"; }
  // A terminal wide enough for the listing's amount and balance columns in the screen preview
  // (which shows at most 95 % of the terminal's width, without scrolling sideways).
  int Columns() const override { return 170; }
  int Rows() const override { return 32; }

  // The sale of the reference entry, posted into company 01 while the program is not running:
  // 411000 debited 1 196.00, 706000 and 445710 credited.
  void PostSale() {
    ky::testing::LedgerFiles f = Files();
    CgData& d = f.d();
    for (const char* t : {"4", "41", "7"}) ky::testing::NouveauCompte(d, t, true);
    for (const char* a : {"411000", "706000", "445710"}) ky::testing::NouveauCompte(d, a, false);
    ky::testing::NouveauJournal(d, "VT");
    ky::testing::NouvelleColonne(d, "VT", " 1", false);
    ky::testing::ChoisitColonne(d, "VT", " 1");
    struct M {
      const char *account, *sense;
      double amount;
    } moves[] = {{"411000", "D", 1196}, {"706000", "C", 1000}, {"445710", "C", 196}};
    std::string ordre = "0";
    for (const M& m : moves) {
      VariablesMvt v;
      v.NOORDM = ordre;
      CalOrdEcr(d, v.NOORDM, v.NOMVTM);
      ordre = v.NOORDM;
      v.NCM = m.account;
      v.DATM = "10/03/2026";
      v.SENSM = m.sense;
      v.MTECRM = KyNbCh::MKD(m.amount);
      v.LLIBM = "[Facture F001]";
      v.CODNATM = "FA";
      std::int32_t e = 0;
      EnrEcr(d, v, e);
    }
  }
};

TEST_F(ConsultationTmux, F3OnTheAccountOfJournalEntryShowsItsMovementAndBalance) {
  // A new company and its ledger parameters (through the chart program, left at once).
  Start();
  ToCompanyChoice();
  CreateCompany("01", "ESSAI");
  ChooseCompany("01");
  FillParameters("P C Enter");
  ASSERT_TRUE(WaitFor("ENTREE DU PLAN COMPTABLE")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  PostSale();

  // Journal entry: the account 411000 typed, then F3.
  ToTheMenu();
  ASSERT_TRUE(SendUntil("S E Enter", "CODE DU JOURNAL")) << last_;
  Type("VT");
  Send("Enter");
  ASSERT_TRUE(WaitFor("Mouvement 1")) << last_;
  Type("1");  // column 1
  Send("Enter");
  ASSERT_TRUE(WaitFor("Racine No & F7")) << last_;
  Type("411000");
  Send("F3");
  ASSERT_TRUE(WaitFor("NO OU NOM DU COMPTE")) << last_;
  ASSERT_TRUE(WaitFor("411000")) << last_;
  Send("Enter");  // the account proposed: its totals shown
  ASSERT_TRUE(WaitFor("Solde")) << last_;
  Send("F1");  // every option as proposed
  ASSERT_TRUE(WaitFor("Imprimante")) << last_;
  Send("Enter");  // on the screen
  ASSERT_TRUE(WaitFor("CUMULS")) << last_;
  EXPECT_TRUE(WaitFor("Compte 411000")) << last_;
  EXPECT_TRUE(WaitFor("Facture F001")) << last_;
  EXPECT_TRUE(WaitFor("1 196.00")) << last_;
  EXPECT_TRUE(WaitFor("D")) << last_;
  Send("Enter");  // leaves the preview
  ASSERT_TRUE(WaitFor("Voulez Vous Cr\u00e9er un Commentaire")) << last_;
  Send("N");
  ASSERT_TRUE(WaitFor("NO OU NOM DU COMPTE")) << last_;
  Send("Up");  // the consultation ends: back in journal entry
  ASSERT_TRUE(WaitFor("Racine No & F7")) << last_;
  Send("Up");
  Send("Up");
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  EXPECT_TRUE(SendUntilEnded("F2")) << last_;
}

}  // namespace
