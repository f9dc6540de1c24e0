// An update of a data file and its index cut at every write and at random moments, with the
// writes held back during the update: either the update is whole and the mark is gone, or the
// mark stands, nothing the update did not touch has changed, and the index rebuilt from the
// data file holds every record.
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <random>

#include "platform/sysfile/SystemFileService.h"
#include "tree_fixture.h"

namespace ky::testing {
namespace {

constexpr int kLc = 150;  // long keys: order 6, so that sixty keys make three levels
constexpr int kRec = 40;
constexpr int kBefore = 40, kAfter = 64;
constexpr int kStopped = 20, kFinished = 21;

std::string Record(int i, bool deleted = false) {
  char b[64];
  std::snprintf(b, sizeof b, "%sK%05d LIBELLE %d", deleted ? "*SUP*" : "", i * 7 % 1000, i);
  std::string r = b;
  r.resize(kRec, ' ');
  return r;
}
bool DeletedBySecond(int i) { return i <= kBefore && i % 8 == 1; }

class CutUpdate : public TreeTest {
 protected:
  void SetUp() override {
    TreeTest::SetUp();
    kd_.DirFich() = dir_ + "/";
    kd_.Cp() = "01";
    ResetSystemFileState();
  }
  void TearDown() override {
    RecordFileService::SetWriteFault({});
    RecordFileService::SetWriteBackLimit(RecordFileService::kDefaultWriteBackLimit);
    LeaveWriteBack();
    ResetSystemFileState();
    fic_.FermeTout();
    opened_.clear();
    TreeTest::TearDown();
  }

  std::string DataPath() const { return dir_ + "/Mvt.Dat"; }
  std::string MarkPath() const { return dir_ + "/01Recons.txt"; }
  std::int16_t Data() {
    std::int16_t c = 0;
    fic_.Donnee(false, "Mvt", kRec, c, nullptr, {}, dir_ + "/");
    return c;
  }
  static std::string Key(const std::string& record) { return record.substr(0, 11); }

  // The first update: kBefore records and their keys.
  void First() {
    std::int16_t d = Data();
    std::int16_t nf = Create(kLc, "S", "mvt");
    UpdateNotices notices;
    for (int i = 1; i <= kBefore; ++i) {
      fic_.EcrireFichier(d, i, Record(i));
      ba_.InsS(nf, Key(Record(i)), i);
    }
  }
  // The second update, which `step` may cut after any of its operations.
  void Second(const std::function<void(int)>& step) {
    std::int16_t d = Data();
    std::int16_t nf = Open("mvt");
    UpdateNotices notices;
    int op = 0;
    for (int i = kBefore + 1; i <= kAfter; ++i) {
      fic_.EcrireFichier(d, i, Record(i));
      step(op++);
      ba_.InsS(nf, Key(Record(i)), i);
      step(op++);
    }
    for (int i = 1; i <= kBefore; ++i) {
      if (!DeletedBySecond(i)) continue;
      ba_.SupS(nf, Key(Record(i)), i);
      step(op++);
      fic_.EcrireFichier(d, i, Record(i, true));
      step(op++);
    }
  }

  std::map<std::string, std::string> Photo() {
    return {{"Mvt.Dat", ReadFile(DataPath())}, {"mvt.Dab", ReadFile(Path("mvt"))}};
  }
  void Put(const std::map<std::string, std::string>& p) {
    for (const auto& [name, bytes] : p) WriteFile(dir_ + "/" + name, bytes);
    std::filesystem::remove(MarkPath());
  }

  // Runs the second update in a child cut by `cut`; returns true when it finished.
  bool RunChild(std::size_t limit, const std::function<void()>& arm,
                const std::function<void(int)>& step, const std::string& what) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      RecordFileService::SetWriteBackLimit(limit);
      arm();
      try {
        Second(step);
      } catch (...) {
        ::_exit(30);
      }
      ::_exit(kFinished);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kFinished) return true;
    EXPECT_TRUE((WIFEXITED(status) && WEXITSTATUS(status) == kStopped) ||
                (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL))
        << what << " status " << status;
    return false;
  }

  // The files after a cut: whole, or the mark and every untouched record as it was.
  void Judge(bool finished, const std::map<std::string, std::string>& before,
             const std::map<std::string, std::string>& after, const std::string& what) {
    const auto cut = Photo();
    if (finished) {
      EXPECT_FALSE(std::filesystem::exists(MarkPath())) << what;
      EXPECT_TRUE(cut == after) << what;
      return;
    }
    ASSERT_TRUE(std::filesystem::exists(MarkPath())) << what;
    const std::string& data = cut.at("Mvt.Dat");
    const std::string& old = before.at("Mvt.Dat");
    ASSERT_GE(data.size(), old.size()) << what;
    for (int i = 1; i <= kAfter; ++i) {
      const std::size_t at = static_cast<std::size_t>(i - 1) * kRec;
      const std::string r = at < data.size() ? data.substr(at, kRec) : std::string();
      if (i <= kBefore && !DeletedBySecond(i)) {
        EXPECT_EQ(r, Record(i)) << what << " record " << i;
      } else if (i <= kBefore) {
        EXPECT_TRUE(r == Record(i) || r == Record(i, true)) << what << " record " << i;
      } else {
        EXPECT_TRUE(r.empty() || r == std::string(kRec, '\0') || r == Record(i))
            << what << " record " << i;
      }
    }
    // The rebuild: a new index from the data file holds every live record, in key order.
    std::filesystem::remove(Path("mvt"));
    fic_.FermeTout();
    opened_.clear();
    std::int16_t d = Data();
    std::int16_t nf = Create(kLc, "S", "mvt");
    std::map<std::string, std::int32_t> live;
    for (std::int32_t e = 1; e <= fic_.NbEnr(d); ++e) {
      std::string r;
      fic_.LireFichier(d, e, r);
      if (r[0] != 'K') continue;
      live[Key(r) + std::string(kLc - 11, ' ')] = e;
      ba_.InsS(nf, Key(r), e);
    }
    Check(nf);
    std::string k;
    std::int32_t e = 0;
    std::int16_t st = 0;
    auto want = live.begin();
    for (ba_.Prem(nf, k, e, st); st == 0; ba_.Suiv(nf, k, e, st), ++want) {
      ASSERT_NE(want, live.end()) << what;
      EXPECT_EQ(k, want->first) << what;
      EXPECT_EQ(e, want->second) << what;
    }
    EXPECT_EQ(want, live.end()) << what;
    fic_.FermeTout();
    opened_.clear();
  }

  void Prepare(std::map<std::string, std::string>& before,
               std::map<std::string, std::string>& after) {
    First();
    fic_.FermeTout();
    opened_.clear();
    before = Photo();
    ASSERT_FALSE(std::filesystem::exists(MarkPath()));
    Second([](int) {});
    fic_.FermeTout();
    opened_.clear();
    after = Photo();
    ASSERT_FALSE(std::filesystem::exists(MarkPath()));
  }
};

TEST_F(CutUpdate, StoppedAtEveryWrite) {
  std::map<std::string, std::string> before, after;
  Prepare(before, after);
  // Held back to the end (every write is one of the final flush), then flushed every few
  // writes during the update (every third write cut, to stay fast).
  struct Case {
    std::size_t limit;
    int stride;
  };
  for (const Case& c : {Case{2000, 1}, Case{6, 3}}) {
    const std::size_t limit = c.limit;
    bool finished = false;
    for (int k = 1; !finished && k < 2000; k += c.stride) {
      Put(before);
      const std::string what = "limit " + std::to_string(limit) + " write " + std::to_string(k);
      finished = RunChild(
          limit,
          [k] {
            auto writes = std::make_shared<int>(0);
            RecordFileService::SetWriteFault(
                [k, writes](const std::string&, std::int64_t, std::size_t size) {
                  if (size > 0 && ++*writes == k) ::_exit(kStopped);
                  return false;
                });
          },
          [](int) {}, what);
      Judge(finished, before, after, what);
      if (HasFatalFailure()) return;
    }
    EXPECT_TRUE(finished) << "limit " << limit;
  }
}

TEST_F(CutUpdate, KilledAtRandomMoments) {
  std::map<std::string, std::string> before, after;
  Prepare(before, after);
  std::mt19937 rng(2026);
  int ops = 2 * (kAfter - kBefore);
  for (int i = 1; i <= kBefore; ++i) ops += DeletedBySecond(i) ? 2 : 0;
  for (int run = 0; run < 24; ++run) {
    const int at = static_cast<int>(rng() % (ops + 1));  // ops: the kill comes at the end
    const std::size_t limit = std::vector<std::size_t>{1, 5, 40, 2000}[rng() % 4];
    Put(before);
    const std::string what = "limit " + std::to_string(limit) + " op " + std::to_string(at);
    const bool finished = RunChild(
        limit, [] {},
        [at](int op) {
          if (op == at) ::kill(::getpid(), SIGKILL);
        },
        what);
    Judge(finished, before, after, what);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace ky::testing
