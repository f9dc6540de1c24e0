// Writes held back in memory during an update: what reads, record counts and the files show
// must be exactly what writing through would show; the order and the failures of the flush.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "records_fixture.h"
#include "support/faulty_files.h"

namespace ky::testing {
namespace {

// One random run of writes and reads on a data file and an index file. Every read, every record
// count and the final bytes are recorded, so that a run writing through and a run holding back
// (with a small limit, so that flushes fall in the middle) can be compared.
struct Trace {
  std::vector<std::string> reads;
  std::vector<std::int32_t> counts;
  std::string data, index;
};

class WriteBackTest : public RecordsTest {
 protected:
  void TearDown() override {
    try {
      RecordFileService::EndWriteBack();
    } catch (const KyError&) {
    }
    RecordFileService::SetWriteBackLimit(RecordFileService::kDefaultWriteBackLimit);
    RecordsTest::TearDown();
  }
  std::int16_t OpenIndex(const std::string& name) {
    std::int16_t c = 0;
    rf_.DeclFichBA(name, c, Path("01/" + name));
    rf_.OuvFichBA(Path("01/" + name), c);
    return c;
  }
  std::int16_t OpenData(const std::string& name, int length) {
    std::int16_t c = 0;
    rf_.Donnee(true, name, length, c, nullptr);
    return c;
  }
  static std::string Blk(char c) { return std::string(kBlockSize, c); }
  // One step of a random run on data file d (records of `width`) and index x: kind 0 writes
  // record e, 1 writes block b, 2 reads block b, any other reads record e; the reads and both
  // files' counts go to the trace. True for a read of a record.
  bool Step(unsigned kind, std::int16_t d, std::int16_t x, int e, int b, char c, int width,
            Trace& t) {
    bool recordRead = false;
    switch (kind) {
      case 0:
        rf_.EcrireFichier(d, e, std::string(static_cast<std::size_t>(e % width), c));
        break;
      case 1:
        rf_.EcrireBloc(x, b, Blk(c));
        break;
      case 2:
        t.reads.push_back(rf_.LireBloc(x, b));
        break;
      default: {
        std::string r;
        rf_.LireFichier(d, e, r);
        t.reads.push_back(r);
        recordRead = true;
      }
    }
    t.counts.push_back(rf_.NbEnr(d));
    t.counts.push_back(rf_.NbEnr(x));
    return recordRead;
  }
};

TEST_F(WriteBackTest, ReadsCountsAndFilesAreThoseOfWritingThrough) {
  auto run = [&](bool writeBack, std::size_t limit, std::size_t cache) {
    std::filesystem::remove(Path("01/01Ecr.Dat"));
    std::filesystem::remove(Path("01/01Ecr.Dab"));
    RecordFileService::SetBlockCache(cache);
    RecordFileService::SetWriteBackLimit(limit);
    std::int16_t d = OpenData("Ecr", 16);
    std::int16_t x = OpenIndex("01Ecr.Dab");
    rf_.EcrireFichier(d, 1, "AVANT");  // written before the update
    rf_.EcrireBloc(x, 1, Blk('h'));
    if (writeBack) RecordFileService::BeginWriteBack();
    std::mt19937 rng(7);
    Trace t;
    for (int i = 0; i < 400; ++i) {
      const int e = static_cast<int>(rng() % 30) + 1;  // beyond the end at times: holes
      const char c = static_cast<char>('A' + rng() % 26);
      Step(rng() % 5, d, x, e, e, c, 16, t);
    }
    if (writeBack) RecordFileService::EndWriteBack();
    EXPECT_EQ(RecordFileService::PendingWrites(), 0u);
    t.data = ReadAll("01/01Ecr.Dat");
    t.index = ReadAll("01/01Ecr.Dab");
    rf_.FermeTout();
    return t;
  };
  const Trace through = run(false, 2000, 0);
  struct Case {
    std::size_t limit, cache;
  };
  for (const Case& k : std::vector<Case>{{2000, 0}, {2000, 16}, {5, 0}, {5, 3}, {1, 0}}) {
    const Trace held = run(true, k.limit, k.cache);
    EXPECT_EQ(held.reads, through.reads) << k.limit << "/" << k.cache;
    EXPECT_EQ(held.counts, through.counts) << k.limit << "/" << k.cache;
    EXPECT_TRUE(held.data == through.data) << k.limit << "/" << k.cache;
    EXPECT_TRUE(held.index == through.index) << k.limit << "/" << k.cache;
  }
}

// A long update that keeps missing reads the units around each miss in one call. Whatever it
// keeps that way must never hide a unit held back or written since, nor show past the end of the
// file what the disk does not hold: reads, counts and files stay those of writing through.
TEST_F(WriteBackTest, ALongUpdateReadingAheadShowsWhatWritingThroughShows) {
  constexpr int kRecords = 3000, kBlocks = 600;
  auto run = [&](bool writeBack, std::size_t limit) {
    std::filesystem::remove(Path("01/01Ecr.Dat"));
    std::filesystem::remove(Path("01/01Ecr.Dab"));
    RecordFileService::SetBlockCache(0);  // inside the update, the update's own cache
    RecordFileService::SetWriteBackLimit(limit);
    std::int16_t d = OpenData("Ecr", 40);
    std::int16_t x = OpenIndex("01Ecr.Dab");
    for (int e = 1; e <= kRecords; ++e) rf_.EcrireFichier(d, e, "R" + std::to_string(e));
    for (int b = 1; b <= kBlocks; ++b) rf_.EcrireBloc(x, b, Blk(static_cast<char>('a' + b % 26)));
    if (writeBack) RecordFileService::BeginWriteBack();
    RecordFileService::ResetStats();
    std::mt19937 rng(11);
    Trace t;
    int recordReads = 0;
    for (int i = 0; i < 6000; ++i) {
      const char c = static_cast<char>('A' + rng() % 26);
      const int e = static_cast<int>(rng() % (kRecords + 40)) + 1;  // some beyond the end
      const int b = static_cast<int>(rng() % (kBlocks + 10)) + 1;
      if (Step(rng() % 6, d, x, e, b, c, 40, t)) ++recordReads;
    }
    if (writeBack) {
      // Most records were found in the windows read around earlier misses.
      EXPECT_LT(RecordFileService::ChannelStats(d).reads,
                static_cast<std::uint64_t>(recordReads / 4))
          << limit;
      RecordFileService::EndWriteBack();
    }
    t.data = ReadAll("01/01Ecr.Dat");
    t.index = ReadAll("01/01Ecr.Dab");
    rf_.FermeTout();
    return t;
  };
  const Trace through = run(false, 100000);
  for (std::size_t limit : {std::size_t{100000}, std::size_t{64}}) {
    const Trace held = run(true, limit);
    EXPECT_EQ(held.reads, through.reads) << limit;
    EXPECT_EQ(held.counts, through.counts) << limit;
    EXPECT_TRUE(held.data == through.data) << limit;
    EXPECT_TRUE(held.index == through.index) << limit;
  }
}

// What an update holds back is bounded in bytes: many small records stay in memory, while
// blocks go to the disk once they pass the bound.
TEST_F(WriteBackTest, WhatIsHeldBackIsBoundedInBytes) {
  constexpr std::size_t kBound = RecordFileService::kWriteBackBytes;
  const int records = static_cast<int>(kBound / 16 / 8);  // an eighth of the bound
  const int blocks = static_cast<int>(kBound / kBlockSize) + 100;
  std::int16_t d = OpenData("Pcm", 16);
  std::int16_t x = OpenIndex("01Pcm.Dab");
  RecordFileService::BeginWriteBack();
  RecordFileService::ResetStats();
  for (int e = 1; e <= records; ++e) rf_.EcrireFichier(d, e, "M" + std::to_string(e));
  EXPECT_EQ(RecordFileService::PendingWrites(), static_cast<std::size_t>(records));
  EXPECT_EQ(RecordFileService::ChannelStats(d).writes, 0u);
  const std::string blk = Blk('b');
  for (int b = 1; b <= blocks; ++b) {
    rf_.EcrireBloc(x, b, blk);
    ASSERT_LE(RecordFileService::PendingWrites(),
              static_cast<std::size_t>(records) + kBound / kBlockSize)
        << b;
  }
  EXPECT_GT(RecordFileService::ChannelStats(x).writes, 0u);
  EXPECT_EQ(RecordFileService::ChannelStats(d).writes, static_cast<std::uint64_t>(records));
  RecordFileService::EndWriteBack();
  EXPECT_EQ(RecordFileService::PendingWrites(), 0u);
  EXPECT_EQ(std::filesystem::file_size(Path("01/01Pcm.Dab")),
            static_cast<std::uintmax_t>(blocks) * kBlockSize);
  std::string r;
  rf_.LireFichier(d, records, r);
  EXPECT_EQ(r.substr(0, 7), "M" + std::to_string(records));
}

// Inside an update the caches of all its files together stay within one budget in bytes, however
// many files it reads and however large they are (each file's own bound, in units, would let
// them hold all), units held back beside: every read still gives what the files hold, and what
// the update wrote reaches them whole.
TEST_F(WriteBackTest, TheCachesOfEveryFileStayWithinOneBudget) {
  constexpr std::size_t kBudget = std::size_t{4} << 20;
  constexpr int kFiles = 8, kBlocks = 2000;              // 16 MB of blocks, 2 MB of records
  constexpr std::size_t kChunkBytes = 256 * kBlockSize;  // a cache's slots come by such chunks
  struct Restore {
    ~Restore() { RecordFileService::SetUpdateCacheBytes(RecordFileService::kUpdateCacheBytes); }
  } restore;
  RecordFileService::SetUpdateCacheBytes(kBudget);
  std::vector<std::int16_t> index;
  for (int f = 0; f < kFiles; ++f) {
    index.push_back(OpenIndex("01F" + std::to_string(f) + ".Dab"));
    for (int b = 1; b <= kBlocks; ++b)
      rf_.EcrireBloc(index.back(), b, Blk(static_cast<char>('a' + f)));
  }
  const std::int16_t d = OpenData("Mvt", 1000);
  for (int e = 1; e <= kBlocks; ++e) rf_.EcrireFichier(d, e, "R" + std::to_string(e));
  const std::size_t bound = kBudget + kBudget / 4 + (kFiles + 1) * 2 * kChunkBytes;
  std::mt19937 rng(20261217);
  RecordFileService::BeginWriteBack();
  std::size_t most = 0;
  for (int step = 0; step < 60000; ++step) {
    const int f = static_cast<int>(rng() % (kFiles + 1));
    const int u = static_cast<int>(rng() % kBlocks) + 1;
    if (f == kFiles) {
      std::string r;
      rf_.LireFichier(d, u, r);
      ASSERT_EQ(r.substr(0, r.find(' ')), "R" + std::to_string(u)) << "step " << step;
      if (rng() % 16 == 0) rf_.EcrireFichier(d, u, "R" + std::to_string(u));
    } else if (rng() % 64 == 0) {
      rf_.EcrireBloc(index[static_cast<std::size_t>(f)], u, Blk(static_cast<char>('A' + f)));
    } else {
      const std::string b = rf_.LireBloc(index[static_cast<std::size_t>(f)], u);
      ASSERT_TRUE(b == Blk(static_cast<char>('a' + f)) || b == Blk(static_cast<char>('A' + f)))
          << "file " << f << " block " << u << " at step " << step;
    }
    most = std::max(most, RecordFileService::CachedBytes() - RecordFileService::PendingBytes());
  }
  EXPECT_LE(most, bound);
  EXPECT_GT(most, kBudget / 2);  // the budget is used
  RecordFileService::EndWriteBack();
  for (int f = 0; f < kFiles; ++f) {
    for (int b = 1; b <= kBlocks; ++b) {
      const std::string blk = rf_.LireBloc(index[static_cast<std::size_t>(f)], b);
      ASSERT_TRUE(blk == Blk(static_cast<char>('a' + f)) || blk == Blk(static_cast<char>('A' + f)));
    }
  }
}

// Inside an update whose caches are full, what is read again stays and what was only written
// goes first: the blocks of an index read after every commit come from the disk once, however
// many records the update appends past the budget (each written once, committed, never read
// again), and the caches still keep within the budget.
TEST_F(WriteBackTest, UnitsReadAgainStayWhileRecordsWrittenOnceGoFirst) {
  constexpr std::size_t kBudget = std::size_t{1} << 20;
  constexpr int kHot = 300;                              // 300 KB of blocks read after every commit
  constexpr int kRounds = 80, kPerRound = 500;           // 40,000 records of 100 bytes written once
  constexpr std::size_t kChunkBytes = 256 * kBlockSize;  // a cache's slots come by such chunks
  struct Restore {
    ~Restore() { RecordFileService::SetUpdateCacheBytes(RecordFileService::kUpdateCacheBytes); }
  } restore;
  RecordFileService::SetUpdateCacheBytes(kBudget);
  const std::int16_t x = OpenIndex("01Chaud.Dab");
  const auto blk = [](int b) { return Blk(static_cast<char>('a' + b % 26)); };
  for (int b = 1; b <= kHot; ++b) rf_.EcrireBloc(x, b, blk(b));
  const std::int16_t d = OpenData("Mvt", 100);
  RecordFileService::BeginWriteBack();
  const auto readHot = [&] {
    for (int b = 1; b <= kHot; ++b) ASSERT_EQ(rf_.LireBloc(x, b), blk(b)) << "block " << b;
  };
  readHot();
  const std::uint64_t firstReads = RecordFileService::ChannelStats(x).reads;
  std::size_t most = 0;
  int e = 0;
  for (int round = 0; round < kRounds; ++round) {
    for (int k = 0; k < kPerRound; ++k) {
      ++e;
      rf_.EcrireFichier(d, e, "M" + std::to_string(e));
    }
    RecordFileService::FlushWriteBack();  // committed: kept as clean copies
    readHot();
    most = std::max(most, RecordFileService::CachedBytes() - RecordFileService::PendingBytes());
  }
  EXPECT_EQ(RecordFileService::ChannelStats(x).reads, firstReads);
  EXPECT_GT(most, kBudget / 2);  // the budget is used
  EXPECT_LE(most, kBudget + kBudget / 4 + 2 * 2 * kChunkBytes);
  RecordFileService::EndWriteBack();
  EXPECT_EQ(rf_.NbEnr(d), e);
  for (int r = 1; r <= e; r += 997) {
    std::string rec;
    rf_.LireFichier(d, r, rec);
    ASSERT_EQ(rec.substr(0, rec.find(' ')), "M" + std::to_string(r));
  }
}

// Past the bound of what an update holds back, the records it only appends go to the journal
// and the index blocks it changes again and again stay held back: none of them is journaled
// before the commit, while the records are. Reads still give the last bytes written; a stop
// before the commit leaves the files as they were, and the commit writes everything.
TEST_F(WriteBackTest, ASpillTakesRecordsOnlyAppendedAndKeepsBlocksChangedAgain) {
  constexpr std::size_t kBudget = std::size_t{1} << 20;  // 768 KB held back at most
  constexpr int kBlocks = 100;                           // 100 KB of blocks changed again
  constexpr int kRecords = 12000;                        // 1.2 MB of records appended
  struct Restore {
    ~Restore() { RecordFileService::SetUpdateCacheBytes(RecordFileService::kUpdateCacheBytes); }
  } restore;
  RecordFileService::SetUpdateCacheBytes(kBudget);
  const std::int16_t x = OpenIndex("01Tot.Dab");
  for (int b = 1; b <= kBlocks; ++b) rf_.EcrireBloc(x, b, Blk('a'));
  const std::int16_t d = OpenData("Mvt", 100);
  const auto blockAt = [](int e) { return Blk(static_cast<char>('A' + e % 26)); };
  const auto post = [&] {
    for (int e = 1; e <= kRecords; ++e) {
      rf_.EcrireFichier(d, e, "M" + std::to_string(e));
      rf_.EcrireBloc(x, e % kBlocks + 1, blockAt(e));
    }
  };
  const auto check = [&](int records, bool changed) {
    EXPECT_EQ(rf_.NbEnr(d), records);
    for (int e = 1; e <= records; e += 7) {
      std::string r;
      rf_.LireFichier(d, e, r);
      ASSERT_EQ(r.substr(0, r.find(' ')), "M" + std::to_string(e)) << "record " << e;
    }
    for (int b = 1; b <= kBlocks; ++b) {
      // The last record that changed block b: the highest e <= kRecords with e % kBlocks == b - 1.
      const int last = (kRecords - (b - 1)) / kBlocks * kBlocks + (b - 1);
      ASSERT_EQ(rf_.LireBloc(x, b), changed ? blockAt(last) : Blk('a')) << "block " << b;
    }
  };
  const std::uint64_t blockWrites = RecordFileService::ChannelStats(x).writes;
  RecordFileService::BeginWriteBack();
  post();
  EXPECT_GT(RecordFileService::ChannelStats(d).writes, 0u);  // spilled
  EXPECT_EQ(RecordFileService::ChannelStats(x).writes, blockWrites);
  EXPECT_LE(RecordFileService::PendingBytes(), kBudget / 4 * 3);
  check(kRecords, true);
  // A stop before the commit: the files as the last commit left them.
  RecordFileService::AbandonneMaj();
  check(0, false);
  post();
  RecordFileService::EndWriteBack();
  check(kRecords, true);
  EXPECT_EQ(std::filesystem::file_size(rf_.CheminFichier(d)),
            static_cast<std::uintmax_t>(kRecords) * 100);
}

TEST_F(WriteBackTest, HeldBackUntilTheEndThenDataFirstNewBlocksThenTheHeaderLast) {
  std::int16_t x = OpenIndex("01Pc.Dab");
  std::int16_t d = OpenData("Pc", 8);
  for (int b = 1; b <= 3; ++b) rf_.EcrireBloc(x, b, Blk('0'));
  rf_.EcrireFichier(d, 1, "ANCIEN");
  std::vector<std::pair<std::string, std::int64_t>> writes;
  RecordFileService::SetWriteFault([&](const std::string& path, std::int64_t at, std::size_t size) {
    // The flush's journal comes first and the files are synced last (tested on their own);
    // these are the files' writes.
    if (path.ends_with("Maj.Jnl") || size == 0) return false;
    writes.emplace_back(std::filesystem::path(path).filename().string(), at);
    return false;
  });
  RecordFileService::BeginWriteBack();
  rf_.EcrireBloc(x, 1, Blk('H'));  // header
  rf_.EcrireBloc(x, 3, Blk('c'));
  rf_.EcrireBloc(x, 5, Blk('n'));  // new blocks, beyond the end
  rf_.EcrireBloc(x, 4, Blk('m'));
  rf_.EcrireBloc(x, 2, Blk('b'));
  rf_.EcrireBloc(x, 2, Blk('B'));  // written twice: once to the disk
  rf_.EcrireFichier(d, 2, "NOUVEAU");
  rf_.EcrireFichier(d, 1, "MODIFIE");
  EXPECT_TRUE(writes.empty());
  EXPECT_EQ(ReadAll("01/01Pc.Dab"), Blk('0') + Blk('0') + Blk('0'));
  EXPECT_EQ(ReadAll("01/01Pc.Dat"), "ANCIEN  ");
  EXPECT_EQ(rf_.LireBloc(x, 2), Blk('B'));
  EXPECT_EQ(rf_.NbEnr(x), 5);
  EXPECT_EQ(rf_.NbEnr(d), 2);
  EXPECT_EQ(RecordFileService::PendingWrites(), 7u);
  EXPECT_EQ(RecordFileService::ChannelStats(x).writes, 3u);
  EXPECT_EQ(RecordFileService::ChannelStats(x).deferred, 6u);

  RecordFileService::EndWriteBack();
  // What lies past the files' ends first (the new record, the new blocks), beside the journal;
  // then, once the journal holds the commit, the records in place, the blocks in place, the
  // header last.
  const std::vector<std::pair<std::string, std::int64_t>> expected = {
      {"01Pc.Dat", 8},    {"01Pc.Dab", 3072}, {"01Pc.Dab", 4096}, {"01Pc.Dat", 0},
      {"01Pc.Dab", 1024}, {"01Pc.Dab", 2048}, {"01Pc.Dab", 0}};
  EXPECT_EQ(writes, expected);
  EXPECT_EQ(ReadAll("01/01Pc.Dab"), Blk('H') + Blk('B') + Blk('c') + Blk('m') + Blk('n'));
  EXPECT_EQ(ReadAll("01/01Pc.Dat"), "MODIFIE NOUVEAU ");
  EXPECT_EQ(RecordFileService::PendingWrites(), 0u);

  // Outside an update every write goes to the disk at once.
  writes.clear();
  rf_.EcrireBloc(x, 2, Blk('z'));
  EXPECT_EQ(writes.size(), 1u);
  EXPECT_EQ(ReadAll("01/01Pc.Dab").substr(1024, 1024), Blk('z'));
}

// The file's third write fails: in place, once the journal holds the commit, the units written
// leave what is held back; past the file's end, before the commit, the file is cut back to its
// size and every unit stays held back. Either way the next flush writes what is left.
TEST_F(WriteBackTest, AFailedFlushKeepsWhatItCouldNotWriteForTheNextOne) {
  struct Case {
    const char* what;
    int before;           // records of "AAAA" in the file before the update
    const char* left;     // the file after the failure
    std::size_t pending;  // units still held back
  };
  const std::vector<Case> cases = {
      {"in place", 4, "bbbbccccAAAAAAAA", 2},
      {"past the end", 1, "AAAA", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::int16_t d = OpenData("Jal", 4);
    rf_.VideFichier(d);
    for (int e = 1; e <= c.before; ++e) rf_.EcrireFichier(d, e, "AAAA");
    RecordFileService::BeginWriteBack();
    for (int e = 1; e <= 4; ++e) {
      rf_.EcrireFichier(d, e, std::string(4, static_cast<char>('a' + e)));
    }
    int n = 0;
    RecordFileService::SetWriteFault([&](const std::string& path, std::int64_t, std::size_t size) {
      return size > 0 && !path.ends_with("Maj.Jnl") && ++n == 3;  // the file's third write fails
    });
    EXPECT_THROW(RecordFileService::EndWriteBack(), KyError);
    EXPECT_FALSE(RecordFileService::WriteBackActive());
    EXPECT_EQ(ReadAll("01/01Jal.Dat"), c.left);
    EXPECT_EQ(RecordFileService::PendingWrites(), c.pending);
    std::string r;
    rf_.LireFichier(d, 4, r);  // still seen
    EXPECT_EQ(r, "eeee");
    RecordFileService::SetWriteFault({});
    rf_.SynchroDisque();
    EXPECT_EQ(ReadAll("01/01Jal.Dat"), "bbbbccccddddeeee");
    EXPECT_EQ(RecordFileService::PendingWrites(), 0u);
    EXPECT_FALSE(std::filesystem::exists(Path("01/Maj.Jnl")));
    rf_.CloDonnee(d);
  }
}

// A sync of every channel sends each file written since its last sync, whether written
// through, emptied or left by an update that synced others, and none that the update's end
// (or an earlier sync) already sent: a sync of a file with nothing new still costs the disk a
// flush.
TEST_F(WriteBackTest, SynchroDisqueSyncsTheFilesWrittenSinceTheirLastSyncAndNoOther) {
  const std::int16_t a = OpenData("A", 4), b = OpenData("B", 4);
  const std::string pa = Path("01/01A.Dat"), pb = Path("01/01B.Dat");
  ScopedFiles files;
  const auto synced = [&](const std::function<void()>& before) {
    before();
    files->Forget();
    rf_.SynchroDisque();
    EXPECT_EQ(files->seen().writes, 0);
    return files->seen().changed;
  };
  using Paths = std::vector<std::string>;
  EXPECT_EQ(synced([&] { rf_.EcrireFichier(a, 1, "A1"); }), Paths{pa});
  EXPECT_EQ(synced([] {}), Paths{});
  // B written through before an update that writes A alone: the update's end syncs A (its
  // journal wrote it), B is still to be synced.
  EXPECT_EQ(synced([&] {
              rf_.EcrireFichier(b, 1, "B1");
              RecordFileService::BeginWriteBack();
              rf_.EcrireFichier(a, 2, "A2");
              rf_.EcrireFichier(a, 3, "A3");
              RecordFileService::EndWriteBack();
            }),
            Paths{pb});
  EXPECT_EQ(synced([&] { rf_.VideFichier(a); }), Paths{pa});
  EXPECT_EQ(synced([] {}), Paths{});
  EXPECT_EQ(ReadAll("01/01B.Dat"), "B1  ");
}

TEST_F(WriteBackTest, ClosingCopyingAndRenamingTakeWhatIsHeldBack) {
  struct Case {
    const char* what;
    std::function<void(std::int16_t)> act;
    const char* file;  // where the record must be found, relative to the data folder
  };
  const std::vector<Case> cases = {
      {"CloDonnee", [this](std::int16_t c) { rf_.CloDonnee(c); }, "01/01A.Dat"},
      {"FermeTout", [this](std::int16_t) { rf_.FermeTout(); }, "01/01A.Dat"},
      {"FermeFichier", [this](std::int16_t c) { rf_.FermeFichier(c); }, "01/01A.Dat"},
      {"CopieFichier",
       [this](std::int16_t) {
         EXPECT_TRUE(rf_.CopieFichier(Path("01/01A.Dat"), Path("copie.Dat")));
       },
       "copie.Dat"},
      {"RenommeFichier",
       [this](std::int16_t) { rf_.RenommeFichier(Path("01/01A.Dat"), Path("01/01B.Dat")); },
       "01/01B.Dat"},
      {"SynchroDisque", [this](std::int16_t) { rf_.SynchroDisque(); }, "01/01A.Dat"},
  };
  for (const Case& k : cases) {
    std::filesystem::remove(Path("01/01A.Dat"));
    std::filesystem::remove(Path("01/01B.Dat"));
    std::int16_t c = OpenData("A", 6);
    RecordFileService::BeginWriteBack();
    rf_.EcrireFichier(c, 2, "DEUX");
    EXPECT_EQ(ReadAll("01/01A.Dat"), "") << k.what;
    k.act(c);
    EXPECT_EQ(ReadAll(k.file), std::string(6, '\0') + "DEUX  ") << k.what;
    RecordFileService::EndWriteBack();
    rf_.FermeTout();
  }
  // Emptying a file forgets what was held back for it.
  std::int16_t c = OpenData("A", 6);
  RecordFileService::BeginWriteBack();
  rf_.EcrireFichier(c, 3, "TROIS");
  rf_.VideFichier(c);
  EXPECT_EQ(rf_.NbEnr(c), 0);
  RecordFileService::EndWriteBack();
  EXPECT_EQ(ReadAll("01/01A.Dat"), "");
}

}  // namespace
}  // namespace ky::testing
