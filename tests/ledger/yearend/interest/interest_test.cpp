// Interest on current accounts without a screen: the periods of movement items, the interest
// they earn, the periods read from a posted ledger, the lines written to the interface buffer,
// and the buffer integrated, after which a second run starts from the interest posted; the
// buffer's writing stopped at every write, never leaving it cut short.
#include "ledger/yearend/interest/interest.h"

#include <filesystem>
#include <fstream>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/interface/integration/cg_integration.h"
#include "ledger/yearend/yearend_fixture.h"
#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "support/cg_buffer_state.h"
#include "support/stopped_at_write.h"

namespace ky::testing {
namespace {

std::int32_t J(const std::string& date) { return DateService().DateTexteNo(date); }

PerInt Item(const std::string& date, const std::string& sens, double mt, bool flag = false) {
  return PerInt{date.empty() ? 0 : J(date), sens, mt, flag};
}

std::string Periodes(const std::vector<PerInt>& p) {
  std::string t;
  for (const PerInt& x : p) {
    t += (t.empty() ? "" : " ") + DateService().DateNoTexte(x.NoJour).substr(0, 5) + ":" + x.Sens +
         KyNbCh::ChaineNb(x.Mt, 2);
  }
  return t;
}

TEST(InteretPeriodes, SortedGroupedCarriedAndRunning) {
  const struct {
    const char* quoi;
    std::vector<PerInt> items;
    const char* attendu;
  } cas[] = {
      {"one movement", {Item("10/01/2024", "D", 1000)}, "10/01:D1000.00"},
      {"sorted by day, equal days grouped, running balance",
       {Item("20/01/2024", "C", 400), Item("10/01/2024", "D", 1000), Item("20/01/2024", "D", 50),
        Item("25/01/2024", "C", 650)},
       "10/01:D1000.00 20/01:D650.00 25/01:Z0.00"},
      {"a credit balance", {Item("05/01/2024", "C", 80.5)}, "05/01:C80.50"},
      // Up to the last interest posting one item, from the day after it; a movement of the
      // posting's day met after it joins that item.
      {"carried from the day after the last interest posting",
       {Item("10/01/2024", "D", 1000), Item("31/01/2024", "D", 3.01, true),
        Item("31/01/2024", "C", 100), Item("10/02/2024", "C", 500)},
       "01/02:D903.01 10/02:D403.01"},
      {"an earlier posting counts for nothing once a later one is there",
       {Item("10/01/2024", "D", 1000), Item("31/01/2024", "D", 3.01, true),
        Item("29/02/2024", "D", 4.11, true), Item("05/03/2024", "D", 10)},
       "01/03:D1007.12 05/03:D1017.12"},
      {"movements without a day are left out",
       {Item("", "D", 5), Item("10/01/2024", "D", 7)},
       "10/01:D7.00"},
  };
  for (const auto& c : cas) EXPECT_EQ(Periodes(PeriodesInt(c.items)), c.attendu) << c.quoi;
}

TEST(InteretPeriodes, NoDayAtAllGivesNoPeriodAndAnAnomaly) {
  YearEndLedger l("ky_interet");
  EXPECT_TRUE(PeriodesInt({Item("", "D", 5), Item("", "C", 2)}).empty());
  EXPECT_TRUE(PeriodesInt({}).empty());
  EXPECT_NE(YearEndLedger::Anomalies().find("CALINT\tO\tD=0"), std::string::npos)
      << YearEndLedger::Anomalies();
}

TEST(InteretCalcul, NoDayIsCountedTwice) {
  // 1000 from 10/01 to 31/01 at 5 %: 22 days, 3.0137 -> 3.01.
  InteretCompte r = CalculInteret({Item("10/01/2024", "D", 1000)}, J("31/01/2024"), 5);
  ASSERT_EQ(r.periodes.size(), 1u);
  EXPECT_EQ(r.periodes[0].jours, 22);
  EXPECT_DOUBLE_EQ(r.periodes[0].interets, 1000.0 * 5 / 100 * 22 / 365);
  EXPECT_EQ(r.total, 3.01);
  // 1000 from 10/01, 600 from 20/01: 10 days and 12, the change day counted once.
  r = CalculInteret(PeriodesInt({Item("10/01/2024", "D", 1000), Item("20/01/2024", "C", 400)}),
                    J("31/01/2024"), 5);
  ASSERT_EQ(r.periodes.size(), 2u);
  EXPECT_EQ(r.periodes[0].jours, 10);
  EXPECT_EQ(r.periodes[1].jours, 12);
  EXPECT_EQ(r.periodes[1].capital, 600);
  EXPECT_EQ(r.total, 2.36);  // 1.37 rounded at the first period, then + 0.9863
  // A credit balance earns negative interest; a period starting on the calculation day counts
  // one day, one starting after it none.
  r = CalculInteret({Item("31/01/2024", "C", 36500)}, J("31/01/2024"), 10);
  EXPECT_EQ(r.periodes[0].capital, -36500);
  EXPECT_EQ(r.total, -10);
  EXPECT_EQ(CalculInteret({Item("01/02/2024", "D", 500)}, J("31/01/2024"), 10).total, 0);
}

class InteretGrandLivre : public ::testing::Test {
 protected:
  void SetUp() override {
    l = std::make_unique<YearEndLedger>("ky_interet");
    l->Journal("BQ", "BANQUE");
    l->Journal("CALINT", "INTERETS");
    l->Compte("455DUPONT", "DUPONT, [ASSOCIE]");
    l->Compte("455MARTIN", "MARTIN");
    l->Compte("455VIDE", "SANS MOUVEMENT");
    l->Compte("512000", "BANQUE");
  }
  void TearDown() override { l.reset(); }

  // The selection of the range screen for the accounts given, in that order.
  std::string Selection(const std::vector<std::string>& comptes) {
    BracketListService bl;
    std::string codes = "[]";
    for (const std::string& c : comptes) {
      std::int32_t e = 0;
      std::int16_t st = 0;
      KyBa().Lect(l->d().NBa(CgIndex::Pc), Fit(c, 10), e, st);
      bl.AdjQList(codes, KyNbCh::FRedNb(e));
    }
    return "[[455,455,C," + codes + "]]";
  }
  void Prend(const std::string& c) {
    bool trouve = false;
    KyBa().LectCle(l->d().NBa(CgIndex::Pc), Fit(c, 10), l->d().NF(CgFile::Pc), trouve);
    ASSERT_TRUE(trouve);
  }

  std::unique_ptr<YearEndLedger> l;
};

TEST_F(InteretGrandLivre, PeriodsReadFromTheAccountsMovements) {
  // Due dates place the movements; a movement without one is placed on its date; one due after
  // the limit is left out; a lettered one too unless asked.
  l->Ecriture("BQ", {{"455DUPONT", "10/01/2024", "D", 1000}, {"512000", "10/01/2024", "C", 1000}});
  l->Ecriture("BQ", {Ligne("455DUPONT", "05/01/2024", "C", 200, "[]", "", "", "", "", "20/01/2024"),
                     Ligne("512000", "05/01/2024", "D", 200)});
  l->Ecriture("BQ", {Ligne("455DUPONT", "06/01/2024", "C", 100, "[]", "", "", "", "", "20/01/2024"),
                     Ligne("512000", "06/01/2024", "D", 100)});
  l->Ecriture("BQ", {Ligne("455DUPONT", "15/01/2024", "D", 50, "[]", "", "", "", "", "05/02/2024"),
                     Ligne("512000", "15/01/2024", "C", 50)});
  l->Ecriture("BQ", {Ligne("455DUPONT", "12/01/2024", "D", 7, "[]", "", "", "15/01/2024"),
                     Ligne("512000", "12/01/2024", "C", 7)});
  Prend("455DUPONT");
  EXPECT_EQ(Periodes(LectMvtInt(l->d(), J("31/01/2024"), false)), "10/01:D1000.00 20/01:D700.00");
  Prend("455DUPONT");
  EXPECT_EQ(Periodes(LectMvtInt(l->d(), J("31/01/2024"), true)),
            "10/01:D1000.00 12/01:D1007.00 20/01:D707.00");
  Prend("455VIDE");
  EXPECT_TRUE(LectMvtInt(l->d(), J("31/01/2024"), false).empty());
  EXPECT_NE(YearEndLedger::Anomalies().find("Pas d'Ecriture sur 455VIDE"), std::string::npos);
}

TEST_F(InteretGrandLivre, PostedThroughTheBufferAndChainedFromOneRunToTheNext) {
  l->Ecriture("BQ", {{"455DUPONT", "10/01/2024", "D", 1000}, {"512000", "10/01/2024", "C", 1000}});
  l->Ecriture("BQ", {{"455MARTIN", "10/01/2024", "C", 1000}, {"512000", "10/01/2024", "D", 1000}});
  const std::string selection = Selection({"455DUPONT", "455MARTIN", "455VIDE", "512000"});
  std::vector<InteretAPoster> postes = CalculeInterets(l->d(), selection, "31/01/2024", 5);
  ASSERT_EQ(postes.size(), 2u);  // 455VIDE never moved; 512000 balances to zero: no interest
  EXPECT_EQ(postes[0].montant, 3.01);
  EXPECT_EQ(postes[1].montant, -3.01);
  EXPECT_EQ(postes[0].debut, "10/01/2024");

  // The buffer: two lines an account, the name with its "," and brackets one label.
  ASSERT_TRUE(OuvTampCG());
  EXPECT_EQ(EcritTampInterets({postes[0], postes[1]}, "31/01/2024"), "");
  EXPECT_FALSE(TampCGOuvert());  // closed, its end record written
  LecteurTamp lecteur;
  ASSERT_TRUE(lecteur.Ouvre(CheminTampCG()));
  std::vector<std::string> lignes;
  for (TampLigne t; lecteur.Suivante(t);) {
    if (t.genre == TampGenre::Fin) break;
    lignes.push_back(
        t.genre == TampGenre::Suite
            ? "+" + std::string(KyNbCh::FRD(t.libelle))
            : std::string(KyNbCh::FRD(t.journal)) + "|" + t.colonne + "|" + t.date + "|" +
                  std::string(KyNbCh::FRD(t.compte)) + "|" + std::string(KyNbCh::FRD(t.nomCompte)) +
                  "|" + std::string(KyNbCh::FRD(t.libelle)) + "|" + t.sens + "|" +
                  KyNbCh::ChaineNb(t.montant, 2) + "|" + std::string(KyNbCh::FRD(t.echeance)));
  }
  lecteur.Ferme();
  const std::string periode = "Intérêts du 10/01/2024 Au 31/01/2024"_cp;
  EXPECT_EQ(
      lignes,
      (std::vector<std::string>{
          "CALINT| 1|31/01/2024|455DUPONT|DUPONT, [ASSOCIE]|DUPONT, [ASSOCIE]|D|3.01|31/01/2024",
          "+" + periode,
          "CALINT| 2|31/01/2024|7615|intérêts s/cpt courant débiteur"_cp +
              "|DUPONT, [ASSOCIE]|C|3.01|",
          "+" + periode, "CALINT| 1|31/01/2024|455MARTIN|MARTIN|MARTIN|C|3.01|31/01/2024",
          "+" + periode,
          "CALINT| 2|31/01/2024|6615|intérêts s/cpt courant créditeur"_cp + "|MARTIN|D|3.01|",
          "+" + periode}));

  // Integrated: the counterpart accounts created, the interest posted; the next run with a later
  // date starts from the day after the posting with the interest in the balance.
  IntegSuivi rien;
  {
    UpdateNotices notices;
    const IntegResultat r = IntegreTamp(l->d(), CheminTampCG(), IntegParams{}, rien);
    ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message << " " << r.detail;
  }
  Prend("455DUPONT");
  const std::vector<PerInt> p = LectMvtInt(l->d(), J("29/02/2024"), false);
  EXPECT_EQ(Periodes(p), "01/02:D1003.01");
  const InteretCompte fevrier = CalculInteret(p, J("29/02/2024"), 5);
  EXPECT_EQ(fevrier.periodes[0].jours, 29);
  EXPECT_EQ(fevrier.total, KyNbCh::FA(1003.01 * 5 / 100 * 29 / 365, 2));
  const auto [debit, credit] = l->TotauxComptes();
  EXPECT_EQ(debit, credit);
}

// The posting's buffer stopped at every write: under the company's buffer's name there is never a
// buffer cut short, only none or the whole one; the next run writes it again and the integration
// posts each interest once.
TEST_F(InteretGrandLivre, StoppedAtEveryWriteOfTheBufferNoneOrTheWholeOneThenPostedOnce) {
  l->Ecriture("BQ", {{"455DUPONT", "10/01/2024", "D", 1000}, {"512000", "10/01/2024", "C", 1000}});
  l->Ecriture("BQ", {{"455MARTIN", "10/01/2024", "C", 1000}, {"512000", "10/01/2024", "D", 1000}});
  const std::vector<InteretAPoster> postes =
      CalculeInterets(l->d(), Selection({"455DUPONT", "455MARTIN"}), "31/01/2024", 5);
  ASSERT_EQ(postes.size(), 2u);
  SetConfirmeRemplacementTamp([](const std::string&) { return true; });
  const auto poste = [&] {
    ASSERT_TRUE(OuvTampCGEntier());
    ASSERT_EQ(EcritTampInterets(postes, "31/01/2024"), "");
  };
  poste();
  const std::string entier = [] {
    std::ifstream in(CheminTampCG(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  ASSERT_EQ(entier.size(), 9u * 255u);  // four movements with their period, the end record
  std::filesystem::remove(CheminTampCG());
  RecordFileService().FermeTout();
  int arrets = 0;
  for (int k = 1;; ++k) {
    SCOPED_TRACE("stopped at write " + std::to_string(k));
    const bool fini = RunStoppedAtWrite(k, [&] {
      l->d().DeclareFichiersCg();
      poste();
    });
    EXPECT_EQ(TamponCoupe(CheminTampCG()), "");
    if (std::filesystem::exists(CheminTampCG())) {
      std::ifstream in(CheminTampCG(), std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                entier);
    }
    EXPECT_EQ(std::filesystem::exists(CheminTampCG()), fini);
    if (fini) break;
    ++arrets;
    std::filesystem::remove(CheminTampCG());
    std::filesystem::remove(CheminTampCGProvisoire());
  }
  EXPECT_GE(arrets, 9);
  // The next run after a stop: its leftover emptied, the whole buffer posted once.
  std::filesystem::remove(CheminTampCG());
  std::ofstream(CheminTampCGProvisoire(), std::ios::binary) << entier.substr(0, 3 * 255);
  l->d().DeclareFichiersCg();
  poste();
  SetConfirmeRemplacementTamp({});
  EXPECT_FALSE(std::filesystem::exists(CheminTampCGProvisoire()));
  {
    UpdateNotices notices;
    IntegSuivi rien;
    const IntegResultat r = IntegreTamp(l->d(), CheminTampCG(), IntegParams{}, rien);
    ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message << " " << r.detail;
  }
  for (const auto& [compte, sens] : {std::pair<std::string, std::string>{"7615", "C"},
                                     std::pair<std::string, std::string>{"6615", "D"}}) {
    Prend(compte);
    const double total = KyNbCh::CVD(sens == "D" ? l->d().buf.TOTDPC : l->d().buf.TOTCPC);
    EXPECT_EQ(std::lround(total * 100), 301) << compte;
  }
  const auto [debit, credit] = l->TotauxComptes();
  EXPECT_EQ(debit, credit);
}

TEST_F(InteretGrandLivre, ALetteredInterestPostingNoLongerStartsTheNextRun) {
  l->Ecriture("BQ", {{"455DUPONT", "10/01/2024", "D", 1000}, {"512000", "10/01/2024", "C", 1000}});
  l->Ecriture("CALINT", {Ligne("455DUPONT", "31/01/2024", "D", 3.01, "[CALINT JANVIER]", "", "",
                               "15/02/2024", "", "31/01/2024"),
                         Ligne("7615", "31/01/2024", "C", 3.01)});
  Prend("455DUPONT");
  EXPECT_EQ(Periodes(LectMvtInt(l->d(), J("29/02/2024"), false)), "10/01:D1000.00");
  Prend("455DUPONT");
  EXPECT_EQ(Periodes(LectMvtInt(l->d(), J("29/02/2024"), true)), "01/02:D1003.01");
}

TEST(InteretDefauts, TheFirstOfAprilOfTheYearTheExerciseEnds) {
  YearEndLedger l("ky_interet");
  EXPECT_EQ(DateInteretParDefaut(), "01/04/2024");
  l.Exercice("01/07/2024", "30/06/2025");
  EXPECT_EQ(DateInteretParDefaut(), "01/04/2025");
  EXPECT_EQ(TauxParDefaut(l.d()), "");
}

}  // namespace
}  // namespace ky::testing
