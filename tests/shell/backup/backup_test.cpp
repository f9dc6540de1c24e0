// Making backups on files alone: the automatic name of the day, the common-files archive inside
// the internal backup, replacement only once complete, refused names and refused screens.
#include "backup_fixture.h"

namespace ky::test {
namespace {

TEST_F(BackupTest, AutomaticNameOfTheWorkingDay) {
  EXPECT_EQ(NomAutomatique(), "2026_12.13");
  kd.Dat() = "01/02/2027";
  EXPECT_EQ(NomAutomatique(), "2027_02.01");
}

TEST_F(BackupTest, TwoBackupsOfOneDayShareTheNameAndHoldTheCommonArchiveOfTheirMoment) {
  int initialised = 0;
  SauvInt([&] { ++initialised; });
  EXPECT_EQ(initialised, 1);
  const std::string archive = InternalArchive("2026_12.13");
  ASSERT_TRUE(fs::exists(archive));
  EXPECT_EQ(ZipService().Contenu(archive),
            (std::vector<std::string>{"01ECRIT.DAT", "01Fich.Zip", "01PC.DAT"}));

  Write(ent / "01ECRIT.DAT", "ecritures 2");
  Write(data / "Tva.Dat", "tva 2");
  SauvInt(nullptr);
  EXPECT_EQ(FilesOf(ent / "Sauv").size(), 1u);  // the same name, replaced
  fs::create_directories(root / "check");
  ZipService().Dezip((root / "check").string(), archive);
  EXPECT_EQ(Read(root / "check" / "01ECRIT.DAT"), "ecritures 2");
  // The common-files archive inside is the one made just before, with the common files of then.
  EXPECT_EQ(Read(root / "check" / "01Fich.Zip"), Read(ent / "01Fich.Zip"));
  fs::create_directories(root / "common");
  ZipService().Dezip((root / "common").string(), (root / "check" / "01Fich.Zip").string());
  EXPECT_EQ(Read(root / "common" / "Tva.Dat"), "tva 2");
  // Each backup says where it went.
  ASSERT_EQ(messages->noted.size(), 2u);
  for (const auto& m : messages->noted) {
    EXPECT_EQ(m.type, "Information");
    EXPECT_EQ(m.text, "Sauvegarde Interne Effectuée : @"_cp + archive + "@");
  }
}

TEST_F(BackupTest, TypedNameWithBlanksIsUsedAsTyped) {
  typed_name = "fin d'annee   ";
  SauvInt(nullptr);
  EXPECT_TRUE(fs::exists(InternalArchive("fin d'annee")));
}

TEST_F(BackupTest, RefusedNameScreenMakesOnlyTheCommonArchive) {
  struct Case {
    std::string name;
    std::int16_t key;
  } cases[] = {{"2026_12.13", 38}, {"2026_12.13", 33}, {"", 13}, {"   ", 13}, {"x", 0}};
  for (const Case& c : cases) {
    typed_name = c.name;
    name_key = c.key;
    fs::remove(ent / "01Fich.Zip");
    SauvInt(nullptr);
    EXPECT_TRUE(fs::exists(ent / "01Fich.Zip"));
    EXPECT_TRUE(FilesOf(ent / "Sauv").empty()) << c.name << " " << c.key;
  }
}

TEST_F(BackupTest, UnsafeNamesAreNeverUsedAsPaths) {
  // The archive name follows the rule of the restore: no character a Windows share refuses.
  for (const std::string bad :
       {"../x", "a/b", "a\\b", "..", "x\x01y", ".cache", "a?b", "a*", "a|b", "x\"y", "a<b>"}) {
    EXPECT_FALSE(ProblemeNomSauvegarde(bad).empty()) << bad;
    typed_name = bad;
    SauvInt(nullptr);
  }
  EXPECT_TRUE(FilesOf(ent / "Sauv").empty());
  EXPECT_EQ(FilesOf(ent).count("01x.Zip"), 0u);
  EXPECT_FALSE(fs::exists(data / "x.Zip"));
  for (const std::string good : {"2026_12.13", "fin d'annee", "avant cloture"}) {
    EXPECT_TRUE(ProblemeNomSauvegarde(good).empty()) << good;
  }
}

TEST_F(BackupTest, FailedBackupKeepsThePreviousArchiveAndSaysSo) {
  SauvInt(nullptr);
  messages->noted.clear();  // the first backup's own word
  const std::string archive = InternalArchive("2026_12.13");
  const std::string before = Read(archive);
  Write(ent / "01ECRIT.DAT", "ecritures 2");
  ZipService::SetFault([&](std::string_view step, const std::string& file) {
    return step == "ecriture" && file == archive;
  });
  SauvInt(nullptr);
  EXPECT_EQ(Read(archive), before);
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_EQ(messages->noted[0].type, "Probleme");
  EXPECT_NE(messages->noted[0].text.find("012026_12.13.Zip"), std::string::npos);
  EXPECT_NE(messages->noted[0].text.find("précédente de ce nom est conservée"_cp),
            std::string::npos);
}

// A name a file name cannot hold says what is wrong; "Persister" lets the user type another one,
// "Annuler" gives up. No previous backup is claimed where there was none.
TEST_F(BackupTest, NameAFileCannotHoldIsToldAndTypedAgain) {
  typed_name = "Avant clôture: 1*?"_cp;
  retyped = {"Avant clôture 1"_cp};
  SauvInt(nullptr);
  ASSERT_EQ(messages->noted.size(), 2u);  // the refusal, then the backup made
  EXPECT_EQ(messages->noted[1].type, "Information");
  EXPECT_EQ(messages->noted[0].type, "Probleme");
  EXPECT_NE(messages->noted[0].text.find("le caractère : ne peut pas figurer"_cp),
            std::string::npos)
      << messages->noted[0].text;
  EXPECT_EQ(messages->noted[0].text.find("précédente"_cp), std::string::npos);
  EXPECT_EQ(name_screens, 2);
  EXPECT_EQ(FilesOf(ent / "Sauv").size(), 1u);

  messages->answers = {"Annuler"};
  SauvInt(nullptr);
  EXPECT_EQ(name_screens, 3);  // given up: not asked again
  EXPECT_EQ(FilesOf(ent / "Sauv").size(), 1u);
  for (const std::string bad : {"a:b", "a*", "a?", "a\"b", "a<b", "a>b", "a|b"}) {
    EXPECT_FALSE(ProblemeNomSauvegarde(bad).empty()) << bad;
  }
}

// Names are written on disk in UTF-8 and listed back in the system's text; a name written
// otherwise (an older backup) is listed byte for byte and still opens.
TEST_F(BackupTest, AccentedNamesAreUtf8OnDiskAndReadBackTheSame) {
  typed_name = "Avant clôture"_cp;
  SauvInt(nullptr);
  EXPECT_TRUE(fs::exists(ent / "Sauv" / "01Avant cl\xC3\xB4ture.Zip"));
  EXPECT_FALSE(fs::exists(ent / "Sauv" / "01Avant cl\xF4ture.Zip"));
  fs::copy_file(ent / "Sauv" / "01Avant cl\xC3\xB4ture.Zip", ent / "Sauv" / "01Old\xE9.Zip");
  std::vector<std::string> names, disk;
  for (const LigneExplorateur& l : LignesExplorateur((ent / "Sauv").string(), "*.zip")) {
    names.push_back(l.nom);
    disk.push_back(l.disque);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"..", "01Avant clôture.Zip"_cp, "01Old\xE9.Zip"}));
  EXPECT_EQ(disk, (std::vector<std::string>{"..", "01Avant cl\xC3\xB4ture.Zip", "01Old\xE9.Zip"}));
  // The zip service opens it by the system's spelling.
  EXPECT_EQ(ZipService().Contenu(InternalArchive("Avant clôture"_cp)).size(), 3u);
  EXPECT_EQ(NomDisque("/d\xC3\xA9j\xC3\xA0/Avant cl\xF4ture.Zip"),
            "/d\xC3\xA9j\xC3\xA0/Avant cl\xC3\xB4ture.Zip");  // a UTF-8 folder is kept
  EXPECT_EQ(NomSysteme("caf\xE2\x82\xAC"), "caf\x80");
  EXPECT_EQ(NomSysteme("\xE4\xB8\xAD"), "\xE4\xB8\xAD");  // no CP1252 form: kept
}

TEST_F(BackupTest, FailedCommonArchiveStopsTheInternalBackup) {
  ZipService::SetFault([](std::string_view step, const std::string& file) {
    return step == "ecriture" && file.find("01Fich.Zip") != std::string::npos;
  });
  int initialised = 0;
  SauvInt([&] { ++initialised; });
  EXPECT_EQ(initialised, 0);
  EXPECT_TRUE(FilesOf(ent / "Sauv").empty());
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_EQ(messages->noted[0].type, "Probleme");
}

TEST_F(BackupTest, NoCompanyNoBackup) {
  kd.Cp().clear();
  kd.DirEnt().clear();
  const auto before = Everything();
  SauvInt(nullptr);
  EXPECT_EQ(Everything(), before);
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_EQ(messages->noted[0].type, "Probleme");
}

TEST_F(BackupTest, DisketteChoiceMakesTheCommonArchiveOnly) {
  SauvDisq();
  EXPECT_EQ(ZipService().Contenu((ent / "01Fich.Zip").string()),
            (std::vector<std::string>{"KYEnt.dat", "Tva.Dab", "Tva.Dat"}));
  EXPECT_TRUE(FilesOf(ent / "Sauv").empty());
}

}  // namespace
}  // namespace ky::test
