// The read-ahead of long updates: once a file has missed enough units in an update, a miss
// reads the window of units around it in one call; never outside an update, never for a file
// the update's cache cannot hold, never past the end of the file or over a unit held back.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "records_fixture.h"
#include "support/faulty_files.h"

namespace ky::testing {
namespace {

// Records of 64 bytes: a window of 16 KB holds 256 of them.
constexpr int kLength = 64, kPerWindow = 256;
// Misses a file has before its misses read their windows.
constexpr int kMissesFirst = 128;

class ReadAheadTest : public RecordsTest {
 protected:
  void TearDown() override {
    if (RecordFileService::WriteBackActive()) RecordFileService::EndWriteBack();
    RecordFileService::SetUpdateCache(RecordFileService::kDefaultUpdateCache);
    RecordsTest::TearDown();
  }
  // A data file of n records "R<e>", written in one update.
  std::int16_t File(int n) {
    std::int16_t c = 0;
    rf_.Donnee(true, "Mvt", kLength, c, nullptr);
    RecordFileService::BeginWriteBack();
    for (int e = 1; e <= n; ++e) rf_.EcrireFichier(c, e, "R" + std::to_string(e));
    RecordFileService::EndWriteBack();
    return c;
  }
  std::string Read(std::int16_t c, int e) {
    std::string r;
    rf_.LireFichier(c, e, r);
    return r.substr(0, r.find(' '));
  }
  // Misses the first kMissesFirst records of windows other than the ones a test reads (one
  // record a window, from window `from` on).
  void MissEnough(std::int16_t c, int from) {
    for (int i = 0; i < kMissesFirst; ++i) Read(c, (from + i) * kPerWindow + 1);
  }
};

TEST_F(ReadAheadTest, AfterEnoughMissesOneReadBringsTheWindowAroundTheUnit) {
  const std::int16_t c = File(200 * kPerWindow);
  RecordFileService::BeginWriteBack();
  ScopedFiles files;
  MissEnough(c, 10);
  EXPECT_EQ(files->seen().reads, kMissesFirst);  // one read each, unit by unit
  EXPECT_EQ(files->seen().readBytes, static_cast<std::size_t>(kMissesFirst * kLength));
  files->Forget();
  // Record 3 * 256 + 10 lies in the fourth window (records 769 .. 1024).
  EXPECT_EQ(Read(c, 3 * kPerWindow + 10), "R778");
  EXPECT_EQ(files->seen().reads, 1);
  EXPECT_EQ(files->seen().readBytes, 16384u);
  for (int e = 3 * kPerWindow + 1; e <= 4 * kPerWindow; ++e) {
    ASSERT_EQ(Read(c, e), "R" + std::to_string(e));
  }
  EXPECT_EQ(files->seen().reads, 1);                // every record of the window from memory
  EXPECT_EQ(Read(c, 4 * kPerWindow + 1), "R1025");  // the next window: a read of its own
  EXPECT_EQ(files->seen().reads, 2);
}

TEST_F(ReadAheadTest, NoWindowOutsideAnUpdateOrForAFileLargerThanTheCache) {
  struct Case {
    const char* what;
    bool update;
    std::size_t cacheBlocks;  // the update's cache; the file takes 3,200 blocks' bytes
  };
  for (const Case& k : {Case{"outside an update", false, 16384},
                        Case{"a file larger than the update's cache", true, 2048}}) {
    SCOPED_TRACE(k.what);
    rf_.FermeTout();
    std::filesystem::remove(Path("01/01Mvt.Dat"));
    const std::int16_t c = File(200 * kPerWindow);
    RecordFileService::SetUpdateCache(k.cacheBlocks);
    if (k.update) RecordFileService::BeginWriteBack();
    ScopedFiles files;
    MissEnough(c, 10);
    EXPECT_EQ(Read(c, 3 * kPerWindow + 10), "R778");
    EXPECT_EQ(Read(c, 3 * kPerWindow + 11), "R779");
    // Unit by unit: the second read of the window is a read of its own, outside an update
    // also the one missed before (there is no cache).
    EXPECT_EQ(files->seen().reads, kMissesFirst + 2);
    EXPECT_EQ(files->seen().readBytes, static_cast<std::size_t>((kMissesFirst + 2) * kLength));
    if (k.update) RecordFileService::EndWriteBack();
  }
}

TEST_F(ReadAheadTest, TheWindowStopsAtTheEndOfTheFileAndNeverHidesAUnitHeldBack) {
  // The last window holds records 769 .. 800 only.
  const std::int16_t c = File(3 * kPerWindow + 32);
  RecordFileService::BeginWriteBack();
  rf_.EcrireFichier(c, 3 * kPerWindow + 5, "NOUVEAU");    // held back inside the last window
  for (int i = 0; i < kMissesFirst; ++i) Read(c, i + 1);  // misses in the first windows
  ScopedFiles files;
  EXPECT_EQ(Read(c, 3 * kPerWindow + 2), "R770");
  EXPECT_EQ(files->seen().reads, 1);
  EXPECT_EQ(Read(c, 3 * kPerWindow + 5), "NOUVEAU");
  EXPECT_EQ(Read(c, 3 * kPerWindow + 32), "R800");
  EXPECT_EQ(files->seen().reads, 1);
  // Past the end: blanks, read from the disk each time and never kept from the window.
  std::string r;
  for (int time = 0; time < 2; ++time) {
    const int before = files->seen().reads;
    rf_.LireFichier(c, 3 * kPerWindow + 33, r);
    EXPECT_EQ(r, std::string(kLength, ' '));
    EXPECT_GT(files->seen().reads, before);
  }
  // A record written past the end afterwards shows what was written, and the one below it
  // what its write leaves on the disk.
  rf_.EcrireFichier(c, 3 * kPerWindow + 34, "LOIN");
  EXPECT_EQ(Read(c, 3 * kPerWindow + 34), "LOIN");
  rf_.LireFichier(c, 3 * kPerWindow + 33, r);
  EXPECT_EQ(r, std::string(kLength, '\0'));
  RecordFileService::EndWriteBack();
  rf_.LireFichier(c, 3 * kPerWindow + 33, r);
  EXPECT_EQ(r, std::string(kLength, '\0'));
  EXPECT_EQ(Read(c, 3 * kPerWindow + 5), "NOUVEAU");
}

// Under the budget's pressure the units a window brought and nobody asked for go before the
// blocks an update reads again: a file read at random (one record of each window wanted)
// costs the hot blocks of an index no read, with windows or without. Once its windows' units mostly
// leave unread, the file is read unit by unit, a window only at every 64th miss; a walk through it
// afterwards has its windows again, each record of a window from the one read.
TEST_F(ReadAheadTest, WindowsLeftUnreadStopAndGoBeforeBlocksReadAgainThenAWalkBringsThemBack) {
  constexpr int kWindows = 400;   // 6.4 MB of records, twelve times the budget
  constexpr int kHotBlocks = 64;  // 64 KB of an index read after each record
  struct Restore {
    ~Restore() { RecordFileService::SetUpdateCacheBytes(RecordFileService::kUpdateCacheBytes); }
  } restore;
  RecordFileService::SetUpdateCacheBytes(std::size_t{512} << 10);
  const std::int16_t c = File(kWindows * kPerWindow);
  std::int16_t x = 0;
  rf_.DeclFichBA("01Chaud.Dab", x, Path("01/01Chaud.Dab"));
  rf_.DeclFichBA(x);
  rf_.OuvFichBA(Path("01/01Chaud.Dab"), x);
  const auto blk = [](int b) { return std::string(kBlockSize, static_cast<char>('a' + b % 26)); };
  for (int b = 1; b <= kHotBlocks; ++b) rf_.EcrireBloc(x, b, blk(b));
  RecordFileService::BeginWriteBack();
  for (int b = 1; b <= kHotBlocks; ++b) ASSERT_EQ(rf_.LireBloc(x, b), blk(b));
  RecordFileService::ResetStats();
  std::mt19937 rng(20261218);
  const auto atRandom = [&](int n) {
    for (int i = 0; i < n; ++i) {
      const int e = static_cast<int>(rng() % (kWindows * kPerWindow)) + 1;
      ASSERT_EQ(Read(c, e), "R" + std::to_string(e)) << "record " << e;
      const int b = static_cast<int>(rng() % kHotBlocks) + 1;
      ASSERT_EQ(rf_.LireBloc(x, b), blk(b)) << "block " << b;
    }
  };
  MissEnough(c, 0);
  atRandom(200);  // the windows are read first: their units go unread
  const auto st = RecordFileService::ChannelStats(c);
  EXPECT_GT(st.aheadUnread, 4u * st.aheadRead + 512);
  ScopedFiles files;
  atRandom(1280);
  // Unit by unit, but every 64th miss; at most the few records a window brought are found.
  const std::size_t windows =
      (files->seen().readBytes - files->seen().reads * kLength) / (kPerWindow * kLength - kLength);
  EXPECT_LE(windows, 1280u / 64 + 1);
  EXPECT_GE(windows, 1280u / 64 / 2);
  EXPECT_GT(files->seen().reads, 1000);
  EXPECT_EQ(RecordFileService::ChannelStats(x).reads, 0u);  // the hot blocks stayed
  // A walk: its first misses read unit by unit, its windows come back once their units are
  // read, and the rest of the walk reads a window at a time.
  for (int e = 1; e <= 100 * kPerWindow; ++e) ASSERT_EQ(Read(c, e), "R" + std::to_string(e));
  files->Forget();
  for (int e = 100 * kPerWindow + 1; e <= 120 * kPerWindow; ++e) {
    ASSERT_EQ(Read(c, e), "R" + std::to_string(e));
  }
  EXPECT_LE(files->seen().reads, 30);  // unit by unit: 5,120
}

TEST_F(ReadAheadTest, ShortReadsAreCompletedAndAFailedReadIsNamed) {
  const std::int16_t c = File(4 * kPerWindow);
  RecordFileService::BeginWriteBack();
  ScopedFiles files;
  files->ShortReads(100);  // the system gives fewer bytes than asked, as it may
  for (int i = 0; i < kMissesFirst; ++i) ASSERT_EQ(Read(c, i + 1), "R" + std::to_string(i + 1));
  EXPECT_EQ(Read(c, 2 * kPerWindow + 7), "R519");
  for (int e = 2 * kPerWindow + 1; e <= 3 * kPerWindow; ++e) {
    ASSERT_EQ(Read(c, e), "R" + std::to_string(e));
  }
  files->FailRead(1, "01Mvt.Dat");
  try {
    Read(c, 3 * kPerWindow + 1);
    ADD_FAILURE() << "the read must fail";
  } catch (const KyError& e) {
    EXPECT_EQ(e.Number(), kErrDeviceIo);
    EXPECT_NE(e.Description().find("Erreur de lecture sur"), std::string::npos);
    EXPECT_NE(e.Description().find("01Mvt.Dat"), std::string::npos);
  }
  EXPECT_EQ(Read(c, 3 * kPerWindow + 1), "R769");  // the next read finds it
}

}  // namespace
}  // namespace ky::testing
