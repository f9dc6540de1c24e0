// A posting cut off at any of its writes, by a disk error or by the process being killed: the
// company's rebuild mark stands, and the movements posted before are untouched on disk.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ledger/posting/engine/posting_fixture.h"

namespace ky {
namespace {

using testing::Fit;
using testing::RoadEnded;

class PostingInterrupted : public testing::PostingTest {
 protected:
  // Writes held back during an update go out as soon as two are held, so that the posting is
  // cut between each of its writes and not only when the update ends.
  void SetUp() override {
    testing::PostingTest::SetUp();
    RecordFileService::SetWriteBackLimit(1);
  }
  void TearDown() override {
    RecordFileService::SetWriteBackLimit(RecordFileService::kDefaultWriteBackLimit);
    testing::PostingTest::TearDown();
  }

  // A fresh company with a few movements posted and their update notices ended: made once,
  // then copied back before each run.
  void Fresh() {
    ResetSystemFileState();
    KyDec().MarqueRecons().clear();
    std::filesystem::remove(MarkFile());
    const std::string company = dir_ + "/01", copy = dir_ + "/template";
    if (std::filesystem::exists(copy)) {
      rf_.FermeTout();
      std::filesystem::remove_all(company);
      std::filesystem::copy(copy, company);
      D().DeclareFichiersCg();
      return;
    }
    Chart();
    {
      UpdateNotices notices;
      Use("VT", " 1");
      Mvt a{"41100001", "05/03/2024", "D", 10};
      a.labels = "[avant]";
      a.let = "06/03/2024";
      before_.push_back(Post(a));
      Use("VT", " 2");
      before_.push_back(Post({"41100001", "07/03/2024", "D", 20, "1"}));
    }
    ASSERT_FALSE(std::filesystem::exists(MarkFile()));
    for (std::int32_t e : before_) saved_.push_back(Stored(CgFile::Ecrit, e));
    labels_ = Stored(CgFile::Libecr, 1);
    rf_.FermeTout();
    std::filesystem::copy(company, copy);
    D().DeclareFichiersCg();
  }
  // Record e of a data file as it is on disk, read without the record-file service: after a cut
  // the indexes may need their rebuild before the company can be opened again.
  std::string OnDisk(const std::string& file, std::int32_t e, std::size_t length) {
    std::ifstream in(dir_ + "/01/01" + file + ".Dat", std::ios::binary);
    in.seekg(static_cast<std::streamoff>((e - 1) * static_cast<std::int64_t>(length)));
    std::string r(length, '\0');
    in.read(r.data(), static_cast<std::streamsize>(length));
    return r;
  }
  std::string MarkFile() const { return dir_ + "/01Recons.txt"; }
  // The movement cut off: lettered on the same day as the first (so it walks the account) and
  // centralised with the second when `centralised`.
  void PostTheNext(bool centralised) {
    Use("VT", centralised ? " 2" : " 1");
    Mvt m{"41100001", "06/03/2024", "C", 30, "1"};
    m.labels = "[coupé,deux]"_cp;
    m.piece1 = "X1";
    Post(m);
  }
  // The earlier movements and their label line as they were on disk.
  void CheckEarlierMovementsUntouched() {
    rf_.FermeTout();
    for (std::size_t i = 0; i < before_.size(); ++i) {
      EXPECT_EQ(OnDisk("Ecrit", before_[i], 128), saved_[i]) << "movement " << before_[i];
    }
    EXPECT_EQ(OnDisk("Libecr", 1, 46), labels_);
  }

  std::vector<std::int32_t> before_;
  std::vector<std::string> saved_;
  std::string labels_;
};

TEST_F(PostingInterrupted, AWriteFailingAtAnyPointLeavesTheMarkAndEarlierMovements) {
  for (bool centralised : {false, true}) {
    bool completed = false;
    int stop_at = 1;
    for (; !completed && stop_at < 200; ++stop_at) {
      SCOPED_TRACE((centralised ? "centralised, write " : "plain, write ") +
                   std::to_string(stop_at));
      Fresh();
      if (HasFatalFailure()) return;
      int writes = 0;
      try {
        UpdateNotices notices;
        RecordFileService::SetWriteFault([&](const std::string&, std::int64_t, std::size_t size) {
          return size != 0 && ++writes == stop_at;
        });
        PostTheNext(centralised);
        RecordFileService::SetWriteFault({});
        completed = true;
      } catch (const KyError&) {
      } catch (const RoadEnded&) {
      }
      RecordFileService::SetWriteFault({});
      EXPECT_EQ(std::filesystem::exists(MarkFile()), !completed);
      if (!completed) {
        EXPECT_EQ(KyDec().MarqueRecons(), "O");
      }
      if (centralised || completed) {
        CheckEarlierMovementsUntouched();
      } else {
        // A plain movement lettered on the 6th breaks the group of the first one: only its
        // lettering date may have gone.
        rf_.FermeTout();
        const std::string first = OnDisk("Ecrit", before_[0], 128);
        std::string expected = saved_[0];
        if (first.compare(CgPlace::DATLETM.at(), CgPlace::DATLETM.size(), "   ") == 0)
          expected.replace(CgPlace::DATLETM.at(), CgPlace::DATLETM.size(), "   ");
        EXPECT_EQ(first, expected);
        EXPECT_EQ(OnDisk("Ecrit", before_[1], 128), saved_[1]);
      }
      if (HasFailure()) return;
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(stop_at, 10);  // the posting was cut at every one of its many writes
  }
}

TEST_F(PostingInterrupted, AProcessKilledDuringAPostingLeavesTheMarkOnDisk) {
  for (int kill_at : {1, 6, 13, 22}) {
    SCOPED_TRACE("killed at write " + std::to_string(kill_at));
    Fresh();
    if (HasFatalFailure()) return;
    rf_.FermeTout();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int writes = 0;
      D().DeclareFichiersCg();
      RecordFileService::SetWriteFault([&](const std::string&, std::int64_t, std::size_t size) {
        if (size != 0 && ++writes == kill_at) ::kill(::getpid(), SIGKILL);
        return false;
      });
      UpdateNotices notices;
      PostTheNext(true);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the posting ended before write " << kill_at;
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_TRUE(std::filesystem::exists(MarkFile()));
    CheckEarlierMovementsUntouched();
  }
}

}  // namespace
}  // namespace ky
