// The trial-balance exports: each line byte for byte, then the files written from a posted
// ledger, whose balances add up to the trial balance's, and a failed write that leaves the
// earlier files.
#include "ledger/yearend/exports/exports.h"

#include "ledger/balance/balance.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/yearend/yearend_fixture.h"
#include "platform/base/error.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

// Builds an account with its totals already set, so the line formats are tested without a ledger.
// The number is padded to 10 and the name runs past 40 characters, so the cut each format makes
// shows. The balance is debit minus credit, rounded to the cent; by default the prior year is 0
// with a blank sense.
CompteExporte Compte(const std::string& n, double d, double c, const std::string& sensAn1 = " ",
                     double an1 = 0) {
  CompteExporte x;
  x.NCPC = Fit(n, 10);
  x.NOMPC = Fit("NOM DU COMPTE " + n + " ASSEZ LONG POUR ETRE COUPE", 40);
  x.debit = d;
  x.credit = c;
  x.solde = KyNbCh::FA(d - c, 2);
  x.mouvement = true;
  x.SENSAN1 = sensAn1;
  x.SOLDEAN1 = an1;
  return x;
}

// Right-aligns an amount in its 16-character column. The text must not exceed 16 characters: the
// unsigned subtraction would wrap to a huge count and the string constructor would throw.
std::string M(const std::string& t) { return std::string(16 - t.size(), ' ') + t; }

TEST(ExportLignes, DefaultFormat) {
  const std::string nom = "NOM DU COMPTE 411000 ASSEZ LONG POU";  // 35 characters
  const struct {
    const char* quoi;
    CompteExporte c;
    // When true, the line gains a prior-year amount before the debit and another after the
    // balance. A credit of 200 with a prior credit of 80 gives -80, 0, 200 - 80 = 120, then the
    // untouched balance -200, and -80 again.
    bool san1;
    std::string ligne;
  } cas[] = {
      {"no prior year: 91 characters", Compte("411000", 100, 250.5), false,
       "411000  " + nom + M("100,00") + M("250,50") + M("-150,50")},
      {"prior-year credit of a balance-sheet account taken out of the credit",
       Compte("411000", 0, 200, "C", 80), true,
       "411000  " + nom + M("-80,00") + M("0,00") + M("120,00") + M("-200,00") + M("-80,00")},
      {"prior-year debit taken out of the debit", Compte("411000", 500, 0, "D", 120), true,
       "411000  " + nom + M("120,00") + M("380,00") + M("0,00") + M("500,00") + M("120,00")},
      {"a blank prior sense: positive, taken out of the credit", Compte("411000", 0, 200, " ", 80),
       true, "411000  " + nom + M("80,00") + M("0,00") + M("120,00") + M("-200,00") + M("80,00")},
      {"class 6: A is 0, the period figures stay", Compte("607000", 300, 0, "D", 50), true,
       "607000  NOM DU COMPTE 607000 ASSEZ LONG POU" + M("0,00") + M("300,00") + M("0,00") +
           M("300,00") + M("50,00")},
      {"an account number cut to 8", Compte("4110000001", 1, 0), false,
       "41100000NOM DU COMPTE 4110000001 ASSEZ LONG" + M("1,00") + M("0,00") + M("1,00")},
      {"balances past 21 474 836.48", Compte("411000", 21474836.48, 0), false,
       "411000  " + nom + M("21474836,48") + M("0,00") + M("21474836,48")},
  };
  for (const auto& c : cas) {
    const std::string l = LigneBal(c.c, c.san1);
    EXPECT_EQ(l, c.ligne) << c.quoi;
    // 8 for the number, 35 for the name and three amounts of 16 make 91; the two prior-year
    // amounts add 32, which makes 123.
    EXPECT_EQ(l.size(), c.san1 ? 123u : 91u) << c.quoi;
  }
  EXPECT_EQ(MontantBal(-1234.5), M("-1234,50"));
  // This amount would take 18 characters ("100000000000000,00") in a column of 16, so the line is
  // refused rather than its columns shifted.
  EXPECT_THROW(LigneBal(Compte("411000", 1e14, 0), false), MontantTropGrand);
}

TEST(ExportLignes, QuadratusFormat) {
  const std::string l = LigneBalQuadratus(Compte("4110", 0, 12.34), "31/12/2024");
  ASSERT_EQ(l.size(), 256u);
  // The number 4110 is filled with zeros to 8 digits, the date shrinks to 311224 and the name is
  // cut to 20. The sense letter sits at offset 41, then a plus sign and 12 digits of cents: a
  // credit of 12.34 becomes C+000000001234.
  EXPECT_EQ(l.substr(0, 55), "M41100000RB000311224 NOM DU COMPTE 4110 AC+000000001234");
  EXPECT_EQ(l.substr(55, 52), std::string(52, ' '));
  // The name comes a second time, here cut to 30 characters.
  EXPECT_EQ(l.substr(107, 39), "EUR      NOM DU COMPTE 4110 ASSEZ LONG ");
  EXPECT_EQ(l.substr(146), std::string(110, ' '));
  // A zero balance is a debit; a balance past 21 474 836.48 keeps every cent.
  EXPECT_EQ(LigneBalQuadratus(Compte("512", 10, 10), "31/12/2024").substr(41, 14),
            "D+000000000000");
  // In cents this is 2147483648, one more than a signed 32-bit integer can hold.
  EXPECT_EQ(LigneBalQuadratus(Compte("512", 0, 21474836.48), "31/12/2024").substr(41, 14),
            "C+002147483648");
  // The largest balance that fits: it fills all 12 digits, and one cent more, as in the next
  // check, needs a thirteenth and throws.
  EXPECT_EQ(LigneBalQuadratus(Compte("512", 9999999999.99, 0), "31/12/2024").substr(41, 14),
            "D+999999999999");
  EXPECT_THROW(LigneBalQuadratus(Compte("512", 10000000000.00, 0), "31/12/2024"), MontantTropGrand);

  const std::string p = LignePlanQuadratus(Compte("4110", 0, 12.34));
  ASSERT_EQ(p.size(), 454u);
  // The account's credit of 12.34 does not appear: the four amounts of an account-list line are
  // zeros. The name is there twice, cut to 30 and then to 7 characters.
  EXPECT_EQ(p.substr(0, 98),
            "C41100000NOM DU COMPTE 4110 ASSEZ LONG NOM DU "
            "+000000000000+000000000000+000000000000+000000000000");
  EXPECT_EQ(p.substr(98), std::string(356, ' '));
}

class ExportGrandLivre : public ::testing::Test {
 protected:
  void SetUp() override {
    l = std::make_unique<YearEndLedger>("ky_export");
    l->Journal("OD", "OPERATIONS DIVERSES");
    for (const char* t : {"4", "41", "5", "6", "7"}) l->Compte(t, "", true);
    l->Compte("411000", "CLIENTS");
    l->Compte("412000", "CLIENTS DOUTEUX");  // only a prior-year balance
    l->Compte("512000", "BANQUE");
    l->Compte("607000", "ACHATS");
    l->Compte("706000", "VENTES");
    l->Ecriture("OD", {{"411000", "10/01/2024", "D", 1200}, {"706000", "10/01/2024", "C", 1200}});
    l->Ecriture("OD",
                {{"607000", "15/02/2024", "D", 300.25}, {"512000", "15/02/2024", "C", 300.25}});
    // Brings 411000 back to zero, 1200 on each side, which gives an account that has moved but has
    // no balance.
    l->Ecriture("OD", {{"512000", "20/03/2024", "D", 1200}, {"411000", "20/03/2024", "C", 1200}});
    l->Ecriture("OD", {{"512000", "10/05/2024", "D", 50}, {"706000", "10/05/2024", "C", 50}});
    // Gives 412000 a prior-year debit of 75 without posting anything. The index yields the record
    // number, and the record is read into the shared buffer before the two fields are set, so that
    // the rest of the account is kept when it is rewritten in place.
    std::int32_t e = 0;
    std::int16_t st = 0;
    KyBa().Lect(l->d().NBa(CgIndex::Pc), Fit("412000", 10), e, st);
    l->d().Lire(CgFile::Pc, e);
    l->d().buf.SENSAN1 = "D";
    l->d().buf.SOLDEAN1 = KyNbCh::MKD(75);
    l->d().ModifieEnPlace(CgFile::Pc, e);
  }
  void TearDown() override { l.reset(); }

  // One range from 1 to 9 takes in every account of the fixture. The export and the trial balance
  // both get their selection from here, so their totals can be compared.
  std::string Tout() {
    OptionsBornes ob;
    return SelectionBornes(l->d(), {{"1", "9", "C"}}, ob);
  }
  std::vector<std::string> Fichier(const std::string& nom) {
    return Lignes(Octets(l->Company() / nom));
  }

  std::unique_ptr<YearEndLedger> l;
};

TEST_F(ExportGrandLivre, TheBalancesAddUpToTheTrialBalances) {
  OptionsExport o;
  o.DATD = "01/01/2024";
  o.DATF = "31/03/2024";  // the sale of May stays out
  o.SAN1 = false;
  std::vector<std::string> vues;
  const ResultatExport r =
      ExporteBalance(l->d(), Tout(), o, [&](const std::string& x) { vues.push_back(x); });
  const std::vector<std::string> bal = Fichier("01Bal.Txt");
  // The callback receives the same lines as the file, in the same order and without their line
  // ends.
  EXPECT_EQ(bal, vues);
  std::vector<std::string> comptes;
  for (const std::string& x : bal) {
    EXPECT_EQ(x.size(), 91u) << x;
    comptes.push_back(x.substr(0, 8));
  }
  // Moved accounts only, in number order; the account with a zero balance too.
  EXPECT_EQ(comptes, (std::vector<std::string>{"411000  ", "512000  ", "607000  ", "706000  "}));
  // Offset 43 is where the amounts start, after 8 characters of number and 35 of name.
  EXPECT_EQ(bal[0].substr(43), M("1200,00") + M("1200,00") + M("0,00"));
  EXPECT_EQ(r.comptes, 4);
  EXPECT_TRUE(Fichier("01BalPlan.Txt").empty());

  // The same figures as the trial balance of the period: its total debit, credit and balance.
  OptionsBalance ob;
  ob.DATD = o.DATD;
  ob.DATF = o.DATF;
  ob.bornes = Tout();
  double d = 0, c = 0;
  // The totals are picked out of the edition by the label of their row. If that row never came, d
  // and c would stay 0 and the comparison would fail, since the period's debit and credit are each
  // 1200 + 300.25 + 1200 = 2700.25.
  EditionBalance(l->d(), ob, [&](const OperationBalance& op) {
    const CelluleBalance* libelle = op.Cellule("NOMPC");
    if (op.genre == OperationBalance::Genre::Total && libelle != nullptr &&
        libelle->texte == "TOTAL DE LA BALANCE") {
      d = op.Cellule("D")->montant;
      c = op.Cellule("C")->montant;
    }
    return true;
  });
  EXPECT_EQ(r.debit, d);
  EXPECT_EQ(r.credit, c);
  EXPECT_EQ(r.solde, KyNbCh::FA(d - c, 2));

  // With the prior year: the account that only has one is there too, 123 characters a line.
  o.SAN1 = true;
  ExporteBalance(l->d(), Tout(), o);
  const std::vector<std::string> an1 = Fichier("01Bal.Txt");
  ASSERT_EQ(an1.size(), 5u);
  // The prior debit of 75 is taken out of a debit of 0, hence -75, while the balance stays 0.
  EXPECT_EQ(an1[1], "412000  " + Fit("CLIENTS DOUTEUX", 35) + M("75,00") + M("-75,00") + M("0,00") +
                        M("0,00") + M("75,00"));
}

TEST_F(ExportGrandLivre, QuadratusWritesBothFiles) {
  OptionsExport o;
  o.DATD = "01/01/2024";
  o.DATF = "31/12/2024";
  o.FQ = true;
  ExporteBalance(l->d(), Tout(), o);
  const std::vector<std::string> bal = Fichier("01Bal.Txt"), plan = Fichier("01BalPlan.Txt");
  ASSERT_EQ(bal.size(), 5u);  // the prior-year account too, with a zero balance
  ASSERT_EQ(plan.size(), 5u);
  EXPECT_EQ(bal[1].substr(0, 55),
            "M41200000RB000311224 " + Fit("CLIENTS DOUTEUX", 20) + "D+000000000000");
  EXPECT_EQ(bal[3].substr(41, 14), "D+000000030025");
  // The sales of January and May, 1200 + 50, are both inside this period: 125000 cents.
  EXPECT_EQ(bal[4].substr(41, 14), "C+000000125000");
  EXPECT_EQ(plan[4].substr(0, 9), "C70600000");
}

TEST_F(ExportGrandLivre, AFailedWriteLeavesTheEarlierFiles) {
  const fs::path bal = l->Company() / "01Bal.Txt", plan = l->Company() / "01BalPlan.Txt";
  { std::ofstream(bal, std::ios::binary) << "ANCIEN\r\n"; }
  { std::ofstream(plan, std::ios::binary) << "ANCIEN PLAN\r\n"; }
  OptionsExport o;
  o.DATD = "01/01/2024";
  o.DATF = "31/12/2024";
  // Fails each write to the temporary file of the balance. The name 01BalPlan.Txt.tmp does not
  // contain the searched text, so the account list is not made to fail.
  RecordFileService::SetWriteFault([](const std::string& path, std::int64_t, std::size_t) {
    return path.find("Bal.Txt.tmp") != std::string::npos;
  });
  EXPECT_THROW(ExporteBalance(l->d(), Tout(), o), KyError);
  // The fault hook is static and would otherwise stay set for the tests that follow.
  RecordFileService::SetWriteFault({});
  EXPECT_EQ(Octets(bal), "ANCIEN\r\n");
  EXPECT_EQ(Octets(plan), "ANCIEN PLAN\r\n");
  EXPECT_FALSE(fs::exists(bal.string() + ".tmp"));
}

}  // namespace
}  // namespace ky::testing
