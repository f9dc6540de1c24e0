// The fee call of one account: the worked examples of VAT brought back from amounts including
// it, the VAT pairs per code in order of first appearance, the label lines, the senses of a
// credit note, analytic codes of the revenue line, and tariffs left out with their anomaly.
#include "ledger/letters/fees/cotisations.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "ledger/posting/engine/posting_fixture.h"

namespace ky::testing {
namespace {

// Checks the accounting lines CalCotCompte makes for one customer from a list of tariffs. Each
// test creates its VAT codes and tariffs through the shared record buffers, then Appel loads the
// customer, runs the calculation and turns every line into text. The result also stays in appel,
// where tests read the anomalies and the fields the text leaves out. A tariff gives a customer
// line and a revenue line without VAT; the VAT pairs come after all the tariffs, one pair per
// code.
class FeeCall : public PostingTest {
 protected:
  // The customer's name is put in the buffer and the record rewritten in place; the expected
  // labels all begin with this name.
  void SetUp() override {
    PostingTest::SetUp();
    NouveauCompte(D(), "411DUP", false, true);
    B().NOMPC = Fit("DUPONT SA", 40);
    D().ModifieEnPlace(CgFile::Pc, Find(CgIndex::Pc, Fit("411DUP", 10)));
  }
  // The buffer is blanked first, so that no field of the record handled before gets into the new
  // one. The rate is text, as in "5.5".
  void Tva(const std::string& code, const std::string& taux, const std::string& compte) {
    D().Blank(CgFile::Tva);
    B().CODTVA = code;
    B().NOMTVA = "TVA " + taux;
    B().TAUXTVA = taux;
    B().CPTVA = compte;
    D().Cree(CgFile::Tva);
  }
  // The amount mt includes VAT, and a negative one makes a credit note. An empty tva means a
  // tariff without VAT, and two blanks in caitar mean no analytic code. Revenue goes to 706000 in
  // every test.
  void Tarif(const std::string& code, const std::string& nom, const std::string& mt,
             const std::string& tva, const std::string& nom2 = "",
             const std::string& caitar = "  ") {
    D().Blank(CgFile::Tarif);
    B().CODTAR = code;
    B().NOMTAR1 = nom;
    B().NOMTAR2 = nom2;
    B().MTAR = mt;
    B().CPTAR = "706000";
    B().CAITAR = caitar;
    B().CODTVATAR = tva;
    D().Cree(CgFile::Tarif);
  }
  // The record number comes back through e, for callers to hand to Lire or ModifieEnPlace.
  std::int32_t Find(CgIndex i, const std::string& key) {
    std::int32_t e = 0;
    std::int16_t st = 0;
    KyBa().Lect(D().NBa(i), key, e, st);
    return e;
  }
  // The lines of the call of 411DUP for `liste`, one text each:
  // "<col> <account> <sense> <amount> <labels>[ <analytic>]".
  std::vector<std::string> Appel(const std::string& liste) {
    // CalCotCompte is given no account, so the customer's record has to be in the buffers before
    // the call.
    D().Lire(CgFile::Pc, Find(CgIndex::Pc, Fit("411DUP", 10)));
    // Replaced at each call: what a test reads in appel belongs to its latest Appel.
    appel = CalCotCompte(D(), liste);
    std::vector<std::string> out;
    for (const LigneCot& l : appel.lignes) {
      std::ostringstream s;
      std::string m;
      KyNbCh::ChaiNum(l.M, 2, m);
      s << l.C << " " << KyNbCh::FRD(std::string_view(l.N)) << " " << l.S << " " << m << " "
        << l.LL;
      // A blank analytic code adds nothing, so the text of such a line ends with its labels.
      if (!KyNbCh::FRD(std::string_view(l.A)).empty())
        s << " " << KyNbCh::FRD(std::string_view(l.A));
      out.push_back(s.str());
    }
    return out;
  }
  AppelCompte appel;
};

TEST_F(FeeCall, OneTariffVatIncluded) {
  Tva("N", "20", "445710");
  Tarif("COT", "Cotisation annuelle", "120", "N");
  // 120 / 1.20 gives a base of 100.00 and leaves 20.00 of VAT. The customer is debited twice, 100
  // + 20, which brings back the 120 of the tariff and balances the two credits.
  EXPECT_EQ(Appel("[COT]"), (std::vector<std::string>{
                                " 1 411DUP D 100.00 [DUPONT SA Cotisation annuelle TVA 20%]",
                                " 3 706000 C 100.00 [DUPONT SA Cotisation annuelle TVA 20%]",
                                " 2 445710 C 20.00 [DUPONT SA Base TVA 100.00 Taux 20%]",
                                " 1 411DUP D 20.00 [DUPONT SA Base TVA 100.00 Taux 20%]",
                            }));
  EXPECT_EQ(appel.lignes[2].NC, "TVA 20");  // the VAT line on the code's account and label
  EXPECT_EQ(appel.lignes[1].NC, Fit("Cotisation annuelle", 40));
  EXPECT_TRUE(appel.anomalies.empty());
}

TEST_F(FeeCall, VatOnTheSumOfTheBasesOfACode) {
  Tva("N", "20", "445710");
  Tarif("A", "Cotisation", "10", "N");
  Tarif("B", "Abonnement", "10", "N");
  const std::vector<std::string> l = Appel("[A,B]");
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[0], " 1 411DUP D 8.33 [DUPONT SA Cotisation TVA 20%]");
  EXPECT_EQ(l[2], " 1 411DUP D 8.33 [DUPONT SA Abonnement TVA 20%]");
  // Each 10 / 1.20 is rounded to 8.33, and VAT is taken once on their sum: 16.66 x 20% = 3.33.
  // Taken tariff by tariff it would be 1.67 twice, or 3.34.
  EXPECT_EQ(l[4], " 2 445710 C 3.33 [DUPONT SA Base TVA 16.66 Taux 20%]");
  double client = 0;
  for (const LigneCot& c : appel.lignes) {
    if (c.C == " 1") client += c.M;
  }
  // 8.33 + 8.33 + 3.33 is 19.99, a cent under the two tariffs of 10. The sum goes through FA at
  // two decimals before the exact comparison.
  EXPECT_EQ(KyNbCh::FA(client, 2), 19.99);
}

TEST_F(FeeCall, TwoVatCodesInTheOrderTheyAppearAndATariffWithoutVat) {
  // R is created before N, but the list starts with a tariff at N: the VAT pairs must follow the
  // list and not the file. For R, 105.5 / 1.055 gives 100.00 and 5.50 of VAT.
  Tva("R", "5.5", "445711");
  Tva("N", "20", "445710");
  Tarif("A", "Cotisation", "120", "N");
  Tarif("L", "Livre", "105.5", "R");
  Tarif("H", "Honoraires", "50", "");
  const std::vector<std::string> l = Appel("[A,L,H]");
  EXPECT_EQ(l, (std::vector<std::string>{
                   " 1 411DUP D 100.00 [DUPONT SA Cotisation TVA 20%]",
                   " 3 706000 C 100.00 [DUPONT SA Cotisation TVA 20%]",
                   " 1 411DUP D 100.00 [DUPONT SA Livre TVA 5.5%]",
                   " 3 706000 C 100.00 [DUPONT SA Livre TVA 5.5%]",
                   " 1 411DUP D 50.00 [DUPONT SA Honoraires]",
                   " 3 706000 C 50.00 [DUPONT SA Honoraires]",
                   " 2 445710 C 20.00 [DUPONT SA Base TVA 100.00 Taux 20%]",
                   " 1 411DUP D 20.00 [DUPONT SA Base TVA 100.00 Taux 20%]",
                   " 2 445711 C 5.50 [DUPONT SA Base TVA 100.00 Taux 5.5%]",
                   " 1 411DUP D 5.50 [DUPONT SA Base TVA 100.00 Taux 5.5%]",
               }));
}

TEST_F(FeeCall, ACreditNoteCreditsTheCustomer) {
  Tva("N", "20", "445710");
  Tarif("AV", "Avoir", "-60", "N");
  // -60 / 1.20 gives -50.00. Lines carry the amount without its sign and swap D and C instead; the
  // base in the VAT label keeps its sign.
  EXPECT_EQ(Appel("[AV]"), (std::vector<std::string>{
                               " 1 411DUP C 50.00 [DUPONT SA Avoir TVA 20%]",
                               " 3 706000 D 50.00 [DUPONT SA Avoir TVA 20%]",
                               " 2 445710 D 10.00 [DUPONT SA Base TVA -50.00 Taux 20%]",
                               " 1 411DUP C 10.00 [DUPONT SA Base TVA -50.00 Taux 20%]",
                           }));
}

TEST_F(FeeCall, UnknownTariffsAndVatCodesAreLeftOutWithTheirAnomaly) {
  Tva("N", "20", "445710");
  Tarif("A", "Cotisation", "120", "N");
  Tarif("X", "Sans code", "50", "ZZ");
  // INCONNU has no tariff record, and X names a VAT code that was never created. X is dropped
  // whole, its 50 of revenue included, and the calculation goes on to A.
  const std::vector<std::string> l = Appel("[INCONNU,X,A]");
  // The tariff whose VAT code is missing never takes the rate or account of another code.
  EXPECT_EQ(l, (std::vector<std::string>{
                   " 1 411DUP D 100.00 [DUPONT SA Cotisation TVA 20%]",
                   " 3 706000 C 100.00 [DUPONT SA Cotisation TVA 20%]",
                   " 2 445710 C 20.00 [DUPONT SA Base TVA 100.00 Taux 20%]",
                   " 1 411DUP D 20.00 [DUPONT SA Base TVA 100.00 Taux 20%]",
               }));
  EXPECT_EQ(appel.anomalies, (std::vector<std::string>{"INCONNU Inconnu dans TARIF.DAT",
                                                       "ZZ Inconnu dans TVA.DAT"}));
  // The anomalies go to the anomaly file as well as into the result, there with the name CALCOT.
  std::ifstream in(SystemFileService().CheminAnomalies(), std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("INCONNU Inconnu dans TARIF.DAT"), std::string::npos) << log;
  EXPECT_NE(log.find("CALCOT"), std::string::npos) << log;
  EXPECT_TRUE(Appel("[]").empty());
  Tarif("Z0", "Rien", "0", "N");
  EXPECT_TRUE(Appel("[Z0]").empty());  // a zero tariff writes nothing
  // The two anomalies of the first call must not carry over into a later one.
  EXPECT_EQ(appel.anomalies.size(), 0u);
}

TEST_F(FeeCall, RevenueLineCarriesTheTariffsInternalAnalyticCode) {
  // The first internal code is the bytes 0 and 1: blank only when it is two blanks.
  D().Blank(CgFile::Anal);
  B().CACG = Fit("ATELIER", 30);
  B().NACG = Fit("Atelier", 40);
  // The length is given because the code starts with a zero byte, where a plain C string would
  // end. The same two bytes in tariff A are what link it to this record.
  B().CAICG = std::string("\x00\x01", 2);
  B().CAREG = "N";
  B().CAM = "O";
  D().Cree(CgFile::Anal);
  Tarif("A", "Cotisation", "80", "", "", std::string("\x00\x01", 2));
  // Takes the default of two blanks, so its revenue line has no analytic code. Neither tariff has
  // VAT, hence two pairs and four lines.
  Tarif("B", "Sans analytique", "20", "");
  const std::vector<std::string> l = Appel("[A,B]");
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[1], " 3 706000 C 80.00 [DUPONT SA Cotisation] ATELIER");
  EXPECT_EQ(appel.lignes[1].NA, Fit("Atelier", 40));
  EXPECT_EQ(l[0], " 1 411DUP D 80.00 [DUPONT SA Cotisation]");  // none on the customer
  EXPECT_EQ(l[3], " 3 706000 C 20.00 [DUPONT SA Sans analytique]");
}

// Elements are joined by a blank as long as the line, counting a blank after each element, stays
// within 40: 30 + 1 + 8 + 1 fits, while 9 characters would make 41 and start a new line. An
// element of 40 characters still gets a line to itself, uncut.
TEST(FeeCallLabels, PackedIntoLinesOfFortyCharacters) {
  const std::string quarante(40, 'N'), trente(30, 'T');
  struct Case {
    std::vector<std::string> elements;
    std::string lignes;
  };
  const std::vector<Case> cases = {
      {{}, "[]"},
      {{"DUPONT SA", "Cotisation"}, "[DUPONT SA Cotisation]"},
      {{quarante, quarante}, "[" + quarante + "," + quarante + "]"},
      {{trente, "12345678"}, "[" + trente + " 12345678]"},  // 39 and a blank: 40
      {{trente, "123456789"}, "[" + trente + ",123456789]"},
  };
  for (const Case& c : cases) EXPECT_EQ(PaqueteLibellesCot(c.elements), c.lignes);
}

}  // namespace
}  // namespace ky::testing
