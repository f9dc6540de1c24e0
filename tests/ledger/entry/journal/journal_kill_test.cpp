// Journal entry killed at the changes it makes to the disk (every one of a short run; of a longer
// one, both sides of its commit and a fixed sample of the others): the company's rebuild mark is on
// the disk, and the entry is there whole, byte for byte as a run never cut writes it, or not at
// all, every kept total made by the movements and every index a sound tree.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ledger/entry/journal/journal_fixture.h"
#include "support/cg_movement_totals.h"
#include "support/faulted_run.h"
#include "support/faulty_files.h"
#include "support/kill_points.h"
#include "treebase/btree_check.h"

namespace ky::testing {
namespace {

class EntryKilled : public JournalEntryTest {
 protected:
  void Script() {
    JusquAuMontant();
    Field("1196");
    scripted->Key(kEnter);
    scripted->Key(kEnter);
    Field("1000");
    scripted->Key(kEnter);
    scripted->Key(kEnter);
    scripted->Key(kEnter);
    scripted->Key(kEnter);
    scripted->Key(kUp);
    scripted->Key(kUp);
  }
  std::string Company() const { return dir.string() + "/01"; }
  std::string Template() const { return dir.string() + "/template"; }
  void Fresh() {
    RecordFileService().FermeTout();
    ResetSystemFileState();
    kd.MarqueRecons().clear();
    std::filesystem::remove(dir / "01Recons.txt");
    if (std::filesystem::exists(Template())) {
      std::filesystem::remove_all(Company());
      std::filesystem::copy(Template(), Company());
    } else {
      std::filesystem::copy(Company(), Template());
    }
    Data().DeclareFichiersCg();
    Etat() = EtatSaisie{};
    VarMvt() = VariablesMvt{};
  }
  // The movement records as they are on the disk, read without the record-file service.
  std::vector<std::string> OnDisk() {
    std::ifstream in(Company() + "/01Ecrit.Dat", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> r;
    for (std::size_t p = 0; p + 128 <= all.size(); p += 128) r.push_back(all.substr(p, 128));
    return r;
  }
};

TEST_F(EntryKilled, AKillAtAnyChangeOfTheDiskLeavesTheWholeEntryOrNothing) {
  // A whole run first: the records it writes, and the changes of the disk it makes.
  Fresh();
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
    Script();
    RunEntry();
    changes = static_cast<int>(files->seen().changed.size());
    // Every change of a short run; of a longer one, both sides of the journal's commit and a
    // fixed sample of the others.
    points = KillPoints(changes, 1, StepEnds(files->seen().changed, {"Maj.Jnl"}));
  }
  ASSERT_FALSE(scripted->ran_out) << Screen();
  RecordFileService().FermeTout();
  const std::vector<std::string> reference = OnDisk();
  ASSERT_EQ(reference.size(), 3u) << "one entry of three movements";

  int killed = 0, whole = 0;
  for (const int k : points) {
    SCOPED_TRACE("killed after " + std::to_string(k) + " of " + std::to_string(changes) +
                 " changes");
    Fresh();
    RecordFileService().FermeTout();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Data().DeclareFichiersCg();
      ScopedFiles files;
      files->SkipSyncs(true);
      files->CutAfter(k, FaultyFiles::Cut::Kill);
      Script();
      RunEntry();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (WIFEXITED(status)) continue;  // the run made a change or two fewer near its end
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    ++killed;
    EXPECT_TRUE(std::filesystem::exists(dir / "01Recons.txt"));
    // The next opening finishes the entry's commit or drops it: the three movements, byte for
    // byte as a whole run writes them, or none, and every kept total made by the movements.
    Data().DeclareFichiersCg();
    const std::vector<std::string> disque = OnDisk();
    EXPECT_TRUE(disque.empty() || disque == reference) << disque.size() << " movements";
    whole += disque.empty() ? 0 : 1;
    EXPECT_EQ(EcartsAuxMouvements(Data()), "");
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

// The same entry meeting a read or a write refused by the disk, or the disk gone, at many points
// of its run, then ending as the program does (the anomaly road, its notices left by the fault):
// what it held back since its last commit is dropped, never written, so that the next opening
// finds the whole entry or nothing, every kept total made by the movements and every index a
// sound tree.
TEST_F(EntryKilled, AFaultOfTheDiskAtManyPointsLeavesTheWholeEntryOrNothing) {
  Fresh();
  LecturesEtChangements whole;
  {
    ScopedFiles files;
    files->SkipSyncs(true);
    files->CutAfter(1 << 30, FaultyFiles::Cut::Fail);  // counts, never cuts
    Script();
    RunEntry();
    whole = {files->seen().reads, static_cast<int>(files->seen().changed.size())};
  }
  ASSERT_FALSE(scripted->ran_out) << Screen();
  RecordFileService().FermeTout();
  const std::vector<std::string> reference = OnDisk();
  ASSERT_EQ(reference.size(), 3u) << "one entry of three movements";
  for (const Faute f : {Faute::Lecture, Faute::Ecriture, Faute::Disque}) {
    const int count = f == Faute::Lecture ? whole.lectures : whole.changements;
    int faulted = 0;
    for (const int k : PointsFaute(count, 15)) {
      SCOPED_TRACE(std::string(NomFaute(f)) + " at " + std::to_string(k) + " of " +
                   std::to_string(count));
      Fresh();
      RecordFileService().FermeTout();
      AvecFaute(f, k, [&] {
        Data().DeclareFichiersCg();
        Script();
        RunEntry();
      });
      Data().DeclareFichiersCg();
      const std::vector<std::string> disque = OnDisk();
      EXPECT_TRUE(disque.empty() || disque == reference) << disque.size() << " movements";
      faulted += disque.empty() ? 1 : 0;
      EXPECT_EQ(EcartsAuxMouvements(Data()), "");
      for (const CgFileDesc& d : CgFiles()) {
        for (CgIndex i : d.indexes) {
          EXPECT_EQ(treebase::VerifieArbre(Data().NBa(i)), "") << CgDesc(i).name;
        }
      }
      if (HasFailure()) return;
    }
    EXPECT_GT(faulted, 0) << NomFaute(f);
  }
}

}  // namespace
}  // namespace ky::testing
