// Journal entry with the distribution grid as the ledger installs it, on the in-memory screen: a
// movement on an analytic account opens the grid on the account's key, the lines accepted there
// are posted one movement each, and the kept totals (by account, month and analytic code) agree
// with the movements; the same entry killed at the changes of the disk the shared sampler chooses
// leaves it whole or absent.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ledger/analytic/analytic_fixture.h"
#include "ledger/analytic/cg_distribution.h"
#include "ledger/app/cg_hooks.h"
#include "ledger/consult/checks/checks.h"
#include "ledger/entry/journal/journal_fixture.h"
#include "support/cg_movement_totals.h"
#include "support/faulty_files.h"
#include "support/kill_points.h"
#include "treebase/btree_check.h"

namespace ky::testing {
namespace {

class EntryDistributed : public JournalEntryTest {
 protected:
  void SetUp() override {
    JournalEntryTest::SetUp();
    CgInterrupteurs().GestionAna = true;
    Journal("OD", "[1,2]", "");
    Colonne("OD", "1", true, "", "L");
    Colonne("OD", "2", true, "", "L");
    CgData& d = Data();
    Compte("607000");
    d.buf.CPTANA = "O";
    d.buf.SENSCPT = "D";
    d.ModifieEnPlace(CgFile::Pc, Numero("607000"));
    AnalyticFiles f(d);
    f.Code("ATELIER", CI(0, 1));
    f.Code("BUREAU", CI(0, 2));
    f.Code("CHANTIER", CI(0, 3));
    f.LigneCle("607000", "001", CI(0, 1), "D", "60");
    f.LigneCle("607000", "002", CI(0, 2), "D", "40");
    InstalleRepartitionSaisie();
  }
  void TearDown() override {
    CgInterrupteurs().GestionAna = false;
    JournalEntryTest::TearDown();
  }
  // A purchase of `montant` on 607000 in column 1, its grid keyed by `grille`, then the bank
  // in column 2 for the whole amount; the journal left.
  void Script(const std::string& montant, const std::function<void()>& grille) {
    Field("OD");
    scripted->Key(kEnter);  // column 1
    Field("607000");
    Field("15032024");
    Enters(2);
    Field("D");
    Field(montant);
    scripted->Key(kEnter);  // OK: the grid
    grille();
    scripted->Key(kEnter);  // column 2; date, label and piece carried
    Field("512000");
    Field("C");
    Field(montant);
    scripted->Key(kEnter);
    scripted->Key(kUp);
    scripted->Key(kUp);
  }
  // The movements of the journal as "account sense amount code-byte".
  std::vector<std::string> Posted() {
    std::vector<std::string> out;
    for (const std::string& m : Mouvements("OD")) {
      std::string compte = CgPlace::NCM.Of(m);
      compte.erase(compte.find_last_not_of(' ') + 1);
      out.push_back(compte + " " + CgPlace::SENSM.Of(m) + " " +
                    KyNbCh::ChaineNb(KyNbCh::CVD(CgPlace::MTM.Of(m)), 2) + " " +
                    (CgPlace::CAIM.Of(m) == "  "
                         ? std::string("-")
                         : std::to_string(static_cast<unsigned char>(m[CgPlace::CAIM.at() + 1]))));
    }
    return out;
  }
  void ExpectSoundLedger() {
    EXPECT_EQ(EcartsAuxMouvements(Data()), "");
    EXPECT_EQ(VerifieEcritures(Data(), false).fault, "");
    EXPECT_EQ(VerifieTotauxMensuels(Data()).fault, "");
  }
  // The monthly debit and credit of 607000 in March 2024 on one analytic code.
  std::pair<double, double> MoisAna(const std::string& interne) {
    std::int32_t e = 0;
    std::int16_t status = 0;
    KyBa().Lect(Data().NBa(CgIndex::Pcm), Fit("607000", 10) + "202403" + interne, e, status);
    if (status != 0) return {-1, -1};
    Data().Lire(CgFile::Pcm, e);
    return {KyNbCh::CVD(Data().buf.DEBITPCM), KyNbCh::CVD(Data().buf.CREDITPCM)};
  }
};

TEST_F(EntryDistributed, TheKeyIsAcceptedInTheGridAndPostedLineByLine) {
  Script("100", [&] {
    scripted->Key(kEnter);  // the last line's code and amount: accepted, the grid ends
    scripted->Key(kEnter);
  });
  watching->watch = "Répartition Analytique de 607000"_cp;
  RunEntry();
  EXPECT_FALSE(scripted->ran_out) << Screen();
  EXPECT_TRUE(watching->seen);
  EXPECT_EQ(Posted(), (std::vector<std::string>{"607000 D 60.00 1", "607000 D 40.00 2",
                                                "512000 C 100.00 -"}));
  EXPECT_DOUBLE_EQ(Solde("607000"), 100);
  EXPECT_EQ(MoisAna(CI(0, 1)), (std::pair<double, double>{60, 0}));
  EXPECT_EQ(MoisAna(CI(0, 2)), (std::pair<double, double>{40, 0}));
  ExpectSoundLedger();
  // The entry screen is back after the grid.
  EXPECT_EQ(RowOf("Répartition Analytique"_cp), -1) << Screen();
}

TEST_F(EntryDistributed, TheGridChangedByTheUserIsWhatIsPosted) {
  // A key of 2 x 30 %: 40.00 left after its last line, typed on a new line as 39.99 % (F2), one
  // cent from what is left, which it takes.
  SupCleAna(Data(), "607000");
  AnalyticFiles f(Data());
  f.LigneCle("607000", "001", CI(0, 1), "D", "30");
  f.LigneCle("607000", "002", CI(0, 2), "D", "30");
  Script("100", [&] {
    scripted->Key(kEnter);  // line 2 kept
    scripted->Key(kEnter);
    Field("CHANTIER");
    Field("39.99", kF2);
  });
  RunEntry();
  EXPECT_FALSE(scripted->ran_out) << Screen();
  EXPECT_EQ(Posted(), (std::vector<std::string>{"607000 D 30.00 1", "607000 D 30.00 2",
                                                "607000 D 40.00 3", "512000 C 100.00 -"}));
  ExpectSoundLedger();
}

TEST_F(EntryDistributed, LeftUpwardsTheGridPostsNothingAndTheAmountIsAskedAgain) {
  Field("OD");
  scripted->Key(kEnter);
  Field("607000");
  Field("15032024");
  Enters(2);
  Field("D");
  Field("100");
  scripted->Key(kEnter);  // OK: the grid on line 2
  scripted->Key(kUp);
  scripted->Key(kUp);  // up from line 1: back to the amount
  Field("50");
  scripted->Key(kEnter);  // OK: the grid again, built from the key anew
  scripted->Key(kF1);
  scripted->Key(kEnter);  // column 2
  Field("512000");
  Field("C");
  Field("50");
  scripted->Key(kEnter);
  scripted->Key(kUp);
  scripted->Key(kUp);
  RunEntry();
  EXPECT_FALSE(scripted->ran_out) << Screen();
  EXPECT_EQ(Posted(),
            (std::vector<std::string>{"607000 D 30.00 1", "607000 D 20.00 2", "512000 C 50.00 -"}));
  ExpectSoundLedger();
}

TEST_F(EntryDistributed, AKillAtAnyChangeOfTheDiskLeavesTheDistributedEntryWholeOrAbsent) {
  const std::string company = dir.string() + "/01", copie = dir.string() + "/template";
  const auto fresh = [&] {
    RecordFileService().FermeTout();
    ResetSystemFileState();
    kd.MarqueRecons().clear();
    std::filesystem::remove(dir / "01Recons.txt");
    if (std::filesystem::exists(copie)) {
      std::filesystem::remove_all(company);
      std::filesystem::copy(copie, company);
    } else {
      std::filesystem::copy(company, copie);
    }
    Data().DeclareFichiersCg();
    Etat() = EtatSaisie{};
    VarMvt() = VariablesMvt{};
  };
  const auto script = [&] { Script("100", [&] { scripted->Key(kF1); }); };
  fresh();
  // Syncs wait for no disk: a process killed leaves what it wrote in the system's cache, so the
  // runs see the same files, in less time.
  ScopedFiles parent;
  parent->SkipSyncs(true);
  int changes = 0;
  std::vector<int> points;
  {
    ScopedFiles files;
    files->SkipSyncs(true);
    files->CutAfter(1 << 30, FaultyFiles::Cut::Fail);  // counts, never cuts
    script();
    RunEntry();
    changes = static_cast<int>(files->seen().changed.size());
    // Every change of a short run; of a longer one, both sides of the journal's commit and a
    // fixed sample of the others.
    points = KillPoints(changes, 1, StepEnds(files->seen().changed, {"Maj.Jnl"}));
  }
  ASSERT_FALSE(scripted->ran_out) << Screen();
  const std::vector<std::string> reference = Posted();
  ASSERT_EQ(reference.size(), 3u);
  RecordFileService().FermeTout();

  int killed = 0, whole = 0;
  for (const int k : points) {
    SCOPED_TRACE("killed after " + std::to_string(k) + " of " + std::to_string(changes));
    fresh();
    RecordFileService().FermeTout();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Data().DeclareFichiersCg();
      ScopedFiles files;
      files->SkipSyncs(true);
      files->CutAfter(k, FaultyFiles::Cut::Kill);
      script();
      RunEntry();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (WIFEXITED(status)) continue;
    ASSERT_TRUE(WIFSIGNALED(status));
    ++killed;
    EXPECT_TRUE(std::filesystem::exists(dir / "01Recons.txt"));
    // Opened again: the three movements as a whole run posts them, or none; every kept total,
    // analytic ones included, made by the movements; every index a sound tree.
    Data().DeclareFichiersCg();
    const std::vector<std::string> posted = Posted();
    EXPECT_TRUE(posted.empty() || posted == reference) << posted.size() << " movements";
    whole += posted.empty() ? 0 : 1;
    ExpectSoundLedger();
    for (const CgFileDesc& f : CgFiles()) {
      for (CgIndex i : f.indexes) {
        EXPECT_EQ(treebase::VerifieArbre(Data().NBa(i)), "") << CgDesc(i).name;
      }
    }
  }
  EXPECT_GT(killed, static_cast<int>(points.size()) / 2);
  EXPECT_GT(whole, 0);
  EXPECT_LT(whole, killed);
}

}  // namespace
}  // namespace ky::testing
