// The company choice screen driven by a script of edits.
#include <sys/stat.h>
#include <sys/wait.h>

#include "company/ent_internal.h"
#include "ent_fixture.h"
#include "platform/base/error.h"
#include "platform/records/RecordFileService.h"

namespace ky::test {
namespace {

constexpr std::int16_t CR = 13, UP = 38, PGUP = 33, F1 = 112, F8 = 119;

using CompanyChoiceScreen = CompanyTest;

TEST_F(CompanyChoiceScreen, ByCodeInLowerCaseOrByName) {
  Company("0A", "Alpha");
  Company("0B", "Beta Industries");
  Company("0C", "ZZ");  // a two-character name that is no code
  struct Case {
    const char* typed;
    const char* code;
  } cases[] = {{"0a", "0A"}, {"Beta Industries", "0B"}, {"ZZ", "0C"}};
  for (const auto& c : cases) {
    ScriptScreen s({{"CNE", c.typed}});
    KyEnt().ChoixEnT(s);
    EXPECT_TRUE(s.used_up()) << c.typed;
    EXPECT_EQ(kd.Cp(), c.code) << c.typed;
    EXPECT_TRUE(HasMarker(c.code)) << c.typed;
    EXPECT_FALSE(kd.AbandonSaisie());
    EXPECT_EQ(s.shown["CNE"], kd.NomEnt());
    // Taken without the password field: the company has no password.
    EXPECT_EQ(std::count(s.edited.begin(), s.edited.end(), "MPE"), 0);
  }
  EXPECT_FALSE(HasMarker("0A"));
  EXPECT_FALSE(HasMarker("0B"));
}

TEST_F(CompanyChoiceScreen, UnknownOrShortTextsAreEditedAgain) {
  Company("01", "Alpha");
  ScriptScreen s({{"CNE", "X"}, {"CNE", "99"}, {"CNE", "Nobody"}, {"CNE", "01"}});
  KyEnt().ChoixEnT(s);
  EXPECT_TRUE(s.used_up());
  EXPECT_EQ(kd.Cp(), "01");
  EXPECT_TRUE(messages->texts.empty());
}

TEST_F(CompanyChoiceScreen, TheHeldCompanyIsProposed) {
  Company("01", "Alpha");
  KyEnt().DeclareEntreprise("01");
  ScriptScreen s({{"CNE", std::nullopt}});
  kd.MemMenu("Comptabilité"_cp, "Ecrit", "Ecritures");
  KyEnt().ChoixEnT(s);
  EXPECT_EQ(s.offered[0], "Alpha");
  EXPECT_EQ(s.log[1], "Titre CHOIX DE L'ENTREPRISE - Menu : Comptabilité"_cp);
  EXPECT_TRUE(HasMarker("01"));
}

// At start-up the choice comes before any menu is read: the title names no empty menu.
TEST_F(CompanyChoiceScreen, TheTitleNamesTheMenuOnlyOnceRead) {
  Company("01", "Alpha");
  const struct {
    std::string menu, title;
  } cases[] = {{"", "Titre CHOIX DE L'ENTREPRISE"},
               {"Comptabilit\xE9", "Titre CHOIX DE L'ENTREPRISE - Menu : Comptabilit\xE9"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menu);
    kd.MemMenu(c.menu, "", "");
    ScriptScreen s({{"CNE", "01"}});
    KyEnt().ChoixEnT(s);
    ASSERT_GE(s.log.size(), 2u);
    EXPECT_EQ(s.log[1], c.title);
  }
}

TEST_F(CompanyChoiceScreen, PasswordAskedUntilRightOrLeft) {
  Company("01", "Alpha", "SECR");
  ScriptScreen s({{"CNE", "01"},
                  {"MPE", "XXXX"},
                  {"MPE", "XXXX", UP},  // a wrong password left with Up takes nothing
                  {"CNE", "01"},
                  {"MPE", "secr", CR}});
  KyEnt().ChoixEnT(s);
  EXPECT_TRUE(s.used_up());
  EXPECT_EQ(kd.Cp(), "01");
  EXPECT_TRUE(HasMarker("01"));
}

TEST_F(CompanyChoiceScreen, RightPasswordEndedWithUpGoesBack) {
  Company("01", "Alpha", "SECR");
  ScriptScreen s({{"CNE", "01"}, {"MPE", "SECR", PGUP}, {"CNE", "01", UP}});
  KyEnt().ChoixEnT(s);
  EXPECT_TRUE(s.used_up());
  EXPECT_TRUE(kd.AbandonSaisie());
  EXPECT_FALSE(HasMarker("01"));
}

TEST_F(CompanyChoiceScreen, AbandonInThePasswordFieldEndsTheScreen) {
  Company("01", "Alpha", "SECR");
  ScriptScreen s({{"CNE", "01"}, {"MPE", "XXXX"}});  // then abandons
  KyEnt().ChoixEnT(s);
  EXPECT_TRUE(kd.AbandonSaisie());
  EXPECT_EQ(s.edited.back(), "CNE");
  EXPECT_TRUE(kd.Cp().empty());
}

TEST_F(CompanyChoiceScreen, CompanyInUseElsewhereIsRefused) {
  Company("01", "Alpha", "SECR");
  Company("02", "Beta", "SECR");
  ForeignMarker("01");
  // The password typed for the refused company opens the next one without being asked.
  ScriptScreen s({{"CNE", "01"}, {"MPE", "SECR"}, {"CNE", "02"}});
  KyEnt().ChoixEnT(s);
  EXPECT_TRUE(s.used_up());
  ASSERT_EQ(messages->texts.size(), 1u);
  EXPECT_NE(messages->texts[0].find("L'entreprise @01@ est en cours"), std::string::npos);
  EXPECT_EQ(kd.Cp(), "02");
}

TEST_F(CompanyChoiceScreen, ARestoreCutOffIsUndoneWhenTheCompanyIsTaken) {
  Company("01", "Alpha");
  // The restore stopped after moving both files aside and moving in the first restored one.
  const fs::path dir = data / "01";
  fs::create_directories(dir / ".kyaside.t1");
  fs::create_directories(dir / ".kyrestore.t1");
  testing::WriteFile(dir / "01A.DAT", "sauvegarde a");
  testing::WriteFile(dir / ".kyrestore.t1" / "01B.DAT", "sauvegarde b");
  testing::WriteFile(dir / ".kyaside.t1" / "01A.DAT", "actuel a");
  testing::WriteFile(dir / ".kyaside.t1" / "01B.DAT", "actuel b");
  testing::WriteFile(dir / ".kyaside.t1" / ".journal",
                     "kyrestore 1\n.kyrestore.t1\nN 2\n01A.DAT\n01B.DAT\nM 2\n01A.DAT\n01B.DAT\n");
  ScriptScreen s({{"CNE", "01"}});
  KyEnt().ChoixEnT(s);
  EXPECT_EQ(kd.Cp(), "01");
  EXPECT_EQ(testing::TreeOf(dir),
            (testing::Tree{{"01A.DAT", "actuel a"}, {"01B.DAT", "actuel b"}}));
  ASSERT_EQ(messages->texts.size(), 1u);
  EXPECT_EQ(messages->texts[0],
            "Reconstruction d'une Sauvegarde Interrompue|La Reconstruction d'une Sauvegarde de "
            "l'entreprise @01@ a été interrompue. Les fichiers de l'entreprise sont remis comme "
            "avant cette Reconstruction."_cp);

  // The common files' restore was cut off before any file was moved in.
  fs::create_directories(data / ".kyaside.c1");
  fs::create_directories(data / ".kyrestore.c1");
  testing::WriteFile(data / ".kyrestore.c1" / "Tva.Dat", "sauvegarde tva");
  testing::WriteFile(data / ".kyaside.c1" / "Tva.Dat", "actuel tva");
  testing::WriteFile(data / ".kyaside.c1" / ".journal",
                     "kyrestore 1\n.kyrestore.c1\nN 1\nTva.Dat\nM 1\nTva.Dat\n");
  ScriptScreen common({{"CNE", "01"}});
  KyEnt().ChoixEnT(common);
  EXPECT_EQ(testing::ReadFile(data / "Tva.Dat"), "actuel tva");
  EXPECT_FALSE(fs::exists(data / ".kyaside.c1"));
  EXPECT_FALSE(fs::exists(data / ".kyrestore.c1"));
  ASSERT_EQ(messages->texts.size(), 2u);
  EXPECT_EQ(messages->texts[1].substr(0, messages->texts[1].find('|')),
            "Reconstruction des Fichiers Communs Interrompue");

  ScriptScreen again({{"CNE", "01"}});  // nothing left to undo: nothing said
  KyEnt().ChoixEnT(again);
  EXPECT_EQ(messages->texts.size(), 2u);
}

TEST_F(CompanyChoiceScreen, AnInterruptedUpdateOffersTheIndexRebuild) {
  Company("01", "Alpha");
  testing::WriteFile(data / "01Recons.txt", "O autre 1\n");
  const struct {
    const char* answer;
    const char* chained;
  } cases[] = {{"Ok", "#Schemor#reconsba"}, {"Annuler", ""}};
  for (const auto& c : cases) {
    kd.ProgAChainer().clear();
    messages->texts.clear();
    messages->answers = {c.answer};
    ScriptScreen s({{"CNE", "01"}});
    KyEnt().ChoixEnT(s);
    EXPECT_EQ(kd.Cp(), "01");
    ASSERT_EQ(messages->texts.size(), 1u) << c.answer;
    EXPECT_EQ(messages->texts[0].substr(0, messages->texts[0].find('|')),
              "Index à Reconstruire"_cp);
    EXPECT_NE(messages->texts[0].find("@01@"), std::string::npos);
    EXPECT_EQ(kd.ProgAChainer(), c.chained) << c.answer;
  }
  // Without the mark nothing is said.
  fs::remove(data / "01Recons.txt");
  kd.ProgAChainer().clear();
  messages->texts.clear();
  ScriptScreen s({{"CNE", "01"}});
  KyEnt().ChoixEnT(s);
  EXPECT_TRUE(messages->texts.empty());
  EXPECT_TRUE(kd.ProgAChainer().empty());
}

// The journal an update of company 01 leaves when it stops right after its commit: the file
// 01A.Dat of the company's folder holds `found`, the journal the commit that writes "APRES" in
// its two records.
void LeaveUpdateJournal(const fs::path& data, const std::string& found) {
  KyDec kd;
  const std::string held = kd.Cp();
  kd.Cp() = "01";
  fs::create_directories(data / "01");
  testing::WriteFile(data / "01" / "01A.Dat", "AVANT   AVANT   ");
  RecordFileService rf;
  std::int16_t c = 0;
  rf.Donnee(true, "A", 8, c, nullptr, "01", (data / "01").string() + "/");
  RecordFileService::BeginWriteBack();
  rf.EcrireFichier(c, 1, "APRES");
  rf.EcrireFichier(c, 2, "APRES");
  RecordFileService::FlushWriteBack();
  const std::string journal = testing::ReadFile(data / "01" / "Maj.Jnl");
  RecordFileService::EndWriteBack();
  rf.FermeTout();
  testing::WriteFile(data / "01" / "01A.Dat", found);
  testing::WriteFile(data / "01" / "Maj.Jnl", journal);
  kd.Cp() = held;
}

// Taking the company finishes an update of its files cut short, before anything else reads,
// copies or replaces them.
TEST_F(CompanyChoiceScreen, AnUpdateCutShortIsFinishedWhenTheCompanyIsTaken) {
  Company("01", "Alpha");
  LeaveUpdateJournal(data, "AVANT   AVANT   ");
  ScriptScreen s({{"CNE", "01"}});
  KyEnt().ChoixEnT(s);
  EXPECT_EQ(kd.Cp(), "01");
  EXPECT_EQ(testing::ReadFile(data / "01" / "01A.Dat"), "APRES   APRES   ");
  EXPECT_FALSE(fs::exists(data / "01" / "Maj.Jnl"));
  EXPECT_TRUE(messages->texts.empty()) << messages->texts.front();
}

// A journal written for other files (here the file grew since) is dropped, the file left as it
// is, and the user told; a journal that is no regular file is refused, the company not taken.
TEST_F(CompanyChoiceScreen, AJournalOfOtherFilesIsDroppedAndADamagedOneRefused) {
  Company("01", "Alpha");
  Company("02", "Beta");
  LeaveUpdateJournal(data, "AVANT   AVANT   PLUS    ");
  {
    ScriptScreen s({{"CNE", "01"}});
    KyEnt().ChoixEnT(s);
  }
  EXPECT_EQ(kd.Cp(), "01");
  EXPECT_EQ(testing::ReadFile(data / "01" / "01A.Dat"), "AVANT   AVANT   PLUS    ");
  EXPECT_FALSE(fs::exists(data / "01" / "Maj.Jnl"));
  ASSERT_EQ(messages->texts.size(), 1u);
  EXPECT_NE(messages->texts[0].find("n'a pas été repris"_cp), std::string::npos)
      << messages->texts[0];
  // A FIFO in the journal's place: refused without waiting, 01 released, the next choice taken.
  messages->texts.clear();
  {
    ScriptScreen s({{"CNE", "02"}});
    KyEnt().ChoixEnT(s);
  }
  ASSERT_EQ(::mkfifo((data / "01" / "Maj.Jnl").c_str(), 0600), 0);
  ScriptScreen s({{"CNE", "01"}, {"CNE", "02"}});
  KyEnt().ChoixEnT(s);
  EXPECT_TRUE(s.used_up());
  EXPECT_EQ(kd.Cp(), "02");
  EXPECT_FALSE(HasMarker("01"));
  EXPECT_EQ(fs::symlink_status(data / "01" / "Maj.Jnl").type(), fs::file_type::fifo);
  ASSERT_EQ(messages->texts.size(), 1u);
  EXPECT_NE(messages->texts[0].find("Journal de mise à jour refusé : "_cp +
                                    (data / "01" / "Maj.Jnl").string()),
            std::string::npos)
      << messages->texts[0];
}

// A company left marked by a program of this computer that stopped without releasing it is
// offered back by the choice itself, as by the company screen.
TEST_F(CompanyChoiceScreen, AMarkerLeftByAStoppedProgramOfThisComputerIsOfferedBack) {
  Company("01", "Alpha");
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  for (const char* answer : {"Annuler", "Ok"}) {
    SCOPED_TRACE(answer);
    std::ofstream(data / "@01.txt", std::ios::trunc) << host << "\n" << child << "\n";
    messages->texts.clear();
    messages->answers = {answer};
    const bool ok = std::string(answer) == "Ok";
    ScriptScreen s({{"CNE", "01"}});  // then an abandon
    KyEnt().ChoixEnT(s);
    ASSERT_GE(messages->texts.size(), 1u);
    EXPECT_NE(messages->texts[0].find("s'est arrêté sans la libérer (processus "_cp +
                                      std::to_string(child) + ")"),
              std::string::npos)
        << messages->texts[0];
    EXPECT_EQ(kd.Cp() == "01", ok);
    // Taken back, the marker is this run's: its host and process first.
    EXPECT_EQ(testing::ReadFile(data / "@01.txt")
                  .starts_with(std::string(host) + "\n" + std::to_string(::getpid()) + "\n"),
              ok);
  }
}

TEST_F(CompanyChoiceScreen, UpLeavesAndAsksToEnd) {
  for (std::int16_t key : {UP, PGUP}) {
    kd.AbandonSaisie() = false;
    ScriptScreen s({{"CNE", std::nullopt, key}});
    KyEnt().ChoixEnT(s);
    EXPECT_TRUE(kd.AbandonSaisie());
  }
}

TEST_F(CompanyChoiceScreen, F1CreatesAFirstCompanyThenChoosesIt) {
  ScriptScreen s({{"CNE", "", F1},
                  {"CODE", "01"},
                  {"NOM", "Alpha"},
                  {"DD", std::nullopt},
                  {"DC", std::nullopt},
                  {"MPEnt", ""},
                  {"MP", ""},
                  {"CODE", "", UP},
                  {"CNE", "", F8},  // no consultation list yet: nothing chosen
                  {"CNE", std::nullopt},
                  {"CNE", "Alpha"}});
  KyEnt().ChoixEnT(s);
  EXPECT_TRUE(s.used_up());
  EXPECT_EQ(s.offered[8], "Alpha");  // the company just saved is proposed
  EXPECT_EQ(kd.Cp(), "01");
  EXPECT_FALSE(kd.AbandonSaisie());
}

}  // namespace
}  // namespace ky::test

namespace ky::test {
namespace {

// A program about to read or copy another company's files asks that company's password as the
// choice does: its own or the master password; a wrong one is said and asked again; leaving the
// field refuses. The current company is not changed by the question.
TEST_F(CompanyTest, AnotherCompanysPasswordBeforeItsFilesAreRead) {
  constexpr std::int16_t kCR = 13, kUp = 38, kPgUp = 33;
  std::ofstream(fs::path(kd.DirFichSyst()) / "KYMaitre.dat") << HashMotDePasse("MAIT") << "\n";
  Company("01", "Courante");
  Company("02", "Protegee", "SECR");
  Company("03", "Ouverte");
  ASSERT_TRUE(KyEnt().Blocage("01", false));
  struct Case {
    const char* name;
    std::string code;
    std::vector<Edit> script;
    bool accepted;
    int refusals;  // "Mot de Passe Incorrect" shown
  } cases[] = {
      {"right, in lower case", "02", {{"MPAutre", "secr"}}, true, 0},
      {"master", "02", {{"MPAutre", "MAIT"}}, true, 0},
      {"wrong then right", "02", {{"MPAutre", "XXXX"}, {"MPAutre", "SECR"}}, true, 1},
      {"wrong then up", "02", {{"MPAutre", "XXXX"}, {"MPAutre", "SECR", kUp}}, false, 1},
      {"wrong then page up", "02", {{"MPAutre", "XXXX"}, {"MPAutre", "", kPgUp}}, false, 1},
      {"wrong then abandoned", "02", {{"MPAutre", "SECRE"}}, false, 1},
      {"no password", "03", {}, true, 0},
      {"code with trailing blank", "02 ", {{"MPAutre", "SECR", kCR}}, true, 0},
      {"no record", "04", {}, false, 0},
      {"no company code", "../02", {}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptScreen s(c.script);
    EXPECT_EQ(KyEnt().MotDePasseAutre(s, c.code), c.accepted);
    kd.AbandonSaisie() = false;
    EXPECT_TRUE(s.used_up());
    EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "MesSR MPAutre Mot de Passe Incorrect"),
              c.refusals);
    if (!c.script.empty()) {
      EXPECT_EQ(s.shown["CodeAutre"], "02");
      EXPECT_EQ(s.shown["MPAutre"], "") << "the password is not left on the screen";
    } else {
      EXPECT_TRUE(s.edited.empty()) << "nothing asked";
    }
    EXPECT_EQ(kd.Cp(), "01");
  }
  // The member the ledger's programs call by name.
  EXPECT_TRUE(KyEnt().HasMember("MotDePasseAutre"));
}

}  // namespace
}  // namespace ky::test

namespace ky::test {
namespace {

// The company's folders made without the shell: a company folder that is a link is refused,
// named, and nothing is made where it points.
TEST_F(CompanyTest, CompanyFoldersAreNeverMadeThroughALink) {
  const fs::path elsewhere = dir / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(data);
  fs::create_directory_symlink(elsewhere, data / "02");
  kd.DllApplication() = nullptr;
  kd.DirEnt() = (data / "02").string() + "/";
  try {
    ent::CreatRepAppl();
    ADD_FAILURE() << "made through the link";
  } catch (const KyError& e) {
    EXPECT_EQ(e.Description(), "Le dossier " + (data / "02").string() + " est un lien : refusé"_cp);
  }
  EXPECT_TRUE(fs::is_empty(elsewhere));
  kd.DirEnt() = (data / "03").string() + "/";
  ent::CreatRepAppl();
  EXPECT_TRUE(fs::is_directory(data / "03" / "Sauv"));
}

}  // namespace
}  // namespace ky::test
