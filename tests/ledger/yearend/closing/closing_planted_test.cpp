// A closing journal planted in the company folder, or left there by a copy of the folder, never
// leads the next start out of the company's place: refused with its name, nothing touched.
#include "ledger/yearend/closing/closing_fixture.h"
#include "platform/base/cp1252.h"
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
