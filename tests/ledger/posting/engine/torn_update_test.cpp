// A long update of postings (many units held back, spilled on the way, files of several
// megabytes, a commit every few dozen entries) killed at many points of its flushes: after each
// kill and the next declaration of the files, every kept total equals what the movements on the
// disk say (recomputed here from the movement records), every entry balances, every index is a
// sound tree holding every movement, and the ledger checks agree.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "ledger/consult/checks/checks.h"
#include "ledger/posting/engine/posting_fixture.h"
#include "support/faulty_files.h"
#include "support/kill_points.h"
#include "treebase/btree_check.h"

namespace ky {
namespace {

using testing::FaultyFiles;
using testing::Fit;
using testing::ScopedFiles;

std::int64_t Cents(double v) { return std::llround(v * 100); }

class TornUpdate : public testing::PostingTest {
 protected:
  const std::vector<std::string> accounts_ = {"41100001", "41100002", "41200001",
                                              "60100000", "70600000", "512"};
  const std::vector<std::string> titles_ = {"4", "41", "411", "412", "6", "7"};
  static constexpr int kEntriesPerCommit = 40;

  void SetUp() override {
    PostingTest::SetUp();
    for (const std::string& t : titles_) Account(t, true);
    for (const std::string& a : accounts_) Account(a, false);
    for (const char* j : {"VT", "AC"}) {
      Journal(j);
      Column(j, " 1", false);
    }
  }

  // Entries of two or three movements over six months; each balances.
  void PostEntries(std::mt19937& gen, int entries) {
    auto pick = [&](std::size_t n) {
      return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(gen));
    };
    for (int i = 0; i < entries; ++i) {
      Use(pick(2) ? "VT" : "AC", " 1");
      const std::string day = std::to_string(10 + pick(18));
      const std::string date = day + "/0" + std::to_string(1 + pick(6)) + "/2024";
      const std::int64_t a = 1 + static_cast<std::int64_t>(pick(500000));
      const std::int64_t b =
          pick(2) ? static_cast<std::int64_t>(pick(static_cast<std::size_t>(a))) : 0;
      Mvt first{accounts_[pick(3)], date, "D", static_cast<double>(a) / 100};
      first.labels = "[entrée " + std::to_string(i) + "]";
      first.piece1 = "F" + std::to_string(pick(1000));
      std::string ord, mvt;
      DecodeOrdMvt(CgPlace::ORDM.Of(Stored(CgFile::Ecrit, Post(first))), "", ord, mvt);
      Post({accounts_[3 + pick(3)], date, "C", static_cast<double>(a - b) / 100, ord});
      if (b != 0) Post({accounts_[3 + pick(3)], date, "C", static_cast<double>(b) / 100, ord});
    }
  }

  // The update the child runs: entries committed kEntriesPerCommit at a time, as the programs
  // that post do at their entries' ends.
  void LongUpdate() {
    std::mt19937 gen(63);
    UpdateNotices notices;
    for (int round = 0; round < 3; ++round) {
      PostEntries(gen, kEntriesPerCommit);
      RecordFileService::FlushWriteBack();
    }
  }

  // Every kept total against the movements of the file, every entry balanced, every index
  // sound and holding every movement. Returns the number of entries.
  std::size_t CheckAgainstTheMovements() {
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> account, monthly;
    std::map<std::string, std::int64_t> entries;  // journal + order: debit - credit
    const std::int16_t nf = D().NF(CgFile::Ecrit);
    for (std::int32_t e = 1; e <= rf_.NbEnr(nf); ++e) {
      const std::string r = Stored(CgFile::Ecrit, e);
      if (r[CgPlace::JALM.at()] != 'O') continue;
      // Its primary key leads to it: an index that lost a movement is a torn update too.
      EXPECT_EQ(Find(CgIndex::Ecrit, CgData::Keys(CgIndex::Ecrit, r)[0]), e) << "movement " << e;
      const std::string acc = CgPlace::NCM.Of(r);
      const std::int64_t c = Cents(KyNbCh::CVD(CgPlace::MTM.Of(r)));
      const bool debit = r[CgPlace::SENSM.at()] == 'D';
      entries[CgPlace::CODJAM.Of(r) + CgPlace::ORDM.Of(r)] += debit ? c : -c;
      std::string text;
      std::int32_t day = 0;
      DateService().DateStockNo(CgPlace::DATM.Of(r), text, day);
      const std::string yyyymm = text.substr(6, 4) + text.substr(3, 2);
      std::vector<std::string> owners{acc};
      for (const std::string& t : titles_) {
        if (acc.compare(0, t.size(), t) == 0) owners.push_back(Fit(t, 10));
      }
      for (const std::string& o : owners) {
        (debit ? account[o].first : account[o].second) += c;
        auto& m = monthly[o + CgPlace::CAIM.Of(r) + yyyymm];
        (debit ? m.first : m.second) += c;
      }
    }
    for (const auto& [entry, balance] : entries) {
      EXPECT_EQ(balance, 0) << "entry " << entry.substr(0, 6) << " unbalanced";
    }
    for (const std::vector<std::string>* list : {&accounts_, &titles_}) {
      for (const std::string& a : *list) {
        const Totals t = Pc(a);
        const auto& [debit, credit] = account[Fit(a, 10)];
        EXPECT_EQ(Cents(t.debit), debit) << a;
        EXPECT_EQ(Cents(t.credit), credit) << a;
        EXPECT_EQ(Cents(t.balance), debit - credit) << a;
      }
    }
    std::size_t months = 0;
    for (std::int32_t e = 1; e <= rf_.NbEnr(D().NF(CgFile::Pcm)); ++e) {
      const std::string r = Stored(CgFile::Pcm, e);
      if (EstSupprime(r)) continue;
      const std::string key = CgPlace::NCPCM.Of(r) + CgPlace::CAIPCM.Of(r) +
                              layout::Through(CgPlace::ANNEEPCM, CgPlace::MOISPCM).Of(r);
      const auto& [debit, credit] = monthly[key];
      EXPECT_EQ(Cents(KyNbCh::CVD(CgPlace::DEBITPCM.Of(r))), debit) << key;
      EXPECT_EQ(Cents(KyNbCh::CVD(CgPlace::CREDITPCM.Of(r))), credit) << key;
      if (debit != 0 || credit != 0) ++months;
    }
    EXPECT_EQ(months, monthly.size()) << "a month of movements without its total";
    for (const CgFileDesc& f : CgFiles()) {
      for (CgIndex i : f.indexes) {
        EXPECT_EQ(treebase::VerifieArbre(D().NBa(i)), "") << CgDesc(i).name;
      }
    }
    const CgCheckResult vc = VerifieEcritures(D(), false);
    EXPECT_EQ(vc.fault, "") << vc.detail;
    EXPECT_EQ(VerifieTotauxMensuels(D()).fault, "");
    return entries.size();
  }

  // Every data and index file of the company, by name: its bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> all;
    for (const auto& f : std::filesystem::directory_iterator(dir_ + "/01")) {
      const std::string ext = f.path().extension().string();
      if (ext != ".Dat" && ext != ".Dab") continue;
      std::ifstream in(f.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      all[f.path().filename().string()] = bytes.str();
    }
    return all;
  }

  // The company as the base left it, before each run.
  void FromTemplate() {
    rf_.FermeTout();
    std::filesystem::remove_all(dir_ + "/01");
    std::filesystem::copy(dir_ + "/template", dir_ + "/01");
    std::filesystem::remove(dir_ + "/01Recons.txt");
    ResetSystemFileState();
    KyDec().MarqueRecons().clear();
    D().DeclareFichiersCg();
  }
};

TEST_F(TornUpdate, AKillInsideAnyFlushOfALongUpdateLeavesEveryTotalEqualToTheMovements) {
  // A base of 4,000 entries in one update: files of several megabytes.
  {
    std::mt19937 gen(1963);
    UpdateNotices notices;
    PostEntries(gen, 4000);
  }
  rf_.FermeTout();
  std::uintmax_t bytes = 0;
  for (const auto& f : std::filesystem::directory_iterator(dir_ + "/01")) bytes += f.file_size();
  ASSERT_GT(bytes, std::uintmax_t{2} << 20);
  std::filesystem::copy(dir_ + "/01", dir_ + "/template");
  D().DeclareFichiersCg();
  const std::size_t base = CheckAgainstTheMovements();
  ASSERT_FALSE(HasFailure());

  // The changes of the disk the update makes, counted on one whole run; held back units spill
  // many times in each commit.
  RecordFileService::SetWriteBackLimit(300);
  int changes = 0;
  {
    ScopedFiles files;
    files->CutAfter(1 << 30, FaultyFiles::Cut::Fail);  // counts, one unit a write, never cuts
    LongUpdate();
    changes = static_cast<int>(files->seen().changed.size());
  }
  EXPECT_EQ(CheckAgainstTheMovements(), base + 3 * kEntriesPerCommit);
  ASSERT_GT(changes, 100);

  std::vector<int> kills{0, 1, 2, changes - 1};
  for (int i = 1; i <= 11; ++i) kills.push_back(changes * i / 12);
  for (int k : kills) {
    SCOPED_TRACE("killed after " + std::to_string(k) + " of " + std::to_string(changes) +
                 " changes");
    FromTemplate();
    rf_.FermeTout();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ScopedFiles files;
      files->CutAfter(k, FaultyFiles::Cut::Kill);
      D().DeclareFichiersCg();
      LongUpdate();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Near its end the update may make a few changes fewer than the run counted (the channels
    // it syncs): then it ended.
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    // The next opening finishes the last commit or drops what followed it.
    D().DeclareFichiersCg();
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/01/Maj.Jnl"));
    const std::size_t found = CheckAgainstTheMovements();
    EXPECT_EQ((found - base) % kEntriesPerCommit, 0u) << "part of a commit on the disk";
    if (HasFailure()) return;
  }
  RecordFileService::SetWriteBackLimit(RecordFileService::kDefaultWriteBackLimit);
}

// An update whose postings add movements, label lines, monthly totals and index blocks past the
// files' ends, killed at its writes and syncs in turn (every one of a short run, the shared
// sampler's points of a longer one): after each kill and the next declaration, every data and
// index file is byte for byte as before the update or as after it (its size with it: nothing
// past an end that a reader or a rebuild would take for a record or a block), every kept total
// equals the movements, and every tree is sound.
TEST_F(TornUpdate, AKillAtEveryChangeOfAnUpdateThatAddsToTheFilesLeavesEachFileBeforeOrAfter) {
  {
    std::mt19937 gen(2024);
    UpdateNotices notices;
    PostEntries(gen, 20);
  }
  rf_.FermeTout();
  std::filesystem::copy(dir_ + "/01", dir_ + "/template");
  const auto update = [this] {
    std::mt19937 gen(70);
    UpdateNotices notices;
    PostEntries(gen, 4);
  };
  // The two states, and the changes of one whole run.
  FromTemplate();
  const std::map<std::string, std::string> before = Files();
  int changes = 0;
  std::vector<int> points;
  {
    ScopedFiles files;
    files->CutAfter(1 << 30, FaultyFiles::Cut::Fail);  // counts, never cuts
    update();
    changes = static_cast<int>(files->seen().changed.size());
    // Every change of a short run, and the end; of a longer one, both sides of each series of
    // the journal's changes and the shared sampler's others.
    points =
        testing::KillPoints(changes + 1, 1, testing::StepEnds(files->seen().changed, {"Maj.Jnl"}));
  }
  rf_.FermeTout();
  const std::map<std::string, std::string> after = Files();
  // The update adds past the ends of the movements' file and of some of its indexes.
  EXPECT_GT(after.at("01Ecrit.Dat").size(), before.at("01Ecrit.Dat").size());
  int grown = 0;
  for (const auto& [name, bytes] : after) {
    if (name.ends_with(".Dab") && bytes.size() > before.at(name).size()) ++grown;
  }
  EXPECT_GT(grown, 0);
  ASSERT_GT(changes, 20);
  bool afterSeen = false;
  std::vector<bool> checked(2, false);
  for (const int k : points) {
    SCOPED_TRACE("killed after " + std::to_string(k) + " of " + std::to_string(changes) +
                 " changes");
    // A process killed leaves what it wrote in the system's cache: no sync waits for the disk.
    ScopedFiles files;
    files->SkipSyncs(true);
    FromTemplate();
    rf_.FermeTout();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      files->CutAfter(k, FaultyFiles::Cut::Kill);
      D().DeclareFichiersCg();
      update();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    D().DeclareFichiersCg();  // the next opening finishes the commit or drops it
    rf_.FermeTout();
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/01/Maj.Jnl"));
    const std::map<std::string, std::string> now = Files();
    const int state = now == before ? 0 : now == after ? 1 : -1;
    EXPECT_NE(state, -1) << "files torn by the update";
    EXPECT_FALSE(afterSeen && state == 0) << "a later kill found the files as before";
    afterSeen = afterSeen || state == 1;
    // Files equal byte for byte to a state checked once hold what it holds.
    if (state < 0 || !checked[static_cast<std::size_t>(state)]) {
      D().DeclareFichiersCg();
      CheckAgainstTheMovements();
      rf_.FermeTout();
      if (state >= 0) checked[static_cast<std::size_t>(state)] = true;
    }
    if (HasFailure()) return;
    if (WIFEXITED(status)) break;  // the update ended before its k-th change
  }
  EXPECT_TRUE(afterSeen);
  EXPECT_EQ(checked, std::vector<bool>(2, true));
}

}  // namespace
}  // namespace ky
