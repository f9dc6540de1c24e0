// Journal entry killed in the middle of an entry: the company's rebuild mark is on the disk and
// every movement finished before the kill is there, byte for byte as a run left whole writes it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ledger/entry/journal/journal_fixture.h"

namespace ky::testing {
namespace {

class EntryKilled : public JournalEntryTest {
 protected:
  void Script() {
    Field("VT");
    scripted->Key(kEnter);
    Field("411000");
    Field("15032024");
    Enters(2);
    Field("F001");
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

TEST_F(EntryKilled, EveryMovementFinishedBeforeTheKillIsOnTheDiskWithTheMark) {
  // A whole run first: the records it writes, and the writes that put each on the disk.
  Fresh();
  std::vector<int> ecrit;  // the number of the write that put movement i on the disk
  int writes = 0;
  RecordFileService::SetWriteFault([&](const std::string& path, std::int64_t, std::size_t size) {
    if (size != 0) {
      ++writes;
      if (path.find("01Ecrit.Dat") != std::string::npos) ecrit.push_back(writes);
    }
    return false;
  });
  Script();
  RunEntry();
  RecordFileService::SetWriteFault({});
  ASSERT_FALSE(scripted->ran_out) << Screen();
  RecordFileService().FermeTout();
  const std::vector<std::string> reference = OnDisk();
  ASSERT_EQ(reference.size(), 3u);
  ASSERT_EQ(ecrit.size(), 3u) << "one write of each movement record";

  // Killed just after each record went out, in the middle of the indexes, and at the very end.
  std::vector<std::pair<int, std::size_t>> kills;  // write killed at, movements expected
  for (std::size_t i = 0; i < ecrit.size(); ++i) {
    kills.push_back({ecrit[i], i});          // the record not out yet
    kills.push_back({ecrit[i] + 1, i + 1});  // the record out, its keys not yet
  }
  kills.push_back({writes, 3});
  for (const auto& [kill_at, expected] : kills) {
    SCOPED_TRACE("killed at write " + std::to_string(kill_at));
    Fresh();
    RecordFileService().FermeTout();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int n = 0;
      Data().DeclareFichiersCg();
      RecordFileService::SetWriteFault([&](const std::string&, std::int64_t, std::size_t size) {
        if (size != 0 && ++n == kill_at) ::kill(::getpid(), SIGKILL);
        return false;
      });
      Script();
      RunEntry();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before write " << kill_at;
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_TRUE(std::filesystem::exists(dir / "01Recons.txt"));
    const std::vector<std::string> disque = OnDisk();
    EXPECT_EQ(disque.size(), expected);
    for (std::size_t i = 0; i < disque.size() && i < reference.size(); ++i) {
      EXPECT_EQ(disque[i], reference[i]) << "movement " << i + 1;
    }
  }
}

}  // namespace
}  // namespace ky::testing
