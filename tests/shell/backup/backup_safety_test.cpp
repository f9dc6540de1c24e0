// What a backup may carry and where it may go: no recovery file in an archive and none restored,
// no backup folder reached through a link, no temporary of a backup left readable by others or
// left for ever, and the company's exercise carried by the backup and put back by its restore.
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <random>
#include <set>

#include "backup_fixture.h"
#include "platform/dates/DateService.h"
#include "platform/sysfile/SystemFileService.h"

namespace ky::test {
namespace {

std::set<std::string> Members(const std::string& archive) {
  const std::vector<std::string> names = ZipService().Contenu(archive);
  return {names.begin(), names.end()};
}

// Files a stopped run leaves in a company folder and that drive its resumption.
const char* const kRecoveryFiles[] = {"01ClotAn.Jnl",   "01Maj.Jnl.2",  "01Cloture.Marque",
                                      "01IntegCKy.txt", "01OuvImo.txt", "01Ecrit.ouv",
                                      "01clotan.JNL",   "01X.MARQUE"};

TEST_F(BackupTest, NoBackupTakesARecoveryFile) {
  for (const char* name : kRecoveryFiles) Write(ent / name, "reprise");
  Write(data / "Maj.Jnl", "journal des fichiers communs");
  Write(data / "Lot.Marque", "marque");
  SauvInt(nullptr);
  ASSERT_TRUE(fs::exists(InternalArchive("2026_12.13")));
  EXPECT_EQ(Members(InternalArchive("2026_12.13")),
            (std::set<std::string>{"01ECRIT.DAT", "01Fich.Zip", "01PC.DAT"}));
  EXPECT_EQ(Members((ent / "01Fich.Zip").string()),
            (std::set<std::string>{"KYEnt.dat", "Tva.Dab", "Tva.Dat"}));
  // The files themselves stay where they are.
  for (const char* name : kRecoveryFiles) EXPECT_EQ(Read(ent / name), "reprise") << name;
}

// Each of these names, beside the company's files in an archive, makes the restore refuse it
// before any change, naming it.
TEST_F(BackupTest, ARestoreRefusesAnArchiveHoldingARecoveryFile) {
  for (const char* name : kRecoveryFiles) {
    SCOPED_TRACE(name);
    picked = Craft("01piege.Zip", {{"01ECRIT.DAT", "ecritures de l'archive"},
                                   {"01PC.DAT", "plan de l'archive"},
                                   {name, "journal planté"}});
    messages->noted.clear();
    const auto before = Everything();
    RecSauv(false);
    EXPECT_EQ(Everything(), before);
    ASSERT_EQ(messages->noted.size(), 2u);  // the warning, then the refusal
    EXPECT_EQ(messages->noted[1].type, "Probleme");
    EXPECT_NE(messages->noted[1].text.find(std::string("@ ") + name + "@"), std::string::npos)
        << messages->noted[1].text;
  }
}

// A backup folder replaced by a link to a folder elsewhere: nothing is written there, nothing is
// listed from there.
TEST_F(BackupTest, NoBackupFolderThroughALink) {
  const fs::path outside = root / "ailleurs";
  fs::create_directories(outside);
  Write(outside / "012026_12.13.Zip", "un fichier d'ailleurs");
  fs::remove_all(ent / "Sauv");
  fs::create_directory_symlink(outside, ent / "Sauv");
  const testing::Tree before = testing::TreeOf(outside);

  SauvInt(nullptr);
  EXPECT_EQ(testing::TreeOf(outside), before);
  ASSERT_FALSE(messages->noted.empty());
  EXPECT_EQ(messages->noted.back().type, "Probleme");
  EXPECT_NE(messages->noted.back().text.find("est un lien"), std::string::npos);
  for (const auto& m : messages->noted) EXPECT_NE(m.type, "Information") << m.text;

  picked = (ent / "Sauv" / "012026_12.13.Zip").string();
  EXPECT_EQ(GestSauvInt(), "");
  messages->noted.clear();
  const auto everything = Everything();
  RecSauv(false);
  EXPECT_TRUE(picker_calls.empty());
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_EQ(messages->noted[0].type, "Probleme");
  EXPECT_EQ(Everything(), everything);
}

// An update journal that cannot be finished (here one that is no regular file) stops F9 and F10
// before anything is written, with a message naming it.
TEST_F(BackupTest, NoBackupWhileAnUpdateCutShortCannotBeFinished) {
  for (const fs::path& folder : {ent, data}) {
    SCOPED_TRACE(folder.string());
    Write(root / "ailleurs", "ailleurs");
    fs::create_symlink(root / "ailleurs", folder / "Maj.Jnl");
    for (const bool internal : {true, false}) {
      messages->noted.clear();
      const auto before = Everything();
      if (internal) {
        SauvInt(nullptr);
      } else {
        SauvDisq();
      }
      EXPECT_EQ(Everything(), before);
      ASSERT_EQ(messages->noted.size(), 1u);
      EXPECT_EQ(messages->noted[0].type, "Probleme");
      EXPECT_NE(messages->noted[0].text.find("mise \xE0 jour interrompue"), std::string::npos)
          << messages->noted[0].text;
      EXPECT_NE(messages->noted[0].text.find("Maj.Jnl"), std::string::npos)
          << messages->noted[0].text;
    }
    fs::remove(folder / "Maj.Jnl");
    fs::remove(root / "ailleurs");
  }
  EXPECT_EQ(name_screens, 0);
}

// Files of the backup folder that others could read, and temporaries of backups.
std::vector<std::string> OpenToOthers(const fs::path& folder) {
  std::vector<std::string> r;
  for (const auto& e : fs::directory_iterator(folder)) {
    struct stat st;
    if (::lstat(e.path().c_str(), &st) == 0 && (st.st_mode & 0007) != 0) {
      r.push_back(e.path().filename().string());
    }
  }
  return r;
}
std::vector<std::string> Temporaries(const fs::path& folder) {
  std::vector<std::string> r;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string n = e.path().filename().string();
    if (n.find(".tmp") != std::string::npos) r.push_back(n);
  }
  return r;
}

// The internal backup stopped at points of libzip's writing (the process gone, as a kill leaves
// it): while it writes, no file of the backup folder is readable by others, even under a umask
// of 022; what it left is so too, and the next backup, of another name, removes it.
TEST_F(BackupTest, ABackupStoppedWhileWritingLeavesNothingOpenAndTheNextRemovesIt) {
  const mode_t umask_before = ::umask(022);
  std::mt19937 random(7);
  std::string bytes(600 * 1024, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  Write(ent / "01ECRIT.DAT", bytes);
  int questions = 0;
  // The questions of the internal backup's writing (the common-files archive is written first).
  const std::string sauv = (ent / "Sauv").string();
  ZipService::SetFault([&](std::string_view step, const std::string& file) {
    questions += step == "progression" && file.starts_with(sauv);
    return false;
  });
  typed_name = "entier";
  SauvInt(nullptr);
  ZipService::SetFault(nullptr);
  ASSERT_TRUE(fs::exists(InternalArchive("entier")));
  ASSERT_GT(questions, 4);
  EXPECT_TRUE(OpenToOthers(ent / "Sauv").empty());

  typed_name = "coupe";
  for (const int k : {1, questions / 3, 2 * questions / 3, questions}) {
    SCOPED_TRACE("stopped at question " + std::to_string(k) + " of " + std::to_string(questions));
    constexpr int kStopped = 20, kOpen = 21;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int asked = 0;
      ZipService::SetFault([&](std::string_view step, const std::string& file) {
        if (step != "progression" || !file.starts_with(sauv)) return false;
        if (!OpenToOthers(ent / "Sauv").empty()) ::_exit(kOpen);
        if (++asked == k) ::_exit(kStopped);
        return false;
      });
      SauvInt(nullptr);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kStopped);
    EXPECT_FALSE(Temporaries(ent / "Sauv").empty()) << "what the stop left";
    EXPECT_TRUE(OpenToOthers(ent / "Sauv").empty());
  }
  typed_name = "suivante";
  SauvInt(nullptr);
  ::umask(umask_before);
  EXPECT_TRUE(fs::exists(InternalArchive("suivante")));
  EXPECT_TRUE(Temporaries(ent / "Sauv").empty());
  EXPECT_FALSE(fs::exists(InternalArchive("coupe")));
  EXPECT_TRUE(OpenToOthers(ent / "Sauv").empty());
}

// The exercise file: its text byte for byte, and what its reading refuses.
TEST(ExerciceSauvegardeText, WrittenAndRead) {
  const ExerciceSauvegarde e{"01/01/2026", "31/12/2026", "31/12/2025"};
  EXPECT_EQ(TexteExercice(e), "Debut=01/01/2026\nFin=31/12/2026\nBlocage=31/12/2025\n");
  EXPECT_EQ(LitExercice(TexteExercice(e)), e);
  const ExerciceSauvegarde unblocked{"01/07/2026", "30/06/2027", ""};
  EXPECT_EQ(LitExercice(TexteExercice(unblocked)), unblocked);
  const struct {
    const char* text;
    const char* why;
  } refused[] = {
      {"", "empty"},
      {"Debut=01/01/2026\nFin=31/12/2026\n", "no blocking line"},
      {"Debut=01/01/2026\nFin=31/12/2026\nBlocage=31/12/2025", "last line unended"},
      {"Debut=01/01/2026\nFin=31/12/2026\nBlocage=31/12/2025\nX\n", "a line more"},
      {"Fin=31/12/2026\nDebut=01/01/2026\nBlocage=31/12/2025\n", "lines out of order"},
      {"Debut=31/02/2026\nFin=31/12/2026\nBlocage=\n", "no such day"},
      {"Debut=1/1/2026\nFin=31/12/2026\nBlocage=\n", "not the stored form"},
      {"Debut=01/01/2027\nFin=31/12/2026\nBlocage=\n", "start after end"},
      {"Debut=01/01/2026\nFin=\nBlocage=\n", "no end"},
      {"Debut=01/01/2026\r\nFin=31/12/2026\r\nBlocage=\r\n", "carriage returns"},
  };
  for (const auto& r : refused) EXPECT_FALSE(LitExercice(r.text)) << r.why;
}

// A company with its record: the backup carries its exercise, and the restore of the backup made
// before the closing gives that exercise back; an older archive without it leaves the record.
class ExerciseTest : public BackupTest {
 protected:
  void SetUp() override {
    BackupTest::SetUp();
    fs::remove(data / "KYEnt.dat");
    ResetSystemFileState();
    SystemFileService().EcrireEnt("01", "Alpha", "N", "01/01/2026", "31/12/2026", "31/12/2025", "",
                                  "F", "1");
  }
  void TearDown() override {
    ResetSystemFileState();
    BackupTest::TearDown();
  }
  static CompanyRecord Record() {
    for (const CompanyRecord& r : SystemFileService().Entreprises()) {
      if (r.code == "01") return r;
    }
    return {};
  }
  // What the closing does to the company: the next exercise in its record, new entries.
  void Close() {
    KyDec().Cp() = "01";
    SystemFileService().ExerciceEnt("01/01/2027", "31/12/2027");
    SystemFileService sf;
    sf.EcrireEnt("01", "Alpha", "", "01/01/2027", "31/12/2027", "31/12/2026", "", "", "");
    Write(ent / "01ECRIT.DAT", "ecritures 2027");
  }
};

TEST_F(ExerciseTest, TheBackupCarriesTheExerciseAndItsRestoreGivesItBack) {
  typed_name = "avant cloture";
  SauvInt(nullptr);
  const std::string archive = InternalArchive("avant cloture");
  ASSERT_TRUE(fs::exists(archive));
  EXPECT_EQ(Members(archive),
            (std::set<std::string>{"01ECRIT.DAT", "01ExerSauv.txt", "01Fich.Zip", "01PC.DAT"}));
  EXPECT_EQ(ZipService().LitFichier(archive, "01ExerSauv.txt", 4096),
            "Debut=01/01/2026\nFin=31/12/2026\nBlocage=31/12/2025\n");
  EXPECT_FALSE(fs::exists(ent / "01ExerSauv.txt")) << "made for the backup alone";

  Close();
  ASSERT_EQ(Record().start, "01/01/2027");
  picked = archive;
  messages->noted.clear();
  RecSauv(false);
  EXPECT_EQ(Read(ent / "01ECRIT.DAT"), "ecritures 1");
  const CompanyRecord r = Record();
  EXPECT_EQ(r.start, "01/01/2026");
  EXPECT_EQ(r.end, "31/12/2026");
  EXPECT_EQ(r.blocking, "31/12/2025");
  EXPECT_EQ(r.name, "Alpha");
  EXPECT_EQ(r.further2, "F");
  // The programs of the session read the exercise from the shared context.
  EXPECT_EQ(KyDec().ODebExer(), std::to_string(*dates::Parse("01/01/2026", false)));
  EXPECT_EQ(KyDec().OFinExer(), std::to_string(*dates::Parse("31/12/2026", false)));
  EXPECT_FALSE(fs::exists(ent / "01ExerSauv.txt"));
  ASSERT_GE(messages->noted.size(), 2u);
  EXPECT_NE(messages->noted[1].text.find("du 01/01/2026 au 31/12/2026"), std::string::npos)
      << messages->noted[1].text;
}

TEST_F(ExerciseTest, AnArchiveWithoutTheExerciseRestoresTheFilesAlone) {
  picked = Craft("01ancienne.Zip", {{"01ECRIT.DAT", "ecritures anciennes"}, {"01PC.DAT", "plan"}});
  Close();
  RecSauv(false);
  EXPECT_EQ(Read(ent / "01ECRIT.DAT"), "ecritures anciennes");
  EXPECT_EQ(Record().start, "01/01/2027");
  EXPECT_EQ(Record().blocking, "31/12/2026");
}

TEST_F(ExerciseTest, AnUnreadableExerciseIsRefusedBeforeAnyChange) {
  picked = Craft("01abimee.Zip", {{"01ECRIT.DAT", "ecritures"},
                                  {"01ExerSauv.txt", "Debut=01/01/2026\nFin=31/02/2026\n"}});
  Close();
  const auto before = Everything();
  messages->noted.clear();
  RecSauv(false);
  EXPECT_EQ(Everything(), before);
  ASSERT_EQ(messages->noted.size(), 2u);
  EXPECT_EQ(messages->noted[1].type, "Probleme");
  EXPECT_NE(messages->noted[1].text.find("01ExerSauv.txt"), std::string::npos);
}

}  // namespace
}  // namespace ky::test
