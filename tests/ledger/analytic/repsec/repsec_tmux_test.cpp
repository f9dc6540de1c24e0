// The secondary distribution in the ledger program on a real pseudo-terminal: a company with
// analytics created through its screens, the codes X, A and B, sales on A and B and a charge on
// X written into its files between two runs, then the distribution from the menu (shortcut RS)
// over the exercise proposed, its message, and the charge found shared in the files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledger/analytic/analytic_fixture.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_ledger_records.h"
#include "support/ledger_tmux.h"

namespace {

using namespace ky;
using ky::testing::CI;

class RepSecTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kyrepsec"; }

  // Codes X, A and B; sales of 300.00 on A and 100.00 on B, a charge of 100.01 on X, each an
  // entry of its own, written while the program is not running.
  void PostLedger() {
    ky::testing::LedgerFiles f = Files();
    CgData& d = f.d();
    ky::testing::AnalyticFiles codes(d);
    codes.Code("X", CI(0, 1), "N", "O", "A REPARTIR");
    codes.Code("A", CI(0, 2), "N", "O", "ATELIER");
    codes.Code("B", CI(0, 3), "N", "O", "BUREAU");
    for (const char* t : {"6", "7"}) ky::testing::NouveauCompte(d, t, true);
    for (const char* a : {"411000", "512000", "607000", "706000"}) {
      ky::testing::NouveauCompte(d, a, false);
    }
    ky::testing::NouveauJournal(d, "OD");
    ky::testing::NouvelleColonne(d, "OD", " 1", false);
    ky::testing::ChoisitColonne(d, "OD", " 1");
    struct M {
      const char *account, *date, *sense;
      double amount;
      int code;
    };
    const std::vector<std::vector<M>> entries = {
        {{"706000", "10/03/2026", "C", 300, 2}, {"411000", "10/03/2026", "D", 300, 0}},
        {{"706000", "12/03/2026", "C", 100, 3}, {"411000", "12/03/2026", "D", 100, 0}},
        {{"607000", "20/03/2026", "D", 100.01, 1}, {"512000", "20/03/2026", "C", 100.01, 0}}};
    for (const std::vector<M>& entry : entries) {
      VariablesMvt v;
      v.NOORDM = "0";
      for (const M& m : entry) {
        CalOrdEcr(d, v.NOORDM, v.NOMVTM);
        v.NCM = m.account;
        v.DATM = m.date;
        v.SENSM = m.sense;
        v.MTECRM = KyNbCh::MKD(m.amount);
        v.CODANAM = m.code == 0 ? "  " : CI(0, m.code);
        v.CODNATM = "FAC";
        v.LLIBM = "[MARS]";
        std::int32_t e = 0;
        EnrEcr(d, v, e);
      }
    }
  }
  // The movements of the charge account: code letter and amount.
  std::vector<std::string> Charges() {
    ky::testing::LedgerFiles f = Files();
    CgData& d = f.d();
    std::vector<std::string> out;
    for (const std::string& e : ky::testing::Elements([&] {
           std::string l;
           KyBa().ListeHomonymeCle(d.NBa(CgIndex::Ecrcpt), "O" + ky::testing::Fit("607000", 10), l,
                                   false);
           return l;
         }())) {
      std::string r;
      RecordFileService().LireFichier(d.NF(CgFile::Ecrit), std::stoi(e), r);
      const std::string code = CgPlace::CAIM.Of(r) == CI(0, 2)   ? "A"
                               : CgPlace::CAIM.Of(r) == CI(0, 3) ? "B"
                                                                 : "X";
      out.push_back(code + " " + KyNbCh::ChaineNb(KyNbCh::CVD(CgPlace::MTM.Of(r)), 2));
    }
    return out;
  }
};

TEST_F(RepSecTmux, TheChargeOnXIsSharedByTheSalesFromTheMenu) {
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
  EXPECT_EQ(Charges(), (std::vector<std::string>{"X 100.01"}));

  ASSERT_NO_FATAL_FAILURE(ToTheMenu());
  ASSERT_TRUE(SendUntil("R S Enter", "REPARTITION SECONDAIRE")) << last_;
  ASSERT_TRUE(WaitFor("D\u00e9but de Mois")) << last_;
  ASSERT_TRUE(WaitFor("01/01/2026")) << last_;
  ASSERT_TRUE(Key("Enter", "Fin de Mois")) << last_;
  ASSERT_TRUE(Key("Enter", "Mouvement(s) du Code")) << last_;
  EXPECT_TRUE(WaitFor("1 Mouvement(s)")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  // Again: nothing is left on X, and the refusal reads apart from the period's end.
  ASSERT_TRUE(SendUntil("R S Enter", "REPARTITION SECONDAIRE")) << last_;
  ASSERT_TRUE(WaitFor("01/01/2026")) << last_;
  ASSERT_TRUE(Key("Enter", "Fin de Mois")) << last_;
  Send("Enter");
  ASSERT_TRUE(WaitForBoxed("2026 : Rien n'est R\u00e9parti")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  EXPECT_EQ(Charges(), (std::vector<std::string>{"A 75.01", "B 25.00"}));
}

}  // namespace
