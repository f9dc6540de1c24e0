// The options screen of the account listings on the in-memory screen: which fields are offered
// or passed over, where up arrow and page up lead, F1, the dates refused, Comptes.csv.
#include <filesystem>

#include "ledger/consult/account/account_fixture.h"

namespace ky::testing {
namespace {

class OptionsTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    NouveauCpt("411", true);
    NouveauCpt("411DUP", false, "O");
    NouveauCpt("512", false, "N");
    NouveauCpt("601", false, " ");
    NouveauCpt("999", false, "N");  // never moved
    Poste("411DUP", "05/02/2024", "D", 100);
    Poste("512", "05/02/2024", "C", 100);
    Poste("411DUP", "20/03/2024", "C", 40);
    Poste("601", "20/03/2024", "D", 40);
  }
  OptionsEdtCpt Run(bool consultation, const std::string& compte = "") {
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    OptionsEdtCpt o;
    o.NoCpt = compte;
    kd.NCE() = consultation ? "Consultation de Comptes" : "Grand Livre des Comptes";
    OptionEdtCpt(Data(), consultation, o);
    EXPECT_EQ(scripted->Pending(), 0u) << Dump();
    EXPECT_FALSE(scripted->ran_out) << Dump();
    return o;
  }
  bool CsvExiste() { return std::filesystem::exists(CheminComptes()); }
};

TEST_F(OptionsTest, TitleAccountIsListedByMonthBetweenFirstAndLastDaysOfMonths) {
  scripted->Key(kEnter);  // the account proposed
  // LET, ELetr passed over "N", MENS forced "O", no history: the period of the exercise.
  Field("15012024");  // not the first of a month: asked again
  Field("01022024");
  Field("15032024");  // not the end of a month
  Field("31032024");
  scripted->Key(kF1Key);  // SOLDANT and every later field: their defaults
  const OptionsEdtCpt o = Run(true, "411");
  EXPECT_EQ(o.NoCpt, "411");
  EXPECT_FALSE(o.LET);
  EXPECT_FALSE(o.ELetr);
  EXPECT_TRUE(o.MENS);
  EXPECT_FALSE(o.His);
  EXPECT_EQ(o.DATD, "01/02/2024");
  EXPECT_EQ(o.DATF, "31/03/2024");
  EXPECT_TRUE(o.SOLDANT);
  EXPECT_TRUE(o.SOLDEPROG);
  EXPECT_FALSE(o.EPIECE);  // not with monthly totals
  EXPECT_EQ(o.TR, kF1Key);
  EXPECT_NE(Dump().find("MOUVEMENTS LETTRES"), std::string::npos);
}

// The help under a yes/no field speaks of one answer ("NON Pas d'Edition…"): shown while the
// field waits, it is gone once the field is left, whatever was answered.
TEST_F(OptionsTest, TheHelpOfAYesNoFieldGoesOnceTheFieldIsLeft) {
  struct Case {
    const char* compte;
    const char* aide;
    const char* reponse;
  } cases[] = {
      {"411DUP", "NON Pas d'Edition des Mouvements Lettrés", "O"},
      {"411DUP", "NON Pas d'Edition des Mouvements Lettrés", "N"},
      {"512", "Total Mensuel des Mouvements sans Détail", "N"},
      {"512", "Total Mensuel des Mouvements sans Détail", "O"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.compte) + " " + c.reponse);
    const std::string aide = Utf8ToCp1252(c.aide);
    reacting->frames.clear();
    reacting->record = true;
    scripted->Key(kEnter);      // the account proposed
    scripted->Type(c.reponse);  // the field with the help: a yes/no answer ends at once
    scripted->Key(kF1Key);      // on the next field: every later field as proposed
    Run(true, c.compte);
    reacting->record = false;
    const int shown = reacting->FrameWith(aide);
    ASSERT_GE(shown, 0);
    ASSERT_FALSE(reacting->frames.empty());
    // What the user saw when pressing F1, on the field after.
    EXPECT_LT(shown, static_cast<int>(reacting->frames.size()) - 1);
    EXPECT_EQ(reacting->frames.back().find(aide), std::string::npos) << reacting->frames.back();
  }
}

TEST_F(OptionsTest, NotLetterableAccountsOfferMonthlyTotalsOnlyWhenMarkedN) {
  // Marked "N": MENS offered, and with it the exercise's months as the period.
  scripted->Key(kEnter);
  scripted->Type("O");  // MENS
  Enters(2);            // DATD, DATF
  scripted->Key(kF1Key);
  OptionsEdtCpt o = Run(true, "512");
  EXPECT_FALSE(o.LET);
  EXPECT_TRUE(o.MENS);
  EXPECT_EQ(o.DATD, "01/01/2024");
  EXPECT_EQ(o.DATF, "31/12/2024");
  // Blank flag: MENS passed over "N"; the period of its movements.
  scripted->Key(kEnter);
  Enters(2);
  scripted->Key(kF1Key);
  o = Run(true, "601");
  EXPECT_FALSE(o.MENS);
  EXPECT_EQ(o.DATD, "20/03/2024");
  EXPECT_EQ(o.DATF, "20/03/2024");
}

TEST_F(OptionsTest, F1OnLetKeepsEveryDefaultAndAsksNoAnalyticSelection) {
  CgInterrupteurs().GestionAna = true;
  NouveauCpt("411ANA", false, "O", true);
  Poste("411ANA", "10/02/2024", "D", 10);
  Poste("411ANA", "12/04/2024", "C", 5);
  watching->watch = "Codes Analytiques";
  Field("999");  // never moved: "Aucun Mouvement sur ce Compte", the account asked again
  Field("411ANA");
  scripted->Key(kF1Key);
  const OptionsEdtCpt o = Run(true);
  EXPECT_EQ(o.NoCpt, "411ANA");
  EXPECT_FALSE(o.LET);
  EXPECT_FALSE(o.ELetr);
  EXPECT_FALSE(o.MENS);
  EXPECT_EQ(o.DATD, "10/02/2024");
  EXPECT_EQ(o.DATF, "12/04/2024");
  EXPECT_FALSE(o.SANA);
  EXPECT_EQ(o.LNoAna, "[]");
  EXPECT_FALSE(watching->seen);
  EXPECT_FALSE(MemEdtCpt().SortExcel);
  EXPECT_FALSE(CsvExiste());
  CgInterrupteurs().GestionAna = false;
}

TEST_F(OptionsTest, EmptyAccountUpAndPageUpLeaveTheConsultation) {
  Field("");
  OptionsEdtCpt o = Run(true);
  EXPECT_TRUE(o.NoCpt.empty());
  scripted->Key(kUpKey);
  o = Run(true, "411DUP");
  EXPECT_EQ(o.TR, kUpKey);
  // Page up on LET goes back to the account; up arrow there leaves.
  scripted->Key(kEnter);
  scripted->Key(kPgUpKey);
  scripted->Key(kUpKey);
  o = Run(true, "411DUP");
  EXPECT_EQ(o.TR, kUpKey);
  EXPECT_FALSE(CsvExiste());
}

TEST_F(OptionsTest, LedgerUpOnTheStartDateGoesToMensAndPageUpOnItsOwnFieldsToo) {
  Enters(4);                // LET yes, ELetr, MENS, His: no
  scripted->Key(kUpKey);    // on DATD: back to MENS (not to the history)
  scripted->Type("O");      // MENS
  Enters(3);                // His, DATD, DATF: the exercise
  Enters(4);                // SOLDANT, SOLDEPROG, EDTCOMPC, SortExcel (EPIECE: not with MENS)
  scripted->Key(kPgUpKey);  // on EditionTitreCpt: back to MENS
  scripted->Type("N");
  Enters(3);              // His, DATD, DATF
  scripted->Key(kF1Key);  // SOLDANT: the rest as it stands
  const OptionsEdtCpt o = Run(false);
  EXPECT_TRUE(o.LET);
  EXPECT_FALSE(o.MENS);
  EXPECT_EQ(o.DATD, "01/01/2024");
  EXPECT_EQ(o.DATF, "31/12/2024");
  EXPECT_EQ(o.TR, kF1Key);
}

TEST_F(OptionsTest, LedgerPageUpStartsAgainAtLetWithTheExerciseDates) {
  Enters(4);
  Field("01022024");
  scripted->Key(kPgUpKey);  // on DATF: back to LET, the dates of the exercise again
  scripted->Key(kUpKey);    // up arrow on LET leaves
  OptionsEdtCpt o = Run(false);
  EXPECT_EQ(o.TR, kUpKey);
  EXPECT_EQ(o.DATD, "01/01/2024");
  EXPECT_FALSE(CsvExiste());
}

TEST_F(OptionsTest, SpreadsheetForcesOneAccountAPageOffAndWritesTheHeaderOnly) {
  MemEdtCpt().CPTPAGE = true;
  Enters(6);            // LET, ELetr, MENS, His, DATD, DATF
  Enters(4);            // SOLDANT, SOLDEPROG, EPIECE, EDTCOMPC
  scripted->Type("O");  // SortExcel
  Enters(1);            // EditionTitreCpt; CPTPAGE passed over
  // Before the choice, the field says what the file's amounts hold, in the room its column
  // leaves: the form does not move for it.
  watching->watch = "OUI Blancs entre les Milliers";
  watching->record = true;
  const OptionsEdtCpt o = Run(false);
  EXPECT_TRUE(watching->seen);
  const auto colonne = [](const std::string& vue) {
    const std::size_t at = vue.find("Sortie pour Excel");
    return at == std::string::npos ? at : at - (vue.rfind('\n', at) + 1);
  };
  ASSERT_FALSE(watching->frames.empty());
  const std::size_t place = colonne(watching->frames.front());
  for (const std::string& vue : watching->frames) EXPECT_EQ(colonne(vue), place) << vue;
  EXPECT_EQ(o.TR, kEnter);
  EXPECT_TRUE(MemEdtCpt().SortExcel);
  EXPECT_FALSE(MemEdtCpt().CPTPAGE);
  ASSERT_TRUE(MemEdtCpt().Excel);
  MemEdtCpt().Excel->Ferme();
  MemEdtCpt().Excel.reset();
  EXPECT_EQ(Lire(CheminComptes()),
            "No Cpt;Nom Cpt;Date;Jal;Ordre;Ana/Ech;Let;Mvt Debit;Mvt Crédit;Sens Solde;"_cp
            "Solde;Libellés Ecriture\r\n"_cp);
  ASSERT_FALSE(messages->shown.empty());
  EXPECT_EQ(messages->shown.back(), "Information|Sortie pour Excel|Le Fichier @" + CheminComptes() +
                                        "@ va être généré pour Exportation sous Excel"_cp);
}

TEST_F(OptionsTest, SpreadsheetChosenThenLeftUpwardsCreatesNoFile) {
  Enters(10);
  scripted->Type("O");      // SortExcel
  scripted->Key(kPgUpKey);  // EditionTitreCpt: back to MENS
  scripted->Key(kUpKey);    // MENS: to LET
  scripted->Key(kUpKey);    // LET: leaves
  const OptionsEdtCpt o = Run(false);
  EXPECT_EQ(o.TR, kUpKey);
  EXPECT_FALSE(MemEdtCpt().Excel);
  EXPECT_FALSE(CsvExiste());
}

TEST_F(OptionsTest, ElettrPassesTheHistoryAndThePieceOrder) {
  // A letterable account: LET yes, ELetr yes; MENS, the history and EPIECE passed over.
  scripted->Key(kEnter);
  scripted->Type("O");  // LET
  scripted->Type("O");  // ELetr
  Enters(2);            // DATD, DATF
  Enters(3);            // SOLDANT, SOLDEPROG, SortExcel (EDTCOMPC: no comment)
  const OptionsEdtCpt o = Run(true, "411DUP");
  EXPECT_TRUE(o.LET);
  EXPECT_TRUE(o.ELetr);
  EXPECT_FALSE(o.MENS);
  EXPECT_FALSE(o.EPIECE);
  EXPECT_FALSE(o.EDTCOMPC);
  EXPECT_EQ(o.TR, kEnter);
}

TEST_F(OptionsTest, SpreadsheetThatCannotBeCreatedIsSaidAndNothingIsListed) {
  std::filesystem::create_directories(CheminComptes());  // a folder in the file's place
  Enters(10);
  scripted->Type("O");  // SortExcel
  Enters(1);
  const OptionsEdtCpt o = Run(false);
  EXPECT_EQ(o.TR, kUpKey);  // as if left upwards: the ledger gives up
  EXPECT_FALSE(MemEdtCpt().Excel);
  EXPECT_FALSE(MemEdtCpt().SortExcel);
  ASSERT_FALSE(messages->shown.empty());
  EXPECT_EQ(messages->shown.back().rfind("Information|Sortie pour Excel|Problème"_cp, 0), 0u)
      << messages->shown.back();
}

TEST_F(OptionsTest, HistoryOfferedWhenTheAccountHasPastMonthsWithTheirPeriodProposed) {
  for (const char* mois : {"03", "11"}) {
    CgData& d = Data();
    d.Blank(CgFile::Pch);
    d.buf.NCPCM = Fit("512", 10);
    d.buf.CAIPCM = "  ";
    d.buf.ANNEEPCM = "2023";
    d.buf.MOISPCM = mois;
    d.buf.DEBITPCM = KyNbCh::MKD(10);
    d.buf.CREDITPCM = KyNbCh::MKD(0);
    d.Cree(CgFile::Pch);
  }
  Lit("512");
  watching->watch = "01/03/2023";  // DATDH proposed: the first month of history
  scripted->Key(kEnter);
  Enters(1);            // MENS: no
  scripted->Type("O");  // His
  Field("15032023");    // DATDH: not the first of a month, asked again
  Field("01042023");
  Enters(1);  // DATFH as proposed: the end of the last month of history
  Enters(2);  // DATD, DATF
  scripted->Key(kF1Key);
  const OptionsEdtCpt o = Run(true, "512");
  EXPECT_TRUE(o.His);
  EXPECT_TRUE(watching->seen);
  EXPECT_EQ(o.DATDH, "01/04/2023");
  EXPECT_EQ(o.DATFH, "30/11/2023");
  EXPECT_FALSE(o.AnaSep);  // never with the history
  EXPECT_FALSE(o.EPIECE);
}

// An account moved only in a closed year (its months in the history, none in the exercise) is
// consulted, not refused: the screen says so and the history is proposed over its months.
TEST_F(OptionsTest, AccountOfAClosedYearOnlyIsTakenWithItsHistoryProposed) {
  for (const char* mois : {"03", "11"}) {
    CgData& d = Data();
    d.Blank(CgFile::Pch);
    d.buf.NCPCM = Fit("999", 10);
    d.buf.CAIPCM = "  ";
    d.buf.ANNEEPCM = "2023";
    d.buf.MOISPCM = mois;
    d.buf.DEBITPCM = KyNbCh::MKD(10);
    d.buf.CREDITPCM = KyNbCh::MKD(0);
    d.Cree(CgFile::Pch);
  }
  Lit("999");
  watching->watch = "Aucun Mouvement dans l'Exercice - Historique des Exercices Clos"_cp;
  scripted->Key(kEnter);  // the account given: taken
  scripted->Key(kF1Key);  // every default
  const OptionsEdtCpt o = Run(true, "999");
  EXPECT_TRUE(watching->seen) << Dump();
  EXPECT_EQ(o.NoCpt, "999");
  EXPECT_TRUE(o.His);
  EXPECT_EQ(o.DATDH, "01/03/2023");
  EXPECT_EQ(o.DATFH, "30/11/2023");
}

}  // namespace
}  // namespace ky::testing
