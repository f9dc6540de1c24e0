// The tax-audit entries files of a year and of the next exercise after its closing: every entry
// as the administration's checker asks, the opening entry too; the next exercise's file
// imported into an empty company gives its trial balance, account by account.
#include "ledger/interface/imports/imports.h"
#include "ledger/yearend/closing/closing_fixture.h"
#include "ledger/yearend/fec/fec.h"
#include "ledger/yearend/fec/fec_controle.h"

namespace ky::testing {
namespace {

using Balance = std::map<std::string, std::pair<std::int64_t, std::int64_t>>;

class ClosingFecTest : public ClosingTest {
 protected:
  void SetUp() override {
    ClosingTest::SetUp();
    Chart();
    Month();
  }
  std::string Fec(const std::string& DATD, const std::string& DATF) {
    FecSuivi none;
    const FecResultat r = EcritFec(D(), DATD, DATF, none);
    EXPECT_TRUE(r.desequilibrees.empty());
    return ReadAll(r.fichier);
  }
  // The debit and credit kept on each ordinary account that moved, in cents.
  Balance Kept() {
    Balance r;
    KyBa ba;
    std::string k;
    std::int32_t e = 0;
    std::int16_t st = 0;
    ba.Prem(D().NBa(CgIndex::Pc), k, e, st);
    while (st != 51) {
      const std::string p = Stored(CgFile::Pc, e);
      const std::int64_t debit = std::llround(KyNbCh::CVD(CgPlace::TOTDPC.Of(p)) * 100);
      const std::int64_t credit = std::llround(KyNbCh::CVD(CgPlace::TOTCPC.Of(p)) * 100);
      if (CgPlace::CPTIT.Of(p) == "N" && (debit != 0 || credit != 0)) {
        r[Trim(CgPlace::NCPC.Of(p))] = {debit, credit};
      }
      ba.Suiv(D().NBa(CgIndex::Pc), k, e, st);
    }
    return r;
  }
};

// The debit and credit of each account in a file's lines, in cents.
Balance OfTheFile(const std::vector<std::vector<std::string>>& lignes) {
  Balance r;
  for (const auto& c : lignes) {
    if (c[0] == "JournalCode") continue;
    r[c[4]].first += CentimesFec(c[11]);
    r[c[4]].second += CentimesFec(c[12]);
  }
  return r;
}

TEST_F(ClosingFecTest, BothExercisesPassTheCheckerAndTheNextOneImportsToItsTrialBalance) {
  // The year: four journals, a centralised column, lettering, pieces on some lines only.
  const auto annee = CellulesFec(Fec("01/01/2024", "31/12/2024"));
  EXPECT_EQ(FautesDuControle(annee), "");

  ClotSuivi none;
  const ClotPreparation c = ClotureAnnuelle(D(), {"31/12/2024", "OD"}, none);
  ASSERT_EQ(c.etat, ClotPreparation::Prete) << c.message;
  FinIntegrationClotAn();
  ASSERT_EQ(Integrate().etat, IntegResultat::Integre);
  FinIntegrationClotAn();

  // The next exercise: the opening entry, whose lines carry the pieces of the movements they
  // carry (F2, F3 ...), then January's entries.
  const std::string texte = Fec("01/01/2025", "31/12/2025");
  const auto suivant = CellulesFec(texte);
  EXPECT_EQ(FautesDuControle(suivant), "");
  ASSERT_GT(suivant.size(), 2u);
  const std::vector<std::string>& ouverture = suivant[1];
  EXPECT_EQ(ouverture[0], "OD");
  EXPECT_EQ(ouverture[3], "20250101");
  std::size_t lignesOuverture = 0;
  for (const auto& l : suivant) lignesOuverture += l[2] == ouverture[2] ? 1 : 0;
  EXPECT_GT(lignesOuverture, 2u);
  EXPECT_EQ(ouverture[8], ouverture[2]) << "pieces that differ: the entry's number";
  std::set<std::string> lettrees;
  for (const auto& l : suivant) {
    if (l[0] != "JournalCode" && !l[13].empty()) lettrees.insert(l[4]);
  }
  EXPECT_EQ(lettrees.count("40100001"), 1u);
  const Balance avant = Kept();
  EXPECT_EQ(OfTheFile(suivant), avant);

  // Imported into an empty company of that exercise.
  rf_.FermeTout();
  fs::remove_all(Company());
  fs::create_directories(Company());
  D().DeclareFichiersCg();
  Journal(kJournalFec);
  Column(kJournalFec, " D", false);
  const std::string p = Company() + "/Import.txt";
  std::ofstream(p, std::ios::binary) << texte;
  IntegSuivi rien;
  UpdateNotices notices;
  const ImportResultat r = ImporteFec(D(), p, rien);
  ASSERT_EQ(r.etat, ImportResultat::Integre) << r.message << " " << r.integration.detail;
  EXPECT_EQ(r.integration.mouvements, static_cast<std::int32_t>(suivant.size() - 1));
  EXPECT_EQ(Kept(), avant);
  LedgerAgrees();
}

}  // namespace
}  // namespace ky::testing
