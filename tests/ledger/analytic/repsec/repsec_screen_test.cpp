// The secondary distribution as the user runs it on the in-memory screen: the period typed,
// dates that are no month bounds typed again, then the message that says what was done or why
// nothing was, and the movements as the run left them.
#include "ledger/analytic/analytic_screen_fixture.h"
#include "ledger/analytic/repsec/repsec_fixture.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/setup/cg_display_screen.h"
#include "platform/base/cp1252.h"

namespace ky::testing {
namespace {

// Each test queues its keystrokes, calls Program to play the distribution through, then reads the
// noted messages and the charge account. SetUp posts sales of 300 on A and 100 on B, so a run over
// March shares by 75 % and 25 %.
class RepSecScreen : public AnalyticScreen {
 protected:
  void SetUp() override {
    AnalyticScreen::SetUp();
    messages = std::make_shared<NotedMessages>();
    kd.DllMessage() = messages;
    // SetCgEcran hands back the display it replaces, kept so that TearDown can put it back.
    ecran = SetCgEcran(std::make_shared<CgEcranSaisie>());
    DateService ds;
    kd.Entreprise("01", "ESSAI", "01/01/2025", "31/12/2025", "31/12/2024",
                  ds.DateTexteNo("01/01/2025"), ds.DateTexteNo("31/12/2025"),
                  ds.DateTexteNo("31/12/2024"), "", "");
    LedgerRepSec(Data());
    PosteEntree(Data(), "15/03/2025", {{"70600000", "C", 300, kA}, {"41100000", "D", 300}});
    PosteEntree(Data(), "15/03/2025", {{"70600000", "C", 100, kB}, {"41100000", "D", 100}});
    PosteEntree(Data(), "20/03/2025", {{"60100000", "D", 100.01, kX}, {"512", "C", 100.01}});
    // The only movement of X outside March: it must still read X 8.00 after a run over March,
    // which shows that the typed period is the one used.
    PosteEntree(Data(), "20/04/2025", {{"60100000", "D", 8, kX}, {"512", "C", 8}});
  }
  void TearDown() override {
    // LedgerRepSec turned this switch on and it outlives the fixture, so it must be turned off
    // here or later tests would run with analytics kept.
    CgInterrupteurs().GestionAna = false;
    SetCgEcran(ecran);
    kd.DllMessage() = nullptr;
    AnalyticScreen::TearDown();
  }
  void Program() {
    Run([&] { RepSec(Data()); });
  }
  // The codes and amounts on the charge account, in key order.
  std::vector<std::string> Charges() {
    std::vector<std::string> out;
    std::string l;
    // The key prefix is "O" and the account on ten characters; the record numbers come back in one
    // string, which Elements cuts up.
    KyBa().ListeHomonymeCle(Data().NBa(CgIndex::Ecrcpt), "O" + Fit("60100000", 10), l, false);
    for (const std::string& e : Elements(l)) {
      std::string r;
      RecordFileService().LireFichier(Data().NF(CgFile::Ecrit), std::stoi(e), r);
      // Whatever is neither A nor B reads as X, which is enough here: the account is posted on X
      // alone and shared between A and B.
      const std::string code = CgPlace::CAIM.Of(r) == kA   ? "A"
                               : CgPlace::CAIM.Of(r) == kB ? "B"
                                                           : "X";
      out.push_back(code + " " + KyNbCh::ChaineNb(KyNbCh::CVD(CgPlace::MTM.Of(r)), 2));
    }
    return out;
  }

  std::shared_ptr<NotedMessages> messages;
  std::shared_ptr<CgDisplay> ecran;
};

TEST_F(RepSecScreen, ThePeriodIsAskedThenTheMovementsOfXAreShared) {
  Field("15032025");  // not the first of a month: typed again
  Field("01032025");
  Field("15032025");  // not the last of a month
  Field("28022025");  // before the start
  Field("31032025");
  Program();
  EXPECT_TRUE(seen->Seen("REPARTITION SECONDAIRE"));
  EXPECT_TRUE(seen->Seen("DATE DE DEBUT"));
  EXPECT_TRUE(seen->Seen("DATE DE FIN"));
  EXPECT_TRUE(seen->Seen("01/01/2025"));  // the exercise proposed
  EXPECT_TRUE(seen->Seen("31/12/2025"));
  EXPECT_TRUE(seen->Seen("Début de Mois"_cp));
  EXPECT_TRUE(seen->Seen("Fin de Mois"));
  EXPECT_EQ(messages->shown,
            (std::vector<std::string>{
                "Information|REPARTITION SECONDAIRE|1 Mouvement(s) du Code Analytique X "
                "Réparti(s) du 01/03/2025 au 31/03/2025 en 2 Mouvement(s)"_cp}));
  EXPECT_EQ(Charges(), (std::vector<std::string>{"A 75.01", "B 25.00", "X 8.00"}));
}

TEST_F(RepSecScreen, UpOnTheStartLeavesWithNothingDone) {
  // Neither pass changes the ledger, so the second key and the steps after the loop start from the
  // same movements.
  for (int key : {kUp, kPgUp}) {
    scripted->Key(key);
    Program();
    EXPECT_TRUE(messages->shown.empty());
    EXPECT_EQ(Charges(), (std::vector<std::string>{"X 100.01", "X 8.00"}));
  }
  // Up on the end goes back to the start.
  Field("01042025");
  // The end is typed but left with Up, so the start is asked again and 01/04 gives way to 01/03.
  // The April movement staying on X shows that the last dates typed are the ones used.
  Field("31032025", kUp);
  Field("01032025");
  Field("31032025");
  Program();
  EXPECT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(Charges(), (std::vector<std::string>{"A 75.01", "B 25.00", "X 8.00"}));
}

TEST_F(RepSecScreen, ARefusalIsShownAndNothingIsChanged) {
  // May has neither movements of X nor sales, and the message names the movements: that lack is
  // the one reported.
  Field("01052025");
  Field("31052025");
  Program();
  EXPECT_EQ(messages->shown,
            (std::vector<std::string>{"Critique|REPARTITION SECONDAIRE|Aucun Mouvement sur le "
                                      "Code Analytique X du 01/05/2025 au 31/05/2025 : @Rien "
                                      "n'est Réparti@"_cp}));
  EXPECT_EQ(Charges(), (std::vector<std::string>{"X 100.01", "X 8.00"}));
}

TEST_F(RepSecScreen, NothingIsAskedWhenTheCompanyKeepsNoAnalytics) {
  // Turned off once the ledger is posted, so there is still a movement of X to share. The dates
  // queued below would make a valid March run, so unchanged charges show that the program stopped
  // before using them.
  CgInterrupteurs().GestionAna = false;
  Field("01032025");
  Field("31032025");
  Program();
  EXPECT_FALSE(seen->Seen("REPARTITION SECONDAIRE"));
  EXPECT_EQ(messages->shown, (std::vector<std::string>{
                                 "Information|REPARTITION SECONDAIRE|Rien \xE0 R\xE9partir : la "
                                 "Gestion Analytique n'est pas Active pour cette Entreprise."}));
  EXPECT_EQ(Charges(), (std::vector<std::string>{"X 100.01", "X 8.00"}));
}

}  // namespace
}  // namespace ky::testing
