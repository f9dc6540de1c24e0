// The start-up screen, the main loop and the program dispatch, run whole on the in-memory screen.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/base/cp1252.h"
#include "shell_fixture.h"
#include "ui/screen/message/KyMessage.h"

namespace ky {
namespace {

using ::testing::ElementsAre;

TEST_F(ShellTest, StartUpAsksTheDateThenTheFirstTurnTakesTheCompanyChoice) {
  // Keys are queued before Run because the run does not return until it is over. Short of one key,
  // ScriptScreen throws Stuck after more than 5000 empty polls instead of hanging.
  screen->Key(13);  // the date proposed is confirmed
  Run();
  EXPECT_EQ(kd.Dat(), "16/12/2026");
  // The launcher's Path is "/opt/quorvane/bin"; the program directory is its parent, with the
  // closing slash kept.
  EXPECT_EQ(kd.DirProg(), "/opt/quorvane/");
  EXPECT_EQ(kd.NomApp(), "Cg");
  EXPECT_EQ(kd.DllApl(), app);
  EXPECT_EQ(kd.FLancApp(), form);
  // A current company exists, and still the first turn runs the company choice; the menu comes
  // on the second turn; the end releases the company and makes the end-of-run call.
  EXPECT_THAT(Calls(), ElementsAre("Fic.FermeCanaux", "Ent.ChoixEnT", "Fic.FermeCanaux", "Menu",
                                   "Ent.DeBlocage(01)", "Fic.FinCanaux(False)"));
}

TEST_F(ShellTest, StartUpScreenShowsTheDateLineAndTheCaption) {
  screen->Key(13);
  Run();
  ASSERT_FALSE(screen->before_event.empty());
  // ScriptScreen dumps the screen as it hands over each event, so entry 0 is the picture before
  // Enter has had any effect.
  const std::string& shown = screen->before_event[0];
  EXPECT_NE(shown.find("Logiciel Cg - Quorvane"), std::string::npos) << shown;
  // "Mercredi" depends on the day the fixture sets, 16/12/2026. The date is then searched from the
  // label onwards, so the same text elsewhere on the screen cannot satisfy the test.
  const std::size_t label = shown.find("Confirmez la Date du Mercredi");
  ASSERT_NE(label, std::string::npos) << shown;
  EXPECT_NE(shown.find("16/12/2026", label), std::string::npos) << shown;
  EXPECT_NE(shown.find("Dans toute l'Application : Alt+C Aide Clavier - Alt+A Aide"),
            std::string::npos)
      << shown;
}

// The eight digits are typed without slashes and come back as 31/01/2026. Only one Enter is
// queued: if the screen wanted a second one, the run would stop with Stuck.
TEST_F(ShellTest, AnotherDateTypedIsTakenOnOneEnter) {
  screen->Type("31012026");
  screen->Key(13);  // taken at once: the first turn follows
  Run();
  EXPECT_EQ(kd.Dat(), "31/01/2026");
  EXPECT_THAT(Calls(), ElementsAre("Fic.FermeCanaux", "Ent.ChoixEnT", "Fic.FermeCanaux", "Menu",
                                   "Ent.DeBlocage(01)", "Fic.FinCanaux(False)"));
}

TEST_F(ShellTest, AnOpeningMemberNamedByTheApplicationRunsOnceBeforeTheLoop) {
  app->On("Prepare");
  screen->Key(13);
  shell->Application(app, "Cg", "LectParamCG", exe, form, "Prepare", "[]");
  Log calls;
  // Calls() would also drop Sys.ActualiseEnt, whose place before the opening member is checked
  // here, so only the launcher's entries are filtered out.
  for (const std::string& c : log) {
    if (c.rfind("Exe.", 0) != 0) calls.push_back(c);
  }
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], "Sys.ActualiseEnt");
  EXPECT_EQ(calls[1], "Cg.Prepare");
  EXPECT_EQ(calls[2], "Fic.FermeCanaux");  // then the first turn
  // The count covers the whole log, which holds a company turn and a menu turn, so a member called
  // again on each turn would show.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Cg.Prepare"), 1);
}

TEST_F(ShellTest, LeavingTheDateUpwardsRunsNoTurnButStillReleasesAndEnds) {
  for (int key : {38, 33}) {  // up arrow, page up
    SCOPED_TRACE(key);
    // The log belongs to the fixture and both keys share one test, so without this the second pass
    // would also see the calls of the first.
    log.clear();
    screen->Type("01012025");
    screen->Key(key);
    Run();
    EXPECT_EQ(kd.Dat(), "01/01/2025");  // the date as edited, whatever the key
    // Neither Ent.ChoixEnT nor Menu is there: the loop is skipped, but the release and the
    // end-of-run call that follow it are still made.
    EXPECT_THAT(Calls(), ElementsAre("Ent.DeBlocage(01)", "Fic.FinCanaux(False)"));
  }
}

// February 2026 has 28 days, so the first Enter does not leave the field. The second date is typed
// straight over the first, with no key to clear it.
TEST_F(ShellTest, AWrongDateIsEditedAgain) {
  screen->Type("31022026");
  screen->Key(13);
  screen->Type("27022026");
  screen->Key(13);  // taken at once
  Run();
  EXPECT_EQ(kd.Dat(), "27/02/2026");
}

TEST_F(ShellTest, WithoutACurrentCompanyEveryTurnIsTheCompanyChoice) {
  company_exists = false;
  int turns = 0;
  // This takes the place of the fixture's ChoixEnT. Turns 1 and 2 return normally and, as
  // EntCourante keeps answering false, lead back here; the flag set on turn 3 is what stops the
  // loop.
  companies->On("ChoixEnT", [&](std::span<Value>) {
    if (++turns == 3) kd.AbandonSaisie() = true;  // left upwards: the run ends
    return Value{};
  });
  screen->Key(13);
  Run();
  EXPECT_EQ(turns, 3);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Menu"), 0);
}

// The company choice asked for in the menu and left upwards asks before the run ends:
// "Annuler" brings the menu back with the company kept, "Ok" ends.
TEST_F(ShellTest, UpOnTheCompanyChoiceFromTheMenuAsksBeforeEnding) {
  // Call 1 is the first turn and returns normally. The menu asks for call 2, which abandons and is
  // answered "Annuler"; the menu returns and asks for call 3, which abandons and is answered "Ok".
  // That makes three calls, two menus and two questions.
  int turns = 0;
  companies->On("ChoixEnT", [&](std::span<Value>) {
    if (++turns > 1) kd.AbandonSaisie() = true;
    return Value{};
  });
  menu = {{"ChoixEnt", ""}, {"ChoixEnt", ""}};
  answers = {"Annuler", "Ok"};
  screen->Key(13);
  Run();
  EXPECT_EQ(turns, 3);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Menu"), 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Message Avertissement Fin de l'Application"), 2);
  EXPECT_TRUE(menu.empty());
}

// Left upwards at the first turn, the company choice ends the run without a question.
TEST_F(ShellTest, UpOnTheFirstCompanyChoiceEndsAtOnce) {
  companies->On("ChoixEnT", [&](std::span<Value>) {
    // The flag is the same one as in the test above. What differs is that this call comes from the
    // first turn and not from a menu choice, and so no question is asked.
    kd.AbandonSaisie() = true;
    return Value{};
  });
  menu = {{"EntPC", ""}};
  screen->Key(13);
  Run();
  EXPECT_EQ(std::count(log.begin(), log.end(), "Menu"), 0);
  EXPECT_TRUE(messages.empty());
}

TEST_F(ShellTest, AChainedProgramRunsOnceWithoutTheMenu) {
  // Programs are registered with a closing mark that the menu's names do not have; the shell adds
  // it when it looks a program up. The _cp literal makes that mark the single byte 0xB7.
  app->On("EntPC·"_cp, [&](std::span<Value>) {
    // The name is only left here while the program runs. The next turn picks it up in place of
    // asking the menu, then empties it, so the turn after that shows the menu again.
    kd.ProgAChainer() = "DuPc";
    return Value{};
  });
  app->On("DuPc·"_cp);
  menu = {{"EntPC", ""}};
  screen->Key(13);
  Run();
  // Each program passes through the same four steps: the opening call, the parameter reader, the
  // program itself, then the closing of the channels. Between EntPC and DuPc there is no Menu
  // entry, which is the point of the test.
  EXPECT_THAT(Calls(), ElementsAre("Fic.FermeCanaux", "Ent.ChoixEnT", "Fic.FermeCanaux", "Menu",
                                   "Cg.OuvCg", "Cg.LectParamCG", "Cg.EntPC·"_cp, "Fic.FermeCanaux",
                                   "Cg.OuvCg", "Cg.LectParamCG", "Cg.DuPc·"_cp, "Fic.FermeCanaux",
                                   "Menu", "Ent.DeBlocage(01)", "Fic.FinCanaux(False)"));
  EXPECT_TRUE(kd.ProgAChainer().empty());
}

TEST_F(ShellTest, ChainingWithoutACompanyIsAnAnomaly) {
  app->On("EntPC·"_cp, [&](std::span<Value>) {
    kd.ProgAChainer() = "DuPc";
    // The company has to disappear during the program: the turn that showed the menu needed it,
    // and the next turn, with DuPc waiting, is the one that finds it gone.
    company_exists = false;
    return Value{};
  });
  menu = {{"EntPC", ""}};
  screen->Key(13);
  // An anomaly ends the process. The fixture's exit override turns that into an Ended exception,
  // so the test can go on and read the message.
  EXPECT_THROW(Run(), Ended);
  EXPECT_EQ(anomaly->message,
            "Entreprise <01> N'existe Pas Lors du Chainage de <DuPc>#~ Dans ~@Application@.");
}

TEST_F(ShellTest, AnUnknownProgramSaysSoAndTheMenuComesBack) {
  menu = {{"Inconnu", ""}};
  screen->Key(13);
  Run();
  EXPECT_THAT(From("Menu"), ::testing::Contains("Message Information Programme Absent dans Cg"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            "Le programme @Inconnu@ n'est pas Installé, Veuillez contacter ~QUORVANE~"_cp);
  // The first menu gives "Inconnu"; the second finds the queue empty and answers "Sortir".
  EXPECT_EQ(std::count(log.begin(), log.end(), "Menu"), 2);  // the menu came back
  // A program that is not installed is told to the user and the run goes on; it does not take the
  // anomaly road that an error inside a program takes.
  EXPECT_TRUE(anomaly->message.empty());
}

TEST_F(ShellTest, TheMissingProgramMessageIsTheScreenLibrarysMessageBox) {
  // Without a messenger the shell falls back on the real message box, which reads its answer from
  // the screen; hence the second Enter below.
  KyApplication::SetMessenger(nullptr);
  menu = {{"Inconnu", ""}};
  screen->Key(13);  // the date
  screen->Key(13);  // Ok on the message
  std::string caption;
  // The pass runs while the box waits. It notes the caption while the window exists, then pumps
  // the display so that the queued Enter can reach the box.
  KyMessage::SetPass([&] {
    if (ControlRef w = KyMessage::Window()) caption = w->caption;
    Display::Get().PumpOnce();
  });
  Run();
  // The pass holds references to locals of this test, so it has to be removed before they go out
  // of scope.
  KyMessage::SetPass(nullptr);
  EXPECT_EQ(caption, "Message Quorvane : Programme Absent dans Cg");
}

// The box of a program not installed names it as the menu does, without the mark the
// registry's names carry, and Ok alone answers it: its Annuler is not offered.
TEST_F(ShellTest, TheMissingProgramBoxNamesTheMenusProgramAndOnlyOkAnswersIt) {
  KyApplication::SetMessenger(nullptr);
  menu = {{"Inconnu", ""}};
  screen->Key(13);  // the date
  screen->Key(13);  // Ok on the message
  Run();
  // Entry 0 was taken at the Enter on the date and entry 1 at the Enter on the box, so both must
  // exist before entry 1 is read.
  ASSERT_GE(screen->before_event.size(), 2u);
  const std::string& box = screen->before_event[1];  // what the user saw when pressing Ok
  EXPECT_NE(box.find("Message Quorvane : Programme Absent dans Cg"), std::string::npos) << box;
  EXPECT_NE(box.find("Inconnu"), std::string::npos) << box;
  EXPECT_EQ(box.find("\xB7"), std::string::npos) << box;  // the registry's mark
  // The @ signs of the message text are markup for the box and must not reach the screen as
  // characters.
  EXPECT_EQ(box.find("@"), std::string::npos) << box;
  // The window can still be looked up after its answer, with the buttons in the state they had.
  ASSERT_NE(KyMessage::Window(), nullptr);
  EXPECT_FALSE(KyMessage::Window()->Find("Annuler")->enabled);
  EXPECT_TRUE(KyMessage::Window()->Find("Ok")->enabled);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Menu"), 2);  // the menu came back
}

TEST_F(ShellTest, ProgramNamesMatchWithoutRegardToCase) {
  app->On("EntPC·"_cp);
  menu = {{"entpc", ""}};
  screen->Key(13);
  Run();
  // The recorder logs the name it was registered under and not the one asked for, so "entpc" from
  // the menu appears here as "EntPC" with its mark.
  EXPECT_THAT(Calls(), ::testing::Contains("Cg.EntPC·"_cp));
  EXPECT_TRUE(messages.empty());
}

TEST_F(ShellTest, SystemProgramsGoToTheSystemUtilitiesWithoutTheParameterReader) {
  auto utilities = std::make_shared<Recorder>("S", log);
  utilities->On("OuvS").On("ReConsBA·"_cp);
  // The fixture leaves this object null; the module "Schemor" given by the menu is what sends a
  // program to it.
  kd.DllS() = utilities;
  app->On("GestAncApl·"_cp);
  menu = {{"reconsba", "Schemor"}, {"GestAncApl", ""}};
  screen->Key(13);
  Run();
  Log calls;
  for (const std::string& c : Calls()) {
    if (c.rfind("Cg.", 0) == 0 || c.rfind("S.", 0) == 0) calls.push_back(c);
  }
  // The utilities' own opening call comes after the application's. GestAncApl has no module and
  // belongs to the application, yet it too runs without LectParamCG.
  EXPECT_THAT(calls,
              ElementsAre("Cg.OuvCg", "S.OuvS", "S.ReConsBA·"_cp, "Cg.OuvCg", "Cg.GestAncApl·"_cp));
}

TEST_F(ShellTest, TheRebuildIsToldBeforeTheApplicationDeclaresItsFilesAndCanBeChained) {
  auto utilities = std::make_shared<Recorder>("S", log);
  std::string told;
  // This member is optional: the test above registers no AvantOuv and its rebuild runs all the
  // same.
  utilities->On("AvantOuv", [&](std::span<Value> a) {
    told = AsText(a[0]);
    return Value{};
  });
  utilities->On("OuvS").On("ReConsBA·"_cp);
  kd.DllS() = utilities;
  // A program that chains the rebuild, written as in the menus.
  app->On("Chaine·"_cp, [&](std::span<Value>) {
    // A chained name carries its module between # signs, where the menu hands over the two
    // separately. "#Schemor#reconsba" is split into the module Schemor and the program reconsba,
    // and only the latter reaches AvantOuv.
    kd.ProgAChainer() = "#Schemor#reconsba";
    return Value{};
  });
  menu = {{"Chaine", ""}};
  screen->Key(13);
  Run();
  Log calls;
  for (const std::string& c : Calls()) {
    if (c.rfind("Cg.", 0) == 0 || c.rfind("S.", 0) == 0) calls.push_back(c);
  }
  EXPECT_THAT(calls, ElementsAre("Cg.OuvCg", "Cg.LectParamCG", "Cg.Chaine·"_cp, "S.AvantOuv",
                                 "Cg.OuvCg", "S.OuvS", "S.ReConsBA·"_cp));
  EXPECT_EQ(told, "reconsba");
}

// kd.DllS() is null here, as the fixture leaves it. The user gets the same message as for an
// unknown program, and the run goes on.
TEST_F(ShellTest, ASystemProgramWithoutTheSystemUtilitiesIsNotInstalled) {
  menu = {{"reconsba", "Schemor"}};
  screen->Key(13);
  Run();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            "Le programme @reconsba@ n'est pas Installé, Veuillez contacter ~QUORVANE~"_cp);
}

// A module that is neither empty nor known ends the run, unlike a missing program, which only
// brings a message.
TEST_F(ShellTest, AnUnknownModuleIsAnAnomaly) {
  menu = {{"Prog", "Autre"}};
  screen->Key(13);
  EXPECT_THROW(Run(), Ended);
  EXPECT_EQ(anomaly->message,
            "Module d'Appel @ Autre @ Non Prévu pour le Programme @ Prog @#~ Dans "_cp
            "~@Application@.");
}

TEST_F(ShellTest, AnErrorInsideAProgramEndsTheRunWithItsNumberDescriptionAndSource) {
  // An error that carries a number and a source keeps both in the message. A plain C++ exception
  // has neither, so the last case gets number 0 and the name of the running program.
  struct Case {
    std::function<void()> raise;
    std::string message;
  } cases[] = {
      {[] { throw KyError(13, "Incompatibilité de type"_cp, "Comptor"); },
       "Une Erreur Non Prévue Par le Système K-Y s'est Produite No Erreur@13"_cp
       "Incompatibilité de type#~ Dans ~@Comptor@."_cp},
      // A missing member met inside the program is not a missing program.
      {[this] { CallByNameV(companies, "Absent", {}); },
       "Une Erreur Non Prévue Par le Système K-Y s'est Produite No Erreur@438"_cp
       "Propriété ou méthode non gérée par cet objet#~ Dans ~@Ent.Absent@."_cp},
      {[] { throw std::runtime_error("plus de place"); },
       "Une Erreur Non Prévue Par le Système K-Y s'est Produite No Erreur@0"_cp
       "plus de place#~ Dans ~@EntPC@."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    anomaly->message.clear();
    // Each pass replaces the program of the pass before. Holding `c` by reference is enough, since
    // Run ends within the same pass.
    app->On("EntPC·"_cp, [&](std::span<Value>) -> Value {
      c.raise();
      return {};
    });
    // The menu and the key are used up by each run and must be queued again.
    menu = {{"EntPC", ""}};
    screen->Key(13);
    EXPECT_THROW(Run(), Ended);
    EXPECT_EQ(anomaly->message, c.message);
  }
}

TEST_F(ShellTest, AnErrorOfTheOpeningCallIsAnAnomalyToo) {
  // The error gives no source and no program has started yet, so the message names Application,
  // where a failure inside EntPC would name EntPC.
  app->On("OuvCg", [](std::span<Value>) -> Value { throw KyError(53, "Fichier introuvable"); });
  app->On("EntPC·"_cp);
  menu = {{"EntPC", ""}};
  screen->Key(13);
  EXPECT_THROW(Run(), Ended);
  EXPECT_EQ(anomaly->message,
            "Une Erreur Non Prévue Par le Système K-Y s'est Produite No Erreur@53"_cp
            "Fichier introuvable#~ Dans ~@Application@.");
  EXPECT_THAT(Calls(), ::testing::Not(::testing::Contains("Cg.EntPC·"_cp)));
}

TEST_F(ShellTest, ASecondInstanceShowsTheMessageAndRunsNothing) {
  previous_instance = true;
  // No key is queued: the check comes before the date screen, which would otherwise wait and end
  // in Stuck.
  Run();
  // Not even the company release or the end-of-run call is made, as this instance has taken
  // nothing.
  EXPECT_THAT(Calls(), ElementsAre("Message Information Application Quorvane CG"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            "Le Logiciel @quorvane-cg@ est déjà ~@Actif~@ sur ce poste. Nous allons Fermer "
            "cette nouvelle instance. Veuillez@ Reprendre@, ensuite, l'instance précédente dans "
            "son terminal."_cp);
}

TEST_F(ShellTest, TheDisketteBackupMakesTheCommonFilesArchive) {
  // The process number keeps test processes running at the same time out of each other's
  // directory.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("shell_sauv_" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "Fich" / "01");
  // The stream is a temporary, closed at the end of this statement, so the content is on disk
  // before the backup reads it.
  std::ofstream(root / "Fich" / "KYEnt.dat") << "fichier commun\n";
  kd.DirFich() = (root / "Fich").string() + "/";
  kd.DirEnt() = (root / "Fich" / "01").string() + "/";
  kd.DllFic() = nullptr;  // the real record-file service
  menu = {{"SauvDisq", ""}};
  screen->Key(13);
  Run();
  EXPECT_TRUE(std::filesystem::exists(root / "Fich" / "01" / "01Fich.Zip"));
  std::filesystem::remove_all(root);
  // The fixture resets DirEnt but not DirFich, and this state outlives the test.
  kd.DirFich().clear();
}

// Callers reach these by a name in a string, so a member renamed or left out of the table would
// still compile and fail only when called.
TEST_F(ShellTest, TheShellsOwnProgramsAreMembersByName) {
  for (const char* name : {"EntPar", "GestSauvInt", "AppelProg", "InitAppelProg",
                           "EmpileFeuilleAppl", "DepileFeuilleAppl", "DemandeEdition"}) {
    EXPECT_TRUE(shell->HasMember(name)) << name;
  }
}

TEST_F(ShellTest, ProgramCallPreparesTheWindowAndKeepsProgEnCours) {
  std::string during, state;
  // Both start as true, the value the test must not find, so a program that did not run would fail
  // the checks.
  bool tree_shown = true, chained = true;
  // The values are read inside the program because the shell changes them again afterwards:
  // ProgEnCours, for one, is empty once the run is over.
  app->On("EntPC·"_cp, [&](std::span<Value>) {
    during = KyApplication::ProgEnCours();
    state = kd.AppEnCours();
    tree_shown = Display::Get().MainWindow()->Find("Menu")->visible;
    chained = !kd.ProgAChainer().empty();
    return Value{};
  });
  Display::Get().MainWindow()->Find("Menu")->visible = true;
  int calls = 0;
  // This replaces the fixture's menu in order to leave a chained name behind along with the
  // choice. Were it not emptied, "Reste" would be taken as the next program.
  KyApplication::SetMenu([&](std::string& p, std::string&) {
    p = ++calls == 1 ? "EntPC" : "Sortir";
    if (calls == 1) kd.ProgAChainer() = "Reste";  // emptied by the preparation of the program
  });
  screen->Key(13);
  Run();
  EXPECT_EQ(during, "EntPC·"_cp);
  EXPECT_EQ(state, "Prog");
  EXPECT_FALSE(tree_shown);  // the menu tree is put away while a program runs
  EXPECT_FALSE(chained);
  EXPECT_TRUE(KyApplication::ProgEnCours().empty());
}

TEST_F(ShellTest, CompanyDirectoryIsMadeWithEveryMissingLevel) {
  auto root = std::filesystem::temp_directory_path() /
              ("shell_rep_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::remove_all(root);
  // The fixture's ExisteRep answers true for any path, which would hide the missing levels. This
  // one looks at the disk.
  records->On("ExisteRep", [](std::span<Value> a) {
    return Value(std::filesystem::is_directory(AsText(a[0])));
  });
  kd.DirEnt() = (root / "Fich" / "01").string() + "/";
  KyApplication().CreatRepAppl();
  // The root was removed above, so four levels are made in one call: the root, Fich, 01 and Sauv.
  EXPECT_TRUE(std::filesystem::is_directory(root / "Fich" / "01" / "Sauv"));
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace ky
