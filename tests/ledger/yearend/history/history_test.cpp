// The history transfer and the prior-year balances without a screen: the months of the period
// copied and each account's balance stored, a second run that changes no byte, a month gone
// from the ledger gone from the history, and runs stopped at every write (then the indexes
// rebuilt and the transfer run again, as the user is told) that end with the totals the
// movements give.
#include "ledger/yearend/history/history.h"

#include <algorithm>
#include <map>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/consult/checks/checks.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/interface/integration/cg_integration.h"
#include "ledger/yearend/bilan/bilan_fixture.h"
#include "support/stopped_at_write.h"
#include "system/kys/KyS.h"
#include "system/rebuild/Reconstruction.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

class Historique : public BilanTest {
 protected:
  using BilanTest::An1;
  void SetUp() override {
    BilanTest::SetUp();
    Compte("6", true);
    for (const char* c : {"401000", "411000", "512000", "601000", "706000", "707000"}) Compte(c);
  }
  // Prior-year balance of an account: "C 150.00", "" when none.
  std::string An1(const std::string& n) {
    Numero(n);
    if (D().buf.SENSAN1 == " ") return KyNbCh::Zero(KyNbCh::CVD(D().buf.SOLDEAN1), 2) ? "" : "?";
    std::string t;
    KyNbCh::ChaiNum(KyNbCh::CVD(D().buf.SOLDEAN1), 2, t);
    return D().buf.SENSAN1 + " " + t;
  }
  // The history: "account yyyy mm debit credit" per record, in key order.
  std::vector<std::string> Histoire() {
    std::vector<std::string> r;
    for (const std::string& x : Vivants("Pch", 64, 34)) {
      std::string d, c;
      KyNbCh::ChaiNum(KyNbCh::CVD(CgPlace::DEBITPCM.In(x)), 2, d);
      KyNbCh::ChaiNum(KyNbCh::CVD(CgPlace::CREDITPCM.In(x)), 2, c);
      r.push_back(std::string(KyNbCh::FRD(CgPlace::NCPCM.Of(x))) + " " + CgPlace::ANNEEPCM.Of(x) +
                  " " + CgPlace::MOISPCM.Of(x) + " " + d + " " + c);
    }
    return r;
  }
  // The same figures from the movements themselves: every movement that counts on its account
  // adds to its account's month and to those of the title accounts above it.
  std::vector<std::string> HistoireDesMouvements(const std::string& DATD, const std::string& DATF) {
    DateService ds;
    const std::int32_t debut = ds.DateTexteNo(DATD), fin = ds.DateTexteNo(DATF);
    std::map<std::string, std::pair<double, double>> mois;
    for (const std::string& m : Vivants("Ecrit", 128, 60)) {
      if (m[CgPlace::CPTM.at()] != 'O') continue;
      std::string date;
      std::int32_t no = 0;
      ds.DateStockNo(CgPlace::DATM.Of(m), date, no);
      const std::string premier = "01" + date.substr(2);
      if (ds.DateTexteNo(premier) < debut || ds.DateTexteNo(premier) > fin) continue;
      const std::string compte(KyNbCh::FRD(CgPlace::NCM.Of(m)));
      const double montant = KyNbCh::CVD(CgPlace::MTM.In(m));
      for (const std::string& n : {compte, std::string(compte[0] == '6' ? "6" : "")}) {
        if (n.empty()) continue;
        auto& [d, c] = mois[n + " " + date.substr(6, 4) + " " + date.substr(3, 2)];
        (m[CgPlace::SENSM.at()] == 'D' ? d : c) =
            KyNbCh::FA((m[CgPlace::SENSM.at()] == 'D' ? d : c) + montant, 2);
      }
    }
    std::vector<std::string> r;
    for (const auto& [k, dc] : mois) {
      std::string d, c;
      KyNbCh::ChaiNum(dc.first, 2, d);
      KyNbCh::ChaiNum(dc.second, 2, c);
      r.push_back(k + " " + d + " " + c);
    }
    return r;
  }
  // The ledger of the examples: January debit 1000.00 and credit 250.00, February credit
  // 900.00 on 601000; a sale of January 2025, after the period.
  void Exemple() {
    Poste("601000", "10/01/2024", "D", 1000);
    Poste("601000", "20/01/2024", "C", 250);
    Poste("601000", "15/02/2024", "C", 900);
    Poste("411000", "15/03/2024", "D", 480);
    Poste("706000", "15/03/2024", "C", 480);
    Poste("512000", "16/03/2024", "D", 480);
    Poste("411000", "16/03/2024", "C", 480);
    Poste("706000", "10/01/2025", "C", 99);
    Poste("707000", "10/08/2023", "C", 70);
  }
};

TEST_F(Historique, MonthsOfThePeriodCopiedAndBalancesStored) {
  Exemple();
  An1("401000", "C", 12);  // replaced: no month of the period, so no balance
  const BilanHistorique b = TransfertHistorique(D(), "01/01/2024", "31/12/2024");
  EXPECT_EQ(b.comptes, 7);
  EXPECT_EQ(Histoire(), HistoireDesMouvements("01/01/2024", "31/12/2024"));
  EXPECT_EQ(Histoire(),
            (std::vector<std::string>{"411000 2024 03 480.00 480.00", "512000 2024 03 480.00 0.00",
                                      "6 2024 01 1000.00 250.00", "6 2024 02 0.00 900.00",
                                      "601000 2024 01 1000.00 250.00", "601000 2024 02 0.00 900.00",
                                      "706000 2024 03 0.00 480.00"}));
  EXPECT_EQ(An1("601000"), "C 150.00");
  EXPECT_EQ(An1("6"), "C 150.00");  // a title account is treated the same way
  EXPECT_EQ(An1("411000"), "");     // its months net to zero
  EXPECT_EQ(An1("401000"), "");
  EXPECT_EQ(An1("706000"), "C 480.00");  // January 2025 is after the period
  EXPECT_EQ(An1("707000"), "");          // August 2023 before it
  // Eighteen months: August 2023 counts.
  TransfertHistorique(D(), "01/07/2023", "31/12/2024");
  EXPECT_EQ(An1("707000"), "C 70.00");
  EXPECT_EQ(Histoire(), HistoireDesMouvements("01/07/2023", "31/12/2024"));
}

TEST_F(Historique, RunAgainItChangesNoByteAndForgetsAMonthGoneToZero) {
  Exemple();
  const std::int32_t fevrier = Poste("512000", "20/02/2024", "D", 35);
  TransfertHistorique(D(), "01/01/2024", "31/12/2024");
  RecordFileService().FermeTout();
  const std::string pch = Lire(Dir() / "01" / "01Pch.Dat"), pc = Lire(Dir() / "01" / "01Pc.Dat");
  D().DeclareFichiersCg();
  TransfertHistorique(D(), "01/01/2024", "31/12/2024");
  RecordFileService().FermeTout();
  EXPECT_EQ(Lire(Dir() / "01" / "01Pch.Dat"), pch);
  EXPECT_EQ(Lire(Dir() / "01" / "01Pc.Dat"), pc);
  D().DeclareFichiersCg();
  EXPECT_EQ(An1("512000"), "D 515.00");
  // February's movement deleted: the month is zero in the ledger, and leaves the history.
  D().Lire(CgFile::Ecrit, fevrier);
  SupEcr(D());
  const BilanHistorique b = TransfertHistorique(D(), "01/01/2024", "31/12/2024");
  EXPECT_EQ(b.supprimes, 1);
  EXPECT_EQ(Histoire(), HistoireDesMouvements("01/01/2024", "31/12/2024"));
  EXPECT_EQ(An1("512000"), "D 480.00");
}

TEST_F(Historique, PriorYearBalancesDeletedOrKeyedBySense) {
  An1("601000", "D", 10);
  An1("6", "D", 10);
  SupprimeBalanceAn1(D());
  for (const char* c : {"6", "401000", "601000"}) EXPECT_EQ(An1(c), "") << c;
  // A negative amount is the other sense: the sense always tells the column.
  EnregistreAn1(D(), Numero("401000"), "C", -125.5);
  EXPECT_EQ(An1("401000"), "D 125.50");
  // Zero keeps its sense (the listing leaves such an account out).
  EnregistreAn1(D(), Numero("411000"), "D", 0);
  EXPECT_EQ(An1("411000"), "D 0.00");
}

// Stopped before each of its writes: each account record holds its old or its new prior-year
// balance; once the indexes are rebuilt and the transfer run again, the history and the
// balances are those of a run never stopped, and those the movements give.
TEST_F(Historique, StoppedAtEveryWriteThenRebuiltAndRunAgain) {
  Exemple();
  TransfertHistorique(D(), "01/01/2024", "31/12/2024");  // a first history, then a new month
  Poste("411000", "05/04/2024", "D", 60);
  Poste("707000", "05/04/2024", "C", 60);
  RecordFileService().FermeTout();
  const fs::path societe = Dir() / "01", copie = Dir() / "copie";
  fs::copy(societe, copie);
  D().DeclareFichiersCg();
  const std::vector<std::string> pcAvant = Vivants("Pc", 256, 130);
  TransfertHistorique(D(), "01/01/2024", "31/12/2024");
  RecordFileService().FermeTout();
  const std::vector<std::string> pchApres = Vivants("Pch", 64, 34),
                                 pcApres = Vivants("Pc", 256, 130);
  D().DeclareFichiersCg();
  EXPECT_EQ(Histoire(), HistoireDesMouvements("01/01/2024", "31/12/2024"));
  RecordFileService().FermeTout();
  auto kys = std::make_shared<KyS>();
  SuiviRecons suivi;
  int k = 1;
  for (;; ++k) {
    fs::remove_all(societe);
    fs::copy(copie, societe);
    fs::remove(Dir() / "01Recons.txt");
    RecordFileService::SetWriteBackLimit(1);
    const bool fini = RunStoppedAtWrite(k, [&] {
      D().DeclareFichiersCg();
      TransfertHistorique(D(), "01/01/2024", "31/12/2024");
    });
    RecordFileService::SetWriteBackLimit(RecordFileService::kDefaultWriteBackLimit);
    if (fini) break;
    EXPECT_TRUE(fs::exists(Dir() / "01Recons.txt")) << k;
    // Every account record as before or as after.
    for (const std::string& r : Vivants("Pc", 256, 130)) {
      EXPECT_TRUE(std::binary_search(pcAvant.begin(), pcAvant.end(), r) ||
                  std::binary_search(pcApres.begin(), pcApres.end(), r))
          << "stopped at write " << k << ": " << CgPlace::NCPC.Of(r);
    }
    // The indexes rebuilt from the data files, then the transfer again.
    KyBa::DeclarationSeule(true);
    D().DeclareFichiersCg();
    kys->OuvS();
    const ResultatRecons rr = ReconstruitFichiers({"01PCH.DAT", "01PC.DAT"}, suivi, co_->app);
    ASSERT_TRUE(rr.refus.empty()) << rr.refus[0];
    KyBa::DeclarationSeule(false);
    RecordFileService().FermeTout();
    ResetSystemFileState();
    KyDec().MarqueRecons().clear();
    D().DeclareFichiersCg();
    TransfertHistorique(D(), "01/01/2024", "31/12/2024");
    RecordFileService().FermeTout();
    EXPECT_EQ(Vivants("Pch", 64, 34), pchApres) << "stopped at write " << k;
    EXPECT_EQ(Vivants("Pc", 256, 130), pcApres) << "stopped at write " << k;
  }
  EXPECT_GT(k, 5);
  D().DeclareFichiersCg();
}

// The deletion stopped before each of its writes: every account holds its balance or none; run
// again, none is left.
TEST_F(Historique, DeletionStoppedAtEveryWriteThenRunAgain) {
  for (const char* c : {"6", "401000", "411000", "512000", "601000"}) An1(c, "D", 10);
  RecordFileService().FermeTout();
  const std::vector<std::string> avant = Vivants("Pc", 256, 130);
  int k = 1;
  for (;; ++k) {
    RecordFileService::SetWriteBackLimit(1);
    const bool fini = RunStoppedAtWrite(k, [&] {
      D().DeclareFichiersCg();
      SupprimeBalanceAn1(D());
    });
    RecordFileService::SetWriteBackLimit(RecordFileService::kDefaultWriteBackLimit);
    const std::vector<std::string> v = Vivants("Pc", 256, 130);
    ASSERT_EQ(v.size(), avant.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      const std::string& a = avant[i];
      constexpr layout::Place an1 = layout::Through(CgPlace::SENSAN1, CgPlace::SOLDEAN1);
      EXPECT_TRUE(v[i] == a || (v[i].compare(0, an1.at(), a, 0, an1.at()) == 0 &&
                                an1.Of(v[i]) == " " + std::string(8, '\0')))
          << "stopped at write " << k << ": " << CgPlace::NCPC.Of(a);
    }
    if (fini) break;
    EXPECT_TRUE(fs::exists(Dir() / "01Recons.txt")) << k;
    fs::remove(Dir() / "01Recons.txt");
  }
  EXPECT_GT(k, 5);
  D().DeclareFichiersCg();
  for (const char* c : {"6", "401000", "411000", "512000", "601000"}) EXPECT_EQ(An1(c), "") << c;
}

// ---- Transfer of the result -----------------------------------------------------------------

// Messages of the procedures noted as "type|text".
class Messages : public CgDisplay {
 public:
  std::string Message(const std::string& G, const std::string&, const std::string& M) override {
    vus.push_back(G + "|" + M);
    return "Ok";
  }
  std::vector<std::string> vus;
};

// The result account proposed by the transfer's screen is one the field accepts: the first
// account of the chart under 120 that is not a title, or nothing.
TEST_F(Historique, TheResultAccountProposedIsOneOfTheChart) {
  struct Cas {
    const char* ajoute;  // the account added before the proposal
    bool titre;
    const char* propose;
  };
  const Cas cas[] = {
      {"", false, ""},              // no account under 120
      {"12", false, ""},            // 12 is not under 120
      {"1200", true, ""},           // a title is not proposed
      {"120000", false, "120000"},  // a chart of 6 digits
      {"1201", false, "120000"},    // the first in number order
      {"120", false, "120"},        // 120 itself
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.ajoute);
    if (*c.ajoute != 0) Compte(c.ajoute, c.titre);
    EXPECT_EQ(CompteResultatPropose(D()), c.propose);
  }
}

class Virement : public Historique {
 protected:
  void SetUp() override {
    Historique::SetUp();
    Compte("60", true);
    for (const char* c : {"602000", "650000", "660000", "120000"}) Compte(c);
    SetConfirmeRemplacementTamp([](const std::string&) { return true; });
    messages = std::make_shared<Messages>();
    SetCgEcran(messages);
  }
  void TearDown() override {
    SetCgEcran(nullptr);
    SetConfirmeRemplacementTamp({});
    Historique::TearDown();
  }
  // Purchases of 1,000.00 and 500.00 paid, sales of `ventes` to a customer.
  void Exercice(double ventes) {
    Poste("601000", "10/02/2024", "D", 1000);
    Poste("512000", "10/02/2024", "C", 1000);
    Poste("602000", "11/02/2024", "D", 500);
    Poste("512000", "11/02/2024", "C", 500);
    Poste("706000", "12/03/2024", "C", ventes);
    Poste("411000", "12/03/2024", "D", ventes);
  }
  OptionsViRes Options() {
    OptionsViRes o;
    o.DATD = "01/01/2024";
    o.DATF = "31/12/2024";
    return o;
  }
  static std::vector<std::string> Texte(const std::vector<LigneViRes>& lignes) {
    std::vector<std::string> r;
    for (const LigneViRes& l : lignes) {
      std::string m;
      KyNbCh::ChaiNum(l.montant, 2, m);
      r.push_back(l.compte + " " + l.sens + " " + m + " " + l.libelle);
    }
    return r;
  }
  double Solde(const std::string& n) {
    Numero(n);
    return KyNbCh::CVD(D().buf.SOLDEPC);
  }
  std::shared_ptr<Messages> messages;
};

TEST_F(Virement, EachManagementAccountToZeroAndTheResultOnItsAccount) {
  Compte("120");
  Exercice(2000);
  bool connu = false;
  EXPECT_EQ(Texte(LignesViRes(D(), Options(), connu)),
            (std::vector<std::string>{"601000 C 1000.00 POUR SOLDE AU COMPTE DE RESULTAT",
                                      "602000 C 500.00 POUR SOLDE AU COMPTE DE RESULTAT",
                                      "706000 D 2000.00 POUR SOLDE AU COMPTE DE RESULTAT",
                                      "120 C 500.00 RESULTAT DE L'EXERCICE"}));
  EXPECT_TRUE(connu);
}

TEST_F(Virement, ALossTheRootsAndThePeriodDecideWhatIsTransferred) {
  Exercice(1200);
  {
    OptionsViRes o = Options();
    o.CR = "120000";
    bool connu = false;
    EXPECT_EQ(Texte(LignesViRes(D(), o, connu)).back(), "120000 D 300.00 RESULTAT DE L'EXERCICE");
  }
  Poste("650000", "05/05/2024", "D", 10);
  Poste("660000", "05/05/2024", "D", 40);
  Poste("602000", "15/01/2025", "D", 7);   // after the period
  Poste("707000", "06/06/2024", "C", 30);  // nets to zero
  Poste("707000", "07/06/2024", "D", 30);
  OptionsViRes o = Options();
  o.CR = "120000";
  bool connu = false;
  EXPECT_EQ(Texte(LignesViRes(D(), o, connu)),
            (std::vector<std::string>{"601000 C 1000.00 POUR SOLDE AU COMPTE DE RESULTAT",
                                      "602000 C 500.00 POUR SOLDE AU COMPTE DE RESULTAT",
                                      "650000 C 10.00 POUR SOLDE AU COMPTE DE RESULTAT",
                                      "660000 C 40.00 POUR SOLDE AU COMPTE DE RESULTAT",
                                      "706000 D 1200.00 POUR SOLDE AU COMPTE DE RESULTAT",
                                      "120000 D 350.00 RESULTAT DE L'EXERCICE"}));
  // From 6 to 65: 66 and 7 are left alone.
  o.RF = "65";
  EXPECT_EQ(Texte(LignesViRes(D(), o, connu)),
            (std::vector<std::string>{"601000 C 1000.00 POUR SOLDE AU COMPTE DE RESULTAT",
                                      "602000 C 500.00 POUR SOLDE AU COMPTE DE RESULTAT",
                                      "650000 C 10.00 POUR SOLDE AU COMPTE DE RESULTAT",
                                      "120000 D 1510.00 RESULTAT DE L'EXERCICE"}));
}

TEST_F(Virement, TheBufferLinesByteForByte) {
  Exercice(2000);
  OptionsViRes o = Options();
  o.CR = "120000";
  bool connu = false;
  std::string message;
  ASSERT_TRUE(EcritTampViRes(o, LignesViRes(D(), o, connu), message)) << message;
  const std::string t = Lire(CheminTampCG());
  const std::string ligne =
      Fit("OD", 6) + "31/12/2024" + " 1" + Fit("601000", 10) + Fit("Compte 601000", 40) +
      std::string(6 + 15 + 15, ' ') + Fit("POUR SOLDE AU COMPTE DE RESULTAT", 40) + "C" +
      KyNbCh::FCD("1000.00", 17) + std::string(30 + 40 + 10 + 10, ' ') + " \r\n";
  ASSERT_EQ(t.size(), 5u * 255u);  // four lines and the end line
  EXPECT_EQ(t.substr(0, 255), ligne);
  EXPECT_EQ(t.substr(3 * 255, 255), Fit("OD", 6) + "31/12/2024" + " 1" + Fit("120000", 10) +
                                        Fit("Compte 120000", 40) + std::string(36, ' ') +
                                        Fit("RESULTAT DE L'EXERCICE", 40) + "C" +
                                        KyNbCh::FCD("500.00", 17) + std::string(91, ' ') + "\r\n");
  EXPECT_EQ(t.substr(4 * 255), std::string(253, '\0') + "\r\n");
}

TEST_F(Virement, NothingIsPostedWithoutTheResultAccountOrIntoAPendingBuffer) {
  Exercice(2000);
  OptionsViRes o = Options();
  o.CR = "129000";  // not in the chart
  VireResultat(D(), o);
  ASSERT_EQ(messages->vus.size(), 1u);
  EXPECT_EQ(messages->vus[0],
            "Critique|Compte de R\xE9sultat Inconnu : @129000@ Rien n'est Vir\xE9");
  EXPECT_FALSE(fs::exists(CheminTampCG()));
  EXPECT_EQ(Occurrences(Anomalies(), "Compte de R\xE9sultat Inconnu"), 1);
  // A buffer of another program, not yet integrated, stays as it is.
  ASSERT_TRUE(OuvTampCG());
  std::string ll = "[VENTE]";
  ASSERT_TRUE(EnrTampCG("VT", " 1", "01/03/2024", "411000", "", "", "", "", ll, "D", 12, "", "", "",
                        "", " ")
                  .Ok());
  CloTampCG();
  const std::string autre = Lire(CheminTampCG());
  o.CR = "120000";
  VireResultat(D(), o);
  ASSERT_EQ(messages->vus.size(), 2u);
  EXPECT_EQ(
      messages->vus[1].rfind("Information|Le Tampon d'Interface contient des Mouvements non", 0),
      0u)
      << messages->vus[1];
  EXPECT_EQ(Lire(CheminTampCG()), autre);
}

// The transfer posted by the integration: the management accounts at zero, the result on its
// account, every kept total agreeing with the movements. Stopped at any write of the buffer,
// the integration refuses what was written.
TEST_F(Virement, PostedTheLedgerAgreesAndACutBufferIsRefused) {
  Exercice(2000);
  OptionsViRes o = Options();
  o.CR = "120000";
  bool connu = false;
  const std::vector<LigneViRes> lignes = LignesViRes(D(), o, connu);
  int k = 1;
  for (;; ++k) {
    RecordFileService().FermeTout();
    const bool fini = RunStoppedAtWrite(k, [&] {
      D().DeclareFichiersCg();
      std::string message;
      EcritTampViRes(o, lignes, message);
    });
    D().DeclareFichiersCg();
    IntegSuivi rien;
    const IntegVerification v = VerifieTamp(D(), CheminTampCG(), {}, rien);
    if (fini) {
      EXPECT_TRUE(v.Acceptee());
      break;
    }
    EXPECT_FALSE(v.Acceptee()) << "stopped at write " << k;
  }
  EXPECT_GE(k, 6);
  {
    UpdateNotices notices;
    IntegSuivi rien;
    const IntegResultat r = IntegreTamp(D(), CheminTampCG(), {}, rien);
    ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
  }
  for (const char* c : {"601000", "602000", "706000"}) EXPECT_EQ(Solde(c), 0) << c;
  EXPECT_EQ(Solde("120000"), -500);
  EXPECT_EQ(VerifieEcritures(D(), false).fault, "");
  EXPECT_EQ(VerifieTotauxMensuels(D()).fault, "");
  // Run again: nothing left to transfer.
  EXPECT_TRUE(LignesViRes(D(), o, connu).empty());
}

}  // namespace
}  // namespace ky::testing
