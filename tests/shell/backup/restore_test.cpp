// Restores on files alone: an empty dialog, a missing backup, a refused warning, unsafe, damaged
// and foreign archives refused before anything is touched, the company's files exactly those of
// the backup afterwards, and the common files brought back on request.
#include "backup_fixture.h"
#include "platform/records/RecordFileService.h"
#include "ui/screen/message/markup.h"

namespace ky::test {
namespace {

class RestoreTest : public BackupTest {
 protected:
  void SetUp() override {
    BackupTest::SetUp();
    SauvInt(nullptr);
    messages->noted.clear();  // the backup's own word
    picked = InternalArchive("2026_12.13");
    saved = FilesOf(ent);
  }
  Files saved;
};

TEST_F(RestoreTest, BrowsesTheInternalBackups) {
  picked.clear();
  EXPECT_EQ(GestSauvInt(), "");
  ASSERT_EQ(picker_calls.size(), 1u);
  EXPECT_EQ(picker_calls[0], "Sauvegardes|*.Zip|" + ent.string() + "/Sauv/|*.zip");
}

// The menu's list of backups changes nothing and says so, naming the backup chosen; left without
// a choice it says nothing.
TEST_F(RestoreTest, ListOfBackupsSaysWhatItDidWithTheChoice) {
  const auto before = Everything();
  GestionSauvInt();
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_EQ(messages->noted[0].type, "Information");
  EXPECT_TRUE(messages->noted[0].text.starts_with("La Sauvegarde @ 012026_12.13.Zip@ ("))
      << messages->noted[0].text;
  EXPECT_NE(messages->noted[0].text.find("(RSI)"), std::string::npos);
  EXPECT_EQ(Everything(), before);
  picked.clear();
  GestionSauvInt();
  EXPECT_EQ(messages->noted.size(), 1u);
}

TEST_F(RestoreTest, EmptyDialogDoesNothing) {
  picked.clear();
  const auto before = Everything();
  RecSauv(false);
  EXPECT_TRUE(messages->noted.empty());
  EXPECT_EQ(Everything(), before);
}

TEST_F(RestoreTest, MissingBackupsAreTold) {
  RecSauv(true);
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_EQ(messages->noted[0].type, "Information");
  EXPECT_EQ(messages->noted[0].title, "sur Disquette");
  EXPECT_EQ(messages->noted[0].text, "Il n'existe pas de Sauvegarde sur Disquette : @A:\\01.Zip @");
  picked = (ent / "Sauv" / "01absent.Zip").string();
  RecSauv(false);
  EXPECT_EQ(messages->noted.back().title, "Interne");
}

TEST_F(RestoreTest, CancelledWarningRestoresNothing) {
  Write(ent / "01ECRIT.DAT", "ecritures 2");
  const auto before = Everything();
  messages->answers = {"Annuler"};
  RecSauv(false);
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_EQ(messages->noted[0].type, "Probleme");
  EXPECT_EQ(messages->noted[0].title, "Reconstruction d'une Sauvegarde Interne");
  // The warning names the backup it would restore.
  EXPECT_NE(messages->noted[0].text.find("Interne @ : @012026_12.13.Zip@."), std::string::npos)
      << messages->noted[0].text;
  EXPECT_EQ(Everything(), before);
}

TEST_F(RestoreTest, CompanyFilesBecomeExactlyThoseOfTheBackup) {
  Write(ent / "01ECRIT.DAT", "ecritures 2");
  Write(ent / "01NOUV.DAT", "fait apres la sauvegarde");
  Write(ent / "AUTRE.TXT", "pas de l'entreprise");
  RecSauv(false);
  Files expected = saved;
  expected["AUTRE.TXT"] = "pas de l'entreprise";
  EXPECT_EQ(FilesOf(ent), expected);
  EXPECT_TRUE(fs::exists(picked));  // the backup itself stays
  // The warning, then the end naming the backup: no common files for this application.
  ASSERT_EQ(messages->noted.size(), 2u);
  EXPECT_EQ(messages->noted[1].type, "Information");
  EXPECT_EQ(messages->noted[1].text,
            "Les Fichiers de l'Entreprise @01@ sont ceux de la Sauvegarde @012026_12.13.Zip@.");
}

// An update of the company's files cut short left its journal: the restore finishes it first
// (a restore itself cut short then puts back whole files), and the files it restores are never
// replayed over by a journal written for those they replaced.
TEST_F(RestoreTest, AJournalLeftByAnUpdateNeverComesOverTheRestoredFiles) {
  Write(ent / "01ECRIT.DAT", "ecritures 2 plus longues");
  RecordFileService rf;
  std::int16_t c = 0;
  rf.Donnee(true, "ECRIT", 8, c, nullptr, "01", ent.string() + "/", ".DAT");
  RecordFileService::BeginWriteBack();
  rf.EcrireFichier(c, 1, "JOURNAL1");
  rf.EcrireFichier(c, 2, "JOURNAL2");
  RecordFileService::FlushWriteBack();
  const std::string journal = Read(ent / "Maj.Jnl");
  RecordFileService::EndWriteBack();
  rf.FermeTout();
  Write(ent / "01ECRIT.DAT", "ecritures 2 plus longues");
  Write(ent / "Maj.Jnl", journal);
  ASSERT_FALSE(journal.empty());
  messages->answers = {"Ok"};
  RecSauv(false);
  EXPECT_EQ(FilesOf(ent), saved);
  // The next program that declares the company's files finds nothing to replay.
  rf.Donnee(true, "ECRIT", 8, c, nullptr, "01", ent.string() + "/", ".DAT");
  rf.FermeTout();
  EXPECT_EQ(Read(ent / "01ECRIT.DAT"), saved["01ECRIT.DAT"]);
}

TEST_F(RestoreTest, UnsafeDamagedOrForeignArchivesAreRefusedBeforeAnythingIsTouched) {
  const std::string good = Read(picked);
  std::string flipped = good;
  flipped[45] = static_cast<char>(flipped[45] ^ 0x5A);
  struct Case {
    std::string archive;
    const char* says;
  } cases[] = {
      {Craft("01slip.Zip", {{"01ECRIT.DAT", "x"}, {"../x", "evil"}}), "nom refus"},
      {Craft("01abs.Zip", {{"/tmp/ky-backup-abs-x", "evil"}}), "nom refus"},
      {Craft("01autre.Zip", {{"02ECRIT.DAT", "x"}}), "pas une sauvegarde de l'entreprise"},
      // A stranger's name is shown as it is, its "@" included.
      {Craft("01marque.Zip", {{"01ECRIT.DAT", "x"}, {"@01.txt", "poste"}}), "(fichier @01.txt)"},
  };
  Write(ent / "Sauv" / "01casse.Zip", flipped);
  Write(ent / "Sauv" / "01coupe.Zip", good.substr(0, good.size() / 2));
  Write(ent / "Sauv" / "01vide.Zip", std::string("PK\5\6") + std::string(18, '\0'));
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back({(ent / "Sauv" / "01vide.Zip").string(), "elle est vide"});
  all.push_back({(ent / "Sauv" / "01casse.Zip").string(), "endommag"});
  all.push_back({(ent / "Sauv" / "01coupe.Zip").string(), "endommag"});
  Write(ent / "01ECRIT.DAT", "ecritures 2");
  for (const Case& c : all) {
    picked = c.archive;
    messages->noted.clear();
    const auto before = Everything();
    RecSauv(false);
    EXPECT_EQ(Everything(), before) << c.archive;
    ASSERT_EQ(messages->noted.size(), 2u) << c.archive;
    EXPECT_EQ(messages->noted[1].type, "Probleme");
    // As the box draws it: without its markers.
    EXPECT_NE(message::StripMarkup(messages->noted[1].text).find(c.says), std::string::npos)
        << messages->noted[1].text;
  }
  EXPECT_FALSE(fs::exists(ent.parent_path() / "x"));
  EXPECT_FALSE(fs::exists("/tmp/ky-backup-abs-x"));
}

TEST_F(RestoreTest, CommonFilesAreLeftAloneWithoutAList) {
  kd.LFichCommun() = "[]";
  RecFichCom();
  EXPECT_TRUE(messages->noted.empty());
}

TEST_F(RestoreTest, CommonFilesOfTheBackupComeBackOnRequest) {
  kd.LFichCommun() = "[Tva]";
  Write(data / "Tva.Dat", "tva 2");
  Write(data / "Tva.Dab", "index tva 2");
  Write(data / "KYEnt.dat", "entreprises 2");
  messages->answers = {"Ok", "Ok", "Annuler"};  // the warning, the end of the restore, the question
  RecSauv(false);
  ASSERT_EQ(messages->noted.size(), 3u);
  EXPECT_EQ(messages->noted[1].type, "Information");
  EXPECT_EQ(messages->noted[2].title, "Reconstruction des Fichiers Communs");
  EXPECT_EQ(messages->noted[2].focus, "Annuler");
  EXPECT_EQ(Read(data / "Tva.Dat"), "tva 2");  // refused: kept

  messages->answers = {"Ok", "Ok", "Ok"};
  RecSauv(false);
  EXPECT_EQ(Read(data / "Tva.Dat"), "tva 1");
  EXPECT_EQ(Read(data / "Tva.Dab"), "index tva 1");
  EXPECT_EQ(Read(data / "KYEnt.dat"), "entreprises 2");  // not in the list
  EXPECT_EQ(messages->noted.size(), 6u);
}

TEST_F(RestoreTest, CommonFilesComeBackAllOrNone) {
  kd.LFichCommun() = "[Tva,Absent]";
  Write(data / "Tva.Dat", "tva 2");
  Write(data / "Tva.Dab", "index tva 2");
  const testing::Tree before = testing::TreeOf(data);
  ZipService::SetFault(
      [](std::string_view s, const std::string& f) { return s == "placement" && f == "Tva.Dab"; });
  messages->answers = {"Ok"};
  RecFichCom();
  ZipService::SetFault(nullptr);
  EXPECT_EQ(testing::TreeOf(data), before);  // the data file stays with its own index
  ASSERT_EQ(messages->noted.size(), 2u);
  EXPECT_EQ(messages->noted[1].type, "Probleme");
  EXPECT_NE(messages->noted[1].text.find("Tva.Dab"), std::string::npos) << messages->noted[1].text;

  kd.LFichCommun() = "[Absent]";  // nothing of the list in the archive: said, nothing changed
  messages->answers = {"Ok"};
  RecFichCom();
  EXPECT_EQ(testing::TreeOf(data), before);
  ASSERT_EQ(messages->noted.size(), 4u);
  EXPECT_NE(messages->noted[3].text.find("ne contient aucun des fichiers communs"),
            std::string::npos);
}

TEST_F(RestoreTest, MissingCommonArchiveEndsTheRun) {
  kd.LFichCommun() = "[Tva]";
  fs::remove(ent / "01Fich.Zip");
  try {
    RecFichCom();
    ADD_FAILURE();
  } catch (const RunEnded& e) {
    EXPECT_NE(e.message.find("01Fich.ZipInexistant Pour R"), std::string::npos) << e.message;
    EXPECT_NE(e.message.find("RecFichCom"), std::string::npos);
  }
}

}  // namespace
}  // namespace ky::test
