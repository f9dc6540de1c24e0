// The zip service on files alone: masks and entry names as tables, backups replaced only once
// complete, restores refusing unsafe or damaged archives before touching anything, and exact
// restores that leave no file of another moment behind, even when cut off at any step.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/base/cp1252.h"
#include "platform/zip/ZipService.h"
#include "support/faulty_files.h"
#include "support/planted_files.h"
#include "support/temp_tree.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

using Snapshot = testing::Tree;

class ZipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testing::FreshTestDir("ky_zip");
    fs::create_directories(root / "data");
    fs::create_directories(root / "ent");
  }
  void TearDown() override {
    ZipService::SetFault(nullptr);
    ZipService::SetFreeSpace(nullptr);
    fs::remove_all(root);
  }
  static void Write(const fs::path& p, const std::string& text) { testing::WriteFile(p, text); }
  static std::string Read(const fs::path& p) { return testing::ReadFile(p); }
  Snapshot Snap() { return testing::TreeOf(root); }
  // An archive made with libzip directly, so that it may hold what our backups never write.
  std::string Craft(const std::vector<std::pair<std::string, std::string>>& entries,
                    const std::string& symlink_name = {}) {
    const std::string path = (root / "crafted.zip").string();
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    EXPECT_NE(za, nullptr);
    for (const auto& [name, text] : entries) {
      zip_source_t* src = zip_source_buffer(za, text.data(), text.size(), 0);
      const zip_int64_t i = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_RAW);
      EXPECT_GE(i, 0) << name;
      if (name == symlink_name) {
        zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(0120777) << 16);
      }
    }
    EXPECT_EQ(zip_close(za), 0);
    return path;
  }

  fs::path root;
  ZipService z;
};

TEST(ZipNames, Masks) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "01ECRIT.DAT", true}, {"*.*", "SANSPOINT", true},   {"01*.*", "01Pc.Dab", true},
      {"01*.*", "01ABC", true},     {"01*.*", "02Pc.Dab", false}, {"*.zip", "2026_12.13.ZIP", true},
      {"Pc.Da?", "PC.DAB", true},   {"Pc.Da?", "Pc.Dat2", false}, {"*.zip", "a.zip.tmp", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zip::MatchMask(c.mask, c.name), c.match) << c.mask << " " << c.name;
  }
}

TEST(ZipNames, EntryNames) {
  for (const char* bad : {"", ".", "..", "../x", "/etc/x", "a\\b", "C:x", "a/b", "x..y", "a\tb",
                          // names a Windows share mishandles
                          "CON", "nul", "NUL.txt", "COM1.Dat", "lpt9", "Aux .Dat", "01Pc.Dat.",
                          "01Pc.Dat ", ".journal", "a?b", "a*b", "a<b", "a>b", "a|b", "a\"b"}) {
    EXPECT_FALSE(zip::NameProblem(bad).empty()) << bad;
  }
  for (const std::string& good :
       std::vector<std::string>{"01ECRIT.DAT", "01Fich.Zip", "01 nom.txt", "01é.Dat"_cp, "CONS.Dat",
                                "COM10.Dat", "COM0", "LPT", "01CON.Zip", "NULLE"}) {
    EXPECT_TRUE(zip::NameProblem(good).empty()) << good;
  }
}

TEST_F(ZipTest, BackupTakesTheMaskOnlyAndRestoresByteForByte) {
  std::string binary(5000, '\0');
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7);
  Write(root / "ent" / "01ECRIT.DAT", binary);
  Write(root / "ent" / "01pc.dab", "plan");
  Write(root / "ent" / "02ECRIT.DAT", "autre");
  fs::create_directories(root / "ent" / "Sauv");
  const std::string archive = (root / "ent" / "Sauv" / "01x.Zip").string();
  EXPECT_EQ(z.Zip((root / "ent").string() + "\\01*.*", archive), 2);
  EXPECT_EQ(z.Contenu(archive), (std::vector<std::string>{"01ECRIT.DAT", "01pc.dab"}));

  fs::create_directories(root / "back");
  z.Dezip((root / "back").string(), archive);
  EXPECT_EQ(Read(root / "back" / "01ECRIT.DAT"), binary);
  EXPECT_EQ(Read(root / "back" / "01pc.dab"), "plan");
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "back"), {}), 2);  // no work folder left
}

TEST_F(ZipTest, ArchiveInsideItsOwnFolderIsNotTakenAndKeepsItsSpelling) {
  Write(root / "data" / "KYEnt.dat", "ents");
  Write(root / "data" / "01FICH.ZIP", "old");
  EXPECT_EQ(z.Zip((root / "data" / "*.*").string(), (root / "data" / "01Fich.Zip").string()), 1);
  EXPECT_TRUE(fs::exists(root / "data" / "01FICH.ZIP"));
  EXPECT_FALSE(fs::exists(root / "data" / "01Fich.Zip"));
  EXPECT_EQ(z.Contenu((root / "data" / "01FICH.ZIP").string()),
            std::vector<std::string>{"KYEnt.dat"});
}

// What a backup cut short leaves in the archive's folder (its temporary and libzip's, of any
// archive, a link at such a name too) goes with the next backup into that folder; every other
// file stays, and none of them goes into the archive.
TEST_F(ZipTest, TheTemporariesOfABackupCutShortAreRemovedByTheNext) {
  const fs::path sauv = root / "ent" / "Sauv";
  fs::create_directories(sauv);
  fs::create_directories(root / "ailleurs");
  Write(root / "ailleurs" / "cible", "hors du dossier");
  Write(root / "ent" / "01ECRIT.DAT", "ecritures");
  Write(root / "ent" / "01Fich.Zip.tmp.Ab12Cd", "temporaire dans le dossier sauvegardé");
  const struct {
    const char* name;
    bool removed;
  } cases[] = {
      {"01hier.Zip.tmp", true},   {"01hier.Zip.tmp.a1B2c3", true}, {"01AUTRE.ZIP.TMP.XyZ789", true},
      {"01x.Zip.tmp.abc", false}, {"01x.Zip.tmpx", false},         {"01x.tmp", false},
      {".Zip.tmp", false},        {"01notes.txt", false},
  };
  for (const auto& c : cases) Write(sauv / c.name, "reste");
  fs::create_symlink(root / "ailleurs" / "cible", sauv / "01lien.Zip.tmp.qwerty");
  fs::create_directories(sauv / "01dossier.Zip.tmp.azerty");
  EXPECT_EQ(z.Zip((root / "ent" / "01*.*").string(), (sauv / "01x.Zip").string()), 1);
  EXPECT_EQ(z.Contenu((sauv / "01x.Zip").string()), std::vector<std::string>{"01ECRIT.DAT"});
  for (const auto& c : cases) {
    EXPECT_EQ(fs::exists(sauv / c.name), !c.removed) << c.name;
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(sauv / "01lien.Zip.tmp.qwerty")));
  EXPECT_EQ(Read(root / "ailleurs" / "cible"), "hors du dossier");
  EXPECT_TRUE(fs::is_directory(sauv / "01dossier.Zip.tmp.azerty"));
  EXPECT_EQ((fs::status(sauv / "01x.Zip").permissions() & fs::perms::others_all), fs::perms::none);
}

// An archive folder that is a link is refused: nothing is written where it leads.
TEST_F(ZipTest, AnArchiveFolderThatIsALinkIsRefused) {
  Write(root / "ent" / "01ECRIT.DAT", "ecritures");
  fs::create_directories(root / "ailleurs");
  fs::create_directory_symlink(root / "ailleurs", root / "ent" / "Sauv");
  EXPECT_THROW(
      z.Zip((root / "ent" / "01*.*").string(), (root / "ent" / "Sauv" / "01x.Zip").string()),
      KyError);
  EXPECT_TRUE(fs::is_empty(root / "ailleurs"));
}

// One file of an archive read back: by its name in any case, nothing for a name it lacks, and a
// file over the bound refused.
TEST_F(ZipTest, OneFileOfAnArchiveIsReadBack) {
  const std::string archive = Craft({{"01ExerSauv.txt", "Debut=01/01/2026\n"}, {"01A", "aaaa"}});
  EXPECT_EQ(z.LitFichier(archive, "01EXERSAUV.TXT", 100), "Debut=01/01/2026\n");
  EXPECT_EQ(z.LitFichier(archive, "01B", 100), std::nullopt);
  EXPECT_THROW(z.LitFichier(archive, "01A", 3), KyError);
  EXPECT_EQ(z.LitFichier(archive, "01A", 4), "aaaa");
}

TEST_F(ZipTest, AccentedNamesComeBackByteForByte) {
  const std::string name = "01Créances.Dat"_cp;  // CP1252 bytes, as the suite names files
  Write(root / "data" / name, "c");
  const std::string archive = (root / "a.zip").string();
  z.Zip((root / "data" / "*.*").string(), archive);
  EXPECT_EQ(z.Contenu(archive), std::vector<std::string>{name});
  z.Dezip((root / "ent").string(), archive);
  EXPECT_EQ(Read(root / "ent" / name), "c");
}

TEST_F(ZipTest, EmptyFolderGivesAnEmptyArchive) {
  const std::string archive = (root / "ent" / "a.zip").string();
  Write(archive, "previous");
  EXPECT_EQ(z.Zip((root / "data" / "*.*").string(), archive), 0);
  EXPECT_TRUE(z.Contenu(archive).empty());
}

TEST_F(ZipTest, FailedBackupKeepsThePreviousArchive) {
  Write(root / "data" / "A.DAT", "un");
  const std::string archive = (root / "ent" / "2026_12.13.Zip").string();
  z.Zip((root / "data" / "*.*").string(), archive);
  const std::string before = Read(archive);
  Write(root / "data" / "B.DAT", "deux");
  for (const char* step : {"ajout", "ecriture"}) {
    ZipService::SetFault([step](std::string_view s, const std::string&) { return s == step; });
    try {
      z.Zip((root / "data" / "*.*").string(), archive);
      ADD_FAILURE() << step;
    } catch (const KyError& e) {
      EXPECT_EQ(e.Number(), kErrZip);
      EXPECT_NE(e.Description().find("2026_12.13.Zip"), std::string::npos) << e.Description();
    }
    EXPECT_EQ(Read(archive), before) << step;
    EXPECT_FALSE(fs::exists(archive + ".tmp")) << step;
  }
  ZipService::SetFault(nullptr);
  z.Zip((root / "data" / "*.*").string(), archive);  // the same name again, now complete
  EXPECT_EQ(z.Contenu(archive).size(), 2u);
}

TEST_F(ZipTest, MissingArchiveFolderIsReported) {
  Write(root / "data" / "A.DAT", "un");
  EXPECT_THROW(z.Zip((root / "data" / "*.*").string(), (root / "nowhere" / "a.zip").string()),
               KyError);
}

TEST_F(ZipTest, UnsafeArchivesAreRefusedBeforeAnythingIsWritten) {
  Write(root / "ent" / "01ECRIT.DAT", "actuel");
  struct Case {
    std::vector<std::pair<std::string, std::string>> entries;
    std::string symlink;
    const char* says;
  } cases[] = {
      {{{"01ECRIT.DAT", "vieux"}, {"../x", "evil"}}, "", "nom refus"},
      {{{"/etc/kyzip-test-x", "evil"}}, "", "nom refus"},
      {{{"01ECRIT.DAT", "vieux"}, {"sub\\x", "evil"}}, "", "nom refus"},
      {{{"C:x", "evil"}}, "", "nom refus"},
      {{{"01ECRIT.DAT", "vieux"}, {"lien", "/etc/passwd"}}, "lien", "lien symbolique"},
      {{{"01A.DAT", "1"}, {"01a.dat", "2"}}, "", "deux fois"},
      // Names a Windows share would read as devices or fold onto another file.
      {{{"01ECRIT.DAT", "vieux"}, {"CON", "x"}}, "", "nom refus"},
      {{{"NUL", "x"}}, "", "nom refus"},
      {{{"COM1.Dat", "x"}}, "", "nom refus"},
      {{{"01Pc.Dat", "1"}, {"01Pc.Dat.", "2"}}, "", "nom refus"},
      {{{"01Pc.Dat", "1"}, {"01Pc.Dat ", "2"}}, "", "nom refus"},
  };
  for (const Case& c : cases) {
    const std::string archive = Craft(c.entries, c.symlink);
    const Snapshot before = Snap();
    try {
      z.Dezip((root / "ent").string(), archive);
      ADD_FAILURE() << c.entries.back().first;
    } catch (const KyError& e) {
      EXPECT_NE(e.Description().find(c.says), std::string::npos) << e.Description();
    }
    EXPECT_EQ(Snap(), before) << c.entries.back().first;
    EXPECT_FALSE(fs::exists("/etc/kyzip-test-x"));
  }
}

TEST_F(ZipTest, ArchivesTooBigForTheDiskOrImplausiblyPackedAreRefusedBeforeExtracting) {
  Write(root / "ent" / "01ECRIT.DAT", "actuel");
  // 9 MiB of NUL packs to about 9 KiB: no record file packs a thousand to one at that size.
  const std::string bomb = Craft({{"01ECRIT.DAT", std::string(9u << 20, '\0')}});
  Snapshot before = Snap();
  try {
    z.Dezip((root / "ent").string(), bomb);
    ADD_FAILURE() << "a thousand to one was extracted";
  } catch (const KyError& e) {
    EXPECT_NE(e.Description().find("taux de compression"), std::string::npos) << e.Description();
  }
  EXPECT_EQ(Snap(), before);
  EXPECT_THROW(z.Contenu(bomb), KyError);
  // Below the size where the ratio counts, a file of blanks packs as well as it likes.
  fs::remove(root / "crafted.zip");
  const std::string blanks = Craft({{"01BLANC.DAT", std::string(1u << 20, ' ')}});
  z.Dezip((root / "ent").string(), blanks);
  EXPECT_EQ(fs::file_size(root / "ent" / "01BLANC.DAT"), 1u << 20);

  // What the files need, a tenth more and the margin, must be free on the target's disk.
  fs::remove(root / "crafted.zip");
  const std::string small = Craft({{"01ECRIT.DAT", std::string(5000, 'v')}});
  std::string asked;
  ZipService::SetFreeSpace([&](const std::string& folder) -> std::uint64_t {
    asked = folder;
    return kRestoreMargin + 5000;
  });
  before = Snap();
  try {
    z.Dezip((root / "ent").string(), small);
    ADD_FAILURE() << "restored onto a full disk";
  } catch (const KyError& e) {
    EXPECT_NE(e.Description().find("octets libres"), std::string::npos) << e.Description();
  }
  EXPECT_EQ(Snap(), before);
  EXPECT_EQ(fs::path(asked), root / "ent");
  ZipService::SetFreeSpace([](const std::string&) { return kRestoreMargin + 5500; });
  z.Dezip((root / "ent").string(), small);
  EXPECT_EQ(Read(root / "ent" / "01ECRIT.DAT"), std::string(5000, 'v'));
  ZipService::SetFreeSpace(nullptr);
}

TEST_F(ZipTest, ABackupRefusesAFileItsRestoreWouldRefuse) {
  Write(root / "data" / "01Pc.Dat", "plan");
  Write(root / "data" / "01Pc.Dat ", "copie");
  const std::string archive = (root / "ent" / "01x.Zip").string();
  Write(archive, "previous");
  try {
    z.Zip((root / "data" / "01*.*").string(), archive);
    ADD_FAILURE() << "a backup that could never be restored was made";
  } catch (const KyError& e) {
    EXPECT_NE(e.Description().find("01Pc.Dat "), std::string::npos) << e.Description();
  }
  EXPECT_EQ(Read(archive), "previous");
}

TEST_F(ZipTest, DamagedArchivesAreRefusedBeforeAnythingIsTouched) {
  Write(root / "data" / "01ECRIT.DAT", std::string(3000, 'a') + std::string(3000, 'b'));
  Write(root / "data" / "01PC.DAT", "plan comptable");
  const std::string good = (root / "good.zip").string();
  z.Zip((root / "data" / "*.*").string(), good);
  const std::string bytes = Read(good);
  Write(root / "ent" / "01ECRIT.DAT", "actuel");

  std::string flipped = bytes;
  flipped[40] = static_cast<char>(flipped[40] ^ 0x55);  // inside the first entry's data
  const std::string variants[] = {flipped, bytes.substr(0, bytes.size() / 2), "PK not a zip"};
  for (const std::string& v : variants) {
    Write(root / "bad.zip", v);
    const Snapshot before = Snap();
    EXPECT_THROW(z.Dezip((root / "ent").string(), (root / "bad.zip").string()), KyError);
    EXPECT_EQ(Snap(), before);
  }
  EXPECT_THROW(z.Dezip((root / "ent").string(), (root / "none.zip").string()), KyError);
}

TEST_F(ZipTest, ExactRestoreLeavesOnlyTheArchivesFiles) {
  Write(root / "data" / "01ECRIT.DAT", "ecritures d'hier");
  Write(root / "data" / "01PC.DAT", "plan d'hier");
  const std::string archive = (root / "backup.zip").string();
  z.Zip((root / "data" / "*.*").string(), archive);

  Write(root / "ent" / "01ecrit.dat", "ecritures d'aujourd'hui");  // another case
  Write(root / "ent" / "01PC.DAT", "plan d'aujourd'hui");
  Write(root / "ent" / "01NOUV.DAT", "fait apres la sauvegarde");
  Write(root / "ent" / "AUTRE.TXT", "pas de l'entreprise");
  z.DezipExact((root / "ent").string(), archive, "01*.*");

  Snapshot after;
  for (const auto& e : fs::directory_iterator(root / "ent")) {
    after[e.path().filename().string()] = Read(e.path());
  }
  EXPECT_EQ(after, (Snapshot{{"01ECRIT.DAT", "ecritures d'hier"},
                             {"01PC.DAT", "plan d'hier"},
                             {"AUTRE.TXT", "pas de l'entreprise"}}));
}

TEST_F(ZipTest, FailureWhileMovingInPutsEverythingBack) {
  Write(root / "data" / "01A.DAT", "vieux a");
  Write(root / "data" / "01B.DAT", "vieux b");
  const std::string archive = (root / "backup.zip").string();
  z.Zip((root / "data" / "*.*").string(), archive);
  Write(root / "ent" / "01A.DAT", "neuf a");
  Write(root / "ent" / "01B.DAT", "neuf b");
  Write(root / "ent" / "01C.DAT", "neuf c");
  const Snapshot before = Snap();
  ZipService::SetFault(
      [](std::string_view s, const std::string& f) { return s == "placement" && f == "01B.DAT"; });
  EXPECT_THROW(z.DezipExact((root / "ent").string(), archive, "01*.*"), KyError);
  EXPECT_EQ(Snap(), before);
}

// A company folder before a restore, and the backup that restore brings back.
struct CutOffCase {
  const char* what;
  const char* failing_placement;  // a file whose move into place fails, or nullptr
};

void PrintTo(const CutOffCase& c, std::ostream* os) { *os << c.what; }

class ZipCutOffTest : public ZipTest, public ::testing::WithParamInterface<CutOffCase> {
 protected:
  void SetUp() override {
    ZipTest::SetUp();
    Write(root / "data" / "01A.DAT", "vieux a");
    Write(root / "data" / "01B.DAT", "vieux b");
    Write(root / "data" / "01D.DAT", "vieux d");
    archive = (root / "backup.zip").string();
    z.Zip((root / "data" / "*.*").string(), archive);
    Write(root / "ent" / "01a.dat", "neuf a");  // replaced though spelled otherwise
    Write(root / "ent" / "01B.DAT", "neuf b");
    Write(root / "ent" / "01C.DAT", "neuf c");  // not in the backup: removed
    Write(root / "ent" / "AUTRE.TXT", "pas de l'entreprise");
  }

  // Runs the restore in a child process that ends at once, as a stopped machine would, before
  // its k-th step. The exit code says where it stopped: kBefore (nothing of the folder moved
  // yet), kDuring, kAfter (the restore complete, not yet cleaned), kFinished (fewer than k
  // steps: the restore ended by itself).
  static constexpr int kBefore = 10, kDuring = 11, kAfter = 12, kFinished = 13;
  int RunCutOffAt(int k, const char* failing) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      int step = 0;
      ZipService::SetFault([&](std::string_view s, const std::string& f) {
        if (++step == k) {
          ::_exit(s == "extraction" ? kBefore : s == "nettoyage" ? kAfter : kDuring);
        }
        return failing && s == "placement" && f == failing;
      });
      try {
        ZipService().DezipExact((root / "ent").string(), archive, "01*.*");
      } catch (const KyError&) {
      }
      ::_exit(kFinished);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string archive;
};

TEST_P(ZipCutOffTest, RepriseBringsTheFolderBackAsBeforeOrAsRestored) {
  const Snapshot before = Snap();
  z.DezipExact((root / "ent").string(), archive, "01*.*");
  const Snapshot restored = Snap();
  testing::WriteFile(root / "ent" / "01a.dat", "neuf a");
  fs::remove(root / "ent" / "01A.DAT");
  fs::remove(root / "ent" / "01D.DAT");
  Write(root / "ent" / "01B.DAT", "neuf b");
  Write(root / "ent" / "01C.DAT", "neuf c");
  ASSERT_EQ(Snap(), before);

  int k = 1;
  for (;; ++k) {
    const int where = RunCutOffAt(k, GetParam().failing_placement);
    ASSERT_NE(where, -1) << "step " << k;
    if (where == kFinished) break;
    EXPECT_NE(Snap(), before) << "step " << k << ": the cut must leave work to undo";
    const int undone = z.Reprise((root / "ent").string());
    EXPECT_EQ(undone, where == kDuring ? 1 : 0) << "step " << k;
    EXPECT_EQ(Snap(), where == kAfter ? restored : before) << "step " << k;
    // Back to the folder before the restore for the next cut.
    if (where == kAfter) {
      for (const auto& [name, text] : before) Write(root / name, text);
      fs::remove(root / "ent" / "01A.DAT");
      fs::remove(root / "ent" / "01D.DAT");
      ASSERT_EQ(Snap(), before);
    }
  }
  // Three extractions, three files aside, up to three placements and the validation at least.
  EXPECT_GT(k, 9);
  EXPECT_EQ(z.Reprise((root / "ent").string()), 0);  // nothing left to undo
}

// The same cut by the file layer at every change of the disk the restore makes (a file extracted
// or written, synced, renamed; its journal; a folder synced), whatever the step.
TEST_P(ZipCutOffTest, AStopAtAnyChangeOfTheDiskIsUndoneOrFinished) {
  const Snapshot before = Snap();
  z.DezipExact((root / "ent").string(), archive, "01*.*");
  const Snapshot restored = Snap();
  testing::WriteFile(root / "ent" / "01a.dat", "neuf a");
  fs::remove(root / "ent" / "01A.DAT");
  fs::remove(root / "ent" / "01D.DAT");
  Write(root / "ent" / "01B.DAT", "neuf b");
  Write(root / "ent" / "01C.DAT", "neuf c");
  ASSERT_EQ(Snap(), before);
  const char* failing = GetParam().failing_placement;
  int k = 0;
  for (;; ++k) {
    SCOPED_TRACE("killed after change " + std::to_string(k));
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      testing::ScopedFiles files;
      files->CutAfter(k, testing::FaultyFiles::Cut::Kill);
      ZipService::SetFault([failing](std::string_view s, const std::string& f) {
        return failing && s == "placement" && f == failing;
      });
      try {
        ZipService().DezipExact((root / "ent").string(), archive, "01*.*");
      } catch (const KyError&) {
      }
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    z.Reprise((root / "ent").string());
    const Snapshot now = Snap();
    EXPECT_TRUE(now == before || now == restored);
    if (WIFEXITED(status)) break;  // the restore ended before its k-th change
    ASSERT_TRUE(WIFSIGNALED(status));
    if (now == restored) {
      for (const auto& [name, text] : before) Write(root / name, text);
      fs::remove(root / "ent" / "01A.DAT");
      fs::remove(root / "ent" / "01D.DAT");
    }
    ASSERT_EQ(Snap(), before);
    if (HasFailure()) return;
  }
  EXPECT_GT(k, 9);  // three files extracted and synced, the journal, the moves, the folders
}

INSTANTIATE_TEST_SUITE_P(Cuts, ZipCutOffTest,
                         ::testing::Values(CutOffCase{"WhileRestoring", nullptr},
                                           CutOffCase{"WhileAFailedRestoreUndoesItself",
                                                      "01D.DAT"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ZipTest, FileThatCannotBePutBackIsKeptAndNamed) {
  Write(root / "data" / "01A.DAT", "vieux a");
  const std::string archive = (root / "backup.zip").string();
  z.Zip((root / "data" / "*.*").string(), archive);
  Write(root / "ent" / "01A.DAT", "neuf a");
  ZipService::SetFault(
      [](std::string_view s, const std::string&) { return s == "placement" || s == "remise"; });
  try {
    z.Dezip((root / "ent").string(), archive);
    ADD_FAILURE() << "the restore must fail";
  } catch (const KyError& e) {
    EXPECT_NE(e.Description().find("Recuperation"), std::string::npos) << e.Description();
  }
  ZipService::SetFault(nullptr);
  EXPECT_EQ(Read(root / "ent" / "Recuperation" / "01A.DAT"), "neuf a");
  EXPECT_EQ(z.Reprise((root / "ent").string()), 0);  // the kept folder is the user's now
  EXPECT_EQ(Read(root / "ent" / "Recuperation" / "01A.DAT"), "neuf a");
}

// Where the locks may not reach another workstation, the journal says whose restore it is.
TEST_F(ZipTest, RepriseLeavesAlonePerhapsRunningRestoresOfOtherHosts) {
  const fs::path ent = root / "ent";
  auto cut_off_restore = [&](const std::string& host_line) {
    fs::remove_all(ent);
    fs::create_directories(ent / ".kyaside.h1");
    fs::create_directories(ent / ".kyrestore.h1");
    Write(ent / "01A.DAT", "neuf a");  // moved in
    Write(ent / ".kyaside.h1" / "01A.DAT", "vieux a");
    Write(ent / ".kyaside.h1" / ".journal",
          "kyrestore 1\n.kyrestore.h1\nN 1\n01A.DAT\nM 1\n01A.DAT\n" + host_line);
  };
  auto age = [&](int seconds) {
    fs::last_write_time(ent / ".kyaside.h1" / ".journal",
                        fs::file_time_type::clock::now() - std::chrono::seconds(seconds));
  };

  // Begun a minute ago on another host: perhaps still running there.
  cut_off_restore("H autre-poste 4242\n");
  age(60);
  const Snapshot running = Snap();
  EXPECT_EQ(z.Reprise(ent.string()), 0);
  EXPECT_EQ(Snap(), running);  // its staging folder stays with it
  // Two hours ago: no restore runs that long; it is undone.
  age(7200);
  EXPECT_EQ(z.Reprise(ent.string()), 1);
  EXPECT_EQ(Read(ent / "01A.DAT"), "vieux a");
  EXPECT_FALSE(fs::exists(ent / ".kyrestore.h1"));

  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  // On this host, by a live process (our parent, here): perhaps still running.
  cut_off_restore("H " + std::string(host) + " " + std::to_string(::getppid()) + "\n");
  EXPECT_EQ(z.Reprise(ent.string()), 0);
  EXPECT_EQ(Read(ent / "01A.DAT"), "neuf a");

  // On this host, by a process that has ended: undone at once.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  cut_off_restore("H " + std::string(host) + " " + std::to_string(child) + "\n");
  EXPECT_EQ(z.Reprise(ent.string()), 1);
  EXPECT_EQ(Read(ent / "01A.DAT"), "vieux a");
}

TEST_F(ZipTest, ARollBackNeverWritesOverAFileWrittenSince) {
  // A rollback that could not put 01A.DAT back; the user went on and wrote a new 01A.DAT.
  Write(root / "ent" / "01A.DAT", "travail du jour");
  fs::create_directories(root / "ent" / ".kyaside.old1");
  Write(root / "ent" / ".kyaside.old1" / "01A.DAT", "ancien");
  Write(root / "ent" / ".kyaside.old1" / ".journal",
        "kyrestore 1\n.kyrestore.old1\nN 0\nM 1\n01A.DAT\n");
  try {
    z.Reprise((root / "ent").string());
    ADD_FAILURE() << "the file kept aside must be named";
  } catch (const KyError& e) {
    EXPECT_NE(e.Description().find("01A.DAT"), std::string::npos) << e.Description();
  }
  EXPECT_EQ(Read(root / "ent" / "01A.DAT"), "travail du jour");
  EXPECT_EQ(Read(root / "ent" / "Recuperation" / "01A.DAT"), "ancien");
}

TEST_F(ZipTest, RepriseWithoutJournalMovesNothingBack) {
  // Cut off between the aside folder made and its journal complete: nothing was moved yet.
  Write(root / "ent" / "01A.DAT", "neuf a");
  fs::create_directories(root / "ent" / ".kyaside.abc123");
  Write(root / "ent" / ".kyaside.abc123" / ".journal.tmp", "kyrestore 1\n.kyres");
  fs::create_directories(root / "ent" / ".kyrestore.abc123");
  Write(root / "ent" / ".kyrestore.abc123" / "01A.DAT", "vieux a");
  EXPECT_EQ(z.Reprise((root / "ent").string()), 1);
  EXPECT_EQ(Snap(), (Snapshot{{"data", "<dir>"}, {"ent", "<dir>"}, {"ent/01A.DAT", "neuf a"}}));
  EXPECT_EQ(z.Reprise((root / "missing").string()), 0);
}

TEST_F(ZipTest, ChosenFilesComeBackAllOrNone) {
  Write(root / "data" / "Tva.Dat", "tva hier");
  Write(root / "data" / "Tva.Dab", "index tva hier");
  Write(root / "data" / "KYEnt.dat", "entreprises hier");
  const std::string archive = (root / "backup.zip").string();
  z.Zip((root / "data" / "*.*").string(), archive);
  Write(root / "ent" / "TVA.DAT", "tva du jour");
  Write(root / "ent" / "Tva.Dab", "index tva du jour");
  Write(root / "ent" / "KYEnt.dat", "entreprises du jour");

  // The index cannot be put in place: the data file stays of the same moment as its index.
  const Snapshot before = Snap();
  ZipService::SetFault(
      [](std::string_view s, const std::string& f) { return s == "placement" && f == "Tva.Dab"; });
  EXPECT_THROW(z.DezipChoix((root / "ent").string(), archive, {"tva.da?"}), KyError);
  EXPECT_EQ(Snap(), before);

  ZipService::SetFault(nullptr);
  EXPECT_EQ(z.DezipChoix((root / "ent").string(), archive, {"tva.da?"}), 2);
  Snapshot after;
  for (const auto& e : fs::directory_iterator(root / "ent")) {
    after[e.path().filename().string()] = Read(e.path());
  }
  EXPECT_EQ(after, (Snapshot{{"Tva.Dat", "tva hier"},
                             {"Tva.Dab", "index tva hier"},
                             {"KYEnt.dat", "entreprises du jour"}}));
}

TEST_F(ZipTest, RepriseLeavesTheFoldersOfARunningRestoreAlone) {
  // Another restore into the same folder is running: its folders are locked.
  Write(root / "ent" / "01A.DAT", "neuf a");
  fs::create_directories(root / "ent" / ".kyrestore.run1");
  Write(root / "ent" / ".kyrestore.run1" / "01A.DAT", "vieux a");
  fs::create_directories(root / "ent" / ".kyaside.run1");
  Write(root / "ent" / ".kyaside.run1" / ".journal",
        "kyrestore 1\n.kyrestore.run1\nN 1\n01A.DAT\nM 1\n01A.DAT\n");
  std::vector<int> held;
  for (const char* f : {".kyrestore.run1", ".kyaside.run1"}) {
    held.push_back(::open((root / "ent" / f).c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
  }
  const Snapshot running = Snap();
  EXPECT_EQ(z.Reprise((root / "ent").string()), 0);
  EXPECT_EQ(Snap(), running);

  for (int fd : held) ::close(fd);  // the restore's process is gone: its work is undone
  EXPECT_EQ(z.Reprise((root / "ent").string()), 1);
  EXPECT_EQ(Snap(), (Snapshot{{"data", "<dir>"}, {"ent", "<dir>"}, {"ent/01A.DAT", "neuf a"}}));
}

TEST_F(ZipTest, CalledByName) {
  Write(root / "data" / "A.DAT", "un");
  auto svc = std::make_shared<ZipService>();
  const std::string archive = (root / "a.zip").string();
  CallByNameV(
      svc, "zip",
      {Value((root / "data" / "*.*").string()), Value(archive), Value(false), Value(false)});
  CallByNameV(svc, "Dezip", {Value((root / "ent").string()), Value(archive)});
  EXPECT_EQ(Read(root / "ent" / "A.DAT"), "un");
}

// The journal of a restore cut off, planted or left by a copy of the folder, never moves a file
// out of the folder, nor a link in: refused with its name, nothing moved, for a restore as for
// a resumption, and never waiting on a FIFO.
TEST_F(ZipTest, APlantedRestoreJournalIsRefusedAndNothingMoves) {
  using testing::Planted;
  const fs::path ent = root / "ent", aside = ent / ".kyaside.p1", dehors = root / "dehors";
  const fs::path jnl = aside / ".journal";
  Write(root / "data" / "01B.DAT", "sauvegarde b");
  const std::string archive = (root / "backup.zip").string();
  z.Zip((root / "data" / "*.*").string(), archive);
  for (Planted p : testing::kEveryPlanting) {
    SCOPED_TRACE(testing::PlantedName(p));
    fs::create_directories(aside);
    fs::create_directories(ent / ".kyrestore.p1");
    fs::create_directories(dehors);
    Write(dehors / "garde.txt", "a garder");
    Write(ent / "01A.DAT", "neuf a");
    Write(aside / "01A.DAT", "vieux a");
    const std::string head = "kyrestore 1\n.kyrestore.p1\nN 1\n01A.DAT\nM 1\n";
    switch (p) {
      case Planted::Absolute:
        Write(jnl, head + (dehors / "garde.txt").string() + "\n");
        break;
      case Planted::DotDot:
        Write(jnl, head + "..\n");
        break;
      case Planted::ThroughLink:  // the link would be put back into the company folder
        fs::remove(aside / "01A.DAT");
        fs::create_symlink(dehors / "garde.txt", aside / "01A.DAT");
        Write(jnl, head + "01A.DAT\n");
        break;
      case Planted::FileIsLink:
        Write(dehors / "journal", head + "01A.DAT\n");
        testing::PlantLink(jnl, dehors / "journal");
        break;
      case Planted::Fifo:
        testing::PlantFifo(jnl);
        break;
    }
    const testing::Tree before = testing::TreeNoFollow(root);
    EXPECT_TRUE(testing::EndsWithoutWaiting([&] { ZipService().Reprise(ent.string()); }));
    for (bool restore : {false, true}) {
      SCOPED_TRACE(restore ? "restore" : "resumption");
      try {
        if (restore) {
          z.Dezip(ent.string(), archive);
        } else {
          z.Reprise(ent.string());
        }
        ADD_FAILURE() << "the journal must be refused";
      } catch (const KyError& e) {
        EXPECT_EQ(e.Description().rfind(
                      "Le journal de la reconstruction " + jnl.string() + " est refus\xE9 (", 0),
                  0u)
            << e.Description();
        EXPECT_NE(e.Description().find("aucun fichier n'a \xE9t\xE9 modifi\xE9"),
                  std::string::npos);
      }
      EXPECT_EQ(testing::TreeNoFollow(root), before);
    }
    fs::remove_all(aside);
    fs::remove_all(ent / ".kyrestore.p1");
    fs::remove_all(dehors);
  }
}

}  // namespace
}  // namespace ky
