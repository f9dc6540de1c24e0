// Amounts by sense, bounds of account numbers, euro conversion and the label lines of a
// movement.
#include "ledger/core/util/cg_amounts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ledger/core/CgData.h"
#include "ledger/core/cg_fixture.h"
#include "platform/base/cp1252.h"
#include "platform/chains/ChainService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

// Amounts are compared in whole cents: the table gives what the ledger stores.
long long Cents(double x) { return std::llround(x * 100); }

// The calls run while the table is initialised, so a failure shows the case's text, not its
// arguments. Halves go towards plus infinity on both senses: 10 less a credit of 0.125 is 9.875,
// kept as 9.88, while the negated 0.125 becomes -0.12 and not -0.13.
TEST(CgAmounts, SignedSumsAndAmountsRoundHalvesUpwardsAtTheCent) {
  struct Case {
    double got;
    double want;
    const char* what;
  };
  const Case cases[] = {
      {SommeSens(100, "D", 0.125), 100.13, "debit, half up"},
      {SommeSens(0, "X", 5), -5, "any other sense counts as credit"},
      {SommeSens(10, "C", 0.125), 9.88, "credit, half up"},
      {SommeSens(-0.005, "D", 0), 0.0, "a negative half goes up to zero"},
      {MtSigne(12.5, "C"), -12.5, "credit negated"},
      {MtSigne(0.125, "C"), -0.12, "negated half goes towards plus infinity"},
      {EuroEnFranc(-10), -65.60, "sign kept"},
      {EuroEnFranc(10), 65.60, "6.55957 francs to the euro"},
      {EuroEnFranc(0.01), 0.07, "one cent"},
  };
  // Cents uses llround, which sends halves away from zero. An amount left unrounded at -0.125
  // would therefore give -13 here against the expected -12, so the negative cases do detect a
  // missing or symmetrical rounding. The positive halves alone would not.
  for (const Case& c : cases) EXPECT_EQ(Cents(c.got), Cents(c.want)) << c.what;
  // A debit keeps the amount as given, unrounded.
  EXPECT_EQ(MtSigne(12.345, "D"), 12.345);
}

// PackeAjout takes the total in packed form and the movement as a plain double, and gives back a
// packed total. Comparing the packed forms leaves no tolerance for a binary residue that a
// comparison in cents would hide.
TEST(CgAmounts, PackedTotalMovedByAnAmountIsRoundedToTheCent) {
  struct Case {
    double total, v, attendu;
  };
  // 0.10 + 0.20 is 0.30000000000000004 in binary: the total kept is 0.30 to the byte.
  const Case cases[] = {{0.10, 0.20, 0.30},
                        {0.30, -0.10, 0.20},
                        {1234.56, -1234.56, 0},
                        {0, -12.5, -12.5},
                        {9999999999999.98, 0.01, 9999999999999.99}};
  for (const Case& c : cases) {
    EXPECT_EQ(PackeAjout(Packe(c.total), c.v), Packe(c.attendu)) << c.total << " + " << c.v;
  }
}

// The width counts the sign and the point as well as the digits. 9999999999999.99 has 13 digits, a
// point and 2 decimals, so it needs 16 columns and is refused at 15.
TEST(CgAmounts, AmountFitsItsColumnUpToItsLastCharacter) {
  EXPECT_TRUE(MontantTient(-1234.5, 8));  // "-1234.50"
  EXPECT_FALSE(MontantTient(-1234.5, 7));
  EXPECT_TRUE(MontantTient(9999999999999.99, 16));
  EXPECT_FALSE(MontantTient(9999999999999.99, 15));
  EXPECT_FALSE(MontantTient(1e17, 40));  // beyond any bound: not in plain digits
}

// The sense follows the sign of the unrounded amount: 0.001 is a debit although it is less than a
// cent. The second argument matters at zero, where it chooses between "Z" and an empty string.
TEST(CgAmounts, SenseOfAnAmountItsInverseAndItsLabel) {
  EXPECT_EQ(SensMt(0.001), "D");
  EXPECT_EQ(SensMt(-0.001), "C");
  EXPECT_EQ(SensMt(-0.001, true), "C");
  EXPECT_EQ(SensMt(0, false), "Z");
  EXPECT_EQ(SensMt(0, true), "");
  EXPECT_EQ(SensInverse("D"), "C");
  EXPECT_EQ(SensInverse("C"), "D");
  // A blank sense is treated like a credit, so its inverse is a debit.
  EXPECT_EQ(SensInverse(" "), "D");
  EXPECT_EQ(LibSens("D"), "Débit"_cp);
  EXPECT_EQ(LibSens("C"), "Crédit"_cp);
  EXPECT_EQ(LibSens("Z"), "");
}

// The sense letter replaces the minus sign, thousands are set apart by a blank, and the decimals
// are cut to two after rounding. Zero carries no letter.
TEST(CgAmounts, AmountWithItsSense) {
  EXPECT_EQ(FormMtSens(0), "0.00");
  EXPECT_EQ(FormMtSens(-1234.5), "C 1 234.50");
  EXPECT_EQ(FormMtSens(1234567.891), "D 1 234 567.89");
}

// Ten euros are 65.5957 francs, 65.60 once rounded to the cent, so 65.59 is a discrepancy of one
// cent. The signs must agree too: -10 euros against +65.60 francs is reported.
TEST(CgAmounts, FrancAmountThatIsNotTheConversionOfTheEuroAmount) {
  EXPECT_FALSE(EcartEuro(10, 65.6));
  EXPECT_TRUE(EcartEuro(10, 65.59));
  EXPECT_FALSE(EcartEuro(-10, -65.6));
  EXPECT_TRUE(EcartEuro(-10, 65.6));
}

// These tests need the ledger fixture because checking bounds can write to the anomaly file, which
// they read back.
class CgBounds : public testing::CgTest {
 protected:
  // A file that cannot be opened reads as an empty string, so an expectation of "" holds both when
  // nothing was created and when the file is empty.
  std::string Anomalies() {
    std::ifstream in(SystemFileService().CheminAnomalies(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// The account is cut to the length of the bound before the text comparison. "409999" is compared
// with "409" as "409" and is inside; "4100" becomes "410" and is above it. A shorter account is
// compared as it is: "40" sorts before "401". An empty lower bound excludes nothing here.
TEST_F(CgBounds, EachBoundIsARootComparedOnItsOwnLength) {
  struct Case {
    const char* v;
    const char* b1;
    const char* b2;
    bool in;
  };
  const Case cases[] = {
      {"4011", "401", "409", true}, {"41", "401", "409", false}, {"409999", "401", "409", true},
      {"401", "401", "409", true},  {"40", "401", "409", false}, {"4100", "401", "409", false},
      {"6", "6", "7", true},        {"7999", "6", "7", true},    {"5", "6", "7", false},
      {"512", "", "9", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppartBornes(c.v, c.b1, c.b2), c.in) << c.v << " in " << c.b1 << "-" << c.b2;
  }
  // The pairs in the table are in ascending order, so none of these calls may leave a trace in the
  // anomaly file.
  EXPECT_EQ(Anomalies(), "");
}

TEST_F(CgBounds, BoundsInTheWrongOrderAreRecordedAndTheTestGoesOn) {
  // 405 lies between the two values, yet the answer is false: the swapped bounds are used as
  // given, and the caller gets a plain result with the anomaly recorded beside it.
  EXPECT_FALSE(AppartBornes("405", "409", "401"));
  const std::string log = Anomalies();
  EXPECT_NE(log.find("Bornes [409,401] Incorrectes"), std::string::npos) << log;
  EXPECT_NE(log.find("APPARTBORNES"), std::string::npos) << log;
}

// DansListeBornes works on the caller's own string and takes pairs off its front while it
// searches. A caller that needs the bounds again must pass a copy.
TEST_F(CgBounds, ListOfBoundsStopsAtThePairThatAdmitsTheAccount) {
  bool r = false;
  std::string all = "[]";
  // An empty list sets no restriction: the account is admitted.
  DansListeBornes(all, "123", r);
  EXPECT_TRUE(r);

  std::string l = "[[401,409],[411,419],[6,7]]";
  // 4115 is outside 401-409 and inside 411-419. Both pairs are taken off, the admitting one
  // included, and the pair not yet looked at stays.
  DansListeBornes(l, "4115", r);
  EXPECT_TRUE(r);
  EXPECT_EQ(l, "[[6,7]]");  // consumed up to the pair that admits the account

  l = "[[401,409],[411,419]]";
  // r is still true from the call before, so the next expectation also proves that the function
  // writes false when no pair admits the account. By then the list is used up.
  DansListeBornes(l, "512", r);
  EXPECT_FALSE(r);
  EXPECT_EQ(l, "[]");
}

// The label lines of a movement from its chain, with the euro line, the extra items and the
// suffix, cut to the width asked.
class CgLabels : public testing::CgTest {
 protected:
  // The files are declared before Movement writes its label and movement records.
  void SetUp() override {
    CgTest::SetUp();
    Data().DeclareFichiersCg();
  }
  void TearDown() override {
    ChainService::Oublie();
    CgTest::TearDown();
  }

  // Movement 1 with the given label lines chained under it (lines 1..n), then made the current
  // movement of its channel.
  void Movement(const std::vector<std::string>& labels, const std::string& devise) {
    // The records form a chain linked both ways: LIEN1LIB holds the previous record number,
    // LIEN2LIB the next, and blanks mark an end. With two labels, record 1 has blanks and 2, and
    // record 2 has 1 and blanks.
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const std::int32_t e = static_cast<std::int32_t>(i + 1);
      Data().Blank(CgFile::Libecr);
      Buf().LIEN1LIB = e > 1 ? KyNbCh::CNA(e - 1, 3) : "   ";
      Buf().LIEN2LIB = i + 1 < labels.size() ? KyNbCh::CNA(e + 1, 3) : "   ";
      Buf().TEXTELIB = KyNbCh::FCG(labels[i], 40);
      Data().Ecrire(CgFile::Libecr, e);
    }
    // The movement holds the first and last record numbers of its chain, both blank without
    // labels. Label records from an earlier call stay in their file, but a blank start leaves them
    // out of reach.
    Data().Blank(CgFile::Ecrit);
    Buf().PREMLIBM = labels.empty() ? "   " : KyNbCh::CNA(1, 3);
    Buf().DERNLIBM =
        labels.empty() ? "   " : KyNbCh::CNA(static_cast<std::int64_t>(labels.size()), 3);
    Buf().SENSM = "D";
    Buf().DEVM = devise;
    Buf().MTDEVM = KyNbCh::MKD(1234.5);
    // The record number is fixed at 1, so a second call in the same test replaces the movement.
    rf_.EcrireEnr(Data().NF(CgFile::Ecrit), 1);
  }
};

TEST_F(CgLabels, ChainedLinesWithExtraItemsAndSuffixCutToTheWidth) {
  Movement({"FACTURE DUPONT", "LIVRAISON MARS"}, " ");
  std::string extra = "[FAC, ,F001]";
  std::int32_t w = 0;
  // The extra items and the suffix join the first label line, and the blank item is dropped. A
  // width of 0 is replaced by 40, and the list of extras comes back empty because its items have
  // been used.
  EXPECT_EQ(LibellesMvt(Data(), extra, "", w, "(S)"),
            "[FACTURE DUPONT FAC F001 (S),LIVRAISON MARS]");
  EXPECT_EQ(w, 40);
  EXPECT_EQ(extra, "[]");

  w = 10;
  extra = "[]";
  // At width 10, "FACTURE DUPONT" (14 characters) is broken at its blank. The remainder "DUPONT"
  // stays on a line of its own instead of being joined to the next label.
  EXPECT_EQ(LibellesMvt(Data(), extra, "", w, ""), "[FACTURE,DUPONT,LIVRAISON,MARS]");
}

TEST_F(CgLabels, EuroLineOnlyWhenTheBooksAreNotKeptInEuros) {
  Movement({"ACHAT"}, "E");
  std::string extra = "[]";
  std::int32_t w = 0;
  // The movement is the same in both calls; changing MONNAIECG from "F" to "E" is enough to remove
  // the euro line.
  Buf().MONNAIECG = KyNbCh::FCG("F", 6);
  EXPECT_EQ(LibellesMvt(Data(), extra, "", w, ""), "[ACHAT,Mouvt en €     1 234.50 D]"_cp);
  Buf().MONNAIECG = KyNbCh::FCG("E", 6);
  EXPECT_EQ(LibellesMvt(Data(), extra, "", w, ""), "[ACHAT]");
}

TEST_F(CgLabels, GivenLabelsAndAMovementWithoutLines) {
  Movement({}, " ");
  std::string extra = "[]";
  std::int32_t w = 0;
  EXPECT_EQ(LibellesMvt(Data(), extra, "[REPRISE]", w, ""), "[REPRISE]");
  EXPECT_EQ(LibellesMvt(Data(), extra, "", w, ""), "[]");
  extra = "[F001]";
  // With neither chain nor given labels, the extra items make a line by themselves.
  EXPECT_EQ(LibellesMvt(Data(), extra, "", w, ""), "[F001]");
  // Printed, a movement without label lines says so.
  extra = "[]";
  // LibellesMvt returns "[]" for this same movement, whereas LignesLibelles puts a warning line in
  // its place. Labels given by the caller prevent the warning.
  EXPECT_EQ(LignesLibelles(Data(), extra, "", w, ""), "[*** Absence Anormale de Libelle ***]");
  EXPECT_EQ(LignesLibelles(Data(), extra, "[REPRISE]", w, ""), "[REPRISE]");
}

TEST_F(CgLabels, SpreadsheetModeAddsTheLinesToTheSpreadsheetLine) {
  Movement({"FACTURE DUPONT", "LIVRAISON MARS"}, " ");
  // This is a reference to state held outside the test: the text goes in with the spreadsheet mode
  // on and a line already begun, and the result is read from the same object.
  SortieTableur& tableur = TableurListeCompte();
  tableur = {true, "411;"};
  std::string extra = "[F001]";
  std::int32_t w = 0;
  EdtLibelles(Data(), false, "", w, extra, "", "LIB", false, 60, 3);
  EXPECT_EQ(tableur.Ligne, "411;FACTURE DUPONT F001 LIVRAISON MARS");
  EXPECT_EQ(w, 40);
  // The first call has used up extra, so F001 does not come back and the warning appears. It is
  // added straight after the text already there, with no separator.
  Movement({}, " ");
  EdtLibelles(Data(), false, "", w, extra, "", "LIB", false, 60, 3);
  EXPECT_EQ(tableur.Ligne,
            "411;FACTURE DUPONT F001 LIVRAISON MARS*** Absence Anormale de Libelle ***");
  // Turns the spreadsheet mode off again, since the object outlives this test.
  tableur = {};
}

// Without a form argument LitCentimes takes typed text: blanks between digits, a comma or a point,
// and a leading plus are accepted. The result is an integer number of cents.
TEST(Amounts, ReadInWholeCents) {
  struct Cas {
    const char* texte;
    LectureMontant lecture;
    std::int64_t centimes;
  };
  // The size limit applies after rounding: 9999999999999,995 becomes 10000000000000.00, which has
  // 14 digits before the point, and is too large. Of the negative halves, -0,005 is -0.5 cent and
  // goes up to 0, while -0,0051 is past the half and gives -1.
  const Cas cas[] = {
      {"1 234,56", LectureMontant::Ok, 123456},
      {"1234.56", LectureMontant::Ok, 123456},
      {"1234,5", LectureMontant::Ok, 123450},
      {" -12,5 ", LectureMontant::Ok, -1250},
      {"+7", LectureMontant::Ok, 700},
      {",05", LectureMontant::Ok, 5},
      {"12.", LectureMontant::Ok, 1200},
      {"0,005", LectureMontant::Ok, 1},   // halves go up
      {"-0,005", LectureMontant::Ok, 0},  // towards plus infinity, as FA
      {"-0,0051", LectureMontant::Ok, -1},
      {"0,00499999", LectureMontant::Ok, 0},
      {"9 999 999 999 999,99", LectureMontant::Ok, 999999999999999},
      {"-9999999999999.99", LectureMontant::Ok, -999999999999999},
      {"0000000000000012,5", LectureMontant::Ok, 1250},  // leading zeros are no digits
      {"12345678901234", LectureMontant::TropGrand, 0},
      {"9999999999999,995", LectureMontant::TropGrand, 0},  // rounds to 14 digits
      {"123456789012345678901234567890", LectureMontant::TropGrand, 0},
      {"", LectureMontant::PasUnNombre, 0},
      {"-", LectureMontant::PasUnNombre, 0},
      {"abc", LectureMontant::PasUnNombre, 0},
      {"1.2.3", LectureMontant::PasUnNombre, 0},
      {"1e5", LectureMontant::PasUnNombre, 0},
      {"E100", LectureMontant::PasUnNombre, 0},
  };
  for (const Cas& c : cas) {
    std::int64_t centimes = 0;
    EXPECT_EQ(LitCentimes(c.texte, centimes), c.lecture) << c.texte;
    // The cents are checked on success alone; the zeros in the refused rows say nothing about what
    // the output then holds.
    if (c.lecture == LectureMontant::Ok) {
      EXPECT_EQ(centimes, c.centimes) << c.texte;
    }
  }
}

TEST(Amounts, DividedBy12TenthsAndConvertedToFrancsExactly) {
  // The cents are divided by 1.2 with halves going up: 3 gives 2.5, hence 3, and -3 gives -2.5,
  // hence -2.
  const std::pair<std::int64_t, std::int64_t> horsTaxe[] = {
      {12000, 10000}, {10000, 8333}, {3, 3}, {-3, -2}, {-12000, -10000}, {1, 1}, {0, 0}};
  for (auto [ttc, ht] : horsTaxe) EXPECT_EQ(CentimesHorsTaxe(ttc), ht) << ttc;
  // 999999999999999 times 655957 is about 6.6e20, beyond the 9.2e18 of a signed 64-bit integer. A
  // change to the conversion must keep that intermediate from overflowing, although the result
  // itself fits.
  const std::pair<std::int64_t, std::int64_t> francs[] = {
      {10000, 65596},      // 100 € = 655.957 F
      {1150000, 7543506},  // 11 500 € = 75 435.055 F exactly: the half goes up
      {-10000, -65596},
      {999999999999999, 6559569999999993},  // the largest amount: no overflow
      {1, 7}};
  for (auto [e, f] : francs) EXPECT_EQ(CentimesEnFrancs(e), f) << e;
}

// Rounding takes place on reading: "0.005" gives 0.01. The packed forms are compared so that the
// double must be exactly the one the ledger would store.
TEST(CgAmounts, AmountsReadToTheCent) {
  struct Cas {
    const char* texte;
    bool ok;
    double montant;
  };
  const Cas cas[] = {{"1234.56", true, 1234.56},
                     {"-12.5", true, -12.5},
                     {"0.005", true, 0.01},
                     {".5", true, 0.5},
                     {"12.", true, 12},
                     {"abc", false, 0},
                     {"", false, 0},
                     {"1.2.3", false, 0},
                     {"9999999999999.99", true, 9999999999999.99}};
  for (const Cas& c : cas) {
    double m = 0;
    EXPECT_EQ(LitMontant(c.texte, m), c.ok) << c.texte;
    if (c.ok) {
      EXPECT_EQ(KyNbCh::MKD(m), KyNbCh::MKD(c.montant)) << c.texte;
    }
  }
}

// The file form refuses texts that the typed form accepts: "1 234.56", "1234,56" and "+7". A third
// decimal is an error here and is not rounded, so "0.005" is no number.
TEST(CgAmounts, FilesWriteAmountsInOneForm) {
  // The interface buffer and the files of other programs: "-", digits, at most one "." and two
  // decimals, blanks only around.
  struct Cas {
    const char* texte;
    LectureMontant lecture;
    std::int64_t centimes;
  };
  const Cas cas[] = {
      {"     1234.56", LectureMontant::Ok, 123456},
      {"-12.5", LectureMontant::Ok, -1250},
      {"7.", LectureMontant::Ok, 700},
      {".05 ", LectureMontant::Ok, 5},
      {"9999999999999.99", LectureMontant::Ok, 999999999999999},
      {"10000000000000.00", LectureMontant::TropGrand, 0},
      {"12345678901234567", LectureMontant::TropGrand, 0},
      {"1 234.56", LectureMontant::PasUnNombre, 0},
      {"1234,56", LectureMontant::PasUnNombre, 0},
      {"+7", LectureMontant::PasUnNombre, 0},
      {"0.005", LectureMontant::PasUnNombre, 0},  // a third decimal
      {"inf", LectureMontant::PasUnNombre, 0},
      {"nan", LectureMontant::PasUnNombre, 0},
      {"1e5", LectureMontant::PasUnNombre, 0},
      {".", LectureMontant::PasUnNombre, 0},
      {"", LectureMontant::PasUnNombre, 0},
  };
  for (const Cas& c : cas) {
    std::int64_t centimes = 0;
    EXPECT_EQ(LitCentimes(c.texte, centimes, FormeMontant::Fichier), c.lecture) << c.texte;
    if (c.lecture == LectureMontant::Ok) {
      EXPECT_EQ(centimes, c.centimes) << c.texte;
    }
  }
}

TEST(CgAmounts, EntryBalancesFollowTheFrancsWhenTheEurosDisagree) {
  double solde = 0, euro = 0;
  // With the flag false the movement has no euro amount and the euro balance is left alone.
  CumuleSoldes(solde, euro, "D", 120, false, 0);
  EXPECT_DOUBLE_EQ(solde, 120);
  EXPECT_DOUBLE_EQ(euro, 0);
  solde = 0;
  // 0.01 EUR posted as 0.07 F: after two, 0.14 F is 0.02 EUR (0.13 F) no more: the euros are
  // the francs converted back, 0.02 still; after eight, 0.56 F gives 0.09 EUR.
  for (int i = 0; i < 8; ++i) CumuleSoldes(solde, euro, "D", 0.07, true, 0.01);
  EXPECT_DOUBLE_EQ(solde, 0.56);
  // The eight euro amounts add up to 0.08, which converts to 0.52 F and not 0.56 F. The balance is
  // therefore 0.56 / 6.55957 = 0.085, rounded to 0.09.
  EXPECT_DOUBLE_EQ(euro, 0.09);
  // The counterpart takes the corrected 0.09, not the 0.08 posted, and this brings both balances
  // back to zero together.
  CumuleSoldes(solde, euro, "C", 0.56, true, 0.09);
  EXPECT_DOUBLE_EQ(solde, 0);
  EXPECT_DOUBLE_EQ(euro, 0);
}

}  // namespace
}  // namespace ky
