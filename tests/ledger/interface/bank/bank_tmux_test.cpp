// A bank statement in the ledger program on a real pseudo-terminal: the bank's parameters typed
// on their screen, a statement of 40 lines (card payments with and without a date in their label,
// a receipt bearing VAT, a card remittance with its commission) read, two keyword rules typed
// from the grid (F8 on a line) giving their accounts, the one line left typed, then validated: the
// bank account's kept totals are the statement's and the ledger's checks find nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "ledger/consult/checks/checks.h"
#include "ledger/core/CgData.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/cg_ledger_records.h"
#include "support/cg_movement_totals.h"
#include "support/ledger_tmux.h"
#include "treebase/KyBa.h"

namespace {

namespace fs = std::filesystem;
using namespace ky;

class BankTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kybank"; }
  // The parameters screen is 40 lines high: its last line tells the bank saved.
  int Rows() const override { return 42; }
  // The grid's ten columns are 180 characters wide.
  int Columns() const override { return 190; }

  // Company 01's files opened in this process while the program is not running.
  template <class F>
  void Files(F f) {
    ky::testing::LedgerFiles files = LedgerTmux::Files();
    f(files.d());
  }
  static void Compte(CgData& d, const std::string& n, const std::string& nom,
                     const std::string& tva = "") {
    ky::testing::NouveauCompte(d, n, false);
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::Pc), ky::testing::Fit(n, 10), d.NF(CgFile::Pc), trouve);
    const std::int32_t e = RecordFileService().LocFich(d.NF(CgFile::Pc));
    d.buf.NOMPC.Pose(nom);
    d.buf.CodeTva.Pose(tva);
    d.Modifie(CgFile::Pc, e);
  }
  // F8 on the grid's line: the rules screen with the line's label proposed as the keyword, its
  // first `garde` characters kept and the `coupe` after them deleted, the rule's account typed and
  // saved; back to the grid.
  void Regle(int garde, int coupe, const std::string& compte, const std::string& ordre) {
    // The grid waits once its help lines are shown (keys typed before are thrown away).
    ASSERT_TRUE(WaitFor("F9 Consultation Cpt")) << last_;
    ASSERT_TRUE(Key("F8", "Saisie des Mots Cl\u00e9s - Ecran Initial")) << last_;
    Send("Enter");  // the bank, BQ1
    ASSERT_TRUE(Key("Enter", "Cr\u00e9ation")) << last_;
    Send("Home");
    for (int i = 0; i < garde; ++i) Send("Right");
    for (int i = 0; i < coupe; ++i) Send("DC");
    Enter(4);  // keyword; occurrences and the rest kept; no nature
    Type(compte);
    Send("Enter");
    ASSERT_TRUE(Key("Enter", "Enregistrement Pr\u00e9c\u00e9dent BQ1   " + ordre)) << last_;
    ASSERT_TRUE(Key("Up", "F9 Consultation Cpt")) << last_;
  }
  // The chart, the bank's journal IBQ1 with its column D.
  void Ledger() {
    Files([](CgData& d) {
      Compte(d, "512000", "Banque");
      Compte(d, "606100", "Fournitures", "TN");
      Compte(d, "706000", "Prestations", "TN");
      for (const char* a : {"411000", "445660", "445620", "445710", "627810"}) {
        Compte(d, a, std::string("Compte ") + a);
      }
      ky::testing::NouveauJournal(d, "IBQ1");
      ky::testing::NouvelleColonne(d, "IBQ1", " D", false);
    });
  }
  // 38 card payments (every other one with the date of the payment, 01/03/2026, in its label, a
  // day or more before the statement's date), a receipt of 1200.00 and a
  // card remittance of 987.50; returns the cents paid and received.
  std::pair<std::int64_t, std::int64_t> Statement() {
    fs::create_directories(Data() / "releves");
    std::ofstream out(Data() / "releves" / "releve.csv", std::ios::binary);
    out << "Date;Date Valeur;Libell\xC3\xA9;D\xC3\xA9"
           "bit;Cr\xC3\xA9"
           "dit;D\xC3\xA9tail\r\n";
    std::int64_t paye = 0;
    for (int i = 1; i <= 38; ++i) {
      const std::string jour = (i % 28 + 1 < 10 ? "0" : "") + std::to_string(i % 28 + 1);
      const std::int64_t c = 1000 + 137 * i;
      paye += c;
      out << jour << "/03/2026;" << jour << "/03/2026;PAIEMENT CB " << (i % 2 ? "010326 " : "")
          << "STATION " << i << ";" << c / 100 << "," << (c % 100 < 10 ? "0" : "") << c % 100
          << ";;\r\n";
    }
    out << "20/03/2026;20/03/2026;VIR CLIENT DUPONT;;1 200,00;\r\n";
    out << "21/03/2026;21/03/2026;REMISE CB;;987,50;BT 1000,00 COM 12,50\r\n";
    return {paye, 120000 + 98750};
  }
};

TEST_F(BankTmux, ParametresReleveGrilleEtValidation) {
  Start();
  ToCompanyChoice("25032026");
  CreateCompany("01", "ESSAI");
  ChooseCompany("01");
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
  Ledger();
  // Not a structured binding: the lambda below captures them (clang 14 cannot).
  const std::pair<std::int64_t, std::int64_t> releve = Statement();
  const std::int64_t paye = releve.first, recu = releve.second;

  // The bank's parameters.
  ToTheMenu();
  FillParameters("P I B Enter");
  ASSERT_TRUE(WaitFor("Param\u00e8tres des Int\u00e9grations Bancaires")) << last_;
  Type("BQ1");
  ASSERT_TRUE(Key("Enter", "Cr\u00e9ation")) << last_;
  Type("512000");
  ASSERT_TRUE(Key("Enter", "Banque")) << last_;
  Enter(2);   // CSV, ";"
  Type("2");  // the operations from line 2
  Enter(5);   // names, names, skip empty labels, decimal comma
  Type("1");
  Enter(4);  // date column; date in the label, its separator and year as proposed
  Type("2");
  Send("Enter");  // value date
  Type("3");
  Send("Enter");  // label
  Send("Enter");  // labels on several lines
  Type("6");
  Enter(3);  // detailed label; merge it; label may be changed
  Enter(2);  // two amount columns, debits negative
  Type("4");
  Send("Enter");
  Type("5");
  Send("Enter");
  Send("Enter");  // VAT computed
  Type("445660");
  Send("Enter");
  Type("445620");
  Send("Enter");
  Type("20");
  Send("Enter");
  Type("5.5");
  Enter(2);  // reduced rate; no line dropped at the end
  Type((Data() / "releves").string());
  ASSERT_TRUE(Key("Enter", "Enregistrement Pr\u00e9c\u00e9dent BQ1")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;

  // The statement: the bank proposed, the file chosen, the grid.
  ASSERT_TRUE(SendUntil("I B Enter", "Code de la Banque")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "Vous allez indiquer l'emplacement du Fichier CSV")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "releve.csv")) << last_;
  Type("2");
  ASSERT_TRUE(Key("Enter", "Integration Bancaire Journal : IBQ1")) << last_;
  // The two keyword rules typed from the grid: "PAIEMENT CB" from line 1's label, "VIR CLIENT"
  // from the last line's (the operations are ordered by label).
  Regle(11, 10, "606100", "0010");
  ASSERT_TRUE(WaitFor("Fournitures")) << last_;
  Type("40");
  Send("F12");
  Regle(10, 7, "706000", "0020");
  EXPECT_TRUE(WaitFor("606100")) << last_;
  EXPECT_TRUE(WaitFor("Fournitures")) << last_;
  // The date of the label in place of the statement's; the label without it.
  EXPECT_NE(last_.find("1  01/03/2026   02/03/2026         PAIEMENT CB STATION 1 "),
            std::string::npos)
      << last_;
  // Validated: the grid comes back on the remittance, the one line without an account.
  ASSERT_TRUE(Key("F1", "REMISE CB")) << last_;
  Type("411000");
  Send("Enter");
  ASSERT_TRUE(SendUntil("F1", "Le Relev\u00e9 est Int\u00e9gr\u00e9")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  EXPECT_FALSE(fs::exists(Company() / "01MemNoCpt.Dat"));
  EXPECT_FALSE(fs::exists(Company() / "01TampCG.Dat"));
  Files([&](CgData& d) {
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::Pc), ky::testing::Fit("512000", 10), d.NF(CgFile::Pc), trouve);
    ASSERT_TRUE(trouve);
    EXPECT_EQ(std::llround(KyNbCh::CVD(d.buf.TOTDPC) * 100), recu);
    EXPECT_EQ(std::llround(KyNbCh::CVD(d.buf.TOTCPC) * 100), paye);
    EXPECT_EQ(ky::testing::EcartsAuxMouvements(d), "");
    EXPECT_EQ(VerifieEcritures(d, false).fault, "");
    EXPECT_EQ(VerifieTotauxMensuels(d).fault, "");
  });
}

}  // namespace
