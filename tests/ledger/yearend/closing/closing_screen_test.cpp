// The menu program ClotAn· end to end: scripted keys on the in-memory screen and scripted answers
// to its questions, then the rows on the screen, the messages, and the company's files checked.
#include "ledger/yearend/closing/closing_fixture.h"
#include "platform/base/cp1252.h"
#include "support/cg_screen_fixture.h"

namespace ky::testing {
namespace {

class ClosingScreen : public CgScreenTest<ClosingTest, ChoiceScript> {
 protected:
  void SetUp() override {
    CgScreenTest::SetUp();
    Chart();
    Month();
    KyDec kd;
    kd.ProgAChainer().clear();
    kd.NCE() = "MENU";
    rf_.FermeTout();
    before_ = Snap(Company());
    D().DeclareFichiersCg();
  }
  void TearDown() override {
    KyDec().ProgAChainer().clear();
    CgScreenTest::TearDown();
  }
  void Keys(std::initializer_list<int> keys) {
    for (int k : keys) screen_->Key(k);
  }
  // Escape empties the field, then the text and Enter.
  void Field(const std::string& text) {
    screen_->Key(27);
    screen_->Type(text);
    screen_->Key(13);
  }
  void Run() {
    ClotAn(D());
    EXPECT_FALSE(screen_->ran_out) << Screen();
  }
  void Unchanged() {
    rf_.FermeTout();
    EXPECT_EQ(Snap(Company()), before_);
    EXPECT_EQ(Folder(), "");
    EXPECT_FALSE(fs::exists(dir_ + "/01Recons.txt"));
    D().DeclareFichiersCg();
  }

  Snapshot before_;
};

TEST_F(ClosingScreen, ClosesAfterTheQuestionAndChainsTheIntegration) {
  const std::map<std::string, std::int64_t> balances = Balances();
  Keys({13, 13});  // the closing date and the journal proposed
  messages_->answers = {"Ok", "Ok"};
  Run();
  EXPECT_TRUE(OnScreen("CLOTURE ANNUELLE DES COMPTES"));
  EXPECT_TRUE(OnScreen("DATE DE CLOTURE"));
  EXPECT_TRUE(OnScreen("31/12/2024"));
  EXPECT_TRUE(OnScreen("Nouvel Exercice du 01/01/2025 Au 31/12/2025"));
  ASSERT_EQ(messages_->noted.size(), 2u);
  const NotedMessage& question = messages_->noted[0];
  EXPECT_EQ(question.type, "Avertissement");
  EXPECT_EQ(question.focus, "Annuler");
  const std::string folder = Folder();
  ASSERT_NE(folder, "");
  EXPECT_NE(question.text.find(folder), std::string::npos) << question.text;
  EXPECT_NE(question.text.find("9 ligne(s) d'A Nouveau et 4 mouvement(s)"), std::string::npos)
      << question.text;
  // Every word of the question in the screen's characters, its end included.
  EXPECT_NE(question.text.find("pour clôturer, sur @ Annuler@ pour abandonner."_cp),
            std::string::npos)
      << question.text;
  EXPECT_EQ(question.text.find('\xC3'), std::string::npos) << question.text;
  EXPECT_EQ(messages_->noted[1].type, "Information");
  EXPECT_NE(messages_->noted[1].text.find(folder), std::string::npos);
  EXPECT_EQ(KyDec().ProgAChainer(), "IntegCKy");
  EXPECT_FALSE(fs::exists(dir_ + "/01Recons.txt"));  // the switch ended its update
  ASSERT_EQ(Integrate().etat, IntegResultat::Integre);
  EXPECT_EQ(Balances(), balances);
  LedgerAgrees();
}

TEST_F(ClosingScreen, FieldsAskedAgainUntilRightThenAnswerCancelChangesNothing) {
  Field("15122024");  // not the last day of its month: asked again
  Field("30112024");  // a month end
  Field("ZZ");        // no such journal
  Keys({38});         // back to the date
  Field("31122024");
  Field("ZZ");
  messages_->answers = {"Annuler"};
  Field("OD");
  Run();
  EXPECT_EQ(messages_->noted.size(), 2u);
  EXPECT_EQ(messages_->noted.back().text, "La Clôture est abandonnée : rien n'a été changé."_cp);
  EXPECT_EQ(KyDec().ProgAChainer(), "");
  Unchanged();
  EXPECT_FALSE(fs::exists(CheminJournalClot()));
}

TEST_F(ClosingScreen, UnknownColumnIsSaidUnderTheJournal) {
  Keys({13});
  Field("ZZ");  // the script ends on the journal asked again
  ClotAn(D());
  EXPECT_TRUE(OnScreen("Colonne 1 Inconnue"));
  EXPECT_TRUE(OnScreen("ALT + A Aide pour les Procédures de Clôture Annuelle"_cp)) << Screen();
  EXPECT_TRUE(messages_->noted.empty());
  Unchanged();
}

TEST_F(ClosingScreen, JournalChosenInTheList) {
  Keys({13, 119});                          // F8 on the journal
  screen_->list_keys.push_back({"3", 13});  // AC, BQ, OD, VT: the third
  messages_->answers = {"Annuler"};
  Run();
  ASSERT_EQ(messages_->noted.size(), 2u);
  EXPECT_NE(messages_->noted[0].text.find("ligne(s) d'A Nouveau"), std::string::npos);
  Unchanged();
}

TEST_F(ClosingScreen, UpOnTheDateLeavesWithNothingWritten) {
  for (int key : {38, 33}) {
    SCOPED_TRACE(key);
    Keys({key});
    Run();
    EXPECT_TRUE(messages_->noted.empty());
    Unchanged();
  }
}

TEST_F(ClosingScreen, PendingBufferSendsToTheIntegrationWithoutTheScreen) {
  std::ofstream(Tamp(), std::ios::binary) << std::string(253, 'X') << "\r\n";
  const std::string pending = ReadAll(Tamp());
  KySaisie().EffaceEcran(false);
  KySaisie().Titre("MENU");
  ClotAn(D());
  ASSERT_EQ(messages_->noted.size(), 1u);
  EXPECT_NE(messages_->noted[0].text.find("non intégrées"_cp), std::string::npos);
  EXPECT_EQ(KyDec().ProgAChainer(), "IntegCKy");
  EXPECT_FALSE(OnScreen("CLOTURE ANNUELLE DES COMPTES"));
  EXPECT_EQ(ReadAll(Tamp()), pending);
  EXPECT_FALSE(fs::exists(CheminJournalClot()));
}

// The waiting buffer's box is a question: Ok chains the integration, Annuler leaves with nothing
// chained; either way the closing's screen is not shown and the buffer stays as it was.
TEST_F(ClosingScreen, PendingBufferAnsweredOkOrAnnuler) {
  std::ofstream(Tamp(), std::ios::binary) << std::string(253, 'X') << "\r\n";
  const std::string pending = ReadAll(Tamp());
  struct Case {
    const char* answer;
    const char* chained;
  };
  for (const Case& c : {Case{"Ok", "IntegCKy"}, Case{"Annuler", ""}}) {
    SCOPED_TRACE(c.answer);
    messages_->noted.clear();
    messages_->answers = {c.answer};
    KyDec().ProgAChainer().clear();
    ClotAn(D());
    ASSERT_EQ(messages_->noted.size(), 1u);
    EXPECT_NE(messages_->noted[0].text.find("pour y renoncer"), std::string::npos);
    EXPECT_EQ(KyDec().ProgAChainer(), c.chained);
    EXPECT_FALSE(OnScreen("CLOTURE ANNUELLE DES COMPTES"));
    EXPECT_EQ(ReadAll(Tamp()), pending);
    EXPECT_FALSE(fs::exists(CheminJournalClot()));
  }
}

}  // namespace
}  // namespace ky::testing
