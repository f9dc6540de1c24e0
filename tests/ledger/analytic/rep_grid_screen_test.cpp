// The distribution grid of a movement typed on the in-memory screen: a key's lines proposed,
// then corrected (codes, senses, amounts, percentages with F2, lines deleted, another key loaded),
// its end keys, its repeat mode, and the lines it leaves checked to the cent against the movement.
#include <numeric>
#include <tuple>

#include "ledger/analytic/analytic_fixture.h"
#include "ledger/analytic/analytic_screen_fixture.h"
#include "ledger/analytic/cg_distribution.h"
#include "ledger/core/util/cg_amounts.h"
#include "platform/base/cp1252.h"
#include "shared/numtext/KyNbCh.h"

namespace ky::testing {
namespace {

inline constexpr int kPgDn = 34, kF1 = 112, kF2 = 113, kF8 = 119, kF12 = 123;

class RepGrid : public AnalyticScreen {
 protected:
  void SetUp() override {
    AnalyticScreen::SetUp();
    Files().Code("ATELIER", CI(0, 1));
    Files().Code("BUREAU", CI(0, 2));
    Files().Code("CHANTIER", CI(0, 3));
    Files().Code("REGROUPE", CI(0, 4), "O", "N");
    InitRepAna();
  }
  // The account of the movement, as journal entry leaves it in the chart's fields.
  void Account(const std::string& sensCpt = "D") {
    Data().buf.NCPC = Pad("607000", 10);
    Data().buf.NOMPC = Pad("ACHATS", 40);
    Data().buf.SENSCPT = sensCpt;
  }
  // The key `code` applied to a movement of `base` in sense `sens`.
  void Load(const std::string& code, const std::string& sens, double base,
            const std::string& sensCpt = "D") {
    Account(sensCpt);
    ChargeRepAnaCle(Data(), code, MouvementRep{sens, "", 0, base, sensCpt});
  }
  // Lines (internal code byte, sense, amount) put in the table as they are.
  void Lines(const std::vector<std::tuple<int, std::string, double>>& lignes) {
    TableRepAna& t = TabRepAna();
    t.NbRepAna = 0;
    for (const auto& [code, sens, mt] : lignes) {
      const std::int16_t n = static_cast<std::int16_t>(t.NbRepAna + 1);
      AgranditRepAna(n);
      t.lignes[static_cast<std::size_t>(n)] = {CI(0, code), sens, mt};
      t.NbRepAna = n;
    }
  }
  // The grid run until it ends or the script runs out; the key it returns in `tr`.
  bool Grid(const std::string& sens, double base, std::int16_t& tr, bool repet = false,
            std::int16_t entree = kEnter) {
    if (Net(Data().buf.NCPC).empty()) Account();
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    tr = entree;
    const bool fini = SaiRepAna(Data(), sens, base, tr, repet);
    kd.AbandonSaisie() = false;
    return fini;
  }
  static std::string Net(const std::string& v) { return std::string(KyNbCh::FRD(v)); }
  // Types `text` (emptied first) and ends the field with `key`.
  void Key(const std::string& text = "", int key = kEnter) {
    if (!text.empty()) {
      scripted->Key(kEsc);
      scripted->Type(text);
    }
    scripted->Key(key);
  }
  // The table as "code-byte sense amount".
  static std::vector<std::string> Table() {
    std::vector<std::string> out;
    const TableRepAna& t = TabRepAna();
    for (std::int16_t i = 1; i <= t.NbRepAna; ++i) {
      const EntreeRepAna& x = t.lignes[static_cast<std::size_t>(i)];
      out.push_back(std::to_string(static_cast<unsigned char>(x.CodeIAna[1])) + " " + x.SensAna +
                    " " + KyNbCh::ChaineNb(x.MtAna, 2));
    }
    return out;
  }
  std::string Shown() {
    Display::Get().Refresh();
    std::string all;
    for (int r = 0; r < 40; ++r) all += screen->RowBytes(r) + "\n";
    return all;
  }
};

// ---- Opening and end keys -----------------------------------------------------------------------

TEST_F(RepGrid, ACompleteKeyOffersF1AndEndsOnItOrOnTheLastLineAccepted) {
  Files().LigneCle("607000", "001", CI(0, 1), "D", "60");
  Files().LigneCle("607000", "002", CI(0, 2), "D", "40");
  Load("607000", "D", 100);
  std::int16_t tr = 0;
  scripted->Key(kF1);
  EXPECT_TRUE(Grid("D", 100, tr));
  EXPECT_EQ(tr, kF1);
  EXPECT_EQ(Table(), (std::vector<std::string>{"1 D 60.00", "2 D 40.00"}));
  EXPECT_TRUE(seen->Seen("Répartition Analytique de 607000 ACHATS"_cp));
  EXPECT_TRUE(seen->Seen(
      "Code Analytique : F5 Création - F1 Fin - F8 Consultation - F6 Suppression Ligne"_cp));
  EXPECT_TRUE(seen->Seen(
      "F11 Consultation Clés de Répartition Indépendantes - F12 Suppression des Autres Lignes"_cp));
  EXPECT_TRUE(OnScreen("A Répartir 100.00 Débiteur - Totalement Réparti"_cp));
  // The grid opens on the last line: Enter on its code and its amount accepts it, and the grid
  // ends by itself.
  Load("607000", "D", 100);
  scripted->Key(kEnter);
  scripted->Key(kEnter);
  EXPECT_TRUE(Grid("D", 100, tr));
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_EQ(tr, kEnter);
  const std::string s = Shown();
  for (const char* t : {"1ère", "2ème", "ATELIER LIBELLE ATELIER", "BUREAU LIBELLE BUREAU", "60.00",
                        "40.00", "Rép", "Code Analytique", "Montant", "Pourcentage"}) {
    EXPECT_NE(s.find(Utf8ToCp1252(t)), std::string::npos) << t << "\n" << s;
  }
  // The rows, the status line and the two lines of help never share a line of the screen.
  const auto row = [&](const std::string& t) {
    Display::Get().Refresh();
    for (int r = 0; r < 40; ++r) {
      if (screen->RowBytes(r).find(t) != std::string::npos) return r;
    }
    return -1;
  };
  const int statut = row("A Répartir"_cp), ligne2 = row("2ème"_cp);
  EXPECT_GT(statut, ligne2 + 11) << s;  // below the 13 rows of the grid
}

TEST_F(RepGrid, UpOrPageUpOnTheFirstLineLeaveWithoutPosting) {
  struct Cas {
    std::vector<int> touches;
    int attendu;
  };
  for (const Cas& c :
       {Cas{{kUp, kUp}, kUp}, Cas{{kPgUp, kPgUp}, kPgUp}, Cas{{kUp, kPgUp}, kPgUp}}) {
    Lines({{1, "D", 60}, {2, "D", 40}});
    for (int k : c.touches) scripted->Key(k);
    std::int16_t tr = 0;
    EXPECT_FALSE(Grid("D", 100, tr));
    EXPECT_EQ(tr, c.attendu);
    EXPECT_FALSE(scripted->ran_out);
  }
}

TEST_F(RepGrid, AKeyOfNinetyPercentProposesWhatIsLeftOnTheNewLine) {
  Files().LigneCle("607000", "001", CI(0, 1), "D", "50");
  Files().LigneCle("607000", "002", CI(0, 2), "D", "40");
  Load("607000", "D", 100);
  scripted->Key(kF1);     // the remainder is not 0: F1 validates the code of line 2
  scripted->Key(kEnter);  // its amount kept: the new line
  Key("CHANTIER");
  scripted->Key(kEnter);  // D and 10.00 proposed: the grid ends
  std::int16_t tr = 0;
  EXPECT_TRUE(Grid("D", 100, tr));
  EXPECT_EQ(Table(), (std::vector<std::string>{"1 D 50.00", "2 D 40.00", "3 D 10.00"}));
  EXPECT_TRUE(seen->Seen("A Répartir 100.00 Débiteur - Reste Au Débit 10.00"_cp));
  EXPECT_FALSE(seen->Seen("F1 Fin"));
  // F1 with a cent left validates the line instead of ending the grid.
  Lines({{1, "D", 60}, {2, "D", 39.99}});
  scripted->Key(kF1);
  scripted->Key(kEnter);
  EXPECT_FALSE(Grid("D", 100, tr));
  EXPECT_TRUE(scripted->ran_out);
  EXPECT_TRUE(seen->Seen("Reste Au Débit 0.01"_cp));
}

TEST_F(RepGrid, AnEmptyCodeOnTheNewLineIsAskedAboutWhileSomethingIsLeft) {
  Lines({{1, "D", 60}});
  scripted->Key(kEnter);  // line 1 kept
  scripted->Key(kEnter);
  scripted->Key(kEnter);  // the new line, empty
  scripted->Key(kEnter);  // the question: NON
  std::int16_t tr = 0;
  EXPECT_FALSE(Grid("D", 100, tr));
  EXPECT_TRUE(seen->Seen(" Inconnu, Voulez vous le Créer ? "_cp));
  EXPECT_EQ(Table(), (std::vector<std::string>{"1 D 60.00"}));
}

// ---- Amounts and percentages --------------------------------------------------------------------

TEST_F(RepGrid, F2TakesTheAmountAsAPercentageOfTheMovement) {
  struct Cas {
    std::string tape;
    std::vector<std::string> table;
  };
  const Cas cas[] = {
      {"50", {"1 D 150.00"}},
      {"1000", {"1 D 3000.00"}},
      // Refused above 1000 %: the amount is asked again, then typed.
      {"1000.01", {"1 D 20.00"}},
  };
  for (const Cas& c : cas) {
    InitRepAna();
    Key("ATELIER");
    Key(c.tape, kF2);
    if (c.tape == "1000.01") Key("20");
    std::int16_t tr = 0;
    Grid("D", 300, tr);
    EXPECT_EQ(Table(), c.table) << c.tape;
  }
}

TEST_F(RepGrid, APercentageOneCentFromTheRemainderTakesIt) {
  // Reckoned in cents: one cent away on the remainder's side takes it, two cents do not, nor
  // does a remainder on the other side.
  struct Cas {
    std::int64_t pct, base, reste;
    std::string sens;
    std::int64_t montant;
  };
  const Cas cas[] = {
      {5000, 30000, 15001, "D", 15001},
      {3333, 10000, 3334, "D", 3334},
      {3333, 10000, 3335, "D", 3333},
      {5000, 30000, -15001, "D", 15000},
      {5000, 30000, -15001, "C", 15001},
      {5000, 1, 1, "D", 1},
      {-5000, 30000, 20000, "D", -15000},
      {3333, 1, 0, "D", 0},
      {5000, 3, 0, "D", 2},
      {-5000, 3, 0, "D", -1},
  };
  for (const Cas& c : cas) {
    std::int64_t m = -1;
    EXPECT_TRUE(MontantPourcentage(c.pct, c.base, c.reste, c.sens, m));
    EXPECT_EQ(m, c.montant) << c.pct << " % of " << c.base << ", " << c.reste << " left";
  }
  std::int64_t m = 0;
  EXPECT_TRUE(MontantPourcentage(100'000, 30000, 0, "D", m));
  EXPECT_FALSE(MontantPourcentage(100'001, 30000, 0, "D", m));
  // On the grid: 50 % of 300.00 with 150.01 left gives 150.01.
  Lines({{1, "D", 149.99}});
  scripted->Key(kEnter);  // line 1 kept
  scripted->Key(kEnter);
  Key("BUREAU");
  Key("50", kF2);
  std::int16_t tr = 0;
  EXPECT_TRUE(Grid("D", 300, tr));
  EXPECT_EQ(Table(), (std::vector<std::string>{"1 D 149.99", "2 D 150.01"}));
}

TEST_F(RepGrid, AZeroAmountIsAskedAgainAndTheSenseMayBeChanged) {
  Key("ATELIER");
  Key("0");      // refused
  Key("", kUp);  // to the sense
  Key("c");
  Key("30");  // C 30: 130 left in debit
  Key("BUREAU");
  scripted->Key(kEnter);  // D 130 proposed
  std::int16_t tr = 0;
  EXPECT_TRUE(Grid("D", 100, tr));
  EXPECT_EQ(Table(), (std::vector<std::string>{"1 C 30.00", "2 D 130.00"}));
  EXPECT_TRUE(seen->Seen("Pourcentage et F2"));
  // The percentage of a line against the movement's sense is negative.
  EXPECT_TRUE(seen->Seen("-30.00")) << Shown();
}

TEST_F(RepGrid, AMovementOfZeroShowsNoPercentage) {
  Lines({{1, "D", 50}, {2, "C", 50}});
  scripted->Key(kF1);
  std::int16_t tr = 0;
  EXPECT_TRUE(Grid("D", 0, tr));
  EXPECT_TRUE(seen->Seen("A Répartir 0.00 Débiteur - Totalement Réparti"_cp));
  EXPECT_TRUE(OnScreen("50.00"));
  for (const char* t : {"inf", "nan", "***"}) EXPECT_FALSE(OnScreen(t)) << t << "\n" << Shown();
}

// ---- Lines deleted, pages ----------------------------------------------------------------------

TEST_F(RepGrid, F12KeepsTheCurrentLineAloneWithTheWholeAmount) {
  Lines({{1, "D", 10}, {2, "D", 20}, {3, "C", 30}, {1, "D", 40}, {2, "D", 60}});
  scripted->Key(kUp);
  scripted->Key(kUp);  // line 3
  scripted->Key(kF12);
  scripted->Key(kF1);
  std::int16_t tr = 0;
  EXPECT_TRUE(Grid("D", 100, tr));
  EXPECT_EQ(Table(), (std::vector<std::string>{"3 D 100.00"}));
  // On the new line F12 deletes every line.
  Lines({{1, "D", 10}, {2, "D", 20}});
  scripted->Key(kPgDn);
  scripted->Key(kF12);
  Key("CHANTIER");
  scripted->Key(kEnter);
  EXPECT_TRUE(Grid("D", 100, tr));
  EXPECT_EQ(Table(), (std::vector<std::string>{"3 D 100.00"}));
}

TEST_F(RepGrid, F6DeletesALineAndOnTheLastOneLeavesTheCurrentLineOnTheNewOne) {
  Lines({{1, "D", 60}, {2, "D", 40}, {3, "D", 10}});
  scripted->Key(kF6);  // the grid opens on line 3: deleted, the new line is current
  Key("", kF1);        // complete: F1 on the new line ends
  std::int16_t tr = 0;
  EXPECT_TRUE(Grid("D", 100, tr));
  EXPECT_EQ(Table(), (std::vector<std::string>{"1 D 60.00", "2 D 40.00"}));
  EXPECT_EQ(TabRepAna().lignes[3].CodeIAna, "  ");  // the entry past the last blanked
  Lines({{1, "D", 60}, {2, "D", 10}, {3, "D", 40}});
  scripted->Key(kUp);
  scripted->Key(kF6);  // line 2
  scripted->Key(kF1);
  EXPECT_TRUE(Grid("D", 100, tr));
  EXPECT_EQ(Table(), (std::vector<std::string>{"1 D 60.00", "3 D 40.00"}));
}

TEST_F(RepGrid, AHundredLinesArePagedAndRankedWithoutStopping) {
  std::vector<std::tuple<int, std::string, double>> cent;
  for (int i = 0; i < 100; ++i) cent.emplace_back(i % 3 + 1, "D", 1);
  Lines(cent);
  scripted->Key(kF1);
  std::int16_t tr = 0;
  EXPECT_TRUE(Grid("D", 100, tr));
  EXPECT_EQ(TabRepAna().NbRepAna, 100);
  EXPECT_TRUE(OnScreen("  100")) << Shown();
  EXPECT_TRUE(OnScreen("99ème"_cp));
  // Page up from the last line: the first line of its page, then 13 lines up, and so on to the
  // first line, where page up leaves.
  Lines(cent);
  for (int i = 0; i < 9; ++i) scripted->Key(kPgUp);  // 88, 75, 62 ... 10, 1, then out
  EXPECT_FALSE(Grid("D", 100, tr));
  EXPECT_EQ(tr, kPgUp);
  EXPECT_FALSE(scripted->ran_out);
  // Page down from line 1: the last row of the page, then the next page, down to the new line.
  Lines({{1, "D", 10}, {2, "D", 90}});
  scripted->Key(kUp);
  scripted->Key(kPgDn);  // the new line: its empty code ends the complete grid
  scripted->Key(kEnter);
  EXPECT_TRUE(Grid("D", 100, tr));
  EXPECT_EQ(TabRepAna().NbRepAna, 2);
}

// ---- Codes and keys -----------------------------------------------------------------------------

TEST_F(RepGrid, ACodeNotPutOnLinesIsRefusedAndAKeyCodeLoadsItsLines) {
  // An independent key, and another account's key, both written in D.
  Files().LigneCle("REPART", "001", CI(0, 2), "D", "75");
  Files().LigneCle("REPART", "002", CI(0, 3), "D", "25");
  Files().LigneCle("601000", "001", CI(0, 1), "D", "100");
  // A credit on an account used in debit: the key's lines are turned to credit.
  Account("D");
  Key("REGROUPE");  // refused without a word: the code again
  Key("REPART");    // the key's lines in place of the table
  scripted->Key(kF1);
  std::int16_t tr = 0;
  EXPECT_TRUE(Grid("C", 200, tr));
  EXPECT_EQ(Table(), (std::vector<std::string>{"2 C 150.00", "3 C 50.00"}));
  EXPECT_FALSE(seen->Seen(" Inconnu, Voulez vous le Créer ? "_cp));
  InitRepAna();
  Key("601000");
  scripted->Key(kF1);
  EXPECT_TRUE(Grid("D", 80, tr));
  EXPECT_EQ(Table(), (std::vector<std::string>{"1 D 80.00"}));
  // An account of usual sense "L" turns the key's lines over whatever the movement's sense.
  InitRepAna();
  Account("L");
  Key("601000");
  EXPECT_FALSE(Grid("D", 80, tr));
  EXPECT_EQ(Table(), (std::vector<std::string>{"1 C 80.00"}));
  EXPECT_TRUE(OnScreen("A Répartir 80.00 Débiteur - Reste Au Débit 160.00"_cp));
  EXPECT_TRUE(OnScreen("-100.00"));
}

TEST_F(RepGrid, F8ChoosesACodeFromTheList) {
  Key("", kF8);
  InList("2", kEnter);  // BUREAU, line 2 of the list
  After("100");
  std::int16_t tr = 0;
  EXPECT_TRUE(Grid("D", 100, tr));
  EXPECT_EQ(Table(), (std::vector<std::string>{"2 D 100.00"}));
}

TEST_F(RepGrid, ALineWhoseCodeWasDeletedShowsUnknownAndKeepsItsCode) {
  Lines({{9, "D", 60}, {1, "D", 40}});
  scripted->Key(kF1);
  std::int16_t tr = 0;
  EXPECT_TRUE(Grid("D", 100, tr));
  EXPECT_TRUE(seen->Seen("? Inconnu"));
  EXPECT_EQ(TabRepAna().lignes[1].CodeIAna, CI(0, 9));
  // Validated, "?" is asked about and the line never takes the code read before it.
  Lines({{9, "D", 60}, {1, "D", 40}});
  scripted->Key(kUp);
  scripted->Key(kEnter);
  scripted->Key(kEnter);  // the question: NON, the code again
  EXPECT_FALSE(Grid("D", 100, tr));
  EXPECT_TRUE(seen->Seen("? Inconnu, Voulez vous le Créer ? "_cp));
  EXPECT_EQ(TabRepAna().lignes[1].CodeIAna, CI(0, 9));
}

// ---- Repeat mode ------------------------------------------------------------------------------

TEST_F(RepGrid, RepeatModeWalksACompleteKeyWithoutAKeystroke) {
  Files().LigneCle("607000", "001", CI(0, 1), "D", "60");
  Files().LigneCle("607000", "002", CI(0, 2), "D", "40");
  Load("607000", "D", 100);
  std::int16_t tr = 0;
  EXPECT_TRUE(Grid("D", 100, tr, true));
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_EQ(tr, kEnter);
  EXPECT_EQ(Table(), (std::vector<std::string>{"1 D 60.00", "2 D 40.00"}));
}

TEST_F(RepGrid, RepeatModeGivesAnUnacceptableLineBackToTheUser) {
  // A zero amount, a code not put on lines, an incomplete key: each would be refused again and
  // again without a key; the line is edited by hand instead.
  struct Cas {
    std::vector<std::tuple<int, std::string, double>> lignes;
    std::vector<std::string> tapes;  // each typed then Enter; "": Enter alone
    std::vector<std::string> table;
  };
  const Cas cas[] = {
      {{{1, "D", 60}, {2, "D", 0}}, {"40"}, {"1 D 60.00", "2 D 40.00"}},
      {{{1, "D", 60}, {4, "D", 40}}, {"BUREAU", ""}, {"1 D 60.00", "2 D 40.00"}},
      // The creation question of the empty new line: NON; then a code typed.
      {{{1, "D", 60}}, {"", "CHANTIER", ""}, {"1 D 60.00", "3 D 40.00"}},
  };
  for (const Cas& c : cas) {
    Lines(c.lignes);
    for (const std::string& t : c.tapes) Key(t);
    std::int16_t tr = 0;
    EXPECT_TRUE(Grid("D", 100, tr, true)) << Shown();
    EXPECT_FALSE(scripted->ran_out);
    EXPECT_EQ(Table(), c.table);
  }
  // A key that would delete lines or open a screen is not replayed.
  Lines({{1, "D", 60}, {2, "D", 40}});
  scripted->Key(kF1);
  std::int16_t tr = 0;
  EXPECT_TRUE(Grid("D", 100, tr, true, kF6));
  EXPECT_EQ(tr, kF1);
  EXPECT_EQ(Table(), (std::vector<std::string>{"1 D 60.00", "2 D 40.00"}));
}

// ---- What the grid leaves to post ---------------------------------------------------------------

// A key applied to a movement, accepted as proposed (then completed on the new line when it is
// not): the lines add up to the movement, to the cent.
TEST_F(RepGrid, TheLinesAddUpToTheMovement) {
  struct Cas {
    std::string nom;
    std::vector<std::pair<int, std::string>> cle;  // code byte, percentage (all D)
    std::string sens;
    double base;
    std::vector<std::string> table;
  };
  const Cas cas[] = {
      {"thirds",
       {{1, "33.33"}, {2, "33.33"}, {3, "33.34"}},
       "D",
       100,
       {"1 D 33.33", "2 D 33.33", "3 D 33.34"}},
      {"three times 33.33",
       {{1, "33.33"}, {2, "33.33"}, {3, "33.33"}},
       "D",
       10,
       {"1 D 3.33", "2 D 3.33", "3 D 3.34"}},
      {"a cent in halves", {{1, "50"}, {2, "50"}}, "D", 0.01, {"1 D 0.01", "2 D 0.00"}},
      {"a credit", {{1, "60"}, {2, "40"}}, "C", 1234.57, {"1 C 740.74", "2 C 493.83"}},
      {"negative", {{1, "60"}, {2, "40"}}, "D", -100, {"1 D -60.00", "2 D -40.00"}},
      {"100 % on one code", {{2, "100"}}, "D", 99.99, {"2 D 99.99"}},
      {"90 %", {{1, "50"}, {2, "40"}}, "D", 100, {"1 D 50.00", "2 D 40.00", "3 D 10.00"}},
      {"120 %", {{1, "60"}, {2, "60"}}, "D", 100, {"1 D 60.00", "2 D 60.00", "3 C 20.00"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const std::string cle = "K" + std::to_string(&c - cas);
    int no = 0;
    for (const auto& [code, pct] : c.cle) {
      Files().LigneCle(cle, "00" + std::to_string(++no), CI(0, code), "D", pct);
    }
    Load(cle, c.sens, c.base);
    const bool complete = ResteRepAna(c.base, c.sens) == 0;
    if (complete) {
      scripted->Key(kF1);
    } else {
      scripted->Key(kEnter);  // the last line as loaded
      scripted->Key(kEnter);
      Key("CHANTIER");
      scripted->Key(kEnter);  // what is left, proposed
    }
    std::int16_t tr = 0;
    EXPECT_TRUE(Grid(c.sens, c.base, tr)) << Shown();
    EXPECT_EQ(Table(), c.table);
    EXPECT_EQ(ResteRepAna(c.base, c.sens), 0);
  }
}

}  // namespace
}  // namespace ky::testing
