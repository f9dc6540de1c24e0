// The asset record screen typed on the in-memory screen: the period, the identification and
// disposal fields, the analytic codes, the depreciation fields computed as they are typed, the
// partial disposal; then the records, their keys, the nature's counter and the cards printed.
#include <span>

#include "assets/register/immo_register_fixture.h"

namespace ky::testing {
namespace {

class ScreenTest : public RegisterTest {
 protected:
  void RunEntImo() {
    try {
      Run([&] { EntImo(Data(), etat.titres, etat.exer, etat.compta); });
    } catch (const Ended&) {
      ADD_FAILURE() << "anomaly: " << anomaly->message << "\n" << Dump();
    }
  }
  // The program's start: the output of the cards (the PDF file), the period confirmed.
  void Start() {
    PrinterOnly();
    scripted->Key(kEnter);
  }
  // The identification of an asset: nature, order number, acquisition date, three descriptions.
  void Identification(const std::string& nat, const std::string& num, const std::string& acq) {
    Field(nat);
    if (num.empty()) {
      scripted->Key(kEnter);  // the number proposed
    } else {
      Field(num);
    }
    Field(acq);
    Enters(3);
  }
  bool Seen(const std::string& w) const { return watching->Seen(w); }
};

TEST_F(ScreenTest, AnswerNoToThePeriodEndsTheProgram) {
  watching->watch = {"La Période d'Amortissement est 01/01/2007 au 31/12/2007"_cp,
                     "EST-CE BIEN LA PERIODE CONSIDEREE"};
  PrinterOnly();
  scripted->Type("N");
  RunEntImo();
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_TRUE(Seen("La Période d'Amortissement est 01/01/2007 au 31/12/2007"_cp));
  EXPECT_NE(kd.MarqueRecons(), "O");
  EXPECT_TRUE(Keys(ImmoIndex::Immo).empty());
}

// A new linear asset of 1000.00 at 20 % acquired 01/07/2005 in the exercise 2007: the next
// number of its nature proposed, the earlier depreciation computed without F12, the card printed.
TEST_F(ScreenTest, NewAssetWithItsDepreciationComputed) {
  watching->watch = {"MATERIEL INDUSTRIEL", "CREATION", "Nb d'Années : 5.00"_cp,
                     "Enregistrement Précédent MAT   :00013"_cp};
  Start();
  Field("mat");  // upper-cased; 00013 proposed
  scripted->Key(kEnter);
  Field("01072005");
  Field("MACHINES SA");
  Field("TOUR");
  Field("ATELIER");
  scripted->Key(kEnter);  // not disposed of
  Field("1000");
  Field("L");
  Field("20");            // computed: cumul 300.82, dotation 200.00
  scripted->Key(kEnter);  // the cumul as computed
  scripted->Key(kEnter);  // the dotation: saved
  scripted->Key(kUp);     // the nature proposed again: up leaves
  RunEntImo();
  for (const char* w : {"MATERIEL INDUSTRIEL", "CREATION"}) EXPECT_TRUE(Seen(w)) << w;
  EXPECT_TRUE(Seen("Nb d'Années : 5.00"_cp));
  EXPECT_TRUE(Seen("Enregistrement Précédent MAT   :00013"_cp));
  const auto a = Asset("MAT", "00013");
  ASSERT_TRUE(a.has_value()) << Dump();
  EXPECT_EQ(a->NOMFRN, Fit("MACHINES SA", 30));
  EXPECT_EQ(a->DATACQ, D("01/07/2005"));
  EXPECT_EQ(Cents(a->VALACQ), 100000);
  EXPECT_EQ(a->MODAMO, "L");
  EXPECT_EQ(KyNbCh::CVS(a->TAUX), 20.0f);
  EXPECT_EQ(Cents(a->CUMAMO), 30082);
  EXPECT_EQ(Cents(a->DOTAMO), 20000);
  EXPECT_EQ(a->LCANA, Fit("[]", 40));
  EXPECT_EQ(Counter("MAT"), "00013");
  EXPECT_NE(kd.MarqueRecons(), "O");
  const auto p = Printed();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_NE(std::find(p[0].begin(), p[0].end(), "TOTAL1000.00"), p[0].end())
      << ::testing::PrintToString(p[0]);
}

TEST_F(ScreenTest, UnknownNatureAndDatesOutsideTheirBounds) {
  watching->watch = {"Code Nature Inexistant"};
  Start();
  Field("XYZ");  // unknown: asked again
  Field("BUR");
  scripted->Key(kEnter);  // 00001
  Field("01012008");      // after the exercise: asked again
  Field("", kEnter);      // empty: asked again
  Field("31122007");      // the last day of the exercise
  Enters(3);
  Field("30122007");  // disposed of before its acquisition: asked again
  Field("31122007");
  Field("ACHETEUR");
  Field("100");
  Field("", kEnter);  // posted: the account proposed "462", empty refused
  scripted->Key(kEnter);
  Field("500");  // the value
  Field("E");    // not depreciated: no rate
  Field("0");    // the dotation
  scripted->Key(kUp);
  RunEntImo();
  EXPECT_TRUE(Seen("Code Nature Inexistant"));
  const auto a = Asset("BUR", "00001");
  ASSERT_TRUE(a.has_value()) << Dump();
  EXPECT_EQ(a->DATACQ, D("31/12/2007"));
  EXPECT_EQ(a->DATCES, D("31/12/2007"));
  EXPECT_EQ(a->NCTRES, Fit("462", 10));
  EXPECT_EQ(Cents(a->MTCESS), 10000);
  EXPECT_EQ(KyNbCh::CVS(a->TAUX), 0.0f);
}

// Every value the screen refuses is asked again with the field and what it expects on the caret
// line; none of the assets is saved.
TEST_F(ScreenTest, EveryRefusalSaysWhy) {
  struct Cas {
    std::vector<std::string> champs;  // after the nature and its number, each ended by Enter
    const char* motif;
  };
  const std::vector<std::string> cede = {"01012007", "", "", "", "30062007", "ACHETEUR", "100"};
  const auto puis = [](std::vector<std::string> v, std::vector<std::string> suite) {
    v.insert(v.end(), suite.begin(), suite.end());
    return v;
  };
  const std::vector<std::string> valeur = {"01012007", "", "", "", ""};
  const Cas cas[] = {
      {{"01012008"}, "Date d'Acquisition Incorrecte : au Plus Tard le 31/12/2007"},
      {{"01012007", "", "", "", "30122006"}, "Date de Cession Incorrecte : au Plus Tôt le"},
      {puis(cede, {"\x1b"}), "Compte de Trésorerie ou Créance Obligatoire pour une Cession"},
      {puis(cede, {"\x1b"
                   "999"}),
       "Compte 999 Inconnu au Plan des Immobilisations (Raccourci PCI)"},
      {puis(valeur, {"0"}), "Valeur Amortissable Obligatoire (Non Nulle)"},
      {puis(valeur, {"1000", "X"}), "Mode d'Amortissement Incorrect : L, D ou E"},
      {puis(valeur, {"1000", "L", "150"}), "Taux Incorrect : plus de 0 et au Plus 100"},
      {puis(valeur, {"1000", "E", "2000"}),
       "Dotation Incorrecte : avec le Cumul, au Plus la Valeur Amortissable"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.motif);
    watching->watch = {Utf8ToCp1252(c.motif)};
    watching->seen.clear();
    Start();
    Field("BUR");
    scripted->Key(kEnter);  // the number proposed
    for (const std::string& v : c.champs) {
      if (!v.empty() && v[0] == '\x1b') {
        Field(v.substr(1));  // the value proposed emptied first
      } else if (v.empty()) {
        scripted->Key(kEnter);
      } else {
        Field(v);
      }
    }
    RunEntImo();  // abandoned on the value asked again
    EXPECT_EQ(watching->seen.size(), 1u) << Dump();
    EXPECT_FALSE(Asset("BUR", "00001").has_value());
  }
  // The receivable proposed is the chart's 462, accepted as it is.
  watching->watch = {"COMPTE 462"};
  watching->seen.clear();
  Start();
  Field("BUR");
  scripted->Key(kEnter);
  for (const std::string& v : cede) {
    if (v.empty()) {
      scripted->Key(kEnter);
    } else {
      Field(v);
    }
  }
  scripted->Key(kEnter);  // 462 as proposed
  RunEntImo();
  EXPECT_TRUE(Seen("COMPTE 462")) << Dump();
}

TEST_F(ScreenTest, DisposalAccountClearedWhenNotPosted) {
  Parametres("[]", "N");
  Start();
  Identification("BUR", "", "01012007");
  Field("30062007");
  Field("ACHETEUR");
  Field("100");  // an amount, but the company does not post: no account
  Field("500");
  Field("E");
  Field("0");
  scripted->Key(kUp);
  RunEntImo();
  const auto a = Asset("BUR", "00001");
  ASSERT_TRUE(a.has_value()) << Dump();
  EXPECT_EQ(a->NCTRES, Fit("", 10));
}

TEST_F(ScreenTest, ModificationMovesTheKeysAndDeletionRemovesThem) {
  Parametres("[Section,Chantier]", "O");
  Code("1", "AB", "ATELIER");
  const std::int32_t e =
      Save(Actif("MAT", "00020", "01/07/2005", "L", 1000, 20, 300.82, 200, "[AB,?]"));
  watching->watch = {"MODIFICATION", "SUPPRESSION"};
  Start();
  Identification("MAT", "00020", "02072005");
  scripted->Key(kEnter);  // not disposed of
  scripted->Key(kEnter);  // code 1: AB, found
  scripted->Key(112);     // F1 on code 2: saved as it stands, "?" kept
  scripted->Key(kEnter);  // the nature kept
  Field("00020", 117);    // F6 on the number: the deletion asked
  scripted->Type("N");    // no: back to the nature
  Field("MAT");
  Field("00020", 117);
  scripted->Type("O");  // yes: deleted
  scripted->Key(kUp);
  // Between the two: after the save, the bottom line names it.
  RunEntImo();
  EXPECT_TRUE(Seen("MODIFICATION"));
  EXPECT_TRUE(Seen("SUPPRESSION"));
  EXPECT_FALSE(Asset("MAT", "00020").has_value());
  EXPECT_TRUE(Keys(ImmoIndex::Immoa).empty());
  EXPECT_TRUE(Keys(ImmoIndex::Immon).empty());
  EXPECT_EQ(Dump().find("Enregistrement Pr\xE9"), std::string::npos) << Dump();
  // The save before the deletion kept the record number and moved the keys.
  (void)e;
}

TEST_F(ScreenTest, SaveMovesKeysToTheNewDate) {
  Parametres("[Section,Chantier]", "O");
  Code("1", "AB", "ATELIER");
  const std::int32_t e =
      Save(Actif("MAT", "00020", "01/07/2005", "L", 1000, 20, 300.82, 200, "[AB,?]"));
  watching->watch = {"Enregistrement Précédent MAT   :00020"_cp};
  Start();
  Identification("MAT", "00020", "02072005");
  scripted->Key(kEnter);  // not disposed of
  scripted->Key(kEnter);  // code 1: AB
  scripted->Key(112);     // F1 on code 2: saved
  scripted->Key(kUp);
  RunEntImo();
  EXPECT_TRUE(Seen("Enregistrement Précédent MAT   :00020"_cp));
  EXPECT_EQ(AssetE("MAT", "00020"), e);
  EXPECT_EQ(Keys(ImmoIndex::Immoa),
            (std::vector<std::string>{"?     " + D("02/07/2005") + "=" + std::to_string(e),
                                      "AB    " + D("02/07/2005") + "=" + std::to_string(e)}));
  EXPECT_EQ(Keys(ImmoIndex::Immon),
            std::vector<std::string>{"MAT   " + D("02/07/2005") + "=" + std::to_string(e)});
}

TEST_F(ScreenTest, CodeListFollowsTheTitles) {
  Code("1", "A", "UN");
  Code("2", "B", "DEUX");
  Save(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200, "[A,B,C]"));
  Save(Actif("MAT", "00002", "01/07/2005", "L", 1000, 20, 300.82, 200, "[A,B,C]"));
  for (const auto& [titres, num, attendu] : {std::tuple{"[T1,T2]", "00001", "[A,B]"},
                                             std::tuple{"[T1,T2,T3,T4]", "00002", "[A,B,C,?]"}}) {
    Parametres(titres, "O");
    Start();
    Identification("MAT", num, "01072005");
    scripted->Key(kEnter);  // not disposed of
    scripted->Key(112);     // F1 on code 1
    scripted->Key(kUp);
    RunEntImo();
    EXPECT_EQ(Asset("MAT", num)->LCANA, Fit(attendu, 40)) << titres;
  }
}

// The choice list as a stand-in: the line it answers.
class NotedChoix : public Object {
 public:
  std::string_view ClassName() const override { return "KyChoix"; }
  std::string titre;
  std::int64_t reponse = 0;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable m;
      m.Method<NotedChoix>("ChoixList", [](NotedChoix& c, std::span<Value> a) {
        c.titre = AsText(a[0]);
        a[3] = c.reponse;
        return Value{};
      });
      return m;
    }();
    return table;
  }
};

TEST_F(ScreenTest, CodesChosenWithF8OrTypedUnknownCodesAskedAgain) {
  Parametres("[Section]", "O");
  Code("1", "S1", "ATELIER");
  Code("1", "S2", "BUREAU");
  auto choix = std::make_shared<NotedChoix>();
  choix->reponse = 2;
  Start();
  Identification("MAT", "", "01072005");
  scripted->Key(kEnter);  // not disposed of
  Field("ZZ");            // unknown: asked again
  scripted->Key(119);     // F8: the second code chosen
  scripted->Key(kEnter);  // found
  Field("1000");
  Field("L");
  Field("20");
  Enters(2);
  scripted->Key(kUp);
  Run([&] {
    // The choice list is the stand-in once the print dialog was answered.
    kd.DllChoix() = choix;
    EntImo(Data(), etat.titres, etat.exer, etat.compta);
  });
  EXPECT_EQ(choix->titre, "Choix du Code Section");
  EXPECT_EQ(Asset("MAT", "00013")->LCANA, Fit("[S2]", 40));
}

TEST_F(ScreenTest, RateModeAndDepreciationChecks) {
  watching->watch = {"Nb d'Années : 1.00"_cp, "0 Si Non Amortissable"};
  Start();
  // An asset of 2003: its cumul in 2007 is 800.00; 250.00 more is refused, 200.00 accepted.
  Identification("MAT", "", "01012003");
  scripted->Key(kEnter);
  Field("1000");
  Field("X");       // not a mode: asked again
  Field("X", 112);  // not even with F1
  Field("L");
  Field("0");       // refused
  Field("100.01");  // refused
  Field("0", 112);  // F1 does not save a rate of 0 either
  Field("20");
  scripted->Key(kEnter);  // cumul 800.00
  Field("250");           // refused
  Field("200");
  // Acquired in the exercise: no cumul asked; a rate of 100 accepted.
  Identification("MAT", "", "01022007");
  scripted->Key(kEnter);
  Field("1000");
  Field("L");
  Field("100");
  scripted->Key(kEnter);  // the dotation as computed
  // Exceptional: no rate, the dotation by hand.
  Identification("MAT", "", "01012007");
  scripted->Key(kEnter);
  Field("600");
  Field("E");
  Field("150");
  scripted->Key(kUp);
  RunEntImo();
  const auto a = Asset("MAT", "00013");
  ASSERT_TRUE(a.has_value()) << Dump();
  EXPECT_EQ(Cents(a->CUMAMO), 80000);
  EXPECT_EQ(Cents(a->DOTAMO), 20000);
  EXPECT_EQ(KyNbCh::CVS(a->TAUX), 20.0f);
  const auto b = Asset("MAT", "00014");
  ASSERT_TRUE(b.has_value()) << Dump();
  EXPECT_TRUE(Seen("Nb d'Années : 1.00"_cp));
  EXPECT_EQ(Cents(b->CUMAMO), 0);
  EXPECT_EQ(Cents(b->DOTAMO), std::lround(1000.0 * 334 / 365 * 100));
  const auto c = Asset("MAT", "00015");
  ASSERT_TRUE(c.has_value()) << Dump();
  EXPECT_TRUE(Seen("0 Si Non Amortissable"));
  EXPECT_EQ(c->MODAMO, "E");
  EXPECT_EQ(KyNbCh::CVS(c->TAUX), 0.0f);
  EXPECT_EQ(Cents(c->DOTAMO), 15000);
}

TEST_F(ScreenTest, F12OnTheRateRecomputesTheEarlierDepreciation) {
  Save(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 500, 200));
  Start();
  Identification("MAT", "00001", "01072005");
  scripted->Key(kEnter);
  scripted->Key(kEnter);  // the value
  scripted->Key(kEnter);  // the mode
  scripted->Key(123);     // F12 on the rate: the cumul recomputed
  Enters(2);
  scripted->Key(kUp);
  RunEntImo();
  EXPECT_EQ(Cents(Asset("MAT", "00001")->CUMAMO), 30082);
}

// An asset of 10000.00 with 4000.00 of earlier depreciation and 2000.00 for the exercise, a
// quarter of it sold on 30/06/2007: the sold part keeps the key and number, the rest becomes the
// next asset of the nature; the two add up to the asset.
TEST_F(ScreenTest, PartialDisposalSplitsTheAssetInTwo) {
  const std::int32_t e = Save(Actif("MAT", "00020", "01/01/2005", "L", 10000, 20, 4000, 2000));
  // (The question right of the field is cut at the screen's edge.)
  watching->watch = {"L'Immo va être scindée : Confirmez vous la Cession P"_cp,
                     "DESCRIPTION DE LA PARTIE CEDEE DE 2500.00 A 3000.00",
                     "Vous ne Pouvez pas Abandonner cet Ecran",
                     "DESCRIPTION DE LA PARTIE NON CEDEE DE 7500.00"};
  Start();
  Identification("MAT", "00020", "01012005");
  Field("30062007");
  Field("ACHETEUR");
  Field("3000");
  scripted->Key(kEnter);  // the account proposed, 462
  Field("10000");         // the whole value or more: refused
  Field("-5");            // negative: refused
  Field("2500");
  scripted->Key(kEnter);  // OUI
  scripted->Key(kUp);     // the description cannot be left
  Field("PARTIE VENDUE");
  Enters(2);
  Enters(3);  // the rest: its descriptions as they were
  scripted->Key(kUp);
  RunEntImo();
  for (const std::string& w : watching->watch) {
    if (!w.empty()) ADD_FAILURE() << "not seen: " << w;
  }
  const auto vendu = Asset("MAT", "00020");
  const auto reste = Asset("MAT", "00021");
  ASSERT_TRUE(vendu.has_value());
  ASSERT_TRUE(reste.has_value());
  EXPECT_EQ(AssetE("MAT", "00020"), e);
  EXPECT_EQ(vendu->NOMFRN, Fit("PARTIE VENDUE", 30));
  EXPECT_EQ(vendu->DATCES, D("30/06/2007"));
  EXPECT_EQ(Cents(vendu->VALACQ), 250000);
  EXPECT_EQ(Cents(vendu->CUMAMO), 100000);
  // Its dotation recomputed up to the disposal: 500.00 × 181 / 365.
  EXPECT_EQ(Cents(vendu->DOTAMO), std::lround(500.0 * 181 / 365 * 100));
  EXPECT_EQ(reste->DATCES, "   ");
  EXPECT_EQ(reste->NCTRES, Fit("", 10));
  EXPECT_EQ(Cents(reste->VALACQ), 750000);
  EXPECT_EQ(Cents(reste->CUMAMO), 300000);
  EXPECT_EQ(Cents(reste->DOTAMO), 150000);
  EXPECT_EQ(Counter("MAT"), "00021");
  // The split adds up: values, earlier depreciation, and the dotation before its recomputation.
  EXPECT_EQ(Cents(vendu->VALACQ) + Cents(reste->VALACQ), 1000000);
  EXPECT_EQ(Cents(vendu->CUMAMO) + Cents(reste->CUMAMO), 400000);
  EXPECT_EQ(50000 + Cents(reste->DOTAMO), 200000);
  // Two cards.
  EXPECT_EQ(Printed().size(), 2u);
}

TEST_F(ScreenTest, NothingDisposedOfLeavesTheAssetWhole) {
  Save(Actif("MAT", "00020", "01/01/2005", "L", 10000, 20, 4000, 2000));
  Start();
  Identification("MAT", "00020", "01012005");
  Field("30062007");
  Field("ACHETEUR");
  Field("3000");
  scripted->Key(kEnter);
  scripted->Key(kEnter);  // nothing disposed of: the whole asset
  scripted->Key(kEnter);  // the value
  scripted->Key(kEnter);  // the mode
  scripted->Key(kEnter);  // the rate
  Enters(2);
  scripted->Key(kUp);
  RunEntImo();
  EXPECT_FALSE(Asset("MAT", "00021").has_value());
  const auto a = Asset("MAT", "00020");
  EXPECT_EQ(Cents(a->VALACQ), 1000000);
  EXPECT_EQ(a->DATCES, D("30/06/2007"));
  EXPECT_EQ(Cents(a->DOTAMO), std::lround(2000.0 * 181 / 365 * 100));
}

}  // namespace
}  // namespace ky::testing
