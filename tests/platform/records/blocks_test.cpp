// Index files: 1024-byte blocks on channels 1 to 400, kept descriptors, counters, cache, faults.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "platform/base/cp1252.h"
#include "platform/records/channels.h"
#include "platform/records/read_run.h"
#include "platform/records/unit_places.h"
#include "records_fixture.h"

namespace ky::testing {
namespace {

class BlocksTest : public RecordsTest {
 protected:
  std::int16_t OpenIndex(const std::string& name) {
    std::int16_t c = 0;
    rf_.DeclFichBA(name, c, Path("01/" + name));
    rf_.DeclFichBA(c);
    rf_.OuvFichBA(Path("01/" + name), c);
    return c;
  }
};

TEST_F(BlocksTest, BlockNLivesAtItsOffsetAndReadsBackWhole) {
  std::int16_t c = OpenIndex("01Pc.Dab");
  EXPECT_GE(c, kFirstIndexChannel);
  EXPECT_LE(c, kLastIndexChannel);
  std::string b1(kBlockSize, 'A'), b2(kBlockSize, '\0');
  b2[0] = 'B';
  b2[1023] = '\xFF';
  rf_.EcrireBloc(c, 1, b1);
  rf_.EcrireBloc(c, 2, b2);
  EXPECT_EQ(ReadAll("01/01Pc.Dab"), b1 + b2);
  EXPECT_EQ(rf_.LireBloc(c, 2), b2);
  EXPECT_EQ(rf_.LocFich(c), 2);
  std::string viaRef;
  rf_.LireBloc(c, 1, viaRef);
  EXPECT_EQ(viaRef, b1);
  char span[kBlockSize];
  rf_.LireBloc(c, 2, std::span<char>(span, kBlockSize));
  EXPECT_EQ(std::string(span, kBlockSize), b2);
  EXPECT_EQ(rf_.LongEnr(c), kBlockSize);
  EXPECT_EQ(rf_.NbEnr(c), 2);
}

TEST_F(BlocksTest, APeekOrAChangeReachesTheBlockOfTheChannelDeclaredNow) {
  const std::int16_t c = OpenIndex("01Pc.Dab");
  rf_.EcrireBloc(c, 1, std::string(kBlockSize, 'A'));
  RecordFileService::BeginWriteBack();
  rf_.EcrireBloc(c, 1, std::string(kBlockSize, 'B'));
  const char* p = RecordFileService::PeekBloc(c, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 'B');
  char* q = RecordFileService::ChangeBloc(c, 1);
  ASSERT_NE(q, nullptr);
  q[0] = 'C';
  EXPECT_EQ(rf_.LireBloc(c, 1)[0], 'C');  // a later read returns the block changed in place
  EXPECT_EQ(RecordFileService::PeekBloc(c, 1)[0], 'C');
  EXPECT_EQ(ReadAll("01/01Pc.Dab"), std::string(kBlockSize, 'A'));  // held back
  RecordFileService::EndWriteBack();
  EXPECT_EQ(ReadAll("01/01Pc.Dab"), "C" + std::string(kBlockSize - 1, 'B'));
  EXPECT_EQ(RecordFileService::ChangeBloc(c, 1), nullptr);  // outside an update
  // Closed, its number given to another index file: a peek never finds the old file's block.
  rf_.CloDonnee(c);
  EXPECT_THROW(RecordFileService::PeekBloc(c, 1), KyError);
  const std::int16_t d = OpenIndex("01Ja.Dab");
  ASSERT_EQ(d, c);
  RecordFileService::BeginWriteBack();
  if (const char* old = RecordFileService::PeekBloc(d, 1)) ADD_FAILURE() << old[0];
  rf_.EcrireBloc(d, 1, std::string(kBlockSize, 'J'));
  EXPECT_EQ(RecordFileService::PeekBloc(d, 1)[0], 'J');
  RecordFileService::EndWriteBack();
  EXPECT_EQ(ReadAll("01/01Ja.Dab"), std::string(kBlockSize, 'J'));
}

TEST_F(BlocksTest, BeyondTheEndReadsNulAndWritingExtends) {
  std::int16_t c = OpenIndex("01Ja.Dab");
  rf_.EcrireBloc(c, 1, std::string(kBlockSize, 'x'));
  rf_.EcrireBloc(c, 2, std::string(kBlockSize, 'y'));
  EXPECT_EQ(rf_.LireBloc(c, 5), std::string(kBlockSize, '\0'));
  rf_.EcrireBloc(c, 7, std::string(kBlockSize, 'z'));
  std::string all = ReadAll("01/01Ja.Dab");
  ASSERT_EQ(all.size(), 7u * kBlockSize);
  EXPECT_EQ(all.substr(6 * kBlockSize), std::string(kBlockSize, 'z'));
  EXPECT_EQ(rf_.LireBloc(c, 4), std::string(kBlockSize, '\0'));
  EXPECT_EQ(rf_.NbEnr(c), 7);
}

TEST_F(BlocksTest, WrongSizesAndNumbersAreRefused) {
  std::int16_t c = OpenIndex("01Ja.Dab");
  EXPECT_THROW(rf_.EcrireBloc(c, 1, std::string(1023, 'x')), KyError);
  EXPECT_THROW(rf_.EcrireBloc(c, 0, std::string(kBlockSize, 'x')), KyError);
  EXPECT_THROW(rf_.LireBloc(c, -1), KyError);
  EXPECT_THROW(rf_.LireBloc(399, 1), KyError);  // not a declared channel
  EXPECT_EQ(ReadAll("01/01Ja.Dab"), "");
}

TEST_F(BlocksTest, ReadsAndWritesAreCountedAndTheCacheServesRepeats) {
  std::int16_t c = OpenIndex("01Ja.Dab");
  RecordFileService::ResetStats();
  rf_.EcrireBloc(c, 1, std::string(kBlockSize, 'a'));
  rf_.LireBloc(c, 1);
  rf_.LireBloc(c, 1);
  auto s = RecordFileService::ChannelStats(c);
  EXPECT_EQ(s.writes, 1u);
  EXPECT_EQ(s.reads, 2u);
  EXPECT_EQ(s.cacheHits, 0u);

  RecordFileService::SetBlockCache(4);
  RecordFileService::ResetStats();
  rf_.EcrireBloc(c, 2, std::string(kBlockSize, 'b'));  // write-through fills the cache
  EXPECT_EQ(rf_.LireBloc(c, 2), std::string(kBlockSize, 'b'));
  EXPECT_EQ(rf_.LireBloc(c, 1), std::string(kBlockSize, 'a'));
  EXPECT_EQ(rf_.LireBloc(c, 1), std::string(kBlockSize, 'a'));
  s = RecordFileService::ChannelStats(c);
  EXPECT_EQ(s.reads, 1u);
  EXPECT_EQ(s.cacheHits, 2u);
  EXPECT_EQ(ReadAll("01/01Ja.Dab").substr(kBlockSize), std::string(kBlockSize, 'b'));
}

// Another process writing block `block` of an index file, behind the service.
void ChangeOnDisk(const std::string& path, int block, char fill) {
  std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(static_cast<std::streamoff>(block - 1) * kBlockSize);
  f << std::string(kBlockSize, fill);
}

// A read run keeps what it reads when the program has no cache: a block read again comes from
// memory as it was first read, whatever another process wrote since, until the outermost run
// ends; what the run writes goes to the disk and is read back as written.
TEST_F(BlocksTest, AReadRunReadsEachBlockFromTheDiskOnce) {
  const std::int16_t c = OpenIndex("01Pc.Dab");
  rf_.EcrireBloc(c, 1, std::string(kBlockSize, 'a'));
  rf_.EcrireBloc(c, 2, std::string(kBlockSize, 'b'));
  RecordFileService::ResetStats();
  {
    ReadRun run;
    EXPECT_TRUE(RecordFileService::CacheOn());
    EXPECT_EQ(RecordFileService::BlockCache(), 0u);  // not a cache the program set
    EXPECT_EQ(rf_.LireBloc(c, 1), std::string(kBlockSize, 'a'));
    ChangeOnDisk(Path("01/01Pc.Dab"), 1, 'x');
    {
      ReadRun inner;
      EXPECT_EQ(rf_.LireBloc(c, 1), std::string(kBlockSize, 'a'));
    }
    EXPECT_EQ(rf_.LireBloc(c, 1), std::string(kBlockSize, 'a'));
    rf_.EcrireBloc(c, 2, std::string(kBlockSize, 'c'));
    EXPECT_EQ(rf_.LireBloc(c, 2), std::string(kBlockSize, 'c'));
    EXPECT_EQ(ReadAll("01/01Pc.Dab").substr(kBlockSize), std::string(kBlockSize, 'c'));
    const auto s = RecordFileService::ChannelStats(c);
    EXPECT_EQ(s.reads, 1u);
    EXPECT_EQ(s.cacheHits, 3u);
  }
  EXPECT_FALSE(RecordFileService::CacheOn());
  EXPECT_EQ(rf_.LireBloc(c, 1), std::string(kBlockSize, 'x'));
  EXPECT_EQ(RecordFileService::ChannelStats(c).reads, 2u);
  EndReadRun();  // one end too many changes nothing
  {
    ReadRun again;
    EXPECT_TRUE(RecordFileService::CacheOn());
  }
  EXPECT_FALSE(RecordFileService::CacheOn());
}

// An update begun inside a read run reads the disk again (what the run kept was read before the
// update had the files to itself), and the run goes on without a cache once the update ends. A
// cache the program set is left as it is by a run.
TEST_F(BlocksTest, AnUpdateInsideAReadRunStartsFromTheDisk) {
  const std::int16_t c = OpenIndex("01Pc.Dab");
  rf_.EcrireBloc(c, 1, std::string(kBlockSize, 'a'));
  {
    ReadRun run;
    EXPECT_EQ(rf_.LireBloc(c, 1), std::string(kBlockSize, 'a'));
    ChangeOnDisk(Path("01/01Pc.Dab"), 1, 'x');
    RecordFileService::BeginWriteBack();
    EXPECT_EQ(rf_.LireBloc(c, 1), std::string(kBlockSize, 'x'));
    rf_.EcrireBloc(c, 1, std::string(kBlockSize, 'u'));
    RecordFileService::EndWriteBack();
    EXPECT_EQ(ReadAll("01/01Pc.Dab"), std::string(kBlockSize, 'u'));
    EXPECT_FALSE(RecordFileService::CacheOn());
    ChangeOnDisk(Path("01/01Pc.Dab"), 1, 'y');
    EXPECT_EQ(rf_.LireBloc(c, 1), std::string(kBlockSize, 'y'));
  }
  RecordFileService::SetBlockCache(4);
  {
    ReadRun run;
    EXPECT_EQ(RecordFileService::BlockCache(), 4u);
  }
  EXPECT_EQ(RecordFileService::BlockCache(), 4u);
  EXPECT_TRUE(RecordFileService::CacheOn());
}

// The cache against a model of what was last put: whatever it keeps is the last copy put (never
// an older one or another block's), it keeps at most its capacity, what was just put or read is
// there, and an erased or cleared block is gone. Slots are taken back, so blocks come and go.
TEST(BlockCacheTest, KeepsOnlyTheLastCopyOfAtMostItsCapacity) {
  constexpr std::size_t kUnit = 16, kCapacity = 8;
  records::BlockCache cache;
  std::map<std::int32_t, std::string> last;  // put and neither erased nor cleared
  std::mt19937 rng(20241214);
  for (int step = 0; step < 20000; ++step) {
    const auto block = static_cast<std::int32_t>(rng() % 40) + 1;
    switch (rng() % 10) {
      case 0:
        cache.Erase(block);
        last.erase(block);
        break;
      case 1:
        if (rng() % 50 == 0) {
          cache.Clear();
          last.clear();
        }
        break;
      case 2:
      case 3:
      case 4: {
        const std::string data(kUnit, static_cast<char>('a' + rng() % 26));
        cache.Put(block, data.data(), kUnit, kCapacity);
        last[block] = data;
        ASSERT_NE(cache.Find(block), nullptr);
        break;
      }
      default:
        break;
    }
    std::size_t kept = 0;
    for (std::int32_t b = 1; b <= 40; ++b) {
      const char* p = cache.Find(b);
      if (p == nullptr) continue;
      ++kept;
      ASSERT_TRUE(last.count(b)) << "block " << b << " at step " << step;
      ASSERT_EQ(std::string(p, kUnit), last[b]) << "block " << b << " at step " << step;
    }
    ASSERT_LE(kept, kCapacity);
  }
}

// The units an update holds back against a map, among clean units that come and go in a small
// cache: each unit held back is found with the bytes last written until it is written, erased
// or dropped, whatever the clock takes; a clean unit found holds what was last put or written;
// the count, the highest unit and the ascending list follow any mix of holds, puts, writes,
// erasures, clears and drops, also when units far apart share a slot of the table.
TEST(BlockCacheTest, HeldUnitsAreExactlyWhatAMapWouldHold) {
  constexpr std::size_t kUnit = 8, kCapacity = 16;
  constexpr std::array<std::int32_t, 3> kBases = {0, 65536, 40000000};
  records::BlockCache cache;
  std::map<std::int32_t, std::string> held, clean;  // clean: may have been taken back
  std::mt19937 rng(20261214);
  for (int step = 0; step < 30000; ++step) {
    // Units of a file's usual numbers and far beyond them (kept apart in the cache's table).
    const auto block = static_cast<std::int32_t>(rng() % 300 + 1 + kBases[rng() % 3]);
    const std::string data(kUnit, static_cast<char>('a' + rng() % 26));
    switch (rng() % 12) {
      case 0:
        cache.Erase(block);
        held.erase(block);
        clean.erase(block);
        break;
      case 1:
        if (rng() % 50 == 0) {
          cache.Clear();
          clean.clear();
        } else if (rng() % 50 == 0) {
          cache.DropHeld();
          held.clear();
        }
        break;
      case 2:
      case 3:
        if (held.count(block) == 0) {
          cache.Put(block, data.data(), kUnit, kCapacity, rng() % 2 == 0);
          clean[block] = data;
        }
        break;
      case 4:
        if (auto it = held.find(block); it != held.end()) {
          cache.Written(block, kCapacity);
          clean[block] = it->second;
          held.erase(it);
        }
        break;
      default: {
        bool added = false;
        std::memcpy(cache.Hold(block, kUnit, added), data.data(), kUnit);
        ASSERT_EQ(added, held.count(block) == 0) << "step " << step;
        held[block] = data;
        clean.erase(block);
      }
    }
    ASSERT_EQ(cache.HeldCount(), held.size());
    ASSERT_EQ(cache.LastHeld(), held.empty() ? 0 : held.rbegin()->first) << "step " << step;
    if (step % 97 == 0) {
      std::vector<std::int32_t> keys;
      for (const auto& [k, v] : held) keys.push_back(k);
      ASSERT_EQ(cache.SortedHeld(), keys) << "step " << step;
      std::size_t kept = 0;
      for (std::int32_t base : kBases) {
        for (std::int32_t k = base + 1; k <= base + 300; ++k) {
          const bool isHeld = cache.Held(k);
          const char* p = cache.Find(k);
          ASSERT_EQ(isHeld, held.count(k) == 1) << "unit " << k << " at step " << step;
          if (isHeld) {
            ASSERT_EQ(std::string(p, kUnit), held[k]);
          } else if (p != nullptr) {
            ++kept;
            ASSERT_TRUE(clean.count(k)) << "unit " << k << " at step " << step;
            ASSERT_EQ(std::string(p, kUnit), clean[k]) << "unit " << k << " at step " << step;
          }
        }
      }
      ASSERT_LE(kept, kCapacity) << "step " << step;
    }
  }
}

// A cache of a few units over a file of many, its units coming one after the other as records
// appended do: the table that finds them follows the units kept, not the file's size.
TEST(BlockCacheTest, ItsTableFollowsTheUnitsKeptNotTheFileSize) {
  constexpr std::size_t kUnit = 8, kCapacity = 1000;
  records::BlockCache cache;
  const std::string data(kUnit, 'x');
  std::size_t most = 0;
  for (std::int32_t e = 1; e <= 1000000; ++e) {
    cache.Put(e, data.data(), kUnit, kCapacity, true);
    most = std::max(most, cache.TableBytes());
  }
  ASSERT_NE(cache.Find(1000000), nullptr);
  EXPECT_EQ(cache.Find(1), nullptr);
  // A page of 4096 units (16 KB) or two, and a pointer a page: 4 MB for a table by unit number.
  EXPECT_LT(most, std::size_t{64} << 10);
  cache.Clear();
  EXPECT_EQ(cache.Find(1000000), nullptr);
  EXPECT_LT(cache.TableBytes(), std::size_t{16} << 10);
}

// The places of the units spilled: set, replaced, erased (the entries after a hole moved back
// into it, also across the end of the table) and grown, always what a map would hold.
TEST(UnitPlacesTest, HoldsExactlyWhatAMapWouldHold) {
  records::UnitPlaces places;
  std::map<std::int32_t, std::uint64_t> model;
  std::mt19937 rng(20261217);
  for (int step = 0; step < 40000; ++step) {
    // Few distinct units early (long probe runs in a small table), then far more.
    const std::uint32_t spread = step < 5000 ? 200 : 60000;
    const auto unit =
        static_cast<std::int32_t>(rng() % spread + 1 + (rng() % 4 == 0 ? 0x7FFF0000 : 0));
    if (rng() % 3 == 0) {
      places.Erase(unit);
      model.erase(unit);
    } else {
      const std::uint64_t at = (std::uint64_t{rng()} << 20) ^ rng();  // beyond 32 bits
      places.Set(unit, at);
      model[unit] = at;
    }
    ASSERT_EQ(places.size(), model.size()) << "step " << step;
    if (step % 499 == 0 || step < 300) {
      std::map<std::int32_t, std::uint64_t> seen;
      places.ForEach([&](std::int32_t u, std::uint64_t at) { seen[u] = at; });
      ASSERT_EQ(seen, model) << "step " << step;
      for (const auto& [u, at] : model) {
        std::uint64_t found = 0;
        ASSERT_TRUE(places.Find(u, found)) << "unit " << u << " at step " << step;
        ASSERT_EQ(found, at);
      }
    }
    std::uint64_t ignored = 0;
    ASSERT_EQ(places.Contains(unit), model.count(unit) == 1);
    ASSERT_EQ(places.Find(unit ^ 0x100000, ignored), model.count(unit ^ 0x100000) == 1);
  }
  places.clear();
  EXPECT_TRUE(places.empty());
  EXPECT_FALSE(places.Contains(1));
}

// A cache trimmed far below what it held gives its slots' memory back, its units moved into the
// slots it keeps: each unit held back keeps its bytes and its checked mark, each clean unit kept
// its bytes, and the cache goes on taking units as before.
TEST(BlockCacheTest, TrimmedAndCompactedItKeepsEveryUnitInLessMemory) {
  constexpr std::size_t kUnit = 16, kCapacity = 4000;
  records::BlockCache cache;
  std::map<std::int32_t, std::string> held, clean;
  std::set<std::int32_t> checked;
  std::mt19937 rng(20261217);
  const auto bytes = [&](std::int32_t u) {
    return std::string(kUnit, static_cast<char>('a' + (u * 7 + static_cast<int>(rng() % 3)) % 26));
  };
  for (int round = 0; round < 3; ++round) {
    for (std::int32_t u = 1; u <= 3000; ++u) {
      const std::int32_t block = u + (u % 5 == 0 ? 40000000 : 0);  // some past the direct array
      const std::string b = bytes(block);
      if (held.count(block) != 0) continue;
      if (rng() % 10 == 0) {
        bool added = false;
        std::memcpy(cache.Hold(block, kUnit, added), b.data(), kUnit);
        held[block] = b;
        clean.erase(block);
        if (rng() % 2 == 0) {
          cache.MarkChecked(block);
          checked.insert(block);
        }
      } else {
        cache.Put(block, b.data(), kUnit, kCapacity);
        clean[block] = b;
      }
    }
    const std::size_t before = cache.SlotBytes();
    cache.TrimTo(50);
    cache.Compact();
    EXPECT_LT(cache.SlotBytes(), before / 2) << "round " << round;
    EXPECT_LE(cache.CleanBytes(), 50 * kUnit);
    ASSERT_EQ(cache.HeldCount(), held.size());
    std::vector<std::int32_t> keys;
    for (const auto& [k, v] : held) {
      keys.push_back(k);
      const char* p = cache.Find(k);
      ASSERT_NE(p, nullptr) << k;
      EXPECT_EQ(std::string(p, kUnit), v) << k;
      EXPECT_EQ(cache.Checked(k), checked.count(k) == 1) << k;
    }
    EXPECT_EQ(cache.SortedHeld(), keys);
    EXPECT_EQ(cache.LastHeld(), held.rbegin()->first);
    std::size_t kept = 0;
    for (const auto& [k, v] : clean) {
      if (const char* p = cache.Find(k)) {
        ++kept;
        EXPECT_EQ(std::string(p, kUnit), v) << k;
      }
    }
    EXPECT_LE(kept, 50u);
    // The held units written: clean, as before the compaction.
    for (const auto& [k, v] : held) {
      cache.Written(k, kCapacity);
      clean[k] = v;
    }
    held.clear();
    checked.clear();
    EXPECT_EQ(cache.HeldCount(), 0u);
  }
}

// A unit held back changed again in place, and read-ahead runs put cold among units held back
// and clean, against a map: a change reaches only a unit held back (and takes its checked
// mark away), a run never covers a copy the cache keeps nor the unit it is told to leave, and
// the clean units kept stay within the capacity once the run is in.
TEST(BlockCacheTest, ChangesInPlaceAndReadAheadRunsKeepTheNewestCopy) {
  constexpr std::size_t kUnit = 8, kCapacity = 12;
  records::BlockCache cache;
  std::map<std::int32_t, std::string> held, clean;  // clean: may have been taken back
  std::mt19937 rng(20261216);
  for (int step = 0; step < 20000; ++step) {
    const auto block = static_cast<std::int32_t>(rng() % 60 + 1);
    const std::string data(kUnit, static_cast<char>('a' + rng() % 26));
    switch (rng() % 5) {
      case 0: {
        bool added = false;
        std::memcpy(cache.Hold(block, kUnit, added), data.data(), kUnit);
        held[block] = data;
        clean.erase(block);
        break;
      }
      case 1:
        if (auto it = held.find(block); it != held.end()) {
          cache.Written(block, kCapacity);
          clean[block] = it->second;
          held.erase(it);
        }
        break;
      case 2: {
        cache.MarkChecked(block);
        char* p = cache.ChangeHeld(block);
        ASSERT_EQ(p != nullptr, held.count(block) == 1) << "step " << step;
        if (p == nullptr) break;
        ASSERT_FALSE(cache.Checked(block)) << "step " << step;
        ASSERT_EQ(std::string(p, kUnit), held[block]) << "step " << step;
        std::memcpy(p, data.data(), kUnit);
        held[block] = data;
        break;
      }
      default: {
        const auto n = static_cast<std::int32_t>(1 + rng() % 16);
        const std::int32_t left = block + static_cast<std::int32_t>(rng() % n);
        std::string run;
        std::vector<bool> had;
        for (std::int32_t k = 0; k < n; ++k) {
          run += std::string(kUnit, static_cast<char>('A' + (k + step) % 26));
          had.push_back(cache.Has(block + k));
        }
        cache.PutColdRun(block, run.data(), n, kUnit, kCapacity,
                         [&](std::int32_t u) { return u == left; });
        for (std::int32_t k = 0; k < n; ++k) {
          if (!had[k] && block + k != left) clean[block + k] = run.substr(k * kUnit, kUnit);
        }
        std::size_t kept = 0;
        for (std::int32_t u = 1; u <= 80; ++u) kept += cache.Has(u) && !cache.Held(u) ? 1 : 0;
        ASSERT_LE(kept, kCapacity) << "step " << step;
      }
    }
    ASSERT_EQ(cache.HeldCount(), held.size()) << "step " << step;
    if (step % 53 != 0) continue;
    for (std::int32_t u = 1; u <= 80; ++u) {
      const char* p = cache.Find(u);
      if (held.count(u) != 0) {
        ASSERT_NE(p, nullptr) << "unit " << u << " at step " << step;
        ASSERT_EQ(std::string(p, kUnit), held[u]) << "unit " << u << " at step " << step;
      } else if (p != nullptr) {
        ASSERT_EQ(clean.count(u), 1u) << "unit " << u << " at step " << step;
        ASSERT_EQ(std::string(p, kUnit), clean[u]) << "unit " << u << " at step " << step;
      }
    }
  }
}

// A unit a read-ahead run brought counts as read once it is asked for or held back (once,
// however often it is read again), and as unread when it leaves without having been: put again
// from the disk, it counts in neither. Emptied, the cache counts afresh.
TEST(BlockCacheTest, UnitsReadAheadCountAsReadOnlyOnceAskedFor) {
  constexpr std::size_t kUnit = 8, kCapacity = 100;
  const std::string run(16 * kUnit, 'r');
  struct Case {
    const char* what;
    std::vector<std::int32_t> found, held, putAgain;
    std::uint32_t read, unread;
  };
  const Case cases[] = {
      {"none asked for", {}, {}, {}, 0, 15},
      {"three read, one of them twice", {2, 3, 4, 3}, {}, {}, 3, 12},
      {"read and held back", {2}, {2, 7}, {}, 2, 13},
      {"read from the disk again", {}, {}, {9, 10}, 0, 13},
      {"the unit left out is not counted", {5}, {}, {}, 0, 15},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    records::BlockCache cache;
    // Units 1 .. 16 but 5, which the reader has already.
    cache.PutColdRun(1, run.data(), 16, kUnit, kCapacity, [](std::int32_t u) { return u == 5; });
    EXPECT_EQ(cache.ColdCount(), 15u);
    for (std::int32_t u : k.found) cache.Find(u);
    for (std::int32_t u : k.held) {
      bool added = false;
      cache.Hold(u, kUnit, added);
    }
    for (std::int32_t u : k.putAgain) cache.Put(u, run.data(), kUnit, kCapacity);
    EXPECT_EQ(cache.AheadRead(), k.read);
    cache.DropCold(cache.ColdCount());  // what was not read leaves
    EXPECT_EQ(cache.AheadRead(), k.read);
    EXPECT_EQ(cache.AheadUnread(), k.unread);
    EXPECT_EQ(cache.AheadReadTotal(), k.read);
    EXPECT_EQ(cache.AheadUnreadTotal(), k.unread);
    cache.Clear();
    EXPECT_EQ(cache.AheadRead() + cache.AheadUnread(), 0u);
    EXPECT_EQ(cache.AheadReadTotal(), k.read);  // the service's figures stay
  }
}

// The counts follow what the update does now: past kAheadMemory units they are halved.
TEST(BlockCacheTest, TheCountsOfReadAheadAge) {
  constexpr std::size_t kUnit = 8, kCapacity = 64;
  const std::string run(64 * kUnit, 'r');
  records::BlockCache cache;
  std::uint64_t left = 0;
  for (std::int32_t first = 1; left < 3 * records::BlockCache::kAheadMemory; first += 64) {
    cache.PutColdRun(first, run.data(), 64, kUnit, kCapacity, [](std::int32_t) { return false; });
    left = cache.AheadUnreadTotal();
    ASSERT_LE(cache.AheadRead() + cache.AheadUnread(), records::BlockCache::kAheadMemory);
  }
  EXPECT_GT(cache.AheadUnread(), records::BlockCache::kAheadMemory / 2 - 64);
  EXPECT_EQ(cache.AheadRead(), 0u);
}

// Records of a data file are cached as blocks are: a repeated read is served from memory, and a
// write replaces what is cached.
TEST_F(BlocksTest, TheCacheServesDataRecordsToo) {
  RecordFileService::SetBlockCache(4);
  std::int16_t d = 0;
  rf_.Donnee(true, "Pc", 32, d, nullptr);
  rf_.EcrireFichier(d, 3, "TROIS");
  RecordFileService::ResetStats();
  std::string r;
  rf_.LireFichier(d, 3, r);
  rf_.LireFichier(d, 3, r);
  EXPECT_EQ(r, "TROIS" + std::string(27, ' '));
  rf_.EcrireFichier(d, 3, "AUTRE");
  rf_.LireFichier(d, 3, r);
  EXPECT_EQ(r, "AUTRE" + std::string(27, ' '));
  const auto s = RecordFileService::ChannelStats(d);
  EXPECT_EQ(s.reads, 0u);
  EXPECT_EQ(s.cacheHits, 3u);
}

TEST_F(BlocksTest, AFailedWriteRaisesAndChangesNothing) {
  RecordFileService::SetBlockCache(4);
  std::int16_t c = OpenIndex("01Ja.Dab");
  rf_.EcrireBloc(c, 1, std::string(kBlockSize, 'a'));
  RecordFileService::SetWriteFault([](const std::string& path, std::int64_t offset, std::size_t) {
    return path.ends_with("01Ja.Dab") && offset == 0;
  });
  try {
    rf_.EcrireBloc(c, 1, std::string(kBlockSize, 'b'));
    FAIL() << "no error";
  } catch (const KyError& e) {
    EXPECT_NE(e.Description().find("Erreur d'écriture sur"_cp), std::string::npos);
    EXPECT_NE(e.Description().find("01Ja.Dab"), std::string::npos);
  }
  EXPECT_EQ(rf_.LireBloc(c, 1), std::string(kBlockSize, 'a'));
  EXPECT_EQ(ReadAll("01/01Ja.Dab"), std::string(kBlockSize, 'a'));
}

TEST_F(BlocksTest, RedeclaringAPathGivesItsChannelAndIndexesStayWithin400) {
  std::int16_t first = OpenIndex("01Pc.Dab");
  std::int16_t again = 0;
  rf_.DeclFichBA("01PC.DAB", again, Path("01/01PC.DAB"));
  EXPECT_EQ(again, first);
  // Many program starts, each declaring its 38 indexes again: the numbers do not grow.
  for (int start = 0; start < 50; ++start) {
    for (int i = 0; i < 38; ++i) {
      std::int16_t c = OpenIndex("01I" + std::to_string(i) + ".Dab");
      ASSERT_GE(c, 1);
      ASSERT_LE(c, 39);
    }
    if (start % 10 == 9) rf_.FermeTout();
  }
}

TEST_F(BlocksTest, MoreThan400IndexesIsAClearError) {
  for (int i = 0; i < kLastIndexChannel; ++i) OpenIndex("X" + std::to_string(i) + ".Dab");
  std::int16_t c = 0;
  EXPECT_THROW(rf_.DeclFichBA("Y.Dab", c, Path("01/Y.Dab")), KyError);
}

}  // namespace
}  // namespace ky::testing
