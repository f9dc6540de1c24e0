// A closing journal planted in the company folder, or left there by a copy of the folder, never
// leads the next start out of the company's place: refused with its name, nothing touched.
#include "ledger/yearend/closing/closing_fixture.h"
#include "platform/base/cp1252.h"
#include "platform/base/run_mark.h"
#include "platform/sysfile/SystemFileService.h"
#include "support/planted_files.h"

namespace ky::testing {
namespace {

class PlantedClosingJournal : public ClosingTest {
 protected:
  void SetUp() override {
    ClosingTest::SetUp();
    Chart();
    Month();
  }
  void Journal(const fs::path& where, const std::string& state, const std::string& folder) {
    WriteFile(where, "Etat=" + state +
                         "\r\nDATF=31/12/2024\r\nF=01/01/2025\r\nL=31/12/2025\r\nCJ=OD\r\n"
                         "Dossier=" +
                         folder + "\r\n");
  }
};

TEST_F(PlantedClosingJournal, RefusedWithItsNameAndNothingOutsideChanged) {
  const fs::path outside = fs::path(dir_) / "dehors";
  const fs::path jnl = CheminJournalClot();
  for (Planted p : kEveryPlanting) {
    SCOPED_TRACE(PlantedName(p));
    fs::create_directories(outside);
    WriteFile(outside / "garde.txt", "a garder");
    WriteFile(outside / "01Ecrit.Dat", "un autre grand livre");
    std::ofstream(Tamp(), std::ios::binary) << std::string(253, 'X') << "\r\n";
    switch (p) {
      case Planted::Absolute:  // the abandon would remove the folder named
        Journal(jnl, "Preparation", outside.string());
        break;
      case Planted::DotDot:
        Journal(jnl, "Preparation", "../dehors");
        break;
      case Planted::ThroughLink:  // the switch would move the ledger out through the link
        fs::create_directory_symlink(outside, fs::path(dir_) / "01-Cloture-20241231-lien");
        Journal(jnl, "Bascule", "01-Cloture-20241231-lien");
        break;
      case Planted::FileIsLink:
        Journal(outside / "ClotAn.Jnl", "Preparation", "01-Cloture-20241231-20250101-000000");
        PlantLink(jnl, outside / "ClotAn.Jnl");
        break;
      case Planted::Fifo:
        PlantFifo(jnl);
        break;
    }
    rf_.FermeTout();
    const Tree before = TreeNoFollow(dir_);
    EXPECT_TRUE(EndsWithoutWaiting([&] { RepriseClotAn(D()); }));
    try {
      RepriseClotAn(D());
      ADD_FAILURE() << "the journal must be refused";
    } catch (const KyError& e) {
      EXPECT_EQ(e.Description().rfind("Journal de Cl\xF4ture Refus\xE9 : " + jnl.string(), 0), 0u)
          << e.Description();
      EXPECT_NE(e.Description().find("Aucun fichier n'a \xE9t\xE9 modifi\xE9"), std::string::npos);
    }
    FinIntegrationClotAn();  // the end of an integration leaves it for the next start too
    rf_.FermeTout();
    EXPECT_EQ(TreeNoFollow(dir_), before);
    D().DeclareFichiersCg();
    fs::remove(jnl);
    fs::remove(fs::path(dir_) / "01-Cloture-20241231-lien");
    fs::remove_all(outside);
  }
}

// The folder of an abandoned closing goes only when it holds nothing but the copies a closing
// makes there before its switch: a journal naming an older closing's folder leaves it whole.
TEST_F(PlantedClosingJournal, AnAbandonNeverRemovesAnotherClosingsFolder) {
  const fs::path older = fs::path(dir_) / "01-Cloture-20231231-20240110-090000";
  fs::create_directories(older);
  WriteFile(older / "01Pc.Dat", "plan 2023");
  WriteFile(older / "01Ecrit.Dat", "mouvements 2023");
  Journal(CheminJournalClot(), "Preparation", older.filename().string());
  rf_.FermeTout();
  const Tree before = TreeNoFollow(dir_);
  EXPECT_THROW(RepriseClotAn(D()), KyError);
  EXPECT_EQ(TreeNoFollow(dir_), before);
  D().DeclareFichiersCg();
}

// A journal is acted on only when the folder it names holds its own mark, written there by the
// run that wrote the journal. One naming a past closing's folder (which holds files of the same
// names as the company's), a folder that is not there, another company's folder, or written
// without a mark, is refused with its name and the cause, before any step: the company's files,
// the past folder and the exercise in KYEnt.dat stay byte for byte.
TEST_F(PlantedClosingJournal, AJournalNamingAFolderItsRunDidNotMakeIsRefused) {
  const std::string past = "01-Cloture-20231231-20240110-090000";
  const fs::path pastDir = fs::path(dir_) / past;
  const std::string mark = "0123456789abcdef0123456789abcdef";
  struct Case {
    const char* what;
    const char* state;
    std::string folder;
    const char* markLine;    // the journal's mark line ("" none)
    const char* folderMark;  // what the folder's mark file holds (nullptr: no file)
    const char* cause;
  };
  const std::string missing = "01-Cloture-20241231-20250115-101010";
  const std::string other = "02-Cloture-20241231-20250115-101010";
  const std::vector<Case> cases = {
      {"switch, a past closing's folder", "Bascule", past, "Marque=", nullptr,
       "pas \xE9t\xE9 cr\xE9\xE9"},
      {"switch, a past closing's folder, another mark", "Bascule", past,
       "Marque=", "fedcba9876543210fedcba9876543210", "pas \xE9t\xE9 cr\xE9\xE9"},
      {"preparation, a past closing's folder", "Preparation", past, "Marque=", nullptr,
       "pas \xE9t\xE9 cr\xE9\xE9"},
      {"integration, a past closing's folder", "Integration", past, "Marque=", nullptr,
       "pas \xE9t\xE9 cr\xE9\xE9"},
      {"switch, a missing folder", "Bascule", missing, "Marque=", nullptr, "Absent"},
      {"switch, another company's folder", "Bascule", other, "Marque=", nullptr,
       "Hors de la Place"},
      {"switch, no mark (an older build)", "Bascule", past, "", nullptr, "Sans Marque"},
      {"switch, a mark of another form", "Bascule", past, "Marque=", "x",
       "pas \xE9t\xE9 cr\xE9\xE9"},
  };
  // The past closing's folder holds the files a switch moves, of the same names as the
  // company's; another company's folder sits beside it.
  rf_.FermeTout();
  fs::create_directories(pastDir);
  for (const char* f : {"01Ecrit.Dat", "01Libecr.Dat", "01Pcm.Dat", "01Pc.Dat", "01TampCG.Dat"}) {
    WriteFile(pastDir / f, std::string("ancien ") + f);
  }
  fs::create_directories(fs::path(dir_) / other);
  WriteFile(fs::path(dir_) / other / "02Cloture.Marque", mark + "\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = "Etat=" + std::string(c.state) +
                       "\r\nDATF=31/12/2024\r\nF=01/01/2025\r\nL=31/12/2025\r\nCJ=OD\r\n"
                       "Dossier=" +
                       c.folder + "\r\n";
    if (*c.markLine != 0) text += c.markLine + mark + "\r\n";
    WriteFile(CheminJournalClot(), text);
    fs::remove(pastDir / "01Cloture.Marque");
    if (c.folderMark != nullptr) WriteFile(pastDir / "01Cloture.Marque", c.folderMark);
    rf_.FermeTout();
    const Tree before = TreeNoFollow(dir_);
    ASSERT_TRUE(before.count("KYEnt.dat"));
    ASSERT_TRUE(before.count("01/01Ecrit.Dat"));
    try {
      RepriseClotAn(D());
      ADD_FAILURE() << "the journal must be refused";
    } catch (const RecoveryRefused& e) {
      EXPECT_EQ(e.Description().rfind(
                    "Journal de Cl\xF4ture Refus\xE9 : " + CheminJournalClot() + " - ", 0),
                0u)
          << e.Description();
      EXPECT_NE(e.Description().find(c.cause), std::string::npos) << e.Description();
      EXPECT_NE(e.Description().find("Aucun fichier n'a \xE9t\xE9 modifi\xE9"), std::string::npos);
    }
    FinIntegrationClotAn();
    rf_.FermeTout();
    EXPECT_EQ(TreeNoFollow(dir_), before);
    ResetSystemFileState();
    EXPECT_EQ(KyDec().DateFinExer(), "31/12/2024");
    D().DeclareFichiersCg();
  }
}

// A preparation stopped after making its folder and its mark, before its journal named them,
// leaves a folder that the next start removes; a folder holding anything besides the mark stays.
TEST_F(PlantedClosingJournal, AFolderHoldingOnlyItsMarkGoesAtTheNextStart) {
  const fs::path lone = fs::path(dir_) / "01-Cloture-20241231-20250115-101010";
  const fs::path kept = fs::path(dir_) / "01-Cloture-20231231-20240110-090000";
  fs::create_directories(lone);
  WriteFile(lone / "01Cloture.Marque", "0123456789abcdef0123456789abcdef\n");
  fs::create_directories(kept);
  WriteFile(kept / "01Cloture.Marque", "0123456789abcdef0123456789abcdef\n");
  WriteFile(kept / "01Ecrit.Dat", "ancien");
  EXPECT_EQ(RepriseClotAn(D()).etat, ClotReprise::Aucune);
  EXPECT_FALSE(fs::exists(lone));
  EXPECT_TRUE(fs::exists(kept / "01Ecrit.Dat"));
  EXPECT_TRUE(fs::exists(kept / "01Cloture.Marque"));
}

// What a closing writes now names its folder by its name alone, and the next start reads it.
TEST_F(PlantedClosingJournal, TheJournalNamesItsFolderByNameAlone) {
  ClotSuivi none;
  const ClotPreparation r = PrepareClotAn(D(), {"31/12/2024", "OD"}, none);
  ASSERT_EQ(r.etat, ClotPreparation::Prete) << r.message;
  const std::string text = ReadFile(CheminJournalClot());
  EXPECT_NE(text.find("\r\nDossier=" + fs::path(r.dossier).filename().string() + "\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(fs::path(r.dossier).parent_path(), fs::path(dir_));
  EXPECT_EQ(BasculeClotAn(D()), r.dossier);
  EXPECT_EQ(Folder(), r.dossier);
  const ClotReprise w = RepriseClotAn(D());
  EXPECT_EQ(w.etat, ClotReprise::Attente);
  EXPECT_EQ(w.dossier, r.dossier);
}

}  // namespace
}  // namespace ky::testing
