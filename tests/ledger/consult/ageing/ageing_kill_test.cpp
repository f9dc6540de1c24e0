// The change of a due date killed at each of its writes: the movement record is either as it
// was or wholly rewritten, nothing else of the company changes, the rebuild mark is on the disk,
// and the ledger checks, which add every kept total up again from the movements, agree.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "ledger/consult/ageing/ageing_fixture.h"
#include "ledger/consult/checks/checks.h"

namespace ky::testing {
namespace {

class DueDateKilled : public AgeingTest {
 protected:
  std::string Company() const { return (dir / "01").string(); }
  std::string Template() const { return (dir / "template").string(); }
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> r;
    for (const auto& e : fs::directory_iterator(Company())) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      r[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return r;
  }
  // The company as the template holds it, its files declared again.
  void Fresh() {
    RecordFileService().FermeTout();
    ResetSystemFileState();
    kd.MarqueRecons().clear();
    fs::remove(dir / "01Recons.txt");
    fs::remove_all(Company());
    fs::copy(Template(), Company());
    Data().DeclareFichiersCg();
  }
  void Script() {
    Field("VT");
    Field("1");
    Field("1");
    Field("20032024");
    Field("");
  }
  void Run() {
    Start();
    ModEV(Data());
  }
};

TEST_F(DueDateKilled, TheMovementIsOldOrNewAndEveryTotalStillAgrees) {
  Account("411A", true);
  Account("706", false);
  Post({"411A", "VT", "01/03/2024", "10/03/2024", "D", 120});
  Post({"706", "VT", "01/03/2024", "10/03/2024", "C", 120, "FAC", "", "", "", "  ", true});
  RecordFileService().FermeTout();
  fs::copy(Company(), Template());
  const std::map<std::string, std::string> old = Files();

  // A whole run: its writes, and the files it leaves.
  Fresh();
  int writes = 0;
  RecordFileService::SetWriteFault([&](const std::string&, std::int64_t, std::size_t size) {
    if (size != 0) ++writes;
    return false;
  });
  Script();
  Run();
  RecordFileService::SetWriteFault({});
  RecordFileService().FermeTout();
  const std::map<std::string, std::string> changed = Files();
  ASSERT_GE(writes, 1);
  ASSERT_NE(changed.at("01Ecrit.Dat"), old.at("01Ecrit.Dat"));

  for (int kill_at = 1; kill_at <= writes; ++kill_at) {
    SCOPED_TRACE("killed at write " + std::to_string(kill_at));
    Fresh();
    RecordFileService().FermeTout();
    Script();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int n = 0;
      Data().DeclareFichiersCg();
      RecordFileService::SetWriteFault([&](const std::string&, std::int64_t, std::size_t size) {
        if (size != 0 && ++n == kill_at) ::kill(::getpid(), SIGKILL);
        return false;
      });
      Run();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before the write";
    EXPECT_TRUE(fs::exists(dir / "01Recons.txt")) << "the mark of the update is on the disk";
    const std::map<std::string, std::string> disk = Files();
    for (const auto& [name, bytes] : disk) {
      if (name == "01Ecrit.Dat") {
        EXPECT_TRUE(bytes == old.at(name) || bytes == changed.at(name)) << "half a movement";
      } else {
        EXPECT_EQ(bytes, old.at(name)) << name;
      }
    }
    ResetSystemFileState();
    Data().DeclareFichiersCg();
    EXPECT_EQ(VerifieEcritures(Data(), true).fault, "");
    EXPECT_EQ(VerifieTotauxMensuels(Data()).fault, "");
  }
}

}  // namespace
}  // namespace ky::testing
