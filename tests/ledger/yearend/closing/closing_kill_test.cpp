// A closing killed at every step, each write and each change of a file counted: what the next
// start finds is either the old exercise, whole, or the new one with its buffer and the old files
// in the dated folder; the integration of that buffer then gives every account its balance and
// every kept total agrees with the movements.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "ledger/yearend/closing/closing_fixture.h"
#include "support/faulted_run.h"

namespace ky::testing {
namespace {

class ClosingKilled : public ClosingTest {
 protected:
  void SetUp() override {
    ClosingTest::SetUp();
    Chart();
    Month();
    balances_ = Balances();
    rf_.FermeTout();
    // Each run syncs its files to the disk many times: the runs go on a memory file system
    // when there is one (a killed process loses no more there than on a disk).
    if (fs::is_directory("/dev/shm")) {
      std::string shm = "/dev/shm/ky_closing_XXXXXX";
      if (::mkdtemp(shm.data()) != nullptr) {
        fs::copy(dir_, shm, fs::copy_options::recursive);
        fs::remove_all(dir_);
        dir_ = shm;
        KyDec kd;
        kd.DirFich() = dir_ + "/";
        kd.DirFichSyst() = dir_ + "/Syst/";
        kd.DirEnt() = dir_ + "/01/";
      }
    }
    old_ = Snap(Company());
    register_ = ReadAll(Register());
    fs::copy(Company(), dir_ + "/template", fs::copy_options::recursive);
  }
  std::string Register() const { return dir_ + "/KYEnt.dat"; }

  // The company as before the closing, and nothing of an earlier run around it.
  void Restore() {
    fs::remove_all(Company());
    fs::copy(dir_ + "/template", Company(), fs::copy_options::recursive);
    std::ofstream(Register(), std::ios::binary | std::ios::trunc) << register_;
    for (std::string f = Folder(); !f.empty(); f = Folder()) fs::remove_all(f);
    fs::remove(dir_ + "/01Recons.txt");
    ResetSystemFileState();
    ASSERT_TRUE(SystemFileService().ExisteEnt("01"));
  }

  // The closing in a child killed at its k-th step; true when it was killed (false: it ended
  // by itself before that step).
  bool KilledAt(int k) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      int steps = 0;
      auto step = [&] {
        if (++steps == k) ::kill(::getpid(), SIGKILL);
      };
      D().DeclareFichiersCg();
      RecordFileService::SetWriteFault([&](const std::string&, std::int64_t offset, std::size_t n) {
        if (n != 0 || offset == -3) step();
        return false;
      });
      SetEtapeClot([&](std::string_view, const std::string&) { step(); });
      ClotSuivi none;
      const ClotPreparation r = ClotureAnnuelle(D(), {"31/12/2024", "OD"}, none);
      ::_exit(r.etat == ClotPreparation::Prete ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      return false;
    }
    EXPECT_TRUE(WIFSIGNALED(status));
    return true;
  }

  // The old exercise, untouched.
  void OldExercise() {
    EXPECT_EQ(Snap(Company()), old_);
    EXPECT_EQ(ReadAll(Register()), register_);
    EXPECT_EQ(Folder(), "");
  }
  // The new exercise: the old files aside, the accounts reset, the exercise handed over; once
  // its buffer is integrated, each account has its balance and the ledger agrees. The
  // integration runs once for each distinct state of the files the stops leave.
  void NewExercise() {
    const Snapshot kept = Snap(Folder());
    for (const auto& [name, bytes] : old_) {
      if (name.rfind("01Ecr", 0) == 0 || name.rfind("01Pc", 0) == 0 ||
          name.rfind("01Libecr", 0) == 0) {
        if (name.rfind("01Pch", 0) == 0) continue;
        ASSERT_EQ(kept.count(name), 1u) << name;
        EXPECT_EQ(kept.at(name), bytes) << name;
      }
    }
    ASSERT_TRUE(SystemFileService().ExisteEnt("01"));
    EXPECT_EQ(KyDec().DateFinExer(), "31/12/2025");
    std::string state = ReadAll(Register());
    for (const Snapshot& s : {Snap(Company()), kept}) {
      for (const auto& [name, bytes] : s) state += name + '\0' + bytes + '\0';
    }
    D().DeclareFichiersCg();
    for (const auto& [account, cents] : balances_) EXPECT_EQ(Pc(account).balance, 0) << account;
    if (!integrated_.insert(state).second) return;
    const IntegResultat i = Integrate();
    ASSERT_EQ(i.etat, IntegResultat::Integre) << i.message;
    EXPECT_EQ(Balances(), balances_);
    LedgerAgrees();
    EXPECT_EQ(RepriseClotAn(D()).etat, ClotReprise::Terminee);
    rf_.FermeTout();
  }

  std::set<std::string> integrated_;
  std::map<std::string, std::int64_t> balances_;
  Snapshot old_;
  std::string register_;
};

TEST_F(ClosingKilled, EveryStepLeavesTheOldExerciseOrTheNewOne) {
  std::map<ClotReprise::Etat, int> seen;
  int k = 1;
  for (;; ++k) try {
      SCOPED_TRACE("killed at step " + std::to_string(k));
      Restore();
      const bool killed = KilledAt(k);
      ResetSystemFileState();
      ClotReprise r;
      try {
        r = RepriseClotAn(D());
      } catch (const RoadEnded&) {
        FAIL() << "anomaly: " << presenter_->message;
      }
      rf_.FermeTout();
      if (!killed) {
        EXPECT_EQ(r.etat, ClotReprise::Attente);
        NewExercise();
        break;
      }
      ++seen[r.etat];
      switch (r.etat) {
        case ClotReprise::Aucune:
        case ClotReprise::Annulee:
          OldExercise();
          break;
        case ClotReprise::Achevee:
        case ClotReprise::Attente:
          EXPECT_NE(r.Message().find(r.dossier), std::string::npos);
          NewExercise();
          break;
        case ClotReprise::Terminee:
          ADD_FAILURE() << "integrated without an integration";
          break;
      }
      if (::testing::Test::HasFatalFailure()) break;
    } catch (const RoadEnded&) {
      FAIL() << k << " anomaly: " << presenter_->message;
    }
  // Cut before the journal, during the preparation, and during the switch.
  EXPECT_GT(seen[ClotReprise::Aucune], 0);
  EXPECT_GT(seen[ClotReprise::Annulee], 10);
  EXPECT_GT(seen[ClotReprise::Achevee], 10);
  EXPECT_GT(k, 40);
}

// The integration of the new exercise's buffer killed at points of its run, then the whole data
// folder moved to another place: there the closing still waits for its integration, the trace
// resumes it at the first line not posted, every account gets its balance once, and the closing
// then ends.
TEST_F(ClosingKilled, ItsIntegrationKilledThenTheDataFolderMovedResumesInItsNewPlace) {
  const auto pointTo = [&](const std::string& data) {
    KyDec kd;
    kd.DirFich() = data + "/";
    kd.DirFichSyst() = data + "/Syst/";
    kd.DirEnt() = data + "/01/";
  };
  // The closing run whole, its buffer waiting.
  const auto closed = [&] {
    Restore();
    EXPECT_FALSE(KilledAt(1 << 30));
    ResetSystemFileState();
    EXPECT_EQ(RepriseClotAn(D()).etat, ClotReprise::Attente);
    // The closing ran in another process: this one takes the company's new exercise, as the
    // next program does, so that the integration's dates fall inside it.
    ASSERT_TRUE(SystemFileService().ExisteEnt("01"));
    ASSERT_EQ(KyDec().DateFinExer(), "31/12/2025");
    rf_.FermeTout();
  };
  closed();
  int writes = 0;
  D().DeclareFichiersCg();
  RecordFileService::SetWriteFault([&](const std::string&, std::int64_t offset, std::size_t n) {
    if (n != 0 || offset == -3) ++writes;
    return false;
  });
  ASSERT_EQ(Integrate().etat, IntegResultat::Integre);
  RecordFileService::SetWriteFault({});
  rf_.FermeTout();
  ASSERT_GT(writes, 12);
  const std::string elsewhere = dir_ + "-ailleurs";
  int resumed = 0;
  for (int part = 1; part < 8; ++part) {
    const int k = writes * part / 8;
    SCOPED_TRACE("killed at write " + std::to_string(k) + " of " + std::to_string(writes));
    closed();
    const pid_t pid = ::fork();
    if (pid == 0) {
      int n = 0;
      D().DeclareFichiersCg();
      RecordFileService::SetWriteFault([&](const std::string&, std::int64_t offset, std::size_t s) {
        if ((s != 0 || offset == -3) && ++n == k) ::kill(::getpid(), SIGKILL);
        return false;
      });
      Integrate();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (!WIFSIGNALED(status)) continue;
    rf_.FermeTout();
    fs::remove_all(elsewhere);
    fs::rename(dir_, elsewhere);
    pointTo(elsewhere);
    ResetSystemFileState();
    D().DeclareFichiersCg();
    const IntegInterrompue i = LitTraceInteg();
    const std::string buffer = elsewhere + "/01/01TampCG.Dat";
    if (i.interrompue && fs::exists(buffer)) {
      EXPECT_EQ(RepriseClotAn(D()).etat, ClotReprise::Attente);
      EXPECT_EQ(i.refus, "");
      EXPECT_GT(i.reprise, 0) << i.Message();
      IntegParams p;
      p.reprise = i.reprise;
      resumed += i.reprise > 1 ? 1 : 0;
      IntegSuivi none;
      UpdateNotices notices;
      const IntegResultat r = IntegreTamp(D(), buffer, p, none);
      EXPECT_EQ(r.etat, IntegResultat::Integre) << r.message << " " << r.detail;
    }
    EXPECT_EQ(Balances(), balances_);
    LedgerAgrees();
    EXPECT_EQ(RepriseClotAn(D()).etat, ClotReprise::Terminee);
    rf_.FermeTout();
    fs::rename(elsewhere, dir_);
    pointTo(dir_);
    ResetSystemFileState();
  }
  EXPECT_GT(resumed, 0) << "no kill left lines to resume";
}

// The closing meeting a read or a write refused by the disk, or the disk gone, at many points of
// its run, then ending as the program does (its notices left by the fault, or the anomaly road):
// what it held back since its last commit is dropped, never written, so that the next start finds
// the old exercise whole, or the new one with its buffer and the old files aside, whose
// integration gives every account its balance.
TEST_F(ClosingKilled, AFaultOfTheDiskAtManyPointsLeavesTheOldExerciseOrTheNewOne) {
  const auto closing = [&] {
    D().DeclareFichiersCg();
    ClotSuivi none;
    ClotureAnnuelle(D(), {"31/12/2024", "OD"}, none);
  };
  Restore();
  LecturesEtChangements whole;
  {
    ScopedFiles files;
    files->SkipSyncs(true);
    files->CutAfter(1 << 30, FaultyFiles::Cut::Fail);  // counts, never cuts
    closing();
    whole = {files->seen().reads, static_cast<int>(files->seen().changed.size())};
  }
  for (const Faute f : {Faute::Lecture, Faute::Ecriture, Faute::Disque}) {
    const int count = f == Faute::Lecture ? whole.lectures : whole.changements;
    std::map<ClotReprise::Etat, int> seen;
    for (const int k : PointsFaute(count, 25)) {
      SCOPED_TRACE(std::string(NomFaute(f)) + " at " + std::to_string(k) + " of " +
                   std::to_string(count));
      Restore();
      rf_.FermeTout();
      AvecFaute(f, k, closing);
      ResetSystemFileState();
      ClotReprise r;
      try {
        r = RepriseClotAn(D());
      } catch (const RoadEnded&) {
        FAIL() << "anomaly: " << presenter_->message;
      }
      rf_.FermeTout();
      ++seen[r.etat];
      switch (r.etat) {
        case ClotReprise::Aucune:
        case ClotReprise::Annulee:
          OldExercise();
          break;
        case ClotReprise::Achevee:
        case ClotReprise::Attente:
          NewExercise();
          break;
        case ClotReprise::Terminee:
          ADD_FAILURE() << "integrated without an integration";
          break;
      }
      if (HasFailure()) return;
    }
    EXPECT_GT(seen[ClotReprise::Attente] + seen[ClotReprise::Achevee], 0) << NomFaute(f);
  }
}

}  // namespace
}  // namespace ky::testing
