// The secondary distribution without its screen: the percentages and shares as a table of
// cases, then runs on a small ledger: what is shared and how it is posted, what is left, what
// is refused with nothing changed, and the ledger's figures after it.
#include <algorithm>
#include <cmath>
#include <functional>

#include "ledger/analytic/repsec/repsec_fixture.h"
#include "platform/base/cp1252.h"

namespace ky::testing {
namespace {

// ---- Percentages and shares ---------------------------------------------------------------

TEST(RepSecParts, PercentagesOfTheSalesAndSharesOfAnAmount) {
  // Sales are signed as debit less credit, so ordinary sales are negative. `parts` is the result
  // expected from PartsVentes; when it is false the three lists stay empty.
  struct Case {
    const char* what;
    std::vector<VenteAna> ventes;  // in the order met
    double montant;
    bool parts;
    std::vector<std::string> codes, pourcentages;  // in code order
    std::vector<double> partage;
  };
  // Two remainders are at work, and they can fall on different codes. Percentages are worked out
  // in the order the sales are met, the last one met taking 100 less the others; amounts are
  // worked out in code order, the last code taking what is left. For C, A, B with equal sales, B
  // gets 100 - 33.33 - 33.33 = 33.34 %, then A and B get 3.33 each of 10 and C gets 3.34. With
  // sales of -300 and 100 the total is -200, hence 150 % and -50 %.
  const std::vector<Case> cases = {
      {"two codes: 75.0075 rounds, B takes what A leaves",
       {{"A", -300}, {"B", -100}},
       100.01,
       true,
       {"A", "B"},
       {"75.00", "25.00"},
       {75.01, 25.00}},
      {"met C, A, B with equal sales: B, met last, takes the percentage left; C, last in code "
       "order, the amount left",
       {{"C", -10}, {"A", -10}, {"B", -10}},
       10,
       true,
       {"A", "B", "C"},
       {"33.33", "33.34", "33.33"},
       {3.33, 3.33, 3.34}},
      {"one code takes 100 % whatever its sales",
       {{"A", 5}},
       12.34,
       true,
       {"A"},
       {"100.00"},
       {12.34}},
      {"one code without sales", {{"A", 0}}, 7, true, {"A"}, {"100.00"}, {7}},
      {"a share of zero",
       {{"A", -9999}, {"B", -1}},
       0.10,
       true,
       {"A", "B"},
       {"99.99", "0.01"},
       {0.10, 0}},
      {"sales of both signs give a negative share",
       {{"A", -300}, {"B", 100}},
       10,
       true,
       {"A", "B"},
       {"150.00", "-50.00"},
       {15, -5}},
      {"a negative share computed, the last one made positive by it",
       {{"B", 100}, {"A", -300}},
       10,
       true,
       {"A", "B"},
       {"150.00", "-50.00"},
       {15, -5}},
      {"two codes whose sales total zero", {{"A", -100}, {"B", 100}}, 10, false, {}, {}, {}},
      {"no sales", {}, 10, false, {}, {}, {}},
      {"codes sorted byte by byte",
       {{"b", -1}, {"B", -1}, {"A1", -2}},
       4,
       true,
       {"A1", "B", "b"},
       {"50.00", "25.00", "25.00"},
       {2, 1, 1}},
  };
  for (const Case& c : cases) {
    std::vector<PartAna> parts;
    ASSERT_EQ(PartsVentes(c.ventes, parts), c.parts) << c.what;
    std::vector<std::string> codes, pourcentages;
    for (const PartAna& p : parts) {
      codes.push_back(p.code);
      pourcentages.push_back(p.pourcentage);
    }
    EXPECT_EQ(codes, c.codes) << c.what;
    EXPECT_EQ(pourcentages, c.pourcentages) << c.what;
    // Partage is called even when there are no percentages: an empty list of parts must give an
    // empty list of shares, as the size check below requires.
    const std::vector<double> partage = Partage(parts, c.montant);
    ASSERT_EQ(partage.size(), c.partage.size()) << c.what;
    std::int64_t total = 0;
    for (std::size_t i = 0; i < partage.size(); ++i) {
      // Compared in whole cents, since amounts such as 75.01 have no exact binary value and a
      // remainder found by subtraction may differ in its last bits.
      EXPECT_EQ(std::llround(partage[i] * 100), std::llround(c.partage[i] * 100))
          << c.what << " share " << i;
      total += std::llround(partage[i] * 100);
    }
    // The shares must add up to the amount to the cent. Without percentages nothing is shared, so
    // the total is 0 and cannot equal the amount.
    if (c.parts) {
      EXPECT_EQ(total, std::llround(c.montant * 100)) << c.what;
    }
  }
}

// ---- Runs ----------------------------------------------------------------------------------

class RepSecRun : public RepSecFixture {};

// The sales are entries 1 and 2, the charge on X entry 3 and the charge on C entry 4. The last one
// already has its code, so it must come through the run untouched.
TEST_F(RepSecRun, EachMovementOfXIsPostedAgainByCodeInItsOwnEntry) {
  Vente(kA, 300);
  Vente(kB, 100);
  const std::int32_t x = ChargeX(100.01);
  Entree("20/03/2025", {{"60100000", "D", 40, kC}, {"512", "C", 40}});
  // The record is copied before the run, because X's movement is replaced by its shares and could
  // not be compared with them afterwards.
  const std::string avant = Stored(CgFile::Ecrit, x);
  const Totals charges = Pc("60100000"), titre = Pc("6"), banque = Pc("512");
  const ResultatRepSec r = Run();
  ASSERT_EQ(r.etat, ResultatRepSec::Etat::Reparti) << r.message;
  EXPECT_EQ(r.mouvements, 1);
  EXPECT_EQ(r.partages, 2);
  EXPECT_EQ(r.message,
            "1 Mouvement(s) du Code Analytique X Réparti(s) du 01/01/2025 au 31/12/2025 en 2 "
            "Mouvement(s)"_cp);
  // Entry 3 was X 100.01 (movement 1) and the bank (movement 2): A takes movement 1, B the
  // next number of the entry.
  EXPECT_EQ(Mouvements("60100000"),
            (std::vector<std::string>{"A 3.1 D 75.01", "B 3.3 D 25.00", "C 4.1 D 40.00"}));
  // The bank line is not split: its credit of 100.01 still balances the entry, since 75.01 + 25.00
  // makes the same debit.
  EXPECT_EQ(Mouvements("512"), (std::vector<std::string>{"- 3.2 C 100.01", "- 4.2 C 40.00"}));
  // Every other field as the movement had it; its labels on each share.
  for (std::int32_t e : WithPrefix(CgIndex::Ecrcpt, "O" + Fit("60100000", 10))) {
    const std::string r2 = Stored(CgFile::Ecrit, e);
    // C's movement belongs to another entry, so its order number would not match the record of X
    // kept above.
    if (CgPlace::CAIM.Of(r2) == kC) continue;
    // The comparisons go by ranges of neighbouring fields. The movement number, the code and the
    // amounts are left out, since these are what a share changes.
    EXPECT_EQ(layout::Through(CgPlace::JALM, CgPlace::CODJAM).Of(r2),
              layout::Through(CgPlace::JALM, CgPlace::CODJAM).Of(avant));
    EXPECT_EQ(layout::Through(CgPlace::NCM, CgPlace::ORDM).Of(r2),
              layout::Through(CgPlace::NCM, CgPlace::ORDM).Of(avant));  // account, date, order
    EXPECT_EQ(layout::Through(CgPlace::DATLETM, CgPlace::CODNATM).Of(r2),
              layout::Through(CgPlace::DATLETM, CgPlace::CODNATM)
                  .Of(avant));  // lettering, column, due date, nature
    EXPECT_EQ(layout::Through(CgPlace::SENSM, CgPlace::INDM).Of(r2),
              layout::Through(CgPlace::SENSM, CgPlace::INDM).Of(avant));  // sense, indicator
    EXPECT_EQ(layout::Through(CgPlace::NOPM, CgPlace::ANOPM).Of(r2),
              layout::Through(CgPlace::NOPM, CgPlace::ANOPM).Of(avant));  // pieces
    EXPECT_EQ(Labels(e), "[LIBELLE,SUITE]");
  }
  // The account totals as they were; the monthly totals split by code.
  for (const auto& [compte, t] : std::vector<std::pair<std::string, Totals>>{
           {"60100000", charges}, {"6", titre}, {"512", banque}}) {
    // Moving an amount from one code to others adds nothing to an account, so its totals, which
    // take no account of the code, must come back to the same figures.
    EXPECT_EQ(Pc(compte).debit, t.debit) << compte;
    EXPECT_EQ(Pc(compte).credit, t.credit) << compte;
  }
  // The month of X goes back to zero while A and B receive their shares. The title account 6 is
  // checked too, as it keeps monthly totals by code like the accounts under it.
  EXPECT_DOUBLE_EQ(Pcm("60100000", "2025", "03", kX).debit, 0);
  EXPECT_DOUBLE_EQ(Pcm("60100000", "2025", "03", kA).debit, 75.01);
  EXPECT_DOUBLE_EQ(Pcm("6", "2025", "03", kB).debit, 25.00);
  EXPECT_EQ(Verifications(), "");
  // Nothing left on X: a second run shares nothing and changes nothing.
  const auto fichiers = Fichiers();
  EXPECT_EQ(Run().etat, ResultatRepSec::Etat::SansMouvement);
  EXPECT_EQ(Fichiers(), fichiers);
}

// Only A and B have sales that count, 100 each, on the first and the last day of March, so each
// takes 50 %. If a bound were left out, one of them would take everything; if one of the other
// sales on C were let in, C would appear among the shares.
TEST_F(RepSecRun, OnlyThePeriodCountsBoundsIncludedAndSalesWithoutCodeDoNot) {
  Vente(kA, 100, "01/03/2025");
  Vente(kB, 100, "31/03/2025");
  Vente(kC, 900, "28/02/2025");              // before the period
  Vente(kC, 900, "01/04/2025", "71300000");  // after it
  Vente("  ", 5000, "15/03/2025");           // no code
  Vente(kC, 100, "15/03/2025", "72000000");  // not a sales account
  ChargeX(10, "01/03/2025");
  ChargeX(20, "31/03/2025");
  ChargeX(30, "28/02/2025");
  ChargeX(40, "01/04/2025");
  const ResultatRepSec r = Run("01/03/2025", "31/03/2025");
  ASSERT_EQ(r.etat, ResultatRepSec::Etat::Reparti) << r.message;
  EXPECT_EQ(r.mouvements, 2);
  // The list follows the dates, not the entry numbers: entry 9, dated 28/02, comes first and entry
  // 10, dated 01/04, last. Both keep X, while the 10.00 and 20.00 posted on the bounds are halved.
  EXPECT_EQ(Mouvements("60100000"),
            (std::vector<std::string>{"X 9.1 D 30.00", "A 7.1 D 5.00", "B 7.3 D 5.00",
                                      "A 8.1 D 10.00", "B 8.3 D 10.00", "X 10.1 D 40.00"}));
  EXPECT_EQ(Verifications(), "");
}

// Sales of 100 on A, 200 on X and 100 on B total 400, which gives 25 %, 50 % and 25 %. X is both
// the code being shared and one of those that receive.
TEST_F(RepSecRun, SalesOn71CountAfterThoseOn70AndXTakesItsShareLikeAnyCode) {
  Vente(kB, 100, "15/03/2025", "71300000");
  Vente(kA, 100);
  Vente(kX, 200);  // sales on X give X a share, which this run does not take up again
  ChargeX(100);
  const ResultatRepSec r = Run();
  ASSERT_EQ(r.etat, ResultatRepSec::Etat::Reparti) << r.message;
  EXPECT_EQ(Mouvements("60100000"),
            (std::vector<std::string>{"A 4.1 D 25.00", "B 4.3 D 25.00", "X 4.4 D 50.00"}));
  // The sale on X was shared too: A, B and X 50.00, 50.00 and 100.00 of it.
  EXPECT_EQ(Mouvements("70600000"), (std::vector<std::string>{"A 2.1 C 100.00", "A 3.1 C 50.00",
                                                              "B 3.3 C 50.00", "X 3.4 C 100.00"}));
  // The next run shares what X still carries, by the sales as they now stand: A 150.00,
  // B 150.00 and X 100.00.
  ASSERT_EQ(Run().etat, ResultatRepSec::Etat::Reparti);
  // The percentages are now 37.50, 37.50 and 25.00, applied to the 50.00 left on X: 18.75, 18.75
  // and 12.50. A takes over number 4 from the movement shared; B and X take 5 and 6, after the
  // highest number in the entry.
  EXPECT_EQ(Mouvements("60100000"),
            (std::vector<std::string>{"A 4.1 D 25.00", "B 4.3 D 25.00", "A 4.4 D 18.75",
                                      "B 4.5 D 18.75", "X 4.6 D 12.50"}));
  EXPECT_EQ(Verifications(), "");
}

TEST_F(RepSecRun, ASalesCodeNoLongerOnFileCountsForNoCode) {
  Vente(kA, 100);
  // If this sale counted, A would get only 25 % of the charge. It is dropped from the total as
  // well as from the codes, so A takes the whole 10.00, and the unknown code is logged without
  // stopping the run.
  Vente(CI(0, 9), 300);  // an internal code without its code record
  ChargeX(10);
  ASSERT_EQ(Run().etat, ResultatRepSec::Etat::Reparti);
  EXPECT_EQ(Mouvements("60100000"), (std::vector<std::string>{"A 3.1 D 10.00"}));
  EXPECT_NE(AnomalyLog().find("Code Analytique Interne Inconnu"), std::string::npos);
}

// Net sales are 300 on A and -100 on B, a total of 200, so the percentages are 150 and -50. Of the
// debit of 10, A takes 15.00 and B -5.00, which is posted as a credit of 5.00.
TEST_F(RepSecRun, NegativeSharesArePostedInTheOtherSense) {
  Vente(kA, 300);
  Entree("15/03/2025", {{"70600000", "D", 100, kB}, {"41100000", "C", 100}});  // a refund
  ChargeX(10);
  ASSERT_EQ(Run().etat, ResultatRepSec::Etat::Reparti);
  EXPECT_EQ(Mouvements("60100000"), (std::vector<std::string>{"A 3.1 D 15.00", "B 3.3 C 5.00"}));
  // Only the balance can be compared here: the credit of 5.00 raises both the debit and the credit
  // totals, but 15.00 - 5.00 is still 10.
  EXPECT_DOUBLE_EQ(Pc("60100000").debit - Pc("60100000").credit, 10);
  EXPECT_EQ(Verifications(), "");
}

// A has 0.01 % of the sales, and that part of 0.10 rounds to 0.00; B, last in code order, takes
// the whole 0.10.
TEST_F(RepSecRun, AZeroShareIsNotPostedAndTakesNoNumber) {
  Vente(kA, 1);
  Vente(kB, 9999);
  ChargeX(0.10);
  ASSERT_EQ(Run().etat, ResultatRepSec::Etat::Reparti);
  // A's share 0.00 is not posted: B takes the movement's own number.
  EXPECT_EQ(Mouvements("60100000"), (std::vector<std::string>{"B 3.1 D 0.10"}));
  EXPECT_EQ(Verifications(), "");
}

// In a centralised column the account shows one centralisation movement per code, numbered 0.0, in
// place of the detail lines. Sharing a detail must therefore take its amount off the
// centralisation of X and add it to those of A and B.
TEST_F(RepSecRun, AMovementOfXInACentralisedColumnMovesItsCentralisation) {
  Vente(kA, 300);
  Vente(kB, 100);
  Use("OD", " 2");
  Entree("20/03/2025", {{"60100000", "D", 80, kX}, {"60100000", "D", 20, kX}, {"512", "C", 100}});
  Use("OD", " 1");
  // The centralisation movement of X carries the 100.00 on the account.
  EXPECT_EQ(Mouvements("60100000"), (std::vector<std::string>{"X 0.0 D 100.00"}));
  const ResultatRepSec r = Run();
  ASSERT_EQ(r.etat, ResultatRepSec::Etat::Reparti) << r.message;
  EXPECT_EQ(r.mouvements, 2);
  EXPECT_EQ(r.partages, 4);
  // 80.00 gives 60.00 and 20.00, and 20.00 gives 15.00 and 5.00, so A gathers 75.00 and B 25.00.
  // Nothing is left on X, and its centralisation movement is gone, not kept at zero.
  EXPECT_EQ(Mouvements("60100000"), (std::vector<std::string>{"A 0.0 D 75.00", "B 0.0 D 25.00"}));
  // The detail lines, found by their journal: each share in the centralised column.
  std::vector<std::string> details;
  for (std::int32_t e : WithPrefix(CgIndex::Ecrit, "OOD    ")) {
    const std::string rec = Stored(CgFile::Ecrit, e);
    // The journal prefix also finds the sales and the bank line; only the charge account is
    // wanted.
    if (CgPlace::NCM.Of(rec).substr(0, 8) != "60100000") continue;
    details.push_back(CgPlace::CPTM.Of(rec) +
                      layout::Through(CgPlace::NOCOLM, CgPlace::COLCENTM).Of(rec) + " " +
                      KyNbCh::ChaineNb(KyNbCh::CVD(CgPlace::MTM.Of(rec)), 2) +
                      (CgPlace::CAIM.Of(rec) == kA   ? " A"
                       : CgPlace::CAIM.Of(rec) == kB ? " B"
                                                     : " ?"));
  }
  // Sorted as text, so 5.00 comes after 20.00 in the list expected below.
  std::sort(details.begin(), details.end());
  EXPECT_EQ(details, (std::vector<std::string>{"N 2O 15.00 A", "N 2O 20.00 B", "N 2O 5.00 B",
                                               "N 2O 60.00 A"}));
  EXPECT_EQ(Verifications(), "");
}

// The ledger amount and the keyed amount are each shared on their own, the last code taking the
// remainder of both. 65.60 gives 49.20 and 16.40; 10.01 gives 7.5075, rounded to 7.51, and 2.50.
TEST_F(RepSecRun, AnAmountKeyedInEurosIsSharedToo) {
  Vente(kA, 300);
  Vente(kB, 100);
  Entree("20/03/2025", {{"60100000", "D", 65.6, kX, "", "E", 10.01}, {"512", "C", 65.6}});
  ASSERT_EQ(Run().etat, ResultatRepSec::Etat::Reparti);
  std::vector<std::string> cles;
  for (std::int32_t e : WithPrefix(CgIndex::Ecrcpt, "O" + Fit("60100000", 10))) {
    const std::string rec = Stored(CgFile::Ecrit, e);
    cles.push_back(CgPlace::DEVM.Of(rec) + " " +
                   KyNbCh::ChaineNb(KyNbCh::CVD(CgPlace::MTM.Of(rec)), 2) + " " +
                   KyNbCh::ChaineNb(KyNbCh::CVD(CgPlace::MTDEVM.Of(rec)), 2));
  }
  EXPECT_EQ(cles, (std::vector<std::string>{"E 49.20 7.51", "E 16.40 2.50"}));
  EXPECT_EQ(Verifications(), "");
}

TEST_F(RepSecRun, TheLetteringOfAMovementOfXStaysWithItsShares) {
  Vente(kA, 300);
  Vente(kB, 100);
  Entree("20/03/2025", {{"60100000", "D", 100, kX, "31/03/2025"}, {"512", "C", 100}});
  // The other side of the lettering: a credit of 100 with the same lettering date and no code. The
  // lettered movements still balance after the run, as the shares of 75.00 and 25.00 replace the
  // debit of 100.
  Entree("21/03/2025", {{"60100000", "C", 100, "  ", "31/03/2025"}, {"512", "D", 100}});
  ASSERT_EQ(Run().etat, ResultatRepSec::Etat::Reparti);
  std::vector<std::string> lettres;
  for (std::int32_t e : WithPrefix(CgIndex::Ecrcpt, "O" + Fit("60100000", 10))) {
    lettres.push_back(DateService().DateStockTexte(CgPlace::DATLETM.Of(Stored(CgFile::Ecrit, e))));
  }
  EXPECT_EQ(lettres, (std::vector<std::string>{"31/03/2025", "31/03/2025", "31/03/2025"}));
  EXPECT_EQ(Verifications(), "");
}

// Every refusal says why and leaves every file as it was.
TEST_F(RepSecRun, RefusalsChangeNothing) {
  using Etat = ResultatRepSec::Etat;
  // `prepare` builds the ledger of the case on top of a fresh one, since the loop runs TearDown
  // and SetUp before each case.
  struct Case {
    const char* what;
    std::function<void()> prepare;
    Etat etat;
    std::string message;
  };
  // Deletes one record found by its index key, to leave movements that refer to something no
  // longer on file.
  auto supprime = [](CgData& d, CgIndex i, CgFile f, const std::string& cle) {
    std::int32_t e = 0;
    std::int16_t st = 0;
    KyBa().Lect(d.NBa(i), cle, e, st);
    // A key not found ends only this lambda, before Supprime could be called with a record number
    // that was never read.
    ASSERT_EQ(st, 0) << cle;
    d.Supprime(f, e);
  };
  const std::vector<Case> cases = {
      {"no code X",
       [&] {
         Vente(kA, 100);
         supprime(D(), CgIndex::Ana, CgFile::Anal, Fit("X", 30));
       },
       Etat::SansCodeX, "Code Analytique X Inconnu : @Rien n'est Réparti@"_cp},
      {"no movement of X in the period",
       [&] {
         Vente(kA, 100);
         // Dated the day after the default period ends, so X has a movement but none that the run
         // may take.
         ChargeX(10, "01/01/2026");
       },
       Etat::SansMouvement,
       "Aucun Mouvement sur le Code Analytique X du 01/01/2025 au 31/12/2025 : @Rien n'est "
       "Réparti@"_cp},
      {"no sales with a code",
       [&] {
         Vente("  ", 100);
         ChargeX(10);
       },
       Etat::SansVentes,
       "Aucune Vente (Comptes 70 et 71) avec Code Analytique du 01/01/2025 au 31/12/2025 : "
       "@Rien n'est Réparti@"_cp},
      {"sales that total zero",
       [&] {
         Vente(kA, 100);
         // The debit of 100 on B cancels the credit of 100 on A: there are sales with codes, but
         // no total to divide by.
         Entree("15/03/2025", {{"70600000", "D", 100, kB}, {"41100000", "C", 100}});
         ChargeX(10);
       },
       Etat::VentesNulles,
       "Total des Ventes par Code Analytique Nul du 01/01/2025 au 31/12/2025 : @Rien n'est "
       "Réparti@"_cp},
      {"a movement in a journal no longer on file, after one that could be shared",
       [&] {
         Vente(kA, 100);
         // This charge could be shared and is dated before the faulty one. A run that posted as it
         // went would already have changed it when it met the missing journal; unchanged files
         // show that the checks come before the first write.
         ChargeX(10, "01/03/2025");
         Journal("VT");
         Column("VT", " 1", false);
         Use("VT", " 1");
         ChargeX(10);
         supprime(D(), CgIndex::Ja, CgFile::Ja, Fit("VT", 6));
       },
       Etat::JournalInconnu, "Journal VT Inconnu : @Rien n'est Réparti@"_cp},
      {"a movement in a column its journal no longer has",
       [&] {
         Vente(kA, 100);
         ChargeX(10, "01/03/2025");
         Column("OD", " 3", false);
         Use("OD", " 3");
         ChargeX(10);
         // The key is the journal on six characters followed by the column on two. The journal
         // itself stays on file, so the refusal has to name the column.
         supprime(D(), CgIndex::Jac, CgFile::Jac, Fit("OD", 6) + " 3");
       },
       Etat::ColonneInconnue, "Colonne 3 du Journal OD Inconnue : @Rien n'est Réparti@"_cp},
      {"a movement on an account no longer in the chart",
       [&] {
         Vente(kA, 100);
         Account("60200000", false);
         Entree("20/03/2025", {{"60200000", "D", 10, kX}, {"512", "C", 10}});
         // The account is removed after its movement is posted; the movement still carries its
         // number, which the message quotes.
         supprime(D(), CgIndex::Pc, CgFile::Pc, Fit("60200000", 10));
       },
       Etat::CompteInconnu, "Compte 60200000 Inconnu : @Rien n'est Réparti@"_cp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    c.prepare();
    // Taken after `prepare`, so that only what the run itself writes can make a difference.
    const auto avant = Fichiers();
    const ResultatRepSec r = Run();
    EXPECT_EQ(r.etat, c.etat);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.partages, 0);
    const auto apres = Fichiers();
    // With equal counts and every earlier name found again by `at`, no file can have been added or
    // lost.
    EXPECT_EQ(apres.size(), avant.size());
    for (const auto& [nom, octets] : avant) EXPECT_TRUE(apres.at(nom) == octets) << nom;
  }
}

// The sales are equal, so X's 10.00 would give 5.00 to A under number 1 and 5.00 to B under a new
// number. The highest in the entry is already 65535, the largest that sixteen bits hold, so the
// run has to find this out before it deletes or posts anything.
TEST_F(RepSecRun, AnEntryWithoutMovementNumbersLeftIsRefusedBeforeAnyChange) {
  Vente(kA, 100);
  Vente(kB, 100);
  // Entry 3 holds X as movement 1 and the bank as movement 65535: no number left for B.
  VariablesMvt v;
  v.NOORDM = "3";
  v.NOMVTM = "1";
  v.NCM = "60100000";
  v.DATM = "20/03/2025";
  v.SENSM = "D";
  v.MTECRM = KyNbCh::MKD(10);
  v.CODANAM = kX;
  std::int32_t e = 0;
  EnrEcr(D(), v, e);
  // The same variables are posted again with only these fields changed, so the bank line keeps the
  // order number, date and amount of the charge and the entry balances.
  v.NOMVTM = "65535";
  v.NCM = "512";
  v.SENSM = "C";
  v.CODANAM = "  ";
  EnrEcr(D(), v, e);
  const auto avant = Fichiers();
  const ResultatRepSec r = Run();
  EXPECT_EQ(r.etat, ResultatRepSec::Etat::NumeroPlein);
  EXPECT_NE(r.message.find("Rien n'est Réparti"_cp), std::string::npos) << r.message;
  EXPECT_EQ(Fichiers(), avant);
}

}  // namespace
}  // namespace ky::testing
