// The consultation of the journal's last movements and the choices of an entry and of a
// movement, on the in-memory screen.
#include "ledger/entry/movements/movements_fixture.h"

namespace ky::testing {
namespace {

class Choices : public MovementsTest {
 protected:
  // n movements in entries 1..n of journal OD, one each, dated backwards.
  void Entrees(int n) {
    for (int i = 1; i <= n; ++i) {
      std::string o = "0";
      const int jour = 28 - i % 28;
      const std::string date = (jour < 10 ? "0" : "") + std::to_string(jour) + "/03/2024";
      Poste("OD", "1", o, "411000", i % 2 ? "D" : "C", 10.0 * i, date);
    }
    Courant("OD");
  }
};

TEST(MovementsText, BalanceDifference) {
  EXPECT_EQ(TexteDifferenceBalance(0), "Pas de Différence de Balance"_cp);
  EXPECT_EQ(TexteDifferenceBalance(-80), "Différence de Balance Créditrice : 80.00"_cp);
  EXPECT_EQ(TexteDifferenceBalance(1234.5), "Différence de Balance Débitrice : 1 234.50"_cp);
}

TEST_F(Choices, TwelveMovementsAreListedWithoutAskingAndTheLineChosenIsRead) {
  Entrees(12);
  VarMvt().SoldeEcriture = -80;
  watching->watch = "Différence de Balance Créditrice : 80.00"_cp;
  InList("12");
  std::string o = "keep", m = "keep";
  ConsMvt(Data(), "0", o, m);
  EXPECT_FALSE(scripted->ran_out) << Screen();
  EXPECT_TRUE(watching->seen);
  EXPECT_EQ(o, "12");
  EXPECT_EQ(m, "1");
  EXPECT_EQ(UnpackOrdMvt(Data().buf.ORDM), 12);
  EXPECT_EQ(RowOf("Nombre de Derniers"), -1) << "the screen comes back";
}

TEST_F(Choices, TwentyFiveMovementsProposeTwentyF1ShowsAllAndZeroLeaves) {
  Entrees(25);
  Then("30");    // beyond the journal: asked again
  ThenKey(kF1);  // all of them
  InList("1");   // the first line: the oldest entry
  std::string o, m;
  ConsMvt(Data(), "0", o, m);
  EXPECT_FALSE(scripted->ran_out) << Screen();
  EXPECT_EQ(o, "1");

  Then("");  // the proposal, 20: the last twenty
  InList("1");
  ConsMvt(Data(), "0", o, m);
  EXPECT_EQ(o, "6");

  for (int key : {kEnter, kUp}) {
    Then(key == kEnter ? "0" : "", key);
    o = m = "keep";
    ConsMvt(Data(), "0", o, m);
    EXPECT_FALSE(scripted->ran_out) << Screen();
    EXPECT_EQ(o, "keep");
    EXPECT_EQ(m, "keep");
  }
  Then("");
  InList("0");  // the list abandoned
  ConsMvt(Data(), "0", o, m);
  EXPECT_EQ(o, "");
  EXPECT_EQ(m, "");
}

// An analytic code longer than 6 characters is shown whole in the consultation.
TEST_F(Choices, ALongAnalyticCodeIsShownWholeInTheConsultation) {
  CgData& d = Data();
  d.Blank(CgFile::Anal);
  d.buf.CACG = Fit("ATELIER", 30);
  d.buf.NACG = Fit("Section Atelier", 40);
  d.buf.CAICG = std::string("\x00\x01", 2);
  d.buf.CAREG = "N";
  d.buf.CAM = "O";
  d.Cree(CgFile::Anal);
  Entrees(1);
  VariablesMvt v;
  v.NOORDM = "0";
  ASSERT_TRUE(CalOrdEcr(d, v.NOORDM, v.NOMVTM));
  v.NCM = "411000";
  v.DATM = "16/03/2024";
  v.SENSM = "D";
  v.MTECRM = KyNbCh::MKD(25);
  v.CODNATM = "FA";
  v.CODANAM = std::string("\x00\x01", 2);
  v.LLIBM = "[Atelier]";
  std::int32_t e = 0;
  EnrEcr(d, v, e);
  Courant("OD");
  watching->watch = "ATELIER";
  std::string shown;
  InList("2", kEnter, [&] { shown = Screen(); });
  std::string o, m;
  ConsMvt(d, "0", o, m);
  EXPECT_FALSE(scripted->ran_out) << Screen();
  EXPECT_TRUE(watching->seen) << shown;
  EXPECT_EQ(o, "2");
}

TEST_F(Choices, AnEmptyJournalIsNotConsulted) {
  Courant("OD");
  std::string o = "keep", m = "keep";
  ConsMvt(Data(), "0", o, m);
  EXPECT_EQ(o, "keep");
  EXPECT_EQ(m, "keep");
  EXPECT_FALSE(scripted->ran_out);
}

TEST_F(Choices, OrderFieldRefusesWhatIsNotAnOpenEntryOfTheJournal) {
  Courant("OD");
  std::string ordre = "5";
  std::int16_t touche = 0;
  Ecran();
  ChoixOrdEcr(Data(), "TEST", ordre, touche);  // no movement: nothing asked
  EXPECT_EQ(ordre, "5");
  EXPECT_FALSE(scripted->ran_out);

  // The exercise 2024, closed up to 31/01/2024.
  DateService ds;
  kd.Entreprise("01", "ESSAI", "01/01/2024", "31/12/2024", "31/01/2024",
                ds.DateTexteNo("01/01/2024"), ds.DateTexteNo("31/12/2024"),
                ds.DateTexteNo("31/01/2024"), "", "");
  Poste("OD", "1", "0", "411000", "D", 10);  // entry 1
  std::string o = "0";
  Poste("OD", "1", o, "411000", "D", 10, "15/12/2023");  // entry 2, before the exercise
  o = "0";
  Poste("OD", "1", o, "411000", "D", 10, "15/01/2024");  // entry 3, closed
  Poste("OD", "1", o, "411000", "D", 10, "15/03/2024");  // its second movement
  Poste("OD", "1", "0", "411000", "D", 10);              // entry 4
  Courant("OD");
  for (const char* refuse : {"0", "-3", "16777216", "12", "2"}) Then(refuse);
  Then("3");  // closed: its first movement tells
  Then("4");
  ordre = "1";
  watching->watch = "15/01/2024 Date Clôturée"_cp;
  ChoixEcr(Data(), "TEST", ordre);
  EXPECT_FALSE(scripted->ran_out) << Screen();
  EXPECT_TRUE(watching->seen);
  EXPECT_EQ(ordre, "4");
  EXPECT_EQ(UnpackOrdMvt(Data().buf.ORDM), 4);

  Then("3", kUp);
  ChoixEcr(Data(), "TEST", ordre);
  EXPECT_EQ(ordre, "0");
}

TEST_F(Choices, MovementChoiceProposesTheLastEntry) {
  for (int i = 0; i < 3; ++i) Poste("OD", "1", "0", "411000", "D", 10);
  std::string o = Poste("OD", "1", "0", "411000", "D", 57);
  const std::int32_t deuxieme = Poste("OD", "2", o, "706000", "C", 57);
  Courant("OD");
  watching->watch = "Choix du Mouvement de L'Ecriture No 4 Pour MODIFICATION";
  Then("");  // the entry proposed: the last one
  InList("2");
  std::string ordre = "0", mvt;
  ChoixMvt(Data(), "MODIFICATION", ordre, mvt);
  EXPECT_FALSE(scripted->ran_out) << Screen();
  EXPECT_TRUE(watching->seen);
  EXPECT_EQ(ordre, "4");
  EXPECT_EQ(mvt, "2");
  EXPECT_EQ(VarMvt().NOMVTM, "2");
  EXPECT_EQ(KyNbCh::FRD(Data().buf.NCM), "706000");

  InList("0");  // abandoned
  ordre = "4";
  ChoixMvt(Data(), "MODIFICATION", ordre, mvt);
  EXPECT_EQ(ordre, "");
  EXPECT_EQ(mvt, "");

  // The movement chosen is gone by the time it is read again: nothing is chosen, and the
  // entry's numbers are left as they were.
  VarMvt().NOORDM = "5";
  InList("2", kEnter, [&] {
    VariablesMvt v;
    Data().Lire(CgFile::Ecrit, deuxieme);
    SupEcr(Data(), v);
  });
  ordre = "4";
  ChoixMvt(Data(), "MODIFICATION", ordre, mvt);
  EXPECT_EQ(ordre, "");
  EXPECT_EQ(mvt, "");
  EXPECT_EQ(VarMvt().NOORDM, "5");
  EXPECT_NE(Anomalies().find("Mouvement Inconnu : " + Fit("OD", 6) + " 4/2"), std::string::npos)
      << Anomalies();

  Then("", kUp);  // no entry designated: both unchanged
  ordre = "0";
  mvt = "keep";
  ChoixMvt(Data(), "MODIFICATION", ordre, mvt);
  EXPECT_EQ(ordre, "0");
  EXPECT_EQ(mvt, "keep");
}

}  // namespace
}  // namespace ky::testing
