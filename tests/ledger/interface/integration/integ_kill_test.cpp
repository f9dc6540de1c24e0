// An integration killed during its posting pass: the rebuild mark stays on the disk, the buffer
// file is untouched, and the trace tells line by line what was posted; every line it names as
// posted is in the data file, and nothing after the line it names as started.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ledger/interface/integration/integ_fixture.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

class IntegKilled : public IntegTest {
 protected:
  // Movement records of the data file as they are on disk (first byte "O", journal VT), read
  // without the record-file service: the indexes may need their rebuild.
  int OnDisk() {
    std::ifstream in(dir_ + "/01/01Ecrit.Dat", std::ios::binary);
    std::string r(128, '\0');
    int n = 0;
    while (in.read(r.data(), 128)) {
      if (r[0] == 'O' && r.compare(2, 6, "VT    ") == 0) ++n;
    }
    return n;
  }
};

TEST_F(IntegKilled, KilledDuringThePostingPass) {
  // Ten entries of two movements, the first of each with a further label line; a new account.
  std::vector<std::string> lines;
  for (int i = 0; i < 10; ++i) {
    L a, b;
    a.account = i == 3 ? "41100077" : "41100001";
    a.name = "Nouveau";
    a.amount = std::to_string(10 + i) + ".00";
    b.account = "512";
    b.sense = "C";
    b.amount = a.amount;
    lines.push_back(Movement(a));
    lines.push_back(Continuation("suite " + std::to_string(i)));
    lines.push_back(Movement(b));
  }
  lines.push_back(EndLine());
  const std::string path = Buffer(lines);
  const std::string before = ReadAll(path);
  rf_.FermeTout();
  const std::string company = dir_ + "/01", copy = dir_ + "/template";
  fs::copy(company, copy, fs::copy_options::recursive);

  bool completed = false;
  int killed = 0;
  for (int kill_at : {1, 5, 20, 60, 120, 200, 100000}) {
    SCOPED_TRACE("killed at write " + std::to_string(kill_at));
    fs::remove_all(company);
    fs::copy(copy, company, fs::copy_options::recursive);
    fs::remove(dir_ + "/01Recons.txt");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int writes = 0;
      D().DeclareFichiersCg();
      RecordFileService::SetWriteFault([&](const std::string& p, std::int64_t, std::size_t size) {
        // Writes of the ledger's files only (the trace is a plain text file).
        if (size != 0 && p.find("IntegCKy") == std::string::npos && ++writes == kill_at) {
          ::kill(::getpid(), SIGKILL);
        }
        return false;
      });
      {
        UpdateNotices notices;
        IntegSuivi none;
        IntegreTamp(D(), path, {}, none);
      }
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (WIFEXITED(status)) {  // the run ended before that write
      EXPECT_EQ(WEXITSTATUS(status), 0);
      completed = true;
      EXPECT_FALSE(fs::exists(path));
      EXPECT_FALSE(fs::exists(dir_ + "/01Recons.txt"));
      EXPECT_FALSE(LitTraceInteg().interrompue);
      EXPECT_EQ(OnDisk(), 20);
      Buffer(lines);
      continue;
    }
    ASSERT_TRUE(WIFSIGNALED(status));
    ++killed;
    EXPECT_TRUE(fs::exists(dir_ + "/01Recons.txt"));
    EXPECT_EQ(ReadAll(path), before);
    const IntegInterrompue i = LitTraceInteg();
    EXPECT_TRUE(i.interrompue);
    EXPECT_EQ(i.tamp, path);
    EXPECT_EQ(i.lignes, 30);
    EXPECT_EQ(i.empreinte, EmpreinteTamp(path));
    // Movement lines named as posted are on disk; at most the lines started besides.
    int posted = 0, started = 0;
    for (std::int32_t n : i.integrees) posted += (n % 3 != 2) ? 1 : 0;
    for (std::int32_t n : i.enCours) started += (n % 3 != 2) ? 1 : 0;
    EXPECT_GE(OnDisk(), posted);
    EXPECT_LE(OnDisk(), posted + started);
    EXPECT_LE(started, 1);
    // Lines posted come first, in order.
    for (std::size_t k = 0; k < i.integrees.size(); ++k) {
      EXPECT_EQ(i.integrees[k], static_cast<std::int32_t>(k + 1));
    }
    const std::string m = i.Message();
    EXPECT_NE(m.find("a \xE9t\xE9 interrompue"), std::string::npos) << m;
    if (i.integrees.size() < 30) {
      EXPECT_NE(m.find("Lignes non int\xE9gr\xE9"
                       "es : "),
                std::string::npos)
          << m;
    }
    if (!i.integrees.empty()) {
      EXPECT_NE(m.find("Lignes int\xE9gr\xE9"
                       "es : 1"),
                std::string::npos)
          << m;
    }
  }
  EXPECT_TRUE(completed);
  EXPECT_EQ(killed, 6);
}

}  // namespace
}  // namespace ky::testing
