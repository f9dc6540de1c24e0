// The main window's events: keys to the entry engine, clicks sent by name, resize, and the close
// request with its decision table.
#include "platform/base/cp1252.h"
#include "platform/screen/main_window.h"
#include "platform/values/ValueStack.h"
#include "shell_fixture.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

using ::testing::ElementsAre;

// Adds to the shell fixture a live main window with its event sink, and a choice library that logs
// its arguments. Tests either send events through the display, which finds the target itself, or
// call the sink directly with a control.
class WindowTest : public ShellTest {
 protected:
  void SetUp() override {
    // This must come first: it installs the screen and creates the `choice` recorder that is
    // extended below.
    ShellTest::SetUp();
    window = Display::Get().MainWindow();
    kd.FApp() = window;
    kd.KyF() = window->Find("KyP");
    events = std::make_shared<MainWindowEvents>();
    Display::Get().SetSink(events);
    // The pending key is shared by all KySaisie objects, so one left by an earlier test has to be
    // cleared.
    KySaisie().ModifClavier(0, false);
    choice->On("ChoixSouris", [this](std::span<Value> a) {
      // The recorder writes its entry before it runs the body, so log.back() is this very call and
      // the arguments are joined to it.
      log.back() += "(" + AsText(a[0]) + "," + AsText(a[1]) + ")";
      return Value{};
    });
    choice->On("BoutonChoix", [this](std::span<Value> a) {
      log.back() += "(" + AsText(a[0]) + "," + AsText(a[1]) + ")";
      return Value{};
    });
    choice->On("DefilementChoix");
    // The field is read at the time of the call, so a test may change it between two close
    // requests.
    choice->On("AutoriseFermeture", [this](std::span<Value>) { return Value(list_may_close); });
  }

  // What the close request changed: the flags, and whether the close goes on.
  std::string Flags() {
    // The first two words end with a space and "Fermeture" does not; expected strings must follow
    // that to the letter, as in "AbandonSaisie ".
    std::string f;
    if (kd.AbandonSaisie()) f += "AbandonSaisie ";
    if (kd.Abandon()) f += "Abandon ";
    if (KyApplication::FermetureDemandee()) f += "Fermeture";
    return f;
  }

  ControlRef window;
  std::shared_ptr<MainWindowEvents> events;
  bool list_may_close = true;
};

TEST_F(WindowTest, KeysReachTheEntryEngine) {
  Display::Get().Dispatch(KeyEvent{38, 0, -1});
  EXPECT_EQ(KySaisie().ToucheEnAttente(), 38);
  Display::Get().Dispatch(KeyForChar('a'));
  EXPECT_EQ(KySaisie().ToucheEnAttente(), 'a');
  // The code alone is not enough: 38 is the up arrow but also the character &. This flag tells a
  // typed character from a key.
  EXPECT_TRUE(KySaisie().EstCaractere());
}

TEST_F(WindowTest, OnScreenKeyboardPassesOnlyEnterArrowsAndPages) {
  struct Case {
    int key;
    int pending;
  } cases[] = {{13, 13}, {38, 38}, {33, 33}, {40, 40}, {34, 34},
               {37, 37}, {39, 39}, {'A', 0}, {112, 0}, {27, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Without the reset, a key that is refused would leave the one accepted before it pending, and
    // the expected 0 would not be seen.
    KySaisie().ModifClavier(0, false);
    events->ClavierKey(c.key);
    EXPECT_EQ(KySaisie().ToucheEnAttente(), c.pending);
    if (c.pending != 0) {
      // Codes such as 33, 37 and 40 are also printable characters, so the arrows and pages must
      // arrive marked as keys.
      EXPECT_FALSE(KySaisie().EstCaractere());
    }
  }
}

// The line sends its index and the height of the click, 1 and 720; the 600 across is not passed
// on. A double click first selects the line like a single one, then presses Ok with True, where a
// click on the button itself gives False.
TEST_F(WindowTest, ClicksOnTheListAreSentByNameToTheChoiceLibrary) {
  Control& line = *window->Find("Choix", 1);
  events->MouseDown(line, 600, 720, 1, false);
  events->MouseDown(line, 600, 720, 1, true);
  events->MouseDown(*window->Find("OkChx"), 0, 0, 1, false);
  events->MouseDown(*window->Find("AbandonChx"), 0, 0, 1, false);
  EXPECT_THAT(log, ElementsAre("Choix.ChoixSouris(1,720)", "Choix.ChoixSouris(1,720)",
                               "Choix.BoutonChoix(Ok,True)", "Choix.BoutonChoix(Ok,False)",
                               "Choix.BoutonChoix(Abandon,False)"));
}

TEST_F(WindowTest, AClickOnAShownButtonGoesThroughTheDisplay) {
  ControlRef frame = window->Find("CChoix");
  ControlRef ok = window->Find("OkChx");
  // The display looks for the control under the pointer, so the frame and the button must both be
  // shown and have a size.
  frame->visible = true;
  frame->left = 1200;
  frame->top = 1200;
  frame->width = 6000;
  frame->height = 4800;
  ok->visible = true;
  ok->left = 240;
  ok->top = 2400;
  ok->width = 1200;
  ok->height = 480;
  // The event is in character cells while controls are measured in twips. The screen position
  // takes in the frame around the button, and the 60 twips more keep the point inside its left
  // edge.
  const int column = metrics::ColumnOf(ok->ScreenLeft() + 60);
  const int row = metrics::RowOf(ok->ScreenTop());
  Display::Get().Dispatch(MouseEvent{column, row, 1, false});
  EXPECT_THAT(log, ElementsAre("Choix.BoutonChoix(Ok,False)"));
}

TEST_F(WindowTest, AClickOnTheListScrollBarMovesItAndScrolls) {
  ControlRef bar = window->Find("ChoixB");
  bar->height = 10 * metrics::kTwipsPerRow;
  bar->SetProperty("Min", std::int64_t{1});
  bar->SetProperty("Max", std::int64_t{11});
  // A click at the very bottom of the bar gives Max, 11, and one at the very top gives Min, 1.
  // Each move is followed by one scroll call to the choice library.
  events->MouseDown(*bar, 0, bar->ScaleHeight(), 1, false);
  EXPECT_EQ(AsLong(bar->Property("Valeur")), 11);
  events->MouseDown(*bar, 0, 0, 1, false);
  EXPECT_EQ(AsLong(bar->Property("Valeur")), 1);
  EXPECT_THAT(log, ElementsAre("Choix.DefilementChoix", "Choix.DefilementChoix"));
}

TEST_F(WindowTest, MenuTreeClicksGoToTheMenuAndADoubleClickQueuesEnter) {
  std::string clicked;
  KyApplication::SetMenuClick([&](Control& c, double, double y, int, bool dbl) {
    clicked = c.Name() + "@" + std::to_string(static_cast<int>(y));
    // The result tells the window whether the menu took the click. False on the double click is
    // what makes the window queue the keys instead.
    return !dbl;  // the stand-in menu takes single clicks only
  });
  ControlRef tree = window->Find("Menu");
  events->MouseDown(*tree, 0, 480, 1, false);
  EXPECT_EQ(clicked, "Menu@480");
  // The queue is shared and must be empty here for the count of two to mean anything.
  KySaisie().VideClavierVirtuel();
  events->MouseDown(*tree, 0, 480, 1, true);
  ASSERT_EQ(KySaisie().ListeClavierVirtuel().size(), 2u);  // Home, then Enter
  EXPECT_EQ(KySaisie().ListeClavierVirtuel().back().first, 13);
  // The fixture's TearDown does not remove this handler, which refers to a local of this test.
  KyApplication::SetMenuClick(nullptr);
}

TEST_F(WindowTest, ResizeCentresTheEntrySurface) {
  ControlRef kyp = window->Find("KyP");
  kyp->width = 40 * metrics::kTwipsPerColumn;
  kyp->height = 10 * metrics::kTwipsPerRow;
  // This first resize centres the surface for 120 columns, giving a known place to move from.
  Display::Get().Dispatch(ResizeEvent{120, 40});
  const double before = kyp->left;
  // Here the size changes on the screen itself, and the pump has to notice it and pass it on. With
  // a surface 40 columns wide, the left edge goes from about column 40 to about column 20.
  screen->ResizeTo(80, 30);
  Display::Get().PumpOnce(0);
  EXPECT_NE(kyp->left, before);
  // One column of tolerance is allowed between the two centres.
  EXPECT_NEAR(kyp->left + kyp->width / 2, window->ScaleWidth() / 2, metrics::kTwipsPerColumn);
}

// The decision table of a close request outside an update, answered "Annuler" then "Ok".
TEST_F(WindowTest, CloseRequestSetsTheFlagsOfWhatIsRunning) {
  // `flags` is what remains after "Annuler". The result for "Ok" is derived from it further down.
  struct Case {
    std::string state;
    bool editing_report;
    bool list_may_close;
    std::string flags;
  } cases[] = {
      // Answered "Annuler", the menu and the start-up screen go on: abandoned, they would end
      // the run the user chose to keep.
      {"Menu", false, true, ""},
      {"Logo", false, true, ""},
      {"Prog", false, true, "AbandonSaisie "},
      {"Choix", false, true, "AbandonSaisie "},
      {"Choix", false, false, ""},  // an editable grid: no flag
      {"Imp", true, true, "Abandon "},
      {"Imp", false, true, "AbandonSaisie "},
      {"Autre", false, true, ""},
  };
  for (const Case& c : cases) {
    for (const std::string answer : {"Annuler", "Ok"}) {
      SCOPED_TRACE(c.state + " " + answer);
      // An accepted close leaves its request set; without this reset the next "Annuler" would be
      // read as a close that goes on.
      KyApplication::ResetState();
      log.clear();
      messages.clear();
      kd.AbandonSaisie() = false;
      kd.Abandon() = false;
      kd.AppEnCours() = c.state;
      kd.EditionEnCours() = c.editing_report;
      list_may_close = c.list_may_close;
      // Only one answer is queued. A second question would take the messenger's default, "Ok", and
      // be caught by the count of messages.
      answers = {answer};
      Display::Get().Dispatch(CloseEvent{});
      // The final question is always asked; the company and the files are kept until the
      // close really goes on, which the main loop then does at its end.
      Log expected;
      // Only a list on show has a say in the close: with an editable grid it answers false, and
      // the entry is not abandoned.
      if (c.state == "Choix") expected.push_back("Choix.AutoriseFermeture");
      expected.push_back("Message Probleme Demande de Fermeture de l'Application en Cours");
      EXPECT_EQ(log, expected);
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0],
                "L'Application ne Peut Pas être Interrompue. Si vous Persistez le Traitement "
                "en Cours va être Arrêté de manière Intempestive et l'Application va être "
                "Fermée. Nous vous conseillons de Cliquer sur @ Annuler @."_cp);
      if (answer == "Annuler") {
        EXPECT_EQ(Flags(), c.flags);
      } else {
        // "Ok" sets AbandonSaisie and the close request in every state and keeps Abandon if a
        // report had set it. The space in the searched text matters: "AbandonSaisie " does not
        // begin with "Abandon ", so only the report case takes the first form.
        EXPECT_EQ(Flags(), c.flags.find("Abandon ") == 0 ? "AbandonSaisie Abandon Fermeture"
                                                         : "AbandonSaisie Fermeture");
      }
      // Read through a new KyDec, which sees the same state: the request must leave it as it was,
      // since after "Annuler" the work goes on.
      EXPECT_EQ(KyDec().AppEnCours(), c.state);
    }
  }
}

TEST_F(WindowTest, CloseDuringAnUpdateAsksFirstAndEndsThroughTheAnomalyRoad) {
  app->On("MajCpt·"_cp, [this](std::span<Value>) {
    kd.MarqueRecons() = "O";  // what the start notice of the update does
    // It is this count, and not the mark above it, that tells the close request an update is
    // running now.
    kd.MajEnCours() = 1;
    Display::Get().Dispatch(CloseEvent{});
    return Value{};
  });
  menu = {{"MajCpt", ""}};
  answers = {"Ok"};
  screen->Key(13);
  EXPECT_THROW(Run(), Ended);
  // The question is the one about the program and not the one about the application, and after
  // "Ok" the second is not asked. The files are closed by FermeTout, with no FinCanaux as at an
  // ordinary end.
  EXPECT_THAT(From("Message"),
              ElementsAre("Message Probleme Demande de Fermeture du Programme en Cours",
                          "Ent.DeBlocage(01)",                   // by the close request
                          "Ent.DeBlocage(01)", "Fic.FermeTout",  // by the anomaly road
                          "Fic.FermeTout", "Form.FinAppl"));
  EXPECT_EQ(anomaly->message,
            "Une Demande @volontaire d'Abandon@ a provoqué une Interruption d'Exécution et des "
            "mises à jour des données#~ Dans ~@MajCpt·@."_cp);
}

TEST_F(WindowTest, CloseDuringAnUpdateAnsweredAnnulerAsksNothingMore) {
  // One question: "Annuler" leaves the program at the field that waited, nothing abandoned.
  kd.MarqueRecons() = "O";
  kd.MajEnCours() = 1;
  kd.AppEnCours() = "Prog";
  // The second answer is there for a question that must not come; the log below would show it.
  answers = {"Annuler", "Annuler"};
  // False means that the close does not go on.
  EXPECT_FALSE(KyApplication().DemandeFermeture());
  EXPECT_THAT(log, ElementsAre("Message Probleme Demande de Fermeture du Programme en Cours"));
  EXPECT_EQ(Flags(), "");
  EXPECT_FALSE(KyApplication::FermetureDemandee());
}

TEST_F(WindowTest, CloseAcceptedInTheMenuEndsTheRunThenReleasesAndCloses) {
  KyApplication::SetMenu([this](std::string& p, std::string&) {
    log.push_back("Menu");
    // The request only sets flags. Nothing is released at this point, which is why the release
    // comes after the menu has returned.
    Display::Get().Dispatch(CloseEvent{});  // while the menu waits
    p = "Sortir";
  });
  answers = {"Ok"};
  screen->Key(13);
  Run();
  // FinCanaux receives True because a close was accepted; a run left by "Sortir" alone passes
  // False.
  EXPECT_THAT(From("Menu"), ElementsAre("Menu",
                                        "Message Probleme Demande de Fermeture de l'Application en "
                                        "Cours",
                                        "Ent.DeBlocage(01)", "Fic.FinCanaux(True)"));
}

TEST_F(WindowTest, CloseAnsweredAnnulerKeepsTheCompanyAndTheFiles) {
  kd.AppEnCours() = "Menu";
  answers = {"Annuler"};
  EXPECT_FALSE(KyApplication().DemandeFermeture());
  EXPECT_THAT(log, ::testing::Not(::testing::Contains("Ent.DeBlocage(01)")));
  EXPECT_THAT(log, ::testing::Not(::testing::Contains("Fic.FinCanaux(True)")));
  EXPECT_FALSE(KyApplication::FermetureDemandee());
}

// No answer is queued, so a question would be answered "Ok" by default and show both in the
// messages and in the flags.
TEST_F(WindowTest, ACloseAskedWhileADialogWaitsIsDropped) {
  kd.AppEnCours() = "Prog";
  ControlRef dialog = BuildDialog("Feuille_Essai", "Essai", 2400, 1200, 12000, 9600);
  Display::Get().Open(dialog);
  Display::Get().Dispatch(CloseEvent{});
  // The display outlives the test, so the dialog is closed before anything is checked.
  Display::Get().Close(*dialog);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(Flags(), "");
}

TEST_F(WindowTest, AnUnattendedCloseTakesBothAnswersAsOk) {
  kd.AppEnCours() = "Menu";
  // The request is only noted here; the next pump acts on it, as the loop of a running program
  // would.
  KyApplication::RequestUnattendedClose();
  Display::Get().PumpOnce(0);
  EXPECT_TRUE(messages.empty());
  // These are the same flags as for "Menu" answered "Ok" in the table above, reached without a
  // message.
  EXPECT_EQ(Flags(), "AbandonSaisie Fermeture");
}

TEST_F(WindowTest, ASignalDuringAnUpdateEndsTheRunAtOnceKeepingTheRebuildMark) {
  // Nobody is there to answer a window: neither a question nor the anomaly window is shown.
  kd.AppEnCours() = "Prog";
  kd.MarqueRecons() = "O";
  kd.MajEnCours() = 1;
  KyApplication::RequestUnattendedClose();
  // With an update running the end comes from inside the pump and does not wait for the program to
  // return.
  EXPECT_THROW(Display::Get().PumpOnce(0), Ended);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(anomaly->message, "");
  // The company is released and the files are closed, but Form.FinAppl is not called, unlike in
  // the close answered by a user.
  EXPECT_THAT(log, ElementsAre("Ent.DeBlocage(01)", "Fic.FermeTout"));
  EXPECT_EQ(kd.MarqueRecons(), "O");  // no end notice: the indexes will be rebuilt
}

TEST_F(WindowTest, ASignalWhileADialogWaitsEndsTheRunAtOnce) {
  kd.AppEnCours() = "Prog";
  ControlRef dialog = BuildDialog("Feuille_Essai", "Essai", 2400, 1200, 12000, 9600);
  Display::Get().Open(dialog);
  KyApplication::RequestUnattendedClose();
  // An ordinary close is dropped while a dialog waits; this one is not, as nobody may be there to
  // close the dialog.
  EXPECT_THROW(Display::Get().PumpOnce(0), Ended);
  // The exception left the dialog open on the shared display, so the test has to close it.
  Display::Get().Close(*dialog);
  EXPECT_TRUE(messages.empty());
  // No update is running, so FinCanaux(True) is called as at an accepted close, and FermeTout
  // follows it. During an update FinCanaux is left out.
  EXPECT_THAT(log, ElementsAre("Ent.DeBlocage(01)", "Fic.FinCanaux(True)", "Fic.FermeTout"));
}

TEST_F(WindowTest, ARebuildMarkLeftOnDiskIsNoUpdateRunningNow) {
  // The mark read when the company was taken: the close is the ordinary one, in every state.
  for (const char* state : {"Menu", "Prog", "Logo"}) {
    SCOPED_TRACE(state);
    // The first pass accepts the close, and that request must not carry over into the next state.
    KyApplication::ResetState();
    log.clear();
    messages.clear();
    kd.AbandonSaisie() = false;
    // The mark is set but MajEnCours stays at 0. Only the final question about the application is
    // asked, and "Ok" lets the close go on with no anomaly.
    kd.MarqueRecons() = "O";
    kd.AppEnCours() = state;
    answers = {"Ok"};
    EXPECT_TRUE(KyApplication().DemandeFermeture());
    EXPECT_THAT(log, ElementsAre("Message Probleme Demande de Fermeture de l'Application en "
                                 "Cours"));
    EXPECT_EQ(anomaly->message, "");
  }
}

TEST_F(WindowTest, AHiddenDialogLeftOpenDoesNotSilenceTheCloseKeys) {
  // A progress window at its end is hidden; Ctrl+Q and Alt+F4 still ask.
  kd.AppEnCours() = "Menu";
  ControlRef dialog = BuildDialog("Feuille_Essai", "Essai", 2400, 1200, 12000, 9600);
  Display::Get().Open(dialog);
  // It is hidden but still open in the display, so being shown is what must count when a close is
  // dropped.
  dialog->visible = false;
  answers = {"Annuler", "Annuler"};
  Display::Get().Dispatch(KeyEvent{'Q', kCtrl, -1});
  // 115 is the key code of F4.
  Display::Get().Dispatch(KeyEvent{115, kAlt, -1});
  Display::Get().Close(*dialog);
  // One question for each key: the first "Annuler" must not stop the second from asking.
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_EQ(Flags(), "");
}

TEST_F(WindowTest, CloseAnsweredAnnulerInACompanyProgramGoesOnThere) {
  // The company choice abandoned would end the run: a user who chose to stay stays there.
  companies->On("ChoixEnT", [this](std::span<Value>) {
    // The answer is set here so that it serves this request and no earlier one.
    answers = {"Annuler"};
    Display::Get().Dispatch(CloseEvent{});
    // Logging the flag at once shows its value inside the program. In the state "Prog" the same
    // answer would set it; in a company program it must stay clear.
    log.push_back(kd.AbandonSaisie() ? "abandoned" : "going on");
    return Value{};
  });
  KyApplication::SetMenu([this](std::string& p, std::string&) {
    log.push_back("Menu");
    p = "Sortir";
  });
  screen->Key(13);
  Run();
  // The Sys entries are kept here to show a complete second turn: the company is checked again and
  // the menu is reached.
  EXPECT_THAT(
      From("Ent.ChoixEnT"),
      ElementsAre("Ent.ChoixEnT", "Message Probleme Demande de Fermeture de l'Application en Cours",
                  "going on", "Fic.FermeCanaux", "Sys.ActualiseEnt", "Sys.SynchroSysteme",
                  "Sys.EntCourante", "Menu", "Ent.DeBlocage(01)", "Fic.FinCanaux(False)"));
}

}  // namespace
}  // namespace ky

namespace ky {
namespace {

TEST_F(WindowTest, TheScreenStackPairPutsTheStateAndTheSurfaceBack) {
  kd.AppEnCours() = "Prog";
  ObjectRef surface = kd.KyF();
  // The stack is shared, so the depth is compared with the one found here and not with zero.
  const std::size_t depth = ValueStack::Shared().Taille();
  KyApplication shell_object;
  shell_object.EmpileFeuilleAppl();
  // Two values go on, the state and the surface, and the other call takes both off again; the two
  // calls have to be paired.
  EXPECT_EQ(ValueStack::Shared().Taille(), depth + 2);
  // Both are changed between the calls, or a restore that did nothing would pass.
  kd.AppEnCours() = "Choix";
  kd.KyF() = window->Find("Choix", 0);
  shell_object.DepileFeuilleAppl();
  EXPECT_EQ(kd.AppEnCours(), "Prog");
  EXPECT_EQ(kd.KyF(), surface);
  EXPECT_EQ(ValueStack::Shared().Taille(), depth);
}

// `e` carries the proposed answer in and the result out. Leaving a "yes" with an arrow turns it
// into false, in `e` as well as in the returned value.
TEST_F(WindowTest, DemandeEditionIsTrueOnlyForYesEndedWithEnter) {
  struct Case {
    bool start;
    std::vector<int> keys;
    bool result;
  } cases[] = {
      {true, {13}, true},    // yes, Enter
      {true, {40}, false},   // yes, left with the down arrow
      {true, {38}, false},   // yes, up arrow
      {false, {13}, false},  // no, Enter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    KySaisie ks;
    std::string fields = "[[CEPARCG,CODE ENTREPRISE,A,2]]";
    // The field has to be declared first, because DemandeEdition finds it by its name, CEPARCG.
    ks.Mates(fields);
    // The key is queued beforehand, as the call below waits for it.
    for (int k : c.keys) screen->Key(k);
    bool e = c.start;
    EXPECT_EQ(KyApplication().DemandeEdition("CEPARCG", e), c.result);
    EXPECT_EQ(e, c.result);
  }
}

}  // namespace
}  // namespace ky
