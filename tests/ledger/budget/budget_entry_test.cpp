// The budget entry screen typed on the in-memory screen: the grid's keys, the rows shown, then
// the budget records read back from the company's files; and the screen stopped before each of
// its writes, every budget left whole.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ledger/budget/budget.h"
#include "ledger/core/chart/cg_chart_fixture.h"
#include "platform/base/cp1252.h"
#include "support/stopped_at_write.h"

namespace ky::testing {
namespace {

inline constexpr int kF4 = 115, kDown = 40, kPgDn = 34;

class BudgetEntry : public ChartScreenTest {
 protected:
  void SetUp() override {
    ChartScreenTest::SetUp();
    Chart c(Data());
    c.Account("6", true);
    for (const char* a : {"601", "602", "706"}) c.Account(a, false);
    Set("706", [](CgBuffers& b) { b.SENSCPT = "C"; });
    Set("601", [](CgBuffers& b) { b.SENSCPT = "D"; });
  }
  template <typename F>
  void Set(const std::string& n, F&& f) {
    const std::int32_t e = Numero(n);
    Data().Lire(CgFile::Pc, e);
    f(Data().buf);
    Data().ModifieEnPlace(CgFile::Pc, e);
  }
  void Run() {
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    EntBud(Data());
  }
  // The budget stored for the account (general budget unless `interne`): its annual amount and
  // split; "" when there is none.
  std::string Stored(const std::string& compte, const std::string& interne = "") {
    std::int32_t e = 0;
    std::string annuel;
    MoisBudget m;
    if (!LitBudget(Data(), compte, interne, e, annuel, m)) return "";
    return annuel + " " + TexteRepartition(m);
  }
  bool Shown(const std::string& text) { return Dump().find(text) != std::string::npos; }
  // The amount cell of a month in the grid, without its blanks.
  std::string Cell(const std::string& mois) {
    Display::Get().Refresh();
    for (int r = 0; r < 40; ++r) {
      const std::string row = screen->RowBytes(r);
      const std::size_t p = row.find(" " + mois + " ");
      if (p == std::string::npos) continue;
      return std::string(KyNbCh::FRD(SansBlancs(row.substr(p + 10, 15))));
    }
    return "?";
  }
  static std::string SansBlancs(const std::string& v) {
    const std::size_t p = v.find_first_not_of(' ');
    return p == std::string::npos ? "" : v.substr(p);
  }
  // The account, then the annual amount.
  void Budget(const std::string& compte, const std::string& annuel) {
    Field(compte);
    Field(annuel);
  }
};

const char* const kDefaut1000 =
    "[83.33,83.33,83.33,83.33,83.33,83.33,83.33,83.33,83.33,83.33,83.33,83.37]";

// A new budget of 1000 is split by default and can be saved at once, with F1 on January or
// Enter on December; the next screen names it.
TEST_F(BudgetEntry, ADefaultSplitIsSavedAtOnce) {
  struct Cas {
    const char* nom;
    std::function<void(ScriptedScreen&)> touches;
  } cas[] = {
      {"F1", [](ScriptedScreen& s) { s.Key(kF1); }},
      {"down to December",
       [](ScriptedScreen& s) {
         for (int i = 0; i < 11; ++i) s.Key(kDown);
         s.Key(kEnter);
       }},
  };
  for (const Cas& c : cas) {
    SupBud(Data(), "601", "");
    Budget("601", "1000");
    c.touches(*scripted);
    Run();
    EXPECT_EQ(Stored("601"), "1000 " + std::string(kDefaut1000)) << c.nom << Dump();
    EXPECT_TRUE(Shown("Enregistrement Précédent 601        "_cp)) << c.nom << Dump();
  }
}

TEST_F(BudgetEntry, TheRestSpreadFromJuly) {
  Budget("601", "1300");
  scripted->Key(kF6);  // the whole year cleared
  for (int m = 0; m < 6; ++m) Field("100");
  scripted->Key(kF4);  // on July
  scripted->Key(kF1);
  Run();
  EXPECT_EQ(Stored("601"),
            "1300 [100,100,100,100,100,100,116.67,116.67,116.67,116.67,116.67,"
            "116.65]")
      << Dump();
}

// The difference line while the months do not add up; nothing is written when the user leaves.
TEST_F(BudgetEntry, TheDifferenceIsShownUntilTheMonthsAddUp) {
  struct Cas {
    const char* annuel;
    std::vector<std::string> mois;  // typed from January, after F6
    const char* ligne;
  } cas[] = {
      {"1000", {}, "Budgetisé : 0.00 à 0.00% => Différence 1000.00"},
      {"1200", {"1100"}, "Budgetisé : 1100.00 à 91.67% => Différence 100.00"},
  };
  for (const Cas& c : cas) {
    Budget("601", c.annuel);
    scripted->Key(kF6);
    for (const std::string& m : c.mois) Field(m);
    Run();
    EXPECT_TRUE(Shown(Utf8ToCp1252(c.ligne))) << c.ligne << "\n" << Dump();
    EXPECT_EQ(Stored("601"), "");
  }
}

TEST_F(BudgetEntry, PercentagesWithF2) {
  Budget("601", "1000");
  scripted->Key(kF6);
  Field("25", kF2);      // January: 250.00
  Field("1000", kF2);    // February: ten times the amount is accepted
  Field("1000.5", kF2);  // March: refused, typed again
  Run();
  const std::string rows = Dump();
  EXPECT_NE(rows.find("250.00"), std::string::npos) << rows;
  EXPECT_NE(rows.find("10 000.00"), std::string::npos) << rows;
  EXPECT_NE(rows.find("1000.5"), std::string::npos) << rows;
  EXPECT_EQ(Stored("601"), "");
}

// Within one unit of what December may take, a percentage takes it exactly and the budget is
// saved at once.
TEST_F(BudgetEntry, APercentageThatClosesTheYearSaves) {
  Budget("601", "1000");
  scripted->Key(kPgDn);  // June
  scripted->Key(kPgDn);  // July
  scripted->Key(kPgDn);  // December
  Field("8.33", kF2);
  Run();
  EXPECT_EQ(Stored("601"), "1000 " + std::string(kDefaut1000)) << Dump();
}

TEST_F(BudgetEntry, RepeatAndPageKeysMoveThroughTheMonths) {
  Budget("601", "1000");
  scripted->Key(kF6);
  scripted->Key(kEnter);  // January left empty
  Field("50");            // February
  scripted->Key(kF7);     // March repeats February, then April
  Field("7", kPgUp);      // April: 7, then January
  Field("1", kPgDn);      // January: 1, then June
  Field("6", kPgDn);      // June: 6, then July
  Field("70", kPgUp);     // July: 70, then June
  Field("66", kPgDn);     // June again: 66, then July
  scripted->Key(kPgDn);   // December
  Field("12", kPgUp);     // December: 12, then July
  scripted->Key(kUp);     // June
  Field("5", kUp);        // June: 5, then May
  Run();
  // Nothing saved: the months are read from the grid's cells, May being edited.
  EXPECT_EQ(Stored("601"), "");
  for (auto [mois, montant] :
       std::vector<std::pair<const char*, const char*>>{{"JANVIER", "1.00"},
                                                        {"FEVRIER", "50.00"},
                                                        {"MARS", "50.00"},
                                                        {"AVRIL", "7.00"},
                                                        {"MAI", "0"},
                                                        {"JUIN", "5.00"},
                                                        {"JUILLET", "70.00"},
                                                        {"DECEMBRE", "12.00"}}) {
    EXPECT_EQ(Cell(mois), montant) << mois << "\n" << Dump();
  }
}

TEST_F(BudgetEntry, AccountsClosedToBudgetsOrOfFreeSense) {
  Set("602", [](CgBuffers& b) { b.CPTBUD = "N"; });
  Set("706", [](CgBuffers& b) { b.SENSCPT = "L"; });
  Field("602");  // asked again, saying why
  // The message right of the field: the view follows it as far as the terminal's width.
  watching->watch = "Sens du Compte Non D"_cp;
  Field("706");
  Run();
  EXPECT_TRUE(watching->seen) << Dump();
  EXPECT_EQ(Stored("602"), "");
  EXPECT_EQ(Stored("706"), "");
}

// An account refused is asked again with the reason on the caret line.
TEST_F(BudgetEntry, ARefusedAccountSaysWhy) {
  Set("602", [](CgBuffers& b) { b.CPTBUD = "N"; });
  const struct {
    const char* compte;
    const char* motif;
  } cas[] = {
      {"602", "Compte 602 Non Budgétisable : un Compte BUDGETISABLE Attendu (Raccourci PC)"},
      {"999999", "Compte 999999 Inconnu au Plan Comptable (F7 Choix par Racine)"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.compte);
    watching->watch = Utf8ToCp1252(c.motif) + " - Curseur";
    watching->seen = false;
    Field(c.compte);
    Run();
    EXPECT_TRUE(watching->seen) << Dump();
    EXPECT_EQ(Stored(c.compte), "");
  }
}

// F6 on an existing budget asks, then deletes with both keys; without a budget it creates.
TEST_F(BudgetEntry, DeletionAfterConfirmation) {
  ASSERT_EQ(EnrBud(Data(), "601", "", "1000", RepartitionDefaut(1000)), EnrBudStatut::Fait);
  Field("601", kF6);
  scripted->Type("N");  // not confirmed: the account is asked again
  Field("601", kF6);
  scripted->Type("O");
  Run();
  EXPECT_EQ(Stored("601"), "");
  EXPECT_FALSE(Shown("Enregistrement Précédent"_cp)) << Dump();
  watching->watch = "Création"_cp;
  Field("602", kF6);
  Run();
  EXPECT_TRUE(watching->seen) << Dump();
}

// An existing budget: its amount shown, its split kept when the amount changes (the difference
// shows), the change saved in place.
TEST_F(BudgetEntry, AnExistingBudgetIsChangedInPlace) {
  std::int32_t e = 0;
  ASSERT_EQ(EnrBud(Data(), "601", "", "1000", RepartitionDefaut(1000), &e), EnrBudStatut::Fait);
  watching->watch = "MODIFICATION";
  Budget("601", "1200");
  Run();
  EXPECT_TRUE(watching->seen);
  EXPECT_TRUE(Shown("Budgetisé : 1000.00 à 83.33% => Différence 200.00"_cp)) << Dump();
  Budget("601", "1200");
  scripted->Key(kF4);
  scripted->Key(kF1);
  Run();
  std::int32_t apres = 0;
  std::string annuel;
  MoisBudget m;
  ASSERT_TRUE(LitBudget(Data(), "601", "", apres, annuel, m));
  EXPECT_EQ(apres, e);
  EXPECT_EQ(annuel + " " + TexteRepartition(m),
            "1200 [100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,"
            "100.00,100.00]");
}

// An analytic account: a budget on a code takes the code's internal code, and no code gives the
// general budget beside it; an unknown code is asked again.
TEST_F(BudgetEntry, BudgetsOnAnalyticCodesAndTheGeneralBudget) {
  Set("601", [](CgBuffers& b) { b.CPTANA = "O"; });
  const std::string ci("\x00\x01", 2);
  Data().Blank(CgFile::Anal);
  Data().buf.CACG = Fit("ATELIER", 30);
  Data().buf.NACG = Fit("ATELIER DE MONTAGE", 40);
  Data().buf.CAICG = ci;
  Data().buf.CAM = "O";
  Data().Cree(CgFile::Anal);
  Field("601");
  Field("INCONNU");  // asked again
  Field("ATELIER");
  Field("1200");
  scripted->Key(kF1);
  Field("601");  // proposed again: the same account and code
  Field("");     // the general budget
  Field("600");
  scripted->Key(kF1);
  Run();
  EXPECT_EQ(Stored("601", ci), "1200 " + TexteRepartition(RepartitionDefaut(1200))) << Dump();
  EXPECT_EQ(Stored("601"), "600 " + TexteRepartition(RepartitionDefaut(600))) << Dump();
}

// Amounts too wide for their cell show their beginning, marked as cut, and the program goes on;
// a percentage too wide for its column is not significant.
TEST_F(BudgetEntry, AmountsTooWideForTheGrid) {
  MoisBudget m;
  m.fill("0");
  m[1] = "1234567890.12";  // longer than the cell (an amount of a percentage)
  m[2] = "-1234567.12";
  m[3] = "12345678901";  // shorter than the cell, too wide with its decimals
  const double total = SommeMois(m);
  std::string annuel;
  KyNbCh::ChaiNum(total, 2, annuel);
  Data().Blank(CgFile::Budget);
  Data().buf.NCBUD = Fit("601", 10);
  Data().buf.CAIBUD = "  ";
  Data().buf.MBA = Fit(annuel, 15);
  Data().buf.LMOISBUD = Fit(TexteRepartition(m), 200);
  Data().Cree(CgFile::Budget);
  Field("601");
  scripted->Key(kEnter);                                         // the annual amount as it stands
  for (int k : {kDown, kDown, kUp, kUp, kUp}) scripted->Key(k);  // back to the annual amount
  Run();
  EXPECT_EQ(Cell("FEVRIER"), "123456789...") << Dump();
  EXPECT_EQ(Cell("MARS"), "-1234 567.12") << Dump();
  EXPECT_EQ(Cell("AVRIL"), "123456789...") << Dump();
  // February passed over on the way to a save keeps its whole text.
  Field("601");
  scripted->Key(kEnter);
  scripted->Key(kDown);
  scripted->Key(kDown);
  scripted->Key(kF1);  // on March: the months add up
  Run();
  std::int32_t e = 0;
  std::string lu;
  MoisBudget apres;
  ASSERT_TRUE(LitBudget(Data(), "601", "", e, lu, apres));
  EXPECT_EQ(TexteRepartition(apres), TexteRepartition(m)) << Dump();
  EXPECT_TRUE(Shown("Enregistrement Précédent"_cp)) << Dump();
}

// The whole year in one key: stopped before each write, the budget is as it was or as it is
// after the save, never cut or lost, and the company stays marked for the rebuild.
TEST_F(BudgetEntry, StoppedAtEveryWriteTheBudgetIsOldOrNew) {
  ASSERT_EQ(EnrBud(Data(), "601", "", "1000", RepartitionDefaut(1000)), EnrBudStatut::Fait);
  RecordFileService().FermeTout();
  auto vivants = [&] {
    std::ifstream in(dir / "01" / "01Budget.Dat", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string t = s.str();
    std::vector<std::string> v;
    const CgFileDesc& budget = CgDesc(CgFile::Budget);
    const auto longueur = static_cast<std::size_t>(budget.length);
    for (std::size_t at = 0; at + longueur <= t.size(); at += longueur) {
      if (t.compare(at, 5, "*SUP*") != 0) v.push_back(t.substr(at, budget.used));
    }
    return v;
  };
  const std::vector<std::string> avant = vivants();
  constexpr layout::Place compteEtMontant = layout::Through(CgPlace::NCBUD, CgPlace::MBA);
  ASSERT_EQ(avant.size(), 1u);
  Budget("601", "1200");
  scripted->Key(kF4);
  scripted->Key(kF1);
  int k = 1;
  for (;; ++k) {
    fs::remove(dir / "01Recons.txt");
    RecordFileService::SetWriteBackLimit(1);
    const bool fini = RunStoppedAtWrite(k, [&] {
      Data().DeclareFichiersCg();
      Run();
    });
    RecordFileService::SetWriteBackLimit(RecordFileService::kDefaultWriteBackLimit);
    const std::vector<std::string> v = vivants();
    ASSERT_EQ(v.size(), 1u) << k;
    if (fini) {
      EXPECT_FALSE(fs::exists(dir / "01Recons.txt"));
      EXPECT_EQ(compteEtMontant.Of(v[0]), "601         1200           ");
      break;
    }
    EXPECT_TRUE(v[0] == avant[0] || compteEtMontant.Of(v[0]) == "601         1200           ") << k;
    EXPECT_TRUE(fs::exists(dir / "01Recons.txt")) << k;
    // The record as stored always adds up.
    const MoisBudget m = LitRepartition(CgPlace::LMOISBUD.Of(v[0]));
    EXPECT_EQ(SommeMois(m), ValeurBudget(CgPlace::MBA.Of(v[0]))) << k;
  }
  EXPECT_GT(k, 1);
  Data().DeclareFichiersCg();
}

}  // namespace
}  // namespace ky::testing
