// Distribution keys typed on the in-memory screen: the key grid (100 % rule, end keys, pages,
// deletion of a line, the 40-line limit, a code gone from the file) and the program of
// independent keys, then the table and the key lines checked in the company's files.
#include <filesystem>

#include "ledger/analytic/analytic_fixture.h"
#include "ledger/analytic/analytic_screen_fixture.h"
#include "ledger/analytic/cg_distribution.h"
#include "ledger/core/chart/cg_chart.h"
#include "ledger/setup/cg_display_screen.h"
#include "platform/base/cp1252.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "ui/choice/KyChoix.h"

namespace ky::testing {
namespace {

inline constexpr int kPgDn = 34, kF1 = 112;

class KeyScreen : public AnalyticScreen {
 protected:
  void SetUp() override {
    AnalyticScreen::SetUp();
    Files().Code("ATELIER", CI(0, 1));
    Files().Code("BUREAU", CI(0, 2));
    Files().Code("CHANTIER", CI(0, 3));
    TabCleAna() = TableCleAna{};
  }

  // The grid of `rangs` rows under a title, run over the table until the script runs out.
  std::int16_t Grid(const std::string& implicite, std::int16_t rangs = 4) {
    ks.EffaceEcran(false);
    ks.AffPos(3, 1);
    std::int16_t ligne = 3;
    CadreCleAna(ligne, rangs);
    AffCleAna(Data(), 1, TabCleAna().NbCleAna);
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    std::int16_t tr = -1;
    SaiCleAna(Data(), implicite, tr);
    kd.AbandonSaisie() = false;
    return tr;
  }
  void Key(const std::string& text = "", int key = kEnter) {
    if (!text.empty()) {
      scripted->Key(kEsc);
      scripted->Type(text);
    }
    scripted->Key(key);
  }
  void Lines(const std::vector<std::pair<std::string, std::string>>& lignes, int premier = 1) {
    TableCleAna& t = TabCleAna();
    t.NbCleAna = 0;
    int i = premier;
    for (const auto& [sens, pct] : lignes) {
      t.lignes[static_cast<std::size_t>(++t.NbCleAna)] = {CI(0, i), sens, Pad(pct, 10)};
      i = i % 3 + 1;
    }
  }
  // The table as "code-byte sense percentage".
  static std::vector<std::string> Table() {
    std::vector<std::string> out;
    const TableCleAna& t = TabCleAna();
    for (std::int16_t i = 1; i <= t.NbCleAna; ++i) {
      const LigneCleAna& x = t.lignes[static_cast<std::size_t>(i)];
      out.push_back(std::to_string(static_cast<unsigned char>(x.CodeIAna[1])) + " " + x.SensAna +
                    " " + std::string(KyNbCh::FRD(x.PctAna)));
    }
    return out;
  }
  std::string Keys(std::string code = "") {
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    EntCleAna(Data(), code);
    kd.AbandonSaisie() = false;
    return code;
  }
};

// ---- The grid ---------------------------------------------------------------------------------

TEST_F(KeyScreen, SixtyThenTheFortyProposedEndTheGrid) {
  Key("ATELIER");
  Key("60");
  Key("BUREAU");
  Key();  // sense D and 40 proposed: validating ends the grid
  EXPECT_EQ(Grid("D"), kEnter);
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_EQ(Table(), (std::vector<std::string>{"1 D 60", "2 D 40"}));
  EXPECT_TRUE(seen->Seen("A Répartir 100% Débiteur - Reste Au Débit 40.00%"_cp));
  EXPECT_TRUE(OnScreen("A Répartir 100% Débiteur - Totalement Réparti"_cp));
  EXPECT_TRUE(OnScreen("BUREAU LIBELLE BUREAU"));
  EXPECT_TRUE(OnScreen("2ème"_cp));
  EXPECT_TRUE(OnScreen("40.00"));
}

TEST_F(KeyScreen, ACompleteKeyOffersF1AndEndsOnIt) {
  Lines({{"D", "60"}, {"D", "40"}});
  scripted->Key(kF1);
  EXPECT_EQ(Grid("D"), kF1);
  EXPECT_TRUE(seen->Seen(
      "Code Analytique : F5 Création - F1 Fin - F8 Consultation - F6 Suppression Ligne"_cp));
  // Changed in the middle so that it is complete again: the grid goes on to the next line.
  Lines({{"D", "60"}, {"D", "40"}});
  scripted->Key(kEnter);  // line 1's code kept
  Key("50");
  Key("", kEnter);  // line 2's code kept
  Key("50");
  EXPECT_EQ(Grid("D"), kEnter);
  EXPECT_EQ(Table(), (std::vector<std::string>{"1 D 50", "2 D 50"}));
}

TEST_F(KeyScreen, AKeyThatIsNotCompleteCannotBeEnded) {
  // 100 D under an implicit credit: 200 % left on the credit side; F1 acts as Enter.
  Lines({{"D", "100"}});
  scripted->Key(kF1);
  Key("", kEnter);              // the percentage kept: the line validated again, the key still open
  EXPECT_EQ(Grid("C"), kPgUp);  // abandoned at the end of the script: nothing to save
  EXPECT_TRUE(scripted->ran_out);
  EXPECT_TRUE(seen->Seen("A Répartir 100% Créditeur - Reste Au Crédit 200.00%"_cp));
  EXPECT_FALSE(seen->Seen("F1 Fin"));
  // Up on the first line leaves it as it is.
  Lines({{"D", "100"}});
  scripted->Key(kUp);
  EXPECT_EQ(Grid("C"), kUp);
  EXPECT_EQ(Table(), (std::vector<std::string>{"1 D 100"}));
}

TEST_F(KeyScreen, AnEmptyKeyEndsUnderADebitOnlyAndAZeroPercentIsAskedAgain) {
  scripted->Key(kEnter);
  EXPECT_EQ(Grid("D"), kEnter);
  EXPECT_EQ(TabCleAna().NbCleAna, 0);
  // Implicit credit: the empty code is asked about as an unknown code, then no.
  scripted->Key(kEnter);
  scripted->Key(kEnter);  // the question: NON as proposed
  EXPECT_EQ(Grid("C"), kPgUp);
  EXPECT_TRUE(seen->Seen(" Inconnu, Voulez vous le Créer ?"_cp));
  // A percentage of 0 is asked again; a code not put on lines is refused.
  Files().Code("REGROUPE", CI(0, 4), "O", "N");
  TabCleAna() = TableCleAna{};
  Key("REGROUPE");
  Key("ATELIER");
  Key("0");
  Key("100");
  EXPECT_EQ(Grid("D"), kEnter);
  EXPECT_EQ(Table(), (std::vector<std::string>{"1 D 100"}));
}

TEST_F(KeyScreen, PagesOfFourRowsOverNineLinesAndTheDeletionOfALine) {
  const std::vector<std::pair<std::string, std::string>> neuf = {
      {"D", "11"}, {"D", "12"}, {"D", "13"}, {"D", "14"}, {"D", "15"},
      {"D", "16"}, {"D", "17"}, {"D", "18"}, {"D", "19"}};
  struct Cas {
    std::vector<int> touches;
    std::string supprimee;
  };
  // Page down: line 1 -> 4 (last row) -> 5 (on the first row); page up from there: line 1.
  const Cas cas[] = {{{kPgDn}, "14"}, {{kPgDn, kPgDn}, "15"}, {{kPgDn, kPgDn, kPgUp}, "11"}};
  for (const Cas& c : cas) {
    Lines(neuf);
    for (int k : c.touches) scripted->Key(k);
    scripted->Key(kF6);
    Grid("D");
    std::vector<std::string> pcts;
    for (const std::string& l : Table()) pcts.push_back(l.substr(l.rfind(' ') + 1));
    EXPECT_EQ(pcts.size(), 8u) << c.supprimee;
    EXPECT_EQ(std::count(pcts.begin(), pcts.end(), c.supprimee), 0) << c.supprimee;
  }
}

TEST_F(KeyScreen, AFortyFirstLineIsRefusedWithAMessage) {
  std::vector<std::pair<std::string, std::string>> quarante(40, {"D", "2"});
  Lines(quarante);
  for (int i = 0; i < 24; ++i) scripted->Key(kPgDn);
  EXPECT_EQ(Grid("D"), kPgUp);
  EXPECT_TRUE(seen->Seen("Une Clé de Répartition a 40 Lignes au Plus"_cp));
  EXPECT_EQ(TabCleAna().NbCleAna, 40);
  EXPECT_TRUE(OnScreen("40ème"_cp));
}

TEST_F(KeyScreen, ALineWhoseCodeWasDeletedShowsUnknownAndIsNotMovedToAnotherCode) {
  Lines({{"D", "60"}, {"D", "40"}});
  TabCleAna().lignes[2].CodeIAna = CI(0, 9);
  scripted->Key(kF1);
  EXPECT_EQ(Grid("D"), kF1);
  EXPECT_TRUE(seen->Seen("? Inconnu"));
  EXPECT_EQ(TabCleAna().lignes[2].CodeIAna, CI(0, 9));
  // Validated, the unknown code is asked about and never takes the code shown before it.
  Lines({{"D", "60"}, {"D", "40"}});
  TabCleAna().lignes[2].CodeIAna = CI(0, 9);
  scripted->Key(kEnter);
  scripted->Key(kEnter);
  scripted->Key(kEnter);  // line 2: "?" asked about, NON
  Grid("D");
  EXPECT_EQ(TabCleAna().lignes[2].CodeIAna, CI(0, 9));
}

// ---- The chart-of-accounts screen
// ----------------------------------------------------------------

// An analysable account's key edited in the chart screen's grid: its lines shown, changed, then
// written over the old ones when the account is saved; a line whose code was deleted is gone.
TEST_F(KeyScreen, TheChartScreenEditsAnAccountsKeyInItsGrid) {
  InstalleGrilleCleAna([this]() -> CgData& { return Data(); });
  SetCgEcran(std::make_shared<CgEcranSaisie>());
  struct Reset {
    ~Reset() {
      SetGrilleCleAna(nullptr);
      SetCgEcran(nullptr);
    }
  } reset;
  Data().Blank(CgFile::Pc);
  Data().buf.NCPC = Pad("601", 10);
  Data().buf.NOMPC = Pad("ACHATS", 40);
  Data().buf.SENSCPT = "D";
  Data().buf.CPTIT = "N";
  Data().buf.CPTANA = "O";
  Data().buf.CPTLET = "N";
  Data().buf.CALESC = Pad("[]", 20);
  Data().Cree(CgFile::Pc);
  Files().LigneCle("601", "001", CI(0, 1), "D", "60");
  Files().LigneCle("601", "002", CI(0, 9), "D", "10");  // a code since deleted
  Files().LigneCle("601", "003", CI(0, 2), "D", "40");
  Key("601");
  scripted->Key(112 + 1);  // F2 on the name: the fields after it are passed
  scripted->Key(112 + 1);  // F2 on the VAT code too, down to the sense
  for (int i = 0; i < 3; ++i) scripted->Key(kEnter);  // counterpart, alert, due date
  scripted->Key(kEnter);                              // line 1's code kept
  Key("70");
  scripted->Key(kEnter);  // line 2's code kept
  Key("30");              // complete on the last line: the grid ends, the account is saved
  std::string num;
  kd.AbandonSaisie() = false;
  scripted->ran_out = false;
  EntPC(Data(), num, "", false, EntPCSociete{true, false});
  kd.AbandonSaisie() = false;
  EXPECT_EQ(num, Pad("601", 10));
  EXPECT_TRUE(seen->Seen("BUREAU LIBELLE BUREAU"));
  EXPECT_EQ(
      Files().LignesCle(),
      (std::vector<std::string>{Pad("601", 10) + "001" + CI(0, 1) + "D" + Pad("70", 10) + "D",
                                Pad("601", 10) + "002" + CI(0, 2) + "D" + Pad("30", 10) + "D"}));
  EXPECT_NE(AnomaliesNotees().find(Utf8ToCp1252("Clé 601 Ligne 002")), std::string::npos);
}

// ---- Independent keys --------------------------------------------------------------------------

TEST_F(KeyScreen, ANewKeyIsCreatedThenReopenedThenDeleted) {
  Key("REPART");
  Key();  // implicit sense D as proposed
  Key("ATELIER");
  Key("100");
  EXPECT_EQ(Keys(), Pad("REPART", 10));
  EXPECT_TRUE(seen->Seen("Création"_cp));
  EXPECT_TRUE(seen->Seen("Entrée des Clés de Répartition Indépendante"_cp));
  EXPECT_EQ(Files().LignesCle(), std::vector<std::string>{Pad("REPART", 10) + "001" + CI(0, 1) +
                                                          "D" + Pad("100", 10) + "D"});
  EXPECT_NE(kd.MarqueRecons(), "O");

  // Reopened: MODIFICATION, its lines shown; a second line of the other sense, F1.
  Key("REPART");
  Key();
  scripted->Key(kEnter);  // line 1 kept
  Key("120");
  Key("BUREAU");
  Key();  // C 20 proposed
  EXPECT_EQ(Keys(), Pad("REPART", 10));
  EXPECT_TRUE(seen->Seen("MODIFICATION"));
  EXPECT_EQ(Files().LignesCle().size(), 2u);
  EXPECT_EQ(Files().LignesCle()[1],
            Pad("REPART", 10) + "002" + CI(0, 2) + "C" + Pad("20", 10) + "D");

  // F6, then no: nothing deleted; F6, then yes: the key is gone.
  Key("REPART", kF6);
  scripted->Key(kEnter);
  Key("REPART", kF6);
  scripted->Type("O");
  Keys();
  EXPECT_TRUE(seen->Seen("SUPPRESSION"));
  EXPECT_TRUE(Files().LignesCle().empty());
}

TEST_F(KeyScreen, AnAccountsKeyTakesTheAccountsSense) {
  Data().Blank(CgFile::Pc);
  Data().buf.NCPC = Pad("601", 10);
  Data().buf.NOMPC = Pad("ACHATS", 40);
  Data().buf.SENSCPT = "C";
  Data().buf.CPTIT = "N";
  Data().Cree(CgFile::Pc);
  Key("601");
  Key("D");  // refused: the account is of sense C
  Key("C");
  Key("ATELIER");
  Key("100");
  Keys();
  EXPECT_TRUE(seen->Seen("Compte 601 ACHATS"));
  EXPECT_TRUE(seen->Seen("Le Compte est de Sens C"));
  EXPECT_EQ(Files().LignesCle(), std::vector<std::string>{Pad("601", 10) + "001" + CI(0, 1) + "C" +
                                                          Pad("100", 10) + "C"});
}

TEST_F(KeyScreen, TheListOfKeysShowsEachCodeOnceAndPutsTheAccountBack) {
  Data().Blank(CgFile::Pc);
  Data().buf.NCPC = Pad("601", 10);
  Data().buf.NOMPC = Pad("ACHATS", 40);
  Data().buf.SENSCPT = "D";
  Data().Cree(CgFile::Pc);
  Data().buf.NCPC = Pad("411", 10);
  Data().buf.NOMPC = Pad("CLIENTS", 40);
  const std::int32_t client = Data().Cree(CgFile::Pc);
  Files().LigneCle("601", "001", CI(0, 1), "D", "50");
  Files().LigneCle("601", "002", CI(0, 2), "D", "50");
  Files().LigneCle("ZZ", "001", CI(0, 3), "D", "100");
  RecordFileService().LireEnr(Data().NF(CgFile::Pc), client);
  seen->steps.push_back({true, [](SeenScreen& s) {
                           s.Type("2");
                           s.Key(kEnter);
                         }});
  std::string code;
  kd.AbandonSaisie() = false;
  ChoixCleAna(Data(), code);
  EXPECT_EQ(code, Pad("ZZ", 10));
  EXPECT_TRUE(seen->Seen("Consultation Clés de Répartition Indépendantes"_cp));
  EXPECT_TRUE(seen->Seen("<Répartition Spécifique>"_cp));
  EXPECT_TRUE(seen->Seen("ACHATS"));
  EXPECT_EQ(Data().buf.NCPC, Pad("411", 10));
  EXPECT_EQ(RecordFileService().LocFich(Data().NF(CgFile::Pc)), client);
}

}  // namespace
}  // namespace ky::testing
