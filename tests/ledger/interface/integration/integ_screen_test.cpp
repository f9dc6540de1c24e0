// The menu program IntegCKy· end to end: scripted keys on the in-memory screen, then the rows on
// the screen, the buffer file and the ledger checked.
#include <cerrno>
#include <cstring>

#include "ledger/core/params/cg_params.h"
#include "ledger/interface/integration/integ_fixture.h"
#include "platform/base/FileLayer.h"
#include "platform/base/cp1252.h"
#include "support/cg_movement_totals.h"
#include "support/cg_screen_fixture.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

class IntegScreen : public CgScreenTest<IntegTest, ChoiceScript> {
 protected:
  void SetUp() override {
    CgScreenTest::SetUp();
    L a, b;
    b.account = "512";
    b.sense = "C";
    good_ = {Movement(a), Continuation("suite"), Movement(b), EndLine()};
  }
  void Keys(std::initializer_list<int> keys) {
    for (int k : keys) screen_->Key(k);
  }
  void RunProgram() {
    std::string nom;
    IntegCKy(D(), nom, "[]", "[]");
    EXPECT_FALSE(screen_->ran_out) << Screen();
  }
  std::string Mark() const { return dir_ + "/01Recons.txt"; }

  std::vector<std::string> good_;
};

TEST_F(IntegScreen, BufferOfTheCompanyTakenOnEnterWithoutAList) {
  const std::string path = Buffer(good_);
  Keys({13, 13});  // Enter on the code, Enter after the result
  RunProgram();
  EXPECT_EQ(screen_->caption, "");  // no list
  EXPECT_TRUE(OnScreen("INTEGRATION DANS LA COMPTA K-Y"));
  EXPECT_TRUE(OnScreen("Ligne No 3 / 3"));  // the progress shows the last line exactly
  EXPECT_TRUE(OnScreen("15/03/2024 1512"));
  EXPECT_FALSE(OnScreen("Libell\xE9 Compl\xE9mentaire"));
  EXPECT_TRUE(OnScreen("Intégration Terminée : 2 Mouvement(s) Intégré(s)"_cp));
  EXPECT_EQ(Movements("VT").size(), 2u);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(Mark()));
  EXPECT_FALSE(LitTraceInteg().interrompue);
  LedgerAgrees();
}

TEST_F(IntegScreen, CodeOfOneCharacterAskedAgainLowerCaseTakenInUpperCase) {
  const std::string path = Buffer(good_, dir_ + "/01/ABTampCG.Dat");
  screen_->Key(46);  // the proposed "01" deleted
  screen_->Key(46);
  screen_->Type("1");
  Keys({13, 13});  // refused, then the wait after the message
  screen_->Key(46);
  screen_->Type("ab");
  Keys({13, 13});
  RunProgram();
  EXPECT_EQ(Movements("VT").size(), 2u);
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(IntegScreen, LeavingKeysKeepTheBuffer) {
  for (int key : {121, 38, 33}) {  // F10, up, page up
    SCOPED_TRACE(key);
    const std::string path = Buffer(good_);
    const std::string before = ReadAll(path);
    Keys({key});
    RunProgram();
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_TRUE(Movements("VT").empty());
    EXPECT_FALSE(fs::exists(Mark()));
  }
}

TEST_F(IntegScreen, BufferInASearchFolderChosenInTheList) {
  // The folders searched are those of the setting; a buffer elsewhere is never seen.
  fs::create_directories(dir_ + "/Immo/Fich/01");
  fs::create_directories(dir_ + "/Ailleurs");
  std::ofstream(KyDec().DirFichSyst() + "DossiersInterface.txt")
      << "# autres applications\r\nImmo\r\n";
  Buffer(good_, dir_ + "/Ailleurs/01TampCG.Dat");
  const std::string path = Buffer(good_, dir_ + "/Immo/Fich/01/01tampcg.dat");
  EXPECT_EQ(ChercheCandidats("01").size(), 1u);
  screen_->list_keys.push_back({"1", 13});
  screen_->later.push_back(13);
  Keys({13});
  RunProgram();
  EXPECT_EQ(screen_->caption, "Choix de l'Interface à Intégrer"_cp);
  EXPECT_EQ(Movements("VT").size(), 2u);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::exists(dir_ + "/Ailleurs/01TampCG.Dat"));
}

TEST_F(IntegScreen, BlankFirstLineIsNoCandidate) {
  const std::string path = Buffer({std::string(253, ' '), good_[0], good_[2], EndLine()});
  Keys({13, 13, 38});  // Enter: nothing found, the message waits; then up leaves
  RunProgram();
  EXPECT_TRUE(Movements("VT").empty());
  EXPECT_TRUE(fs::exists(path));
}

TEST_F(IntegScreen, F4WithoutRepTxtRunsAsEnter) {
  Buffer(good_);
  Keys({115, 13});
  RunProgram();
  EXPECT_EQ(Movements("VT").size(), 2u);
  EXPECT_EQ(Read(Movements("VT")[0]).amount, 100.0);  // no distribution
}

TEST_F(IntegScreen, F4WithRepTxtPostsTheShares) {
  Account("106850", false);
  Buffer(good_);
  std::ofstream(dir_ + "/Rep.Txt") << "512\t100\r\n41100001 40,5\r\n";
  Keys({115, 13});
  RunProgram();
  const std::vector<std::int32_t> m = Movements("VT");
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(Read(m[0]).amount, 40.5);
  EXPECT_EQ(Read(m[1]).amount, 100.0);
  EXPECT_EQ(Read(m[2]).account, Fit("106850", 10));
  EXPECT_EQ(Read(m[2]).amount, 59.5);
  // A faulty line of Rep.Txt is named before anything is done.
  Buffer(good_);
  std::ofstream(dir_ + "/Rep.Txt") << "512 100\r\n41100001\r\n";
  Keys({115, 13, 38});
  RunProgram();
  EXPECT_TRUE(OnScreen("Ligne No 2 : Pas de S\xE9parateur"));
  EXPECT_EQ(Movements("VT").size(), 3u);
}

TEST_F(IntegScreen, RefusedFileShowsItsErrorsAndStays) {
  L a;
  const std::string path = Buffer({Movement(a), EndLine()});
  const std::string before = ReadAll(path);
  Keys({13, 13});
  RunProgram();
  EXPECT_TRUE(OnScreen("FICHIER D'INTERFACE NON INTEGRE")) << Screen();
  EXPECT_TRUE(OnScreen("* Ligne 2 : Diff\xE9rence de Balance sur Journal VT     De 100.00"))
      << Screen();
  EXPECT_TRUE(OnScreen("Fichier d'Interface Non Int\xE9gr\xE9 : 1 Erreur(s) Bloquante(s)."));
  EXPECT_EQ(ReadAll(path), before);
  EXPECT_TRUE(Movements("VT").empty());
  EXPECT_FALSE(fs::exists(Mark()));
}

TEST_F(IntegScreen, InterruptedRunToldAndItsBufferNotPostedTwiceUnasked) {
  const std::string path = Buffer(good_);
  std::ofstream(CheminTraceInteg(), std::ios::binary)
      << "Int\xE9gration du Fichier d'Interface : " << path
      << "\r\nEmpreinte : " << EmpreinteTamp(path)
      << "\r\nLignes : 3\r\nCommenc\xE9"
         "e le 01/01/2025 \xE0 10:00:00\r\nLigne 1 en cours\r\n"
         "Ligne 2 en cours\r\nLigne 1 int\xE9gr\xE9"
         "e : VT ...\r\nLigne 2 int\xE9gr\xE9"
         "e : libell\xE9 compl\xE9mentaire de la ligne 1\r\nLigne 3 en cours\r\n";
  const IntegInterrompue i = LitTraceInteg();
  EXPECT_TRUE(i.interrompue);
  EXPECT_EQ(i.integrees, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(i.enCours, (std::vector<std::int32_t>{3}));
  messages_->answers = {"Ok", "Annuler"};
  Keys({13, 38});
  RunProgram();
  ASSERT_EQ(messages_->shown.size(), 2u);
  EXPECT_NE(messages_->shown[0].find("Lignes int\xE9gr\xE9"
                                     "es : 1 \xE0 2."),
            std::string::npos)
      << messages_->shown[0];
  EXPECT_NE(messages_->shown[0].find("Lignes en cours d'int\xE9gration, en partie \xE9"
                                     "crites : 3"),
            std::string::npos);
  EXPECT_NE(messages_->shown[1].find("seconde fois"), std::string::npos);
  EXPECT_TRUE(Movements("VT").empty());
  EXPECT_TRUE(fs::exists(path));
}

// A trace that no run on this company made (its mark is not the one beside it: planted, copied
// from another company, restored from a backup) gets one message box naming it and why; nothing
// is posted, the trace stays as it was; its buffer, chosen, is not posted again unasked.
TEST_F(IntegScreen, ATraceNotMadeHereIsToldInOneBoxAndNothingChanges) {
  const std::string path = Buffer(good_);
  const std::string planted =
      "Int\xE9gration du Fichier d'Interface : 01TampCG.Dat\r\nMarque : "
      "0123456789abcdef0123456789abcdef\r\nEmpreinte : " +
      EmpreinteTamp(path) + "\r\nLignes : 3\r\nParam\xE8tres : " + TexteParamsInteg({}) +
      "\r\nLigne 1 int\xE9gr\xE9"
      "e : VT ...\r\nLigne 2 int\xE9gr\xE9"
      "e : libell\xE9 compl\xE9mentaire de la ligne 1\r\n";
  std::ofstream(CheminTraceInteg(), std::ios::binary) << planted;
  messages_->answers = {"Ok", "Annuler"};
  Keys({13, 38});
  RunProgram();
  ASSERT_EQ(messages_->shown.size(), 2u);
  const std::string& box = messages_->shown[0];
  EXPECT_NE(box.find(CheminTraceInteg()), std::string::npos) << box;
  EXPECT_NE(box.find("sa marque n'est pas celle de "_cp + CheminMarqueInteg()), std::string::npos)
      << box;
  EXPECT_NE(box.find("Rien n'a \xE9t\xE9 modifi\xE9"), std::string::npos) << box;
  EXPECT_NE(messages_->shown[1].find("seconde fois"), std::string::npos) << messages_->shown[1];
  EXPECT_TRUE(Movements("VT").empty());
  EXPECT_EQ(ReadAll(path), [&] {
    std::string b;
    for (const std::string& l : good_) b += l + "\r\n";
    return b;
  }());
  EXPECT_EQ(ReadAll(CheminTraceInteg()), planted);
  EXPECT_FALSE(fs::exists(CheminMarqueInteg()));
}

TEST_F(IntegScreen, InterruptedRunResumedAtItsFirstLineNotPosted) {
  // Two entries; the trace of a run whose first entry reached the disk with its lines.
  std::vector<std::string> lines(good_.begin(), good_.end() - 1);
  lines.insert(lines.end(), good_.begin(), good_.end());
  const std::string path = Buffer(lines);
  {
    UpdateNotices notices;
    IntegSuivi none;
    IntegParams p;
    const std::string first = Buffer(good_, dir_ + "/01/premiere.Dat");
    ASSERT_EQ(IntegreTamp(D(), first, p, none).etat, IntegResultat::Integre);
  }
  ASSERT_EQ(Movements("VT").size(), 2u);
  std::ofstream(CheminTraceInteg(), std::ios::binary)
      << "Int\xE9gration du Fichier d'Interface : " << path
      << "\r\nEmpreinte : " << EmpreinteTamp(path)
      << "\r\nLignes : 6\r\nParam\xE8tres : " << TexteParamsInteg({})
      << "\r\nCommenc\xE9"
         "e le 01/01/2025 \xE0 10:00:00\r\nLigne 1 int\xE9gr\xE9"
         "e : VT ...\r\nLigne 2 int\xE9gr\xE9"
         "e : libell\xE9 compl\xE9mentaire de la ligne 1\r\nLigne 3 int\xE9gr\xE9"
         "e : VT ...\r\n";
  messages_->answers = {"Ok", "Ok"};
  Keys({13, 13});
  RunProgram();
  ASSERT_EQ(messages_->shown.size(), 2u);
  EXPECT_NE(messages_->shown[0].find("peut reprendre \xE0 la ligne 4"), std::string::npos)
      << messages_->shown[0];
  EXPECT_NE(messages_->shown[1].find("L'int\xE9gration reprend \xE0 la ligne 4."),
            std::string::npos)
      << messages_->shown[1];
  EXPECT_TRUE(OnScreen("Intégration Terminée : 2 Mouvement(s) Intégré(s)"_cp)) << Screen();
  EXPECT_EQ(Movements("VT").size(), 4u) << "the first entry is not posted twice";
  EXPECT_FALSE(fs::exists(path));
  const IntegInterrompue fin = LitTraceInteg();
  EXPECT_FALSE(fin.interrompue);
  EXPECT_EQ(fin.anterieures, 3);
  LedgerAgrees();
}

// A program that names the buffer (no choice screen) and whose run was cut short where it
// cannot go on: the file is posted again from its first line only when the user says so.
TEST_F(IntegScreen, FileNamedByItsCallerNotPostedTwiceUnasked) {
  const std::string path = Buffer(good_);
  std::ofstream(CheminTraceInteg(), std::ios::binary)
      << "Int\xE9gration du Fichier d'Interface : " << path
      << "\r\nEmpreinte : " << EmpreinteTamp(path)
      << "\r\nLignes : 3\r\nParam\xE8tres : " << TexteParamsInteg({}) << "\r\nLigne 1 en cours\r\n";
  ASSERT_EQ(LitTraceInteg().reprise, 0);
  messages_->answers = {"Ok", "Annuler"};
  std::string nom = path;
  IntegCKy(D(), nom, "[]", "[]");
  ASSERT_EQ(messages_->shown.size(), 2u);
  EXPECT_NE(messages_->shown[1].find("seconde fois"), std::string::npos) << messages_->shown[1];
  EXPECT_TRUE(Movements("VT").empty());
  EXPECT_TRUE(fs::exists(path));
  // Said Ok: posted whole from its first line.
  messages_->answers = {"Ok", "Ok"};
  messages_->shown.clear();
  Keys({13});
  IntegCKy(D(), nom, "[]", "[]");
  EXPECT_EQ(messages_->shown.size(), 2u);
  EXPECT_EQ(Movements("VT").size(), 2u);
  EXPECT_FALSE(fs::exists(path));
  LedgerAgrees();
}

// A buffer integrated whole that its folder would not let go (a share, an exchange folder the
// user may only read): the end of the run says so. Chosen again on the screen, the same file is
// named as already integrated, the question's default on Annuler; answered Annuler, the code is
// asked again and nothing is posted a second time.
TEST_F(IntegScreen, ABufferIntegratedButNotDeletedChosenAgainIsAskedAndNotPostedTwice) {
  class Indelebile : public FileLayer {
   public:
    int Rename(const std::string& from, const std::string& to) override {
      if (from.find("TampCG.Dat") == std::string::npos) return FileLayer::Rename(from, to);
      errno = EACCES;
      return -1;
    }
  };
  const std::string path = Buffer(good_);
  const std::string before = ReadAll(path);
  const std::shared_ptr<FileLayer> avant = SetFileLayer(std::make_shared<Indelebile>());
  Keys({13, 13});  // Enter on the code, Enter after the result
  RunProgram();
  EXPECT_TRUE(OnScreen("Intégration Terminée : 2 Mouvement(s) Intégré(s)"_cp)) << Screen();
  // Said with its reason (the line goes on, cut, on the next one).
  EXPECT_TRUE(OnScreen(path + " a \xE9t\xE9 int\xE9gr\xE9, mais n'a pas")) << Screen();
  EXPECT_TRUE(OnScreen("pu \xEAtre supprim\xE9 : " + Utf8ToCp1252(std::strerror(EACCES))))
      << Screen();
  EXPECT_EQ(ReadAll(path), before);
  ASSERT_EQ(Movements("VT").size(), 2u);
  EXPECT_TRUE(LitTraceInteg().nonSupprime);
  const auto posted = [&] {
    std::vector<std::string> r;
    for (std::int32_t e : Movements("VT")) {
      const Posted m = Read(e);
      r.push_back(m.account + m.sense + std::to_string(std::llround(m.amount * 100)));
    }
    return r;
  };
  const std::vector<std::string> une = posted();
  // The bank's kept debit and credit, in cents: the entry's 100.00 once.
  const auto banque = [&] {
    std::int32_t e = 0;
    std::int16_t st = 0;
    KyBa().Lect(D().NBa(CgIndex::Pc), Fit("512", 10), e, st);
    EXPECT_EQ(st, 0);
    const std::string r = Stored(CgFile::Pc, e);
    return std::make_pair(std::llround(KyNbCh::CVD(CgPlace::TOTDPC.Of(r)) * 100),
                          std::llround(KyNbCh::CVD(CgPlace::TOTCPC.Of(r)) * 100));
  };
  EXPECT_EQ(banque(), std::make_pair(0LL, 10000LL));

  // Chosen again: the question, answered Annuler; the code asked again, then up leaves.
  messages_->shown.clear();
  messages_->noted.clear();
  messages_->answers = {"Annuler"};
  Keys({13, 38});
  RunProgram();
  ASSERT_EQ(messages_->noted.size(), 1u) << ::testing::PrintToString(messages_->shown);
  EXPECT_EQ(messages_->noted[0].type, "Avertissement");
  EXPECT_EQ(messages_->noted[0].title, "Fichier d'Interface D\xE9j\xE0 Int\xE9gr\xE9");
  EXPECT_EQ(messages_->noted[0].focus, "Annuler");
  EXPECT_NE(messages_->noted[0].text.find("(" + path + ") a d\xE9j\xE0 \xE9t\xE9 int\xE9gr\xE9"),
            std::string::npos)
      << messages_->noted[0].text;
  EXPECT_NE(messages_->noted[0].text.find("seconde fois"), std::string::npos);
  EXPECT_EQ(posted(), une) << "nothing posted twice";
  EXPECT_EQ(banque(), std::make_pair(0LL, 10000LL));
  EXPECT_EQ(ReadAll(path), before);
  EXPECT_TRUE(LitTraceInteg().nonSupprime);
  SetFileLayer(avant);
  EXPECT_EQ(EcartsAuxMouvements(D()), "");
  LedgerAgrees();
}

TEST_F(IntegScreen, InterruptedRunResumedOnlyWithTheDistributionItWasStartedWith) {
  // The run cut short was started with F4 (each account at 100 %): its first entry is posted.
  std::ofstream(dir_ + "/Rep.Txt") << "41100001 100\r\n512 100\r\n";
  IntegParams f4;
  std::string message;
  ASSERT_EQ(LitRepartition(f4.table, message), 0) << message;
  f4.repartition = ModeRepartition::Part;
  std::vector<std::string> lines(good_.begin(), good_.end() - 1);
  lines.insert(lines.end(), good_.begin(), good_.end());
  const std::string path = Buffer(lines);
  {
    UpdateNotices notices;
    IntegSuivi none;
    const std::string first = Buffer(good_, dir_ + "/01/premiere.Dat");
    ASSERT_EQ(IntegreTamp(D(), first, f4, none).etat, IntegResultat::Integre);
  }
  std::ofstream(CheminTraceInteg(), std::ios::binary)
      << "Int\xE9gration du Fichier d'Interface : " << path
      << "\r\nEmpreinte : " << EmpreinteTamp(path)
      << "\r\nLignes : 6\r\nParam\xE8tres : " << TexteParamsInteg(f4)
      << "\r\nLigne 1 int\xE9gr\xE9"
         "e : VT ...\r\nLigne 2 int\xE9gr\xE9"
         "e : libell\xE9 compl\xE9mentaire de la ligne 1\r\nLigne 3 int\xE9gr\xE9"
         "e : VT ...\r\n";
  // Enter on the code: refused, said, and the code asked again; F4 then resumes.
  messages_->answers = {"Ok", "Ok", "Ok"};
  Keys({13, 115, 13});
  RunProgram();
  ASSERT_EQ(messages_->shown.size(), 3u);
  EXPECT_NE(messages_->shown[0].find("Elle avait \xE9t\xE9 lanc\xE9"
                                     "e avec la r\xE9partition F4 (part de chaque compte)."),
            std::string::npos)
      << messages_->shown[0];
  EXPECT_NE(
      messages_->shown[1].find("ne peut reprendre qu'avec les param\xE8tres de "
                               "l'int\xE9gration interrompue : elle a \xE9t\xE9 faite avec "
                               "la r\xE9partition F4 (part de chaque compte), celle-ci le "
                               "serait sans r\xE9partition. @Rien n'a \xE9t\xE9 int\xE9gr\xE9.@"),
      std::string::npos)
      << messages_->shown[1];
  EXPECT_NE(messages_->shown[2].find("L'int\xE9gration reprend \xE0 la ligne 4."),
            std::string::npos)
      << messages_->shown[2];
  EXPECT_TRUE(OnScreen("Intégration Terminée : 2 Mouvement(s) Intégré(s)"_cp)) << Screen();
  EXPECT_EQ(Movements("VT").size(), 4u) << "the first entry is not posted twice";
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(LitTraceInteg().interrompue);
  LedgerAgrees();
}

}  // namespace
}  // namespace ky::testing
