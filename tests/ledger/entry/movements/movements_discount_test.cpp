// The cash discount of a balanced purchase entry: the amounts, the movements posted, their
// replacement at a second generation, and what keeps the generation from posting.
#include "ledger/entry/movements/movements_fixture.h"

namespace ky::testing {
namespace {

TEST(MovementsDiscount, AmountsFromTheEntryTotals) {
  struct Cas {
    double D, S, V, T, X;
  };
  const Cas cas[] = {
      {24.69, -1476.55, 241.98, -4.84, 29.53},   // the usual purchase
      {-24.69, 1476.55, -241.98, 4.84, -29.53},  // a credit note: every sense turned over
      {20, -1000, 0, 0, 20},                     // no VAT: the discount alone
      {0, -1000, 0, 0, 0},                       // nothing discountable
      {10, -100, 100, 0, 10},                    // supplier and VAT cancel out: no VAT share
  };
  for (const Cas& c : cas) {
    const MontantsEscompte m = CalculEscompte(c.D, c.S, c.V);
    EXPECT_DOUBLE_EQ(m.T, c.T) << c.D << " " << c.S << " " << c.V;
    EXPECT_DOUBLE_EQ(m.X, c.X) << c.D << " " << c.S << " " << c.V;
  }
}

class Discount : public MovementsTest {
 protected:
  void SetUp() override {
    MovementsTest::SetUp();
    for (const char* t : {"4456", "76", "765"}) Comptes().Account(t, true);
    for (const char* c : {"445660", "765000"}) Comptes().Account(c, false);
    Journal("ACH", "[1,T,F]", "FA");
    Colonne("ACH", "1", false, "607000", "D");
    Colonne("ACH", "T", false, "445660", "D");
    Colonne("ACH", "F", true, "", "C", "", "[[401,401]]");
    te = Colonne("ACH", "TE", false, "445660", "C");
    e = Colonne("ACH", "E", false, "765000", "C");
    Termes("401000", "[1,2]");
  }
  void Termes(const std::string& compte, const std::string& calesc) {
    CgData& d = Data();
    Compte(compte);
    d.buf.CALESC = Fit(calesc, 30);
    d.ModifieEnPlace(CgFile::Pc, Numero(compte));
  }
  // The purchase of the worked example (a credit note with `avoir`), entry 1 of ACH.
  void Achat(bool avoir = false) {
    std::string o = "0";
    Poste("ACH", "1", o, "607000", avoir ? "C" : "D", 1234.57);
    Poste("ACH", "T", o, "445660", avoir ? "C" : "D", 241.98);
    Poste("ACH", "F", o, "401000", avoir ? "D" : "C", 1476.55);
    Prepare();
  }
  // The entry state after its balancing movement, on the entry screen.
  void Prepare() {
    Courant("ACH");
    Ecran();
    Etat().LigneSolde = 1;
    VariablesMvt& v = VarMvt();
    v.NOORDM = "1";
    v.SoldeEcriture = 0;
    v.DEVM = "E";  // the last movement keyed was in euros
    v.MTDEVM = KyNbCh::MKD(5);
    v.DATLETPM = "01/03/2024";
  }
  std::vector<Lu> Exemple(bool avoir = false) {
    const char* d = avoir ? "C" : "D";
    const char* c = avoir ? "D" : "C";
    return {{1, 1, "607000", d, "FA", 1234.57}, {1, 2, "445660", d, "FA", 241.98},
            {1, 3, "401000", c, "FA", 1476.55}, {1, 4, "401000", d, "ESC", 29.53},
            {1, 5, "445660", c, "ESC", 4.84},   {1, 6, "765000", c, "ESC", 24.69}};
  }
  std::int32_t te = 0, e = 0;
};

TEST_F(Discount, TheWorkedExamplePostsTheDiscountAndItsVat) {
  Achat();
  watching->watch = "Génération Automatique de l'Escompte de 29.53"_cp;
  ThenKey(kEnter);  // yes
  GenEscompte(Data());
  EXPECT_FALSE(scripted->ran_out) << Screen();
  EXPECT_TRUE(watching->seen);
  EXPECT_EQ(Lus("ACH", true), Exemple());
  EXPECT_DOUBLE_EQ(VarMvt().SoldeEcriture, 0);
  EXPECT_EQ(VarMvt().NOORDM, "1");
  // The supplier's labels, then the discount's.
  const std::vector<std::string> m = Mouvements("ACH");
  ASSERT_EQ(m.size(), 6u);
  RecordFileService().LireEnr(Data().NF(CgFile::Ecrit), 4);  // the fourth posted
  EXPECT_EQ(ListeLibEcr(Data()), "[Libelle 401000,Escompte -2% Sur 1234.57 HT]");
  // Generated in the company's currency, whatever the last movement keyed.
  for (std::size_t i = 3; i < 6; ++i) {
    EXPECT_EQ(CgPlace::DEVM.Of(m[i]), " ") << i;
    EXPECT_EQ(CgPlace::MTDEVM.Of(m[i]), KyNbCh::MKD(0)) << i;
    EXPECT_EQ(CgPlace::DATLETPM.Of(m[i]), "   ") << i;
  }
  EXPECT_DOUBLE_EQ(Solde("401000"), -1476.55 + 29.53);
  EXPECT_DOUBLE_EQ(Solde("765000"), -24.69);
  TotauxCoherents();
}

TEST_F(Discount, TypedInTheEntryTheBalancingMovementBringsTheQuestion) {
  Field("ACH");
  scripted->Key(kEnter);  // column 1: its account fixed
  Field("15032024");
  scripted->Key(kEnter);  // nature FA
  scripted->Key(kEnter);  // label: the account's name
  Field("F001");          // piece; the sense D of the column
  Field("1234.57");
  scripted->Key(kEnter);  // OK
  scripted->Key(kEnter);  // column T: fixed, date ... pieces carried, sense D
  Field("241.98");
  scripted->Key(kEnter);
  scripted->Key(kEnter);  // column F
  Field("401000");
  Field("1476.55");
  scripted->Key(kEnter);  // the entry balances: the discount is offered
  watching->watch = "Génération Automatique de l'Escompte de 29.53"_cp;
  scripted->Key(kEnter);  // yes
  scripted->Key(kUp);     // balanced: the journal ends
  scripted->Key(kUp);
  RunEntry();
  EXPECT_FALSE(scripted->ran_out) << Screen();
  EXPECT_TRUE(watching->seen) << Screen();
  EXPECT_EQ(Lus("ACH", true), Exemple());
  EXPECT_DOUBLE_EQ(VarMvt().SoldeEcriture, 0);
  TotauxCoherents();
}

TEST_F(Discount, ACreditNoteGivesTheOppositeSenses) {
  Achat(true);
  ThenKey(kEnter);
  GenEscompte(Data());
  EXPECT_EQ(Lus("ACH", true), Exemple(true));
  EXPECT_DOUBLE_EQ(VarMvt().SoldeEcriture, 0);
}

TEST_F(Discount, ASecondGenerationReplacesTheFirstAndNoKeepsItAsItIs) {
  Achat();
  ThenKey(kEnter);
  GenEscompte(Data());
  Answer("N");  // no: the first generation stays
  GenEscompte(Data());
  EXPECT_EQ(Lus("ACH", true), Exemple());
  ThenKey(kEnter);  // yes: the earlier discount lines deleted, then posted anew
  GenEscompte(Data());
  EXPECT_FALSE(scripted->ran_out) << Screen();
  EXPECT_EQ(Lus("ACH", true), Exemple());
  TotauxCoherents();
}

TEST_F(Discount, WithoutVatOnlyTheSupplierAndTheDiscount) {
  std::string o = "0";
  Poste("ACH", "1", o, "607000", "D", 1000);
  Poste("ACH", "F", o, "401000", "C", 1000);
  Prepare();
  ThenKey(kEnter);
  GenEscompte(Data());
  const std::vector<Lu> attendu = {{1, 1, "607000", "D", "FA", 1000},
                                   {1, 2, "401000", "C", "FA", 1000},
                                   {1, 3, "401000", "D", "ESC", 20},
                                   {1, 4, "765000", "C", "ESC", 20}};
  EXPECT_EQ(Lus("ACH", true), attendu);
}

TEST_F(Discount, NothingIsAskedWhenTheEntryDoesNotQualify) {
  // Another journal code, a supplier without terms.
  Achat();
  for (const char* code : {"ach", "ACH1"}) {
    Data().buf.CODJA = Fit(code, 6);
    GenEscompte(Data());
  }
  Termes("401000", "[]");
  Courant("ACH");
  GenEscompte(Data());
  EXPECT_FALSE(scripted->ran_out) << Screen();
  EXPECT_EQ(Mouvements("ACH").size(), 3u);
}

TEST_F(Discount, AMissingColumnKeepsEverythingAsItWas) {
  Achat();
  ThenKey(kEnter);
  GenEscompte(Data());
  Data().Supprime(CgFile::Jac, te);
  Prepare();
  GenEscompte(Data());  // nothing asked
  EXPECT_FALSE(scripted->ran_out) << Screen();
  EXPECT_NE(Screen().find("Escompte non Généré : Colonne TE Absente du Journal"_cp),
            std::string::npos)
      << Screen();
  EXPECT_EQ(Lus("ACH", true), Exemple());
  EXPECT_NE(Anomalies().find("Col <TE> Inconnu dans Génération de l'Escompte"_cp),
            std::string::npos);
  TotauxCoherents();
}

}  // namespace
}  // namespace ky::testing

namespace ky::testing {
namespace {

TEST_F(Discount, AFreeDiscountColumnGivesNoAccount) {
  Data().Supprime(CgFile::Jac, e);
  Colonne("ACH", "E", true, "", "C");
  Achat();
  GenEscompte(Data());  // nothing asked
  EXPECT_FALSE(scripted->ran_out) << Screen();
  EXPECT_NE(Screen().find("Escompte non Généré : Colonne E Libre sans Compte"_cp),
            std::string::npos)
      << Screen();
  EXPECT_EQ(Mouvements("ACH").size(), 3u);
}

}  // namespace
}  // namespace ky::testing
