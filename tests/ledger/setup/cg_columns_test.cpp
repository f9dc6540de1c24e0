// The column screen typed on the in-memory screen, then the column records checked.
#include "ledger/core/journals/cg_journals_fixture.h"

namespace ky::testing {
namespace {

class ColumnsTest : public JournalsTest {
 protected:
  void Run(const std::string& colonne = "1", bool mouvements = false) {
    RunScreen([&] { EntJac(Data(), "VT", "VENTES", colonne, mouvements); });
  }
  // The five options after the sense and the formula, left as proposed: the column is saved.
  void OptionsThenSave() { Enters(6); }
};

TEST_F(ColumnsTest, NewFreeColumnWithRangesThenTheNextNumber) {
  scripted->Key(kEnter);  // number 1, as proposed
  watching->watch = "Création"_cp;
  scripted->Key(kEnter);  // free column: OUI proposed
  Field("CLIENTS");
  Field("401");
  Field("401");
  Field("411");
  Field("41");            // below 411 in text order: refused
  Field("4119");          // accepted
  Field("");              // no third pair
  scripted->Key(kEnter);  // centralised: NON
  scripted->Key(kEnter);  // sense: L
  OptionsThenSave();
  Run();
  EXPECT_TRUE(watching->seen);
  EXPECT_TRUE(scripted->ran_out);
  const auto c = Jac("VT", "1");
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->NOCOL, " 1");
  EXPECT_EQ(c->COLIB, "O");
  EXPECT_EQ(c->NOMCOLIB, Fit("CLIENTS", 30));
  EXPECT_EQ(c->LBORNESJAC, Fit("[[401,401],[411,4119]]", 40));
  EXPECT_EQ(c->NCJAC, Fit("", 10));
  EXPECT_EQ(c->COLCENT + c->SCOL + c->SOLD + c->SEV + c->LIBCOMPL + c->COLAUTO + c->COLETTRABLE,
            "NLNNNNN");
  EXPECT_EQ(c->FORMT, Fit("", 100));
  // The next number proposed is the successor.
  EXPECT_TRUE(OnScreen("NUMERO DE COLONNE                   2")) << Dump();
}

// An upper root below its lower root, then none, is asked again with the reason on the caret
// line; nothing is saved.
TEST_F(ColumnsTest, AnUpperRootRefusedSaysWhy) {
  scripted->Key(kEnter);
  scripted->Key(kEnter);
  Field("CLIENTS");
  Field("411");
  Field("41");
  Field("");
  watching->record = true;
  Run();
  const std::string motif =
      "Racine de Fin Incorrecte : \xC9gale ou Apr\xE8s la Racine de D\xE9"
      "but 411 - Curseur";
  EXPECT_GE(watching->FrameWith(motif), 0) << Dump();
  EXPECT_FALSE(Jac("VT", "1").has_value());
}

TEST_F(ColumnsTest, BlankFirstRootAllowsEveryAccount) {
  scripted->Key(kEnter);
  scripted->Key(kEnter);
  Field("DIVERS");
  Field("");
  Enters(2);
  OptionsThenSave();
  Run();
  const auto c = Jac("VT", "1");
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->LBORNESJAC, Fit("[]", 40));
}

TEST_F(ColumnsTest, RangesThatDoNotFitTheirFieldAreRefused) {
  scripted->Key(kEnter);
  scripted->Key(kEnter);
  Field("LONGUES");
  Field("4010000001");
  Field("4010000009");
  Field("4110000001");
  Field("4110000009");
  Field("");  // 49 characters: refused, back to the first pair
  Field("401");
  Field("401");
  Field("");
  Enters(2);
  OptionsThenSave();
  watching->watch = "Limites Trop Longues";
  Run();
  EXPECT_TRUE(watching->seen);
  const auto c = Jac("VT", "1");
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->LBORNESJAC, Fit("[[401,401]]", 40));
}

TEST_F(ColumnsTest, FixedColumnRefusesATitleAccount) {
  Comptes().Account("70", true);
  Comptes().Account("706000", false);
  Field("T");
  scripted->Type("N");  // fixed
  Field("70");
  watching->watch = "Compte Titre";
  Field("706000");
  scripted->Key(kF1);  // saved from the centralisation
  Run();
  EXPECT_TRUE(watching->seen);
  const auto c = Jac("VT", "T");
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->COLIB, "N");
  EXPECT_EQ(c->NCJAC, Fit("706000", 10));
  EXPECT_EQ(c->NOMCOLIB, Fit("", 30));
  EXPECT_EQ(c->LBORNESJAC, Fit("[]", 40));
}

TEST_F(ColumnsTest, UnknownFixedAccountAsksForItsCreationThenTheNumberAgain) {
  Comptes().Account("706000", false);
  Field("2");
  scripted->Type("N");
  Field("707000");
  watching->watch = "Inconnu, Voulez vous le Créer ?"_cp;
  scripted->Type("N");  // not created: the number again
  Field("706000");
  scripted->Key(kF1);
  Run();
  EXPECT_TRUE(watching->seen);
  const auto c = Jac("VT", "2");
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->NCJAC, Fit("706000", 10));
}

TEST_F(ColumnsTest, UnknownFixedAccountCreatedOnTheChartScreen) {
  Field("2");
  scripted->Type("N");
  Field("707000");
  scripted->Key(kEnter);  // create it: OUI proposed
  scripted->Key(kEnter);  // the chart screen: the number proposed
  Field("VENTES EXPORT");
  Enters(3);              // title NON, VAT code, end of entry: saved, back to the column
  scripted->Key(kEnter);  // the number asked again: now known
  scripted->Key(kF1);
  Run();
  ASSERT_TRUE(Compte("707000").has_value());
  EXPECT_EQ(Compte("707000")->NOMPC, Fit("VENTES EXPORT", 40));
  const auto c = Jac("VT", "2");
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->NCJAC, Fit("707000", 10));
}

TEST_F(ColumnsTest, SenseIsUpperCasedAndCheckedEvenOnF1) {
  scripted->Key(kEnter);
  scripted->Key(kEnter);
  Field("ACHATS");
  Field("");
  scripted->Key(kEnter);
  Field("X", kF1);  // refused
  Field("d");
  scripted->Key(kF1);  // on SOLD: saved with the options shown
  Run();
  const auto c = Jac("VT", "1");
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->SCOL, "D");
  EXPECT_EQ(c->SOLD + c->SEV + c->LIBCOMPL + c->COLAUTO + c->COLETTRABLE, "NNNNN");
}

TEST_F(ColumnsTest, FormulaIsCheckedAndStoredAsTyped) {
  Column("VT", "1", true, "", "HT");
  Field("2");
  scripted->Key(kEnter);
  Field("TVA");
  Field("");
  Enters(2);
  Enters(5);
  Field("10 x 2");  // refused: the formula is asked again
  Field("COL1  *  0.196");
  Run();
  const auto c = Jac("VT", "2");
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->FORMT, Fit("COL1  *  0.196", 100));
}

// A formula refused says why while it is typed again; the next refusal gives its own reason
// in place of the first's.
TEST_F(ColumnsTest, ARefusedFormulaSaysWhyAndTheNextRefusalReplacesTheReason) {
  Column("VT", "1", true, "", "HT");
  Field("2");
  scripted->Key(kEnter);
  Field("TVA");
  Field("");
  Enters(2);
  Enters(5);
  struct Case {
    const char* typed;
    const char* why;
  } cases[] = {
      {"COL1 x 2", "Formule Refusée : x : Opérateur Inconnu"},
      {"COL9 * 2", "Formule Refusée :  9 : Colonne Inconnue"},
      {"COL1 *", "Formule Refusée : Nb Incorrect d'Arguments"},
      {"COL1 * 0,2,5", "Formule Refusée : 0,2,5 : Argument Incorrect"},
  };
  for (const Case& c : cases) Field(c.typed);
  Field("COL1 * 0.2");
  watching->record = true;
  Run();
  int at = -1;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].typed);
    at = watching->FrameWith(Utf8ToCp1252(cases[i].why), at + 1);
    ASSERT_GE(at, 0) << (watching->frames.empty() ? "" : watching->frames.back());
    if (i > 0) {
      const std::string& seen = watching->frames[static_cast<std::size_t>(at)];
      EXPECT_EQ(seen.find(Utf8ToCp1252(cases[i - 1].why)), std::string::npos) << seen;
    }
  }
  const auto c = Jac("VT", "2");
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->FORMT, Fit("COL1 * 0.2", 100));
}

TEST_F(ColumnsTest, F6DeletesAColumnOfAJournalWithoutMovements) {
  Column("VT", "1", true, "", "HT");
  Column("VT", "2", true, "", "TVA");
  Field("2", kF6);
  watching->watch = "SUPPRESSION";
  scripted->Type("O");
  Run();
  EXPECT_TRUE(watching->seen);
  EXPECT_FALSE(Jac("VT", "2").has_value());
  EXPECT_TRUE(Jac("VT", "1").has_value());
}

TEST_F(ColumnsTest, WithMovementsTheAccountAndCentralisationAreOnlyShown) {
  Comptes().Account("706000", false);
  Column("VT", "1", false, "706000");
  Field("1", kF6);  // no deletion with movements: a modification
  watching->watch = "MODIFICATION";
  Field("c", kF1);  // the first field edited is the sense
  Run("1", true);
  EXPECT_TRUE(watching->seen);
  const auto c = Jac("VT", "1");
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->COLIB, "N");
  EXPECT_EQ(c->NCJAC, Fit("706000", 10));
  EXPECT_EQ(c->SCOL, "C");
  EXPECT_TRUE(OnScreen("F8 Choix par Consultation"));
  EXPECT_FALSE(OnScreen("F6 Suppression"));
}

TEST_F(ColumnsTest, WithMovementsATitleAccountGoesBackToTheNumber) {
  Comptes().Account("70", true);
  Column("VT", "2", false, "70");
  Field("2");
  watching->watch = "Compte Titre";
  Run("2", true);
  EXPECT_TRUE(watching->seen);
  EXPECT_TRUE(scripted->ran_out);
  EXPECT_EQ(Jac("VT", "2")->NCJAC, Fit("70", 10));
}

// A column shown for modification shows beside its account what typing the account shows:
// its name, or why it cannot be taken; a free column, and a creation after a fixed column,
// show no name.
TEST_F(ColumnsTest, AnExistingFixedColumnShowsItsAccountsName) {
  Comptes().Account("706000", false);
  Comptes().Account("70", true);
  Column("VT", "1", false, "706000");
  Column("VT", "2", false, "70");
  Column("VT", "3", false, "999999");
  Column("VT", "4", true, "", "HT");
  const struct {
    const char* colonne;
    const char* montre;  // beside the account
    const char* cache;   // never on the screen
  } cas[] = {
      {"1", "706000      COMPTE 706000", "Inconnu"},
      {"2", "70          Compte Titre", "COMPTE 70 "},
      {"3", "999999      Inconnu", "COMPTE 706000"},
      {"4", "", "COMPTE 7"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.colonne);
    Field(c.colonne);
    Run(c.colonne);
    const std::string ecran = Dump();
    std::string ligne;
    for (std::size_t a = 0, b; a < ecran.size(); a = b + 1) {
      b = ecran.find('\n', a);
      const std::string l = ecran.substr(a, b - a);
      if (l.find("NUMERO DE COMPTE") != std::string::npos) ligne = l;
    }
    ASSERT_NE(ligne, "") << Dump();
    EXPECT_NE(ligne.find(c.montre), std::string::npos) << Dump();
    EXPECT_EQ(ligne.find(c.cache), std::string::npos) << ligne;
  }
}

TEST_F(ColumnsTest, UpArrowOrEmptyNumberLeaves) {
  for (int key : {kUp, kPgUp}) {
    scripted->Key(key);
    Run();
    EXPECT_FALSE(scripted->ran_out);
  }
  Field("");
  Run();
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_EQ(ListeColJa(Data(), "VT"), "[]");
}

}  // namespace
}  // namespace ky::testing
