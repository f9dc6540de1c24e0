// The rubrics computed from a parameter file and the ledger: how each account counts (its sense,
// the rubric's sense, the filter, the prior-year balance), the records of Rubil byte for byte,
// the derived rubrics, and Rubil written whole or marked incomplete when cut off.
#include <algorithm>

#include "bilan_fixture.h"
#include "support/kill_points.h"
#include "support/stopped_at_write.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

class BilanCalcul : public BilanTest {
 protected:
  // Titles 4, 41; customers, a supplier, a bank, a purchase, two sales and the result account.
  void SetUp() override {
    BilanTest::SetUp();
    for (const char* t : {"4", "41"}) Compte(t, true);
    for (const char* c :
         {"401000", "411000", "411001", "512000", "601000", "701000", "706000", "120000"})
      Compte(c);
    Poste("411000", "15/03/2024", "D", 250);
    Poste("701000", "15/03/2024", "C", 250);
    Poste("601000", "20/04/2024", "D", 100);
    Poste("401000", "20/04/2024", "C", 100);
    Poste("512000", "05/06/2024", "D", 30);
    Poste("411001", "05/06/2024", "C", 30);
    Poste("706000", "15/09/2024", "C", 40);  // after the period computed below
    Poste("411000", "15/09/2024", "D", 40);
    An1("512000", "C", 40);
    An1("120000", "C", 500);  // never moved: counts by its prior-year balance alone
    An1("41", "D", 999);      // a title never counts
  }
};

TEST_F(BilanCalcul, EachAccountCountsByItsBalanceTheRubricsSenseAndTheFilter) {
  Parametres({
      LigneParam("CL", "Clients au credit", 'C', "411", "411"),
      LigneParam("CF", "Clients crediteurs", 'C', "41", "41", 'C'),
      LigneParam("CD", "Banque", 'D', "512", "512", ' ', '*'),
      SuiteParam("513", "519", ' ', '*', "JAMAIS"),
      LigneParam("CE", "Rien", 'D', "59", "59"),
      LigneParam("FU", "Achats deux fois", 'D', "601", "601"),
      SuiteParam("6", "6"),
      LigneParam("FI", "Ventes", 'C', "70", "70"),
      LigneParam("XD", "Sens minuscule", 'd', "401", "401"),
      LigneParam("XL", "Filtre minuscule", 'C', "401", "401", 'l'),
      LigneParam("DI", "Resultat", 'C', "12", "12"),
      ".",
      LigneParam("ZZ", "Apres la fin", 'D', "", ""),
  });
  const std::vector<LigneCalculRub> lignes = Calcule("01/01/2024", "30/06/2024");

  const std::string total(1, kSousCleTotalRub);
  // A debit balance in a credit rubric counts against it; the title 41 never counts.
  EXPECT_EQ(Rubriques("CL"),
            (std::vector<std::string>{"CL|411000|Compte 411000|-250.00|0.00",
                                      "CL|411001|Compte 411001|30.00|0.00",
                                      "CL|" + total + "|Clients au credit|-220.00|0.00"}));
  // The filter keeps credit balances only.
  EXPECT_EQ(Rubriques("CF"),
            (std::vector<std::string>{"CF|411001|Compte 411001|30.00|0.00",
                                      "CF|" + total + "|Clients crediteurs|30.00|0.00"}));
  // One total for a range; none for a range where nothing counted.
  EXPECT_EQ(Rubriques("CD"),
            (std::vector<std::string>{"CD|*|TOTAL DES COMPTES DE 512 A 512|30.00|-40.00",
                                      "CD|" + total + "|Banque|30.00|-40.00"}));
  // Nothing counted: a total at zero all the same.
  EXPECT_EQ(Rubriques("CE"), (std::vector<std::string>{"CE|" + total + "|Rien|0.00|0.00"}));
  // An account in two ranges of a rubric counts twice.
  EXPECT_EQ(Rubriques("FU"),
            (std::vector<std::string>{"FU|601000|Compte 601000|100.00|0.00",
                                      "FU|601000|Compte 601000|100.00|0.00",
                                      "FU|" + total + "|Achats deux fois|200.00|0.00"}));
  // Sales of September are after the period: 706000 does not count.
  EXPECT_EQ(Rubriques("FI"), (std::vector<std::string>{"FI|701000|Compte 701000|250.00|0.00",
                                                       "FI|" + total + "|Ventes|250.00|0.00"}));
  // "d" is not a sense: every balance counts against the rubric; "l" keeps nothing.
  EXPECT_EQ(Rubriques("XD"),
            (std::vector<std::string>{"XD|401000|Compte 401000|-100.00|0.00",
                                      "XD|" + total + "|Sens minuscule|-100.00|0.00"}));
  EXPECT_EQ(Rubriques("XL"),
            (std::vector<std::string>{"XL|" + total + "|Filtre minuscule|0.00|0.00"}));
  EXPECT_TRUE(Rubriques("ZZ").empty());
  // DI is also derived (products HL minus charges HM): one total, the posted result and the
  // result of the period, the latter as a line of its own for the detail.
  EXPECT_EQ(Rubriques("HL"),
            (std::vector<std::string>{"HL|" + total + "|TOTAL DES PRODUITS|250.00|0.00"}));
  EXPECT_EQ(Rubriques("HM"),
            (std::vector<std::string>{"HM|" + total + "|TOTAL DES CHARGES|200.00|0.00"}));
  EXPECT_EQ(Rubriques("DI"), (std::vector<std::string>{"DI|*|RESULTAT DE L'EXERCICE|50.00|0.00",
                                                       "DI|120000|Compte 120000|0.00|500.00",
                                                       "DI|" + total + "|Resultat|50.00|500.00"}));

  // The listing: the accounts, range totals and rubric totals, in file order; a rubric where
  // nothing counted is not listed.
  std::vector<std::string> liste;
  for (const LigneCalculRub& l : lignes) {
    std::string m, m1;
    KyNbCh::ChaiNum(l.M, 2, m);
    KyNbCh::ChaiNum(l.MAN1, 2, m1);
    liste.push_back(std::string(KyNbCh::FRD(l.N)) + "|" + l.INT + "|" + m + "|" + m1);
  }
  EXPECT_EQ(liste,
            (std::vector<std::string>{
                "411000|Compte 411000|-250.00|0.00", "411001|Compte 411001|30.00|0.00",
                "CL|Clients au credit|-220.00|0.00", "411001|Compte 411001|30.00|0.00",
                "CF|Clients crediteurs|30.00|0.00", "|TOTAL DES COMPTES DE 512 A 512|30.00|-40.00",
                "CD|Banque|30.00|-40.00", "601000|Compte 601000|100.00|0.00",
                "601000|Compte 601000|100.00|0.00", "FU|Achats deux fois|200.00|0.00",
                "701000|Compte 701000|250.00|0.00", "FI|Ventes|250.00|0.00",
                "401000|Compte 401000|-100.00|0.00", "XD|Sens minuscule|-100.00|0.00",
                "120000|Compte 120000|0.00|500.00", "DI|Resultat|0.00|500.00"}));
}

TEST_F(BilanCalcul, RecordsAreWrittenByteForByte) {
  Parametres({LigneParam("BX",
                         "Cr\x82"
                         "ances clients",
                         'D', "411000", "411000"),
              "."});
  Calcule();
  std::int32_t e = 0;
  std::int16_t st = 0;
  KyBa().Lect(D().NBa(CgIndex::Rubil), "BX        411000    ", e, st);
  ASSERT_EQ(st, 0);
  std::string r;
  RecordFileService().LireFichier(D().NF(CgFile::Rubil), e, r);
  EXPECT_EQ(r, Fit("BX", 10) + Fit("411000", 10) + Fit("Compte 411000", 60) + Fit("290.00", 15) +
                   Fit("0.00", 15) + std::string(146, ' '));
  KyBa().Lect(D().NBa(CgIndex::Rubil), CleTotalRub("BX"), e, st);
  ASSERT_EQ(st, 0);
  RecordFileService().LireFichier(D().NF(CgFile::Rubil), e, r);
  // The label converted from DOS; the total's sub-key is the byte E4.
  EXPECT_EQ(r.substr(0, 110), Fit("BX", 10) + "\xE4" + std::string(9, ' ') +
                                  Fit("Cr\xE9"
                                      "ances clients",
                                      60) +
                                  Fit("290.00", 15) + Fit("0.00", 15));
  double mt = 0, an1 = 0;
  EXPECT_TRUE(LectRub(D(), "BX", mt, an1));
  EXPECT_EQ(mt, 290);
}

TEST_F(BilanCalcul, AFileThatEndsAtOnceGivesTheDerivedRubricsAlone) {
  Parametres({"."});
  Calcule();
  const std::vector<std::string> r = Rubriques();
  ASSERT_EQ(r.size(), 14u);  // thirteen derived rubrics and the mark of a whole computation
  EXPECT_EQ(r[0].substr(0, 3), "DI|");
  EXPECT_EQ(Rubriques("FL"),
            (std::vector<std::string>{"FL|\xE4|CHIFFRE D'AFFAIRES NET|0.00|0.00"}));
  const std::string log = Anomalies();
  for (const char* code : {"FC", "FF", "FI"}) {
    EXPECT_GE(Occurrences(log, Fit(code, 10) + " Inconnu "), 1) << code;
  }
  // The prior-year column follows the rubrics read: nothing here.
  double mt = 1, an1 = 1;
  EXPECT_FALSE(LectRub(D(), "AA", mt, an1));
  EXPECT_EQ(mt, 0);
  EXPECT_EQ(an1, 0);
  EXPECT_EQ(Occurrences(Anomalies(), "AA         Inconnu "), 1);
}

TEST_F(BilanCalcul, AComputationIsWholeOnceItsMarkIsWritten) {
  EXPECT_FALSE(RubilComplet(D()));
  Parametres({LigneParam("BX", "Clients", 'D', "411", "411"), "."});
  Calcule();
  std::string periode;
  EXPECT_TRUE(RubilComplet(D(), &periode));
  EXPECT_EQ(periode, "CALCUL DU 01/01/2024 AU 31/12/2024");
  // A second computation replaces the first entirely.
  Parametres({LigneParam("BY", "Autres", 'D', "401", "401"), "."});
  Calcule();
  EXPECT_TRUE(Rubriques("BX").empty());
  EXPECT_EQ(Rubriques("BY").size(), 2u);
}

// Rubil written and stopped before its writes (each one in turn; of a long run, the shared
// sampler's points): the data file holds the mark of a whole computation only with every record
// of it; otherwise the editions find no mark.
TEST_F(BilanCalcul, WritingStoppedAtEveryStepNeverLooksWhole) {
  Parametres({LigneParam("BX", "Clients", 'D', "411", "411"),
              LigneParam("DX", "Fournisseurs", 'C', "401", "401"), "."});
  Calcule();  // a first computation, whole
  struct Rien : SuiviCalculRub {
  } suivi;
  std::vector<EnrRubil> enr;
  Parametres({LigneParam("BX", "Clients", 'D', "411", "411"), SuiteParam("512", "512"),
              LigneParam("FI", "Ventes", 'C', "70", "70"), "."});
  ASSERT_TRUE(CalculeRubriques(D(), Lus(), "01/01/2024", "31/12/2024", suivi, enr));
  RubriquesDerivees(enr);
  // The company with its first computation, put back before each run.
  RecordFileService().FermeTout();
  const fs::path societe = Dir() / "01", copie = Dir() / "copie";
  fs::copy(societe, copie);
  RecordFileService::SetWriteBackLimit(1);  // every write goes to the disk on its own
  auto marque = [] {
    return Fit("\x7F"
               "CALCUL",
               10) +
           "\xE4";
  };
  const auto calcul = [&] {
    D().DeclareFichiersCg();
    EcritRubil(D(), enr, "01/01/2024", "31/12/2024");
  };
  const auto restaure = [&] {
    RecordFileService().FermeTout();
    fs::remove(Dir() / "01Recons.txt");
    fs::remove_all(societe);
    fs::copy(copie, societe);
  };
  // The writes of a whole run: stopped at every one of a short run, at the shared sampler's
  // points of a longer one (its last writes among them), then at one more, where it ends.
  const int ecritures = WritesOfAWholeRun(calcul);
  restaure();
  std::vector<int> arrets = KillPointsFrom1(ecritures, 1);
  arrets.push_back(ecritures + 1);
  std::vector<std::string> entier;
  std::vector<std::pair<int, std::vector<std::string>>> marquees;  // cut, yet marked whole
  for (const int k : arrets) {
    const bool fini = RunStoppedAtWrite(k, calcul);
    RecordFileService().FermeTout();
    const std::vector<std::string> v = Vivants("Rubil", 256, 110);
    const bool marquee = std::any_of(
        v.begin(), v.end(), [&](const std::string& r) { return r.compare(0, 11, marque()) == 0; });
    if (fini) {
      ASSERT_TRUE(marquee);
      entier = v;
      break;
    }
    EXPECT_TRUE(fs::exists(Dir() / "01Recons.txt")) << k;  // the rebuild mark stays
    if (marquee) marquees.emplace_back(k, v);
    restaure();
  }
  // Marked only once every record of the new computation is on the disk.
  for (const auto& [cut, v] : marquees) EXPECT_EQ(v, entier) << "stopped at write " << cut;
  EXPECT_GE(ecritures, 10);
  EXPECT_EQ(entier.size(), enr.size() + 1);
  RecordFileService::SetWriteBackLimit(RecordFileService::kDefaultWriteBackLimit);
}

}  // namespace
}  // namespace ky::testing
