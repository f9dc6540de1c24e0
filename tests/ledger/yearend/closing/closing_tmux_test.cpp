// The annual closing in the ledger program on a real pseudo-terminal: a company with a month of
// entries, lettered and unlettered, closed from the menu; the question answered, the chained
// integration run; then the new exercise's opening entries, its kept totals and the folder of
// the old exercise checked on the disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/consult/checks/checks.h"
#include "ledger/core/CgData.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/dates/DateService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/cg_ledger_records.h"
#include "support/ledger_tmux.h"
#include "treebase/KyBa.h"

namespace {

namespace fs = std::filesystem;
using namespace ky;
using ky::testing::Fit;

class ClosingTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kyclot"; }

  // The chart, the journals and a month of entries: sales, a payment lettered in December, a
  // partial payment, a purchase paid in January and lettered then, and a sale of January.
  void Ledger() {
    ky::testing::LedgerFiles f = Files();
    CgData& d = f.d();
    for (const char* t : {"4", "40", "41", "5", "6", "7"}) ky::testing::NouveauCompte(d, t, true);
    for (const char* a : {"401000", "411000"}) ky::testing::NouveauCompte(d, a, false, true);
    for (const char* a : {"512000", "607000", "706000"}) ky::testing::NouveauCompte(d, a, false);
    for (const char* j : {"AC", "BQ", "OD", "VT"}) {
      ky::testing::NouveauJournal(d, j);
      ky::testing::NouvelleColonne(d, j, " 1", false);
    }
    struct M {
      const char* journal;
      const char* account;
      const char* date;
      const char* sense;
      double amount;
      const char* let;
      const char* partial;
      bool next;
    };
    std::string order = "0";
    for (const M& m : std::initializer_list<M>{
             {"VT", "411000", "05/12/2024", "D", 1200, "20/12/2024", "", false},
             {"VT", "706000", "05/12/2024", "C", 1200, "", "", true},
             {"VT", "411000", "10/12/2024", "D", 600, "", "22/12/2024", false},
             {"VT", "706000", "10/12/2024", "C", 600, "", "", true},
             {"VT", "411000", "15/12/2024", "D", 300, "", "", false},
             {"VT", "706000", "15/12/2024", "C", 300, "", "", true},
             {"AC", "607000", "18/12/2024", "D", 400, "", "", false},
             {"AC", "401000", "18/12/2024", "C", 400, "10/01/2025", "", true},
             {"BQ", "512000", "20/12/2024", "D", 1200, "", "", false},
             {"BQ", "411000", "20/12/2024", "C", 1200, "20/12/2024", "", true},
             {"BQ", "512000", "22/12/2024", "D", 100, "", "", false},
             {"BQ", "411000", "22/12/2024", "C", 100, "", "22/12/2024", true},
             {"BQ", "401000", "10/01/2025", "D", 400, "10/01/2025", "", false},
             {"BQ", "512000", "10/01/2025", "C", 400, "", "", true},
             {"VT", "411000", "06/01/2025", "D", 240, "", "", false},
             {"VT", "706000", "06/01/2025", "C", 240, "", "", true},
         }) {
      ASSERT_TRUE(ky::testing::ChoisitColonne(d, m.journal, " 1"));
      VariablesMvt v;
      v.NOORDM = m.next ? order : "0";
      ASSERT_TRUE(CalOrdEcr(d, v.NOORDM, v.NOMVTM));
      order = v.NOORDM;
      v.NCM = m.account;
      v.DATM = m.date;
      v.SENSM = m.sense;
      v.MTECRM = KyNbCh::MKD(m.amount);
      v.DATLETM = m.let;
      v.DATLETPM = m.partial;
      v.CODNATM = "FAC";
      v.DEVM = " ";
      v.MTDEVM = KyNbCh::MKD(0);
      v.LLIBM = std::string("[") + m.journal + " " + m.date + "]";
      std::int32_t e = 0;
      EnrEcr(d, v, e);
    }
  }

  // Each ordinary account's balance in cents, the movements of journal OD dated 01/01/2025,
  // and the checks of the kept totals.
  struct Ledger2 {
    std::map<std::string, std::int64_t> balances;
    std::vector<std::string> opening;  // account, sense, amount, lettering, partial
    std::string fault;
  };
  Ledger2 Read() {
    ky::testing::LedgerFiles f = Files();
    CgData& d = f.d();
    Ledger2 r;
    KyBa ba;
    RecordFileService rf;
    std::string k, rec;
    std::int32_t e = 0;
    std::int16_t st = 0;
    for (ba.Prem(d.NBa(CgIndex::Pc), k, e, st); st != 51; ba.Suiv(d.NBa(CgIndex::Pc), k, e, st)) {
      rf.LireFichier(d.NF(CgFile::Pc), e, rec);
      if (CgPlace::CPTIT.Of(rec) != "N") continue;
      r.balances[CgPlace::NCPC.Of(rec).substr(0, 6)] =
          std::llround(KyNbCh::CVD(CgPlace::SOLDEPC.Of(rec)) * 100);
    }
    DateService ds;
    k = "O" + Fit("OD", 6) + ds.DateTexteStock("01/01/2025");
    const std::string prefix = k;
    for (ba.RGen(d.NBa(CgIndex::Ecrit), k, e, st); st != 51 && k.rfind(prefix, 0) == 0;
         ba.Suiv(d.NBa(CgIndex::Ecrit), k, e, st)) {
      rf.LireFichier(d.NF(CgFile::Ecrit), e, rec);
      std::string amount;
      KyNbCh::ChaiNum(KyNbCh::CVD(CgPlace::MTM.Of(rec)), 2, amount);
      r.opening.push_back(CgPlace::NCM.Of(rec).substr(0, 6) + " " + CgPlace::SENSM.Of(rec) + " " +
                          amount + " " + ds.DateStockTexte(CgPlace::DATLETM.Of(rec)) + " " +
                          ds.DateStockTexte(CgPlace::DATLETPM.Of(rec)));
    }
    r.fault = VerifieEcritures(d, false).fault + VerifieTotauxMensuels(d).fault;
    return r;
  }
};

TEST_F(ClosingTmux, ClosesTheExerciseFromTheMenuAndIntegratesTheNewOne) {
  // Company 01, exercise 2024, its ledger parameters; then its ledger written on the disk.
  Start();
  ToCompanyChoice("15012025");
  CreateCompany("01", "ESSAI", "01012024");
  ChooseCompany("01");
  FillParameters("P C Enter", false);
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
  Ledger();
  const Ledger2 before = Read();
  ASSERT_EQ(before.fault, "");

  // The closing: the date and the journal proposed, "Ok" taken in place of "Annuler".
  ToTheMenu();
  ASSERT_TRUE(SendUntil("C L O Enter", "CLOTURE ANNUELLE DES COMPTES")) << last_;
  ASSERT_TRUE(WaitFor("31/12/2024")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "Nouvel Exercice du 01/01/2025 Au 31/12/2025")) << last_;
  // Enter on the journal until the preparation shows its progress (or is over): a key sent
  // again once it runs would answer the question that follows.
  const auto started = [this] {
    last_ = Capture();
    for (const char* t : {"Compte 401000", "rification Ligne"}) {
      if (last_.find(t) != std::string::npos) return true;
    }
    // The question's box wraps its text wherever the folder's name ends.
    return ky::testing::BoxedText(last_).find(ky::testing::WithoutBlanks("Cliquez sur")) !=
           std::string::npos;
  };
  if (!started()) {
    ASSERT_TRUE(SendUntilDone("Enter", started)) << last_;
  }
  ASSERT_TRUE(WaitForBoxed("Cliquez sur")) << last_;
  // The question reminds, whole at 100 x 30, what to keep before the old year leaves the company.
  EXPECT_TRUE(WaitForBoxed("imprimez d'abord ce qui doit \u00eatre gard\u00e9")) << last_;
  EXPECT_TRUE(WaitForBoxed("faites une sauvegarde (F9)")) << last_;
  Send("Up");  // from "Annuler", which has the focus, to "Ok"
  Send("Enter");
  ASSERT_TRUE(WaitFor("Cl\u00f4ture termin\u00e9e")) << last_;
  // The folder is named under the data folder, wrapped at the box's width wherever its path
  // makes it fall.
  EXPECT_TRUE(WaitForBoxed("01-Cloture-20241231-")) << last_;
  // The integration chained: the company's buffer taken on Enter.
  Send("Enter");
  ASSERT_TRUE(WaitFor("CHOIX DU FICHIER D'INTEGRATION DANS COMPTA K-Y")) << last_;
  const auto integrating = [this] {
    last_ = Capture();
    return last_.find("Ligne No ") != std::string::npos;
  };
  if (!integrating()) {
    ASSERT_TRUE(SendUntilDone("Enter", integrating)) << last_;
  }
  ASSERT_TRUE(WaitFor("Int\u00e9gration Termin\u00e9e : ")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  // The new exercise: each account keeps its balance, the opening entries are those of the
  // closing, the kept totals agree with the movements.
  EXPECT_FALSE(fs::exists(Company() / "01TampCG.Dat"));
  EXPECT_FALSE(fs::exists(Company() / "01ClotAn.Jnl"));
  EXPECT_FALSE(fs::exists(Data() / "01Recons.txt"));
  const Ledger2 after = Read();
  EXPECT_EQ(after.fault, "");
  EXPECT_EQ(after.balances, before.balances);
  EXPECT_EQ(after.opening, (std::vector<std::string>{
                               "401000 C 400.00 10/01/2025 ",
                               "411000 D 300.00  ",
                               "411000 D 500.00  01/01/2025",
                               "512000 D 1300.00  ",
                               "607000 D 400.00  ",
                               "706000 C 2100.00  ",
                           }));
  // The old exercise beside the company, and the new one on the company record.
  int folders = 0;
  for (const auto& e : fs::directory_iterator(Data())) {
    const std::string name = e.path().filename().string();
    if (name.rfind("01-Cloture-20241231-", 0) != 0) continue;
    ++folders;
    EXPECT_TRUE(fs::exists(e.path() / "01Ecrit.Dat"));
    EXPECT_TRUE(fs::exists(e.path() / "01Pcm.Dat"));
    EXPECT_TRUE(fs::exists(e.path() / "01Libecr.Dat"));
  }
  EXPECT_EQ(folders, 1);
  KyDec().DirFich() = Data().string() + "/";
  bool found = false;
  for (const CompanyRecord& c : SystemFileService().Entreprises()) {
    if (c.code != "01") continue;
    found = true;
    EXPECT_EQ(c.start, "01/01/2025");
    EXPECT_EQ(c.end, "31/12/2025");
  }
  EXPECT_TRUE(found);
}

}  // namespace
