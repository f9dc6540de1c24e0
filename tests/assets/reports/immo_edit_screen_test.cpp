// The two menu programs of the reports typed on the in-memory screen: the exercise chosen, the
// bounding dates with their checks, the priorities of the criteria with theirs, the groups
// offered, then the report printed and the buffer written.
#include "assets/reports/immo_reports_fixture.h"
#include "platform/lists/BracketListService.h"

namespace ky::testing {
namespace {

// The choice lists as a stand-in: what they were given; the exercise answered, every group
// selected.
class ChoixNote : public Object {
 public:
  std::string_view ClassName() const override { return "KyChoix"; }
  std::vector<std::string> titres, entetes, lignes;
  std::int64_t exercice = 1;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable m;
      m.Method<ChoixNote>("ChoixList", [](ChoixNote& c, std::span<Value> a) -> Value {
        c.titres.push_back(AsText(a[0]));
        c.entetes.push_back(AsText(a[1]));
        c.lignes.push_back(AsText(a[2]));
        a[3] = c.exercice;
        return {};
      });
      m.Method<ChoixNote>("SelectList", [](ChoixNote& c, std::span<Value> a) -> Value {
        c.titres.push_back(AsText(a[0]));
        c.entetes.push_back(AsText(a[1]));
        c.lignes.push_back(AsText(a[2]));
        std::string tout = "[]";
        BracketListService bl;
        for (int i = 1; i <= bl.NbListe(AsText(a[2])); ++i) bl.AdjQList(tout, std::to_string(i));
        a[3] = tout;
        return {};
      });
      return m;
    }();
    return table;
  }
};

class EditScreen : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    kd.DllChoix() = choix;
  }
  void RunEdtImo(bool amort) {
    try {
      Run([&] { EdtImo(Data(), etat.titres, etat.exer, etat.compta, amort); });
    } catch (const Ended&) {
      ADD_FAILURE() << "anomaly: " << anomaly->message << "\n" << Dump();
    }
  }
  bool Seen(const std::string& w) const { return watching->Seen(w); }

  std::shared_ptr<ChoixNote> choix = std::make_shared<ChoixNote>();
};

TEST_F(EditScreen, AnEmptyRegisterAsksNothing) {
  RunEdtImo(true);
  EXPECT_TRUE(choix->titres.empty());
  EXPECT_TRUE(Documents().empty());
}

TEST_F(EditScreen, LeavingTheExerciseChoiceOrTheFirstDatePrintsNothing) {
  Save(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200));
  choix->exercice = 0;
  RunEdtImo(true);
  ASSERT_EQ(choix->titres.size(), 1u);
  EXPECT_EQ(choix->titres[0], "Selection de l'Exercice à Editer"_cp);
  choix->exercice = 1;
  scripted->Key(kUp);  // on the first date
  RunEdtImo(true);
  EXPECT_FALSE(scripted->ran_out);
  EXPECT_EQ(choix->titres.size(), 2u);
  EXPECT_TRUE(Documents().empty());
  EXPECT_FALSE(fs::exists(CheminTri()));
  EXPECT_FALSE(fs::exists(BufferPath()));
}

// The depreciation of the second half of 2007 by section, then nature: the dates refused, the
// groups offered, the report, the entries written.
TEST_F(EditScreen, DatesCriteriaGroupsThenTheReportAndItsEntries) {
  Parametres("[Section]", "O");
  Code("1", "S1", "ATELIER");
  Save(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200, "[S1]"));
  Save(Actif("BUR", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200, "[S1]"));
  watching->watch = {"DATES DE BORNAGE POUR CALCUL AMORTISSEMENTS DANS L'EXERCICE",
                     "Date Hors Exercice",
                     "Rien Date la Plus Ancienne",
                     "NON Edition Intégrale - OUI Sans Détail des Immos"_cp,
                     "CRITERES D'EDITION",
                     "CLASSEMENT PAR CODE Section",
                     "Rien si Pas de Classement"};
  Field("01012006");  // outside the exercise
  Field("01072007");
  Field("30062007");  // before the start: asked again
  Field("31122007");
  scripted->Key(kEnter);  // acquisitions from the oldest
  scripted->Key(kEnter);  // up to 31/12/2007
  scripted->Key(kEnter);  // the whole report
  Field("2");             // the nature second
  Field("1");             // the section first
  PrinterOnly();
  RunEdtImo(true);
  for (const std::string& w : watching->watch) EXPECT_TRUE(w.empty()) << w;
  ASSERT_EQ(choix->titres.size(), 2u);
  EXPECT_EQ(choix->titres[1], "Selection des Immobilisations à Editer"_cp);
  EXPECT_EQ(choix->entetes[1], "[[G,12,Critere]]");
  EXPECT_EQ(choix->lignes[1], "[[S1    BUR   ],[S1    MAT   ]]");
  const auto lines = LastPrinted();
  EXPECT_TRUE(Has(lines, "IMMOBILISATIONS AMORTISSEMENTS DU 01/07/2007 AU 31/12/2007"));
  EXPECT_TRUE(Has(lines, "Classement Par : Section, NATURE"));
  EXPECT_TRUE(Has(lines, "Total - Section : S1 ATELIER"));
  // 100.82 of each asset for the half year.
  EXPECT_TRUE(Has(lines, "TOTAL 201.64 201.64"));
  EXPECT_EQ(BufferLines().size(), 5u);
  EXPECT_FALSE(fs::exists(CheminTri()));
}

// The cards: acquisitions only on the dates screen; criteria refused until their priorities are
// 1, 2 … without repeat or gap.
TEST_F(EditScreen, CriteriaPrioritiesAreAskedAgainUntilTheyFollowEachOther) {
  Parametres("[Section,Chantier]", "O");
  Save(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200, "[S2]"));
  Save(Actif("MAT", "00002", "01/07/2005", "L", 1000, 20, 300.82, 200, "[S1]"));
  Save(Actif("BUR", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200, "[S2]"));
  // Each refusal says why on the caret line.
  watching->watch = {"DATES DE BORNAGE DES ACQUISITIONS",
                     "Priorité Incorrecte : de 1 à 3, Rien si Pas de Classement - Curseur"_cp,
                     "Priorité 1 Déjà Donnée : Chaque Priorité une Seule Fois - Curseur"_cp,
                     "Priorité 3 Incorrecte : les Priorités se Suivent, 2 Attendue - Curseur"_cp};
  scripted->Key(kEnter);  // acquisitions from the oldest
  scripted->Key(kEnter);  // up to the end of the exercise
  Field("1");             // nature
  Field("5");             // above the number of criteria: asked again
  Field("1");             // section 1 as well: back to the section
  Field("0");             // chantier
  Field("3");             // section 3: a gap, back to the section
  Field("0");
  Field("2");
  Field("0");
  PrinterOnly();
  RunEdtImo(false);
  for (const std::string& w : watching->watch) EXPECT_TRUE(w.empty()) << w;
  ASSERT_EQ(choix->lignes.size(), 2u);
  EXPECT_EQ(choix->lignes[1], "[[BUR   S2    ],[MAT   S1    ],[MAT   S2    ]]");
  std::vector<std::string> cartes;
  for (const std::string& l : LastPrinted()) {
    if (l.rfind("Nature:", 0) == 0) cartes.push_back(l.substr(7, 3));
    if (l.rfind("Ordre:", 0) == 0) cartes.back() += l.substr(6, 5);
  }
  EXPECT_EQ(cartes, (std::vector<std::string>{"BUR00001", "MAT00002", "MAT00001"}));
}

}  // namespace
}  // namespace ky::testing
