// The closing run without a screen: the switch to the new exercise and its integration, what is
// kept and where, the cases where nothing may change, and what the next start does.
#include <random>
#include <set>

#include "ledger/yearend/closing/closing_fixture.h"

namespace ky::testing {
namespace {

class RunTest : public ClosingTest {
 protected:
  void SetUp() override {
    ClosingTest::SetUp();
    Chart();
    Month();
  }
  ClotPreparation Close(const std::string& DATF = "31/12/2024", const std::string& CJ = "OD") {
    ClotSuivi none;
    return ClotureAnnuelle(D(), {DATF, CJ}, none);
  }
  // What must stay as it is when a closing changes nothing.
  struct Before {
    Snapshot company;
    std::vector<CompanyRecord> companies;
  };
  Before Keep() {
    rf_.FermeTout();
    Before b{Snap(Company()), SystemFileService().Entreprises()};
    D().DeclareFichiersCg();
    return b;
  }
  void Unchanged(const Before& b) {
    rf_.FermeTout();
    EXPECT_EQ(Snap(Company()), b.company);
    EXPECT_EQ(SystemFileService().Entreprises().front().end, b.companies.front().end);
    EXPECT_EQ(Folder(), "");
    D().DeclareFichiersCg();
  }
};

TEST_F(RunTest, NewExerciseOpensWithEachAccountsBalanceAndItsEntries) {
  const std::map<std::string, std::int64_t> balances = Balances();
  rf_.FermeTout();
  const Snapshot old = Snap(Company());
  D().DeclareFichiersCg();

  const ClotPreparation r = Close();
  ASSERT_EQ(r.etat, ClotPreparation::Prete) << r.message;
  EXPECT_EQ(r.F, "01/01/2025");
  EXPECT_EQ(r.L, "31/12/2025");
  EXPECT_EQ(r.ouverture.lignes, 9);
  EXPECT_EQ(r.copie.lignes, 4);

  // The old exercise's movements, labels and monthly totals are in the dated folder, byte for
  // byte, with the chart as it was and the buffer; the company keeps its other files.
  const std::string folder = Folder();
  ASSERT_EQ(folder, r.dossier);
  EXPECT_EQ(fs::path(folder).parent_path(), fs::path(dir_));
  const Snapshot kept = Snap(folder);
  for (const char* f : {"01Ecrit.Dat", "01Ecrana.Dab", "01Ecrca.Dab", "01Ecrcpt.Dab", "01Ecrit.Dab",
                        "01Ecritp.Dab", "01Ecrno.Dab", "01Libecr.Dat", "01Pcm.Dat", "01Pcm.Dab",
                        "01Pcma.Dab", "01Pc.Dat", "01Pc.Dab", "01Pca.Dab", "01Pct.Dab"}) {
    SCOPED_TRACE(f);
    ASSERT_EQ(kept.count(f), 1u);
    EXPECT_EQ(kept.at(f), old.at(f));
  }
  EXPECT_EQ(kept.at("01TampCG.Dat"), ReadAll(Tamp()));
  // And the mark of this closing, the one its journal holds, until the closing is over.
  const std::string journal = ReadAll(CheminJournalClot());
  ASSERT_EQ(kept.count("01Cloture.Marque"), 1u);
  const std::string mark = kept.at("01Cloture.Marque").substr(0, 32);
  EXPECT_EQ(kept.at("01Cloture.Marque"), mark + "\n");
  EXPECT_NE(journal.find("\r\nMarque=" + mark + "\r\n"), std::string::npos) << journal;
  EXPECT_EQ(kept.size(), 17u);
  rf_.FermeTout();
  const Snapshot now = Snap(Company());
  for (const char* f : {"01Ja.Dat", "01Jac.Dat", "01Pch.Dat", "01Anal.Dat"}) {
    EXPECT_EQ(now.at(f), old.at(f)) << f;
  }
  EXPECT_EQ(now.at("01Ecrit.Dat"), "");
  D().DeclareFichiersCg();

  // Every account reset, titles too; the new exercise handed to the company record.
  for (const char* a : {"4", "411", "41100001", "51200000", "70600000"}) {
    const Totals t = Pc(a);
    EXPECT_EQ(t.lettered + t.moved, "ON") << a;
    EXPECT_EQ(t.debit + t.credit + t.balance, 0) << a;
  }
  EXPECT_EQ(KyDec().DateDebExer(), "01/01/2025");
  EXPECT_EQ(KyDec().DateFinExer(), "31/12/2025");
  EXPECT_EQ(Lines(Tamp()).back(), std::string(253, '\0'));
  EXPECT_FALSE(fs::exists(dir_ + "/01Recons.txt"));

  // Until the integration the journal waits; once it has run, the closing is over.
  EXPECT_EQ(RepriseClotAn(D()).etat, ClotReprise::Attente);
  FinIntegrationClotAn();
  EXPECT_TRUE(fs::exists(CheminJournalClot()));
  const IntegResultat i = Integrate();
  ASSERT_EQ(i.etat, IntegResultat::Integre) << i.message;
  EXPECT_EQ(Balances(), balances);
  LedgerAgrees();
  FinIntegrationClotAn();
  EXPECT_FALSE(fs::exists(CheminJournalClot()));
  EXPECT_FALSE(fs::exists(fs::path(folder) / "01Cloture.Marque"));
  EXPECT_EQ(Snap(folder).size(), 16u);
  EXPECT_EQ(RepriseClotAn(D()).etat, ClotReprise::Aucune);

  // The carried movements keep their lettering: the supplier's invoice and its payment of
  // January, and the partial lettering of the second customer.
  EXPECT_EQ(Pc("40100001").balance, 0);
  std::vector<std::string> lettering;
  for (std::int32_t e : WithPrefix(CgIndex::Ecrcpt, "O" + Fit("40100001", 10))) {
    lettering.push_back(
        DateService().DateStockTexte(CgPlace::DATLETM.Of(Stored(CgFile::Ecrit, e))));
  }
  EXPECT_EQ(lettering, (std::vector<std::string>{"10/01/2025", "10/01/2025"}));
  const std::vector<std::int32_t> partial = WithPrefix(CgIndex::Ecrcpt, "O" + Fit("41100002", 10));
  ASSERT_EQ(partial.size(), 1u);
  EXPECT_EQ(DateService().DateStockTexte(CgPlace::DATLETPM.Of(Stored(CgFile::Ecrit, partial[0]))),
            "01/01/2025");
  EXPECT_EQ(Labels(partial[0]), "[LETTRAGE PARTIEL DU 10/12/24 AU 22/12/24]");
}

// The opening lines go into the new exercise's empty files: an account whose totals of the year
// that ends, added to its carried balance, would pass 13 integer digits is still carried whole.
TEST_F(RunTest, ABalanceNearTheBoundOfTheTotalsIsCarriedWhole) {
  const double a = 9000000000000.00;
  Put({"OD", "51200000", "15/06/2024", "D", a});
  Put({.journal = "OD",
       .account = "70600000",
       .date = "15/06/2024",
       .sense = "C",
       .amount = a,
       .next = true});
  const std::map<std::string, std::int64_t> balances = Balances();
  const ClotPreparation r = Close();
  ASSERT_EQ(r.etat, ClotPreparation::Prete) << r.message;
  FinIntegrationClotAn();
  const IntegResultat i = Integrate();
  ASSERT_EQ(i.etat, IntegResultat::Integre) << i.message;
  EXPECT_EQ(Balances(), balances);
  EXPECT_GT(Pc("51200000").debit, a - 1);
  LedgerAgrees();
  FinIntegrationClotAn();
}

TEST_F(RunTest, SecondClosingCarriesTheFirstOnesLinesWithoutNewOrigin) {
  ASSERT_EQ(Close().etat, ClotPreparation::Prete);
  ASSERT_EQ(Integrate().etat, IntegResultat::Integre);
  ASSERT_EQ(RepriseClotAn(D()).etat, ClotReprise::Terminee);
  const std::map<std::string, std::int64_t> balances = Balances();
  const ClotPreparation r = Close("31/12/2025");
  ASSERT_EQ(r.etat, ClotPreparation::Prete) << r.message;
  ASSERT_EQ(Integrate().etat, IntegResultat::Integre);
  EXPECT_EQ(Balances(), balances);
  LedgerAgrees();
  // The customer's open invoice of 2024, carried twice, keeps the origin of its first closing;
  // the line the first closing gave alone takes its own date; an entry of 2025 its origin.
  std::vector<std::string> labels;
  for (std::int32_t e : WithPrefix(CgIndex::Ecrcpt, "O" + Fit("41100001", 10))) {
    labels.push_back(Labels(e));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"[OD du 01/01/2025]", "[VT du 15/12/2024]",
                                              "[VT du 05/01/2025,FACTURE F4]"}));
}

TEST_F(RunTest, NothingChangesWhenTheClosingCannotBeMade) {
  // A journal without column 1, one whose column 1 is fixed on an account.
  Column("ZZ", " 2", false);
  NouvelleColonne(D(), "FX", " 1", false);
  const std::int32_t e = Find(CgIndex::Jac, Fit("FX", 6) + " 1");
  D().Lire(CgFile::Jac, e);
  B().COLIB = "N";
  B().NCJAC = Fit("51200000", 10);
  D().ModifieEnPlace(CgFile::Jac, e);
  EXPECT_EQ(VerifieJournalClot(D(), "ZZ"), JournalClot::ColonneInconnue);
  EXPECT_EQ(VerifieJournalClot(D(), "FX"), JournalClot::ColonneFixe);
  EXPECT_EQ(VerifieJournalClot(D(), "OD"), JournalClot::Bon);
  // An unbalanced ledger: its buffer would be refused by the integration.
  Put({"OD", "60100000", "30/12/2024", "D", 1});
  const Before b = Keep();
  const ClotPreparation r = Close();
  EXPECT_EQ(r.etat, ClotPreparation::Refusee);
  EXPECT_NE(r.message.find("Erreur(s) Bloquante(s)"), std::string::npos) << r.message;
  EXPECT_FALSE(r.verification.Acceptee());
  Unchanged(b);
  EXPECT_FALSE(fs::exists(CheminJournalClot()));
  EXPECT_EQ(Close("31/12/2024", "FX").message, "Colonne 1 du Journal Non Libre");
  EXPECT_EQ(Close("31/12/2024", "ZZ").message, "Colonne 1 Inconnue");
  EXPECT_EQ(Close("15/12/2024").etat, ClotPreparation::Refusee);
  Unchanged(b);
}

TEST_F(RunTest, PendingBufferIsNeverReplaced) {
  // Another program's buffer, not yet integrated.
  std::ofstream(Tamp(), std::ios::binary) << std::string(253, 'X') << "\r\n";
  const Before b = Keep();
  const ClotPreparation r = Close();
  EXPECT_EQ(r.etat, ClotPreparation::TampEnAttente);
  Unchanged(b);
}

TEST_F(RunTest, AbandonAfterThePreparationChangesNothing) {
  const Before b = Keep();
  ClotSuivi none;
  const ClotPreparation r = PrepareClotAn(D(), {"31/12/2024", "OD"}, none);
  ASSERT_EQ(r.etat, ClotPreparation::Prete);
  EXPECT_TRUE(fs::exists(CheminJournalClot()));
  // A second closing meanwhile is refused.
  EXPECT_EQ(PrepareClotAn(D(), {"31/12/2024", "OD"}, none).etat, ClotPreparation::EnCours);
  AbandonneClotAn();
  Unchanged(b);
  EXPECT_FALSE(fs::exists(CheminJournalClot()));
}

TEST_F(RunTest, NextStartUndoesAPreparationCutShort) {
  const Before b = Keep();
  ClotSuivi none;
  ASSERT_EQ(PrepareClotAn(D(), {"31/12/2024", "OD"}, none).etat, ClotPreparation::Prete);
  const ClotReprise r = RepriseClotAn(D());
  EXPECT_EQ(r.etat, ClotReprise::Annulee);
  EXPECT_NE(r.Message().find("interrompue avant tout changement"), std::string::npos);
  Unchanged(b);
  EXPECT_EQ(RepriseClotAn(D()).etat, ClotReprise::Aucune);
}

// A year of more open items than an entry can hold movements: its opening is written as
// several entries of the opening journal, each balanced through the counterpart account and
// numbered within the movement number's range, every open item carried alone, every account
// opening at its closing balance.
class LargeYearTest : public ClosingTest {
 protected:
  void SetUp() override {
    ClosingTest::SetUp();
    Chart();
    // The nature the movements carry: an unknown one would be told once a line.
    D().Blank(CgFile::DOCG);
    B().CODOCG = Fit("FAC", 6);
    B().NOMDOCG = Fit("Facture", 30);
    D().Cree(CgFile::DOCG);
  }
};

TEST_F(LargeYearTest, SeventyThousandOpenItemsCloseAndOpenAtTheirBalances) {
  constexpr std::int32_t kOpen = 70000, kParEntree = 1000;
  static_assert(kOpen > kMvtMax && kLignesEcritureOuverture + 2 <= kMvtMax);
  // The invoices of the customer, never paid, a thousand an entry against the sales; a payment
  // lettered before the end, which is not carried.
  std::mt19937 gen(20241231);
  std::uniform_int_distribution<int> cents(1, 999999), day(0, 334);
  std::multiset<std::int64_t> open;  // amounts in cents
  DateService ds;
  {
    UpdateNotices notices;
    std::int64_t entry = 0;
    for (std::int32_t i = 0; i < kOpen; ++i) {
      const std::string date = ds.DateNoTexte(ds.DateTexteNo("01/01/2024") + day(gen));
      const std::int64_t c = cents(gen);
      Put({.journal = "VT",
           .account = "41100001",
           .date = date,
           .sense = "D",
           .amount = static_cast<double>(c) / 100,
           .next = i % kParEntree != 0});
      open.insert(c);
      entry += c;
      if (i % kParEntree == kParEntree - 1 || i == kOpen - 1) {
        Put({.journal = "VT",
             .account = "70600000",
             .date = "15/12/2024",
             .sense = "C",
             .amount = static_cast<double>(entry) / 100,
             .next = true});
        entry = 0;
      }
    }
    Put({"BQ", "51200000", "20/12/2024", "D", 12.5});
    Put({"BQ", "41100002", "20/12/2024", "C", 12.5, "20/12/2024", "", "", "", "", "[]", " 1",
         true});
    Put({"VT", "41100002", "10/12/2024", "D", 12.5, "20/12/2024"});
    Put({"VT", "70600000", "10/12/2024", "C", 12.5, "", "", "", "", "", "[]", " 1", true});
  }
  const std::map<std::string, std::int64_t> balances = Balances();
  ClotSuivi none;
  const ClotPreparation r = ClotureAnnuelle(D(), {"31/12/2024", "OD"}, none);
  ASSERT_EQ(r.etat, ClotPreparation::Prete) << r.message;
  EXPECT_EQ(r.ouverture.ecritures, 2);
  EXPECT_EQ(r.ouverture.reports, 2);
  EXPECT_EQ(r.ouverture.lignes, kOpen + 2 + 2);  // the bank, the sales
  const IntegResultat i = Integrate();
  ASSERT_EQ(i.etat, IntegResultat::Integre) << i.message;
  FinIntegrationClotAn();

  // Every account opens at its closing balance; the counterpart, created, at zero.
  std::map<std::string, std::int64_t> now = Balances();
  ASSERT_EQ(now.count(kCompteReport), 1u);
  EXPECT_EQ(now[kCompteReport], 0);
  now.erase(kCompteReport);
  EXPECT_EQ(now, balances);
  EXPECT_EQ(Pc(kCompteReport).debit, Pc(kCompteReport).credit);

  // The entries of the opening journal: each balanced, its movements numbered from 1 without a
  // gap, within the movement number's range.
  std::map<std::string, std::pair<std::int64_t, std::vector<std::string>>> entries;
  for (std::int32_t e : WithPrefix(CgIndex::Ecrno, Fit("OD", 6))) {
    const std::string m = Stored(CgFile::Ecrit, e);
    std::string order, mvt;
    DecodeOrdMvt(CgPlace::ORDM.Of(m), CgPlace::NOMVTM.Of(m), order, mvt);
    auto& [balance, numbers] = entries[order];
    const std::int64_t c = std::llround(KyNbCh::CVD(CgPlace::MTM.Of(m)) * 100);
    balance += m[CgPlace::SENSM.at()] == 'D' ? c : -c;
    numbers.push_back(mvt);
  }
  ASSERT_EQ(entries.size(), 2u);
  std::size_t movements = 0;
  for (const auto& [order, entry] : entries) {
    SCOPED_TRACE(order);
    EXPECT_EQ(entry.first, 0);
    ASSERT_LE(entry.second.size(), static_cast<std::size_t>(kMvtMax));
    std::vector<std::string> expected;
    for (std::size_t n = 1; n <= entry.second.size(); ++n) expected.push_back(std::to_string(n));
    EXPECT_EQ(entry.second, expected);
    movements += entry.second.size();
  }
  EXPECT_EQ(movements, static_cast<std::size_t>(kOpen + 4));

  // Each open item carried alone, with its amount, unlettered.
  std::multiset<std::int64_t> carried;
  for (std::int32_t e : WithPrefix(CgIndex::Ecrcpt, "O" + Fit("41100001", 10))) {
    const std::string m = Stored(CgFile::Ecrit, e);
    EXPECT_EQ(ds.DateStockTexte(CgPlace::DATLETM.Of(m)), "");
    carried.insert(std::llround(KyNbCh::CVD(CgPlace::MTM.Of(m)) * 100));
  }
  EXPECT_TRUE(carried == open);
  EXPECT_TRUE(WithPrefix(CgIndex::Ecrcpt, "O" + Fit("41100002", 10)).empty());
  LedgerAgrees();
}

}  // namespace
}  // namespace ky::testing
