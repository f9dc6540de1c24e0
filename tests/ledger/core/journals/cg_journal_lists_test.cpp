// The lists of journals and columns, and the rows their choice lists show.
#include "ledger/core/journals/cg_journals_fixture.h"
#include "ledger/core/util/cg_util_fixture.h"
#include "platform/lists/BracketListService.h"

namespace ky::testing {
namespace {

// The tests write journals, columns and movements with the helpers of JournalsTest, then check the
// bracket-list string or the code that a list function returns. SetUp puts a RecordingDisplay in
// place of the screen, so a choice list is recorded and answered without a key being typed. Its
// `answer` is the number of the row to take, counted from 1, and has to be set before ChoixJa or
// ChoixColJa is called. Afterwards `rows` holds the list's contents and Count finds its title and
// column layout.
class JournalListsTest : public JournalsTest {
 protected:
  void SetUp() override {
    // The base goes first: it calls SetCgEcran itself and would otherwise replace the recording
    // display.
    JournalsTest::SetUp();
    display = std::make_shared<RecordingDisplay>();
    SetCgEcran(display);
  }
  std::shared_ptr<RecordingDisplay> display;
};

TEST_F(JournalListsTest, ColumnsOfOneJournalInColumnOrder) {
  // Column 10 is created first, and as plain text it would sort before 2; the expected order is 1,
  // 2, 10.
  const std::int32_t c10 = Column("VT", "10", true, "", "DIX");
  const std::int32_t c1 = Column("VT", "1", true, "", "UN");
  Column("VT2", "1", true, "", "AUTRE");
  const std::int32_t c2 = Column("VT", "2", true, "", "DEUX");
  EXPECT_EQ(ListeColJa(Data(), "VT"),
            "[" + std::to_string(c1) + "," + std::to_string(c2) + "," + std::to_string(c10) + "]");
  // A code padded to its six-character field selects the same columns as the bare code.
  EXPECT_EQ(ListeColJa(Data(), "VT    "), ListeColJa(Data(), "VT"));
  EXPECT_EQ(ListeColJa(Data(), "AC"), "[]");
}

TEST_F(JournalListsTest, JournalCodesInCodeOrder) {
  EXPECT_EQ(ListeJa(Data()), "[]");
  Journal("VT");
  Journal("BQ1", "[]", "O");
  Journal("AC");
  EXPECT_EQ(ListeJa(Data()), "[AC,BQ1,VT]");
}

TEST_F(JournalListsTest, JournalChoiceShowsTheLastOrderNumber) {
  Journal("AC");
  Journal("BQ");
  Journal("VT");
  // The highest order number, 57, is neither the first nor the last written, so it must be found
  // by value.
  for (int ordre : {1, 57, 12}) Movement("AC", ordre, 1);
  Movement("AC", 57, 2);
  Movement("BQ", 70000, 1);
  display->answer = 2;
  EXPECT_EQ(ChoixJa(Data()), "BQ    ");
  ASSERT_EQ(display->Count("Liste CHOIX DU JOURNAL AUXILIAIRE "
                           "[[G,6,Code],[G,40,Nom du Journal],[D,16,Dernier No Ordre]]"),
            1);
  EXPECT_EQ(display->rows,
            "[[AC    ,JOURNAL AC                              ,57  ],"
            "[BQ    ,JOURNAL BQ                              ,70000  ],"
            "[VT    ,JOURNAL VT                              ,Aucune Ecriture  ]]");
  display->answer = 0;
  EXPECT_EQ(ChoixJa(Data()), "");
}

TEST_F(JournalListsTest, ColumnChoiceShowsFreeColumnsAndAccounts) {
  Comptes().Account("706000", false);
  Column("VT", "1", true, "706000", "CLIENTS");  // free: its own title, even with an account
  Column("VT", "2", false, "706000");
  Column("VT", "3", false, "707000");  // unknown account
  Column("VT", "T", false, "706000");
  // The fourth row is column T, returned in the two-character form " T".
  display->answer = 4;
  EXPECT_EQ(ChoixColJa(Data(), "VT", "VENTES  "), " T");
  EXPECT_EQ(display->Count("Liste Choix Colonne du Journal : VT VENTES "
                           "[[G,2,Col],[G,10,No Compte],[G,40,Intitulé],[C,3,Cent],"
                           "[C,1,Sens]]"_cp),
            1);
  const std::string compte = Fit("COMPTE 706000", 40);
  // A free column shows its own 30-wide title; the others show the account's name on 40.
  EXPECT_EQ(display->rows, "[[ 1,Libre," + Fit("CLIENTS", 30) + ",NON,L],[ 2,706000    ," + compte +
                               ",NON,L],[ 3,707000    ," + Fit("Inconnu", 40) +
                               ",NON,L],[ T,706000    ," + compte + ",NON,L]]");
  EXPECT_NE(Anomalies().find("CONSJAC\tN\tCompte 707000 Inconnu"), std::string::npos)
      << Anomalies();
}

TEST_F(JournalListsTest, EmptyListsChooseNothing) {
  display->answer = 1;
  EXPECT_EQ(ChoixJa(Data()), "");
  EXPECT_EQ(ChoixColJa(Data(), "VT", "VENTES"), "");
  EXPECT_EQ(display->rows, "[]");
}

TEST_F(JournalListsTest, CodesWithListDelimitersRoundTrip) {
  // The comma also separates list items, so ListeJa puts \x1F before it, while the choice returns
  // the plain code.
  Journal("A,B");
  display->answer = 1;
  EXPECT_EQ(ChoixJa(Data()), "A,B   ");
  EXPECT_EQ(ListeJa(Data()), "[A\x1F,B]");
}

TEST_F(JournalListsTest, MovementsOfAJournalAreFoundByItsPrefixOnly) {
  Journal("VT");
  Journal("VT2");
  Movement("VT2", 1, 1);
  EXPECT_FALSE(JournalMouvemente(Data(), "VT"));
  EXPECT_TRUE(JournalMouvemente(Data(), "VT2"));
}

}  // namespace
}  // namespace ky::testing
