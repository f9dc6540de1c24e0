#include "platform/base/huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory_resource>
#include <sstream>
#include <string>
#include <vector>

namespace ky {
namespace {

bool HugePageAligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % kHugePage == 0; }

// The flags of the mapping holding `p`, as /proc/self/smaps gives them ("" when not found).
std::string MappingFlags(const void* p) {
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> from >> dash >> to && dash == '-') {
      inside = from <= at && at < to;
      continue;
    }
    if (inside && line.rfind("VmFlags:", 0) == 0) return line;
  }
  return {};
}

TEST(HugePageArenaTest, TakesBlocksOneAfterTheOtherInOneAdvisedRegion) {
  HugePageArena arena;
  EXPECT_EQ(arena.Mapped(), 0u);  // nothing before the first block
  std::pmr::vector<std::uint64_t> a(1000, 7, &arena);
  std::pmr::string b(5000, 'x', &arena);
  EXPECT_EQ(arena.Mapped(), kHugePage);
  EXPECT_TRUE(HugePageAligned(a.data()));  // the first block opens the region
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.data()) / kHugePage,
            reinterpret_cast<std::uintptr_t>(a.data()) / kHugePage);
  if (std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")) {  // a system that has them
    EXPECT_NE(MappingFlags(a.data()).find(" hg"), std::string::npos) << MappingFlags(a.data());
  }
  EXPECT_EQ(arena.Live(), 1000 * sizeof(std::uint64_t) + b.capacity() + 1);
  EXPECT_EQ(arena.Taken(), arena.Live());
  EXPECT_EQ(a[999], 7u);
  EXPECT_EQ(b[4999], 'x');
}

TEST(HugePageArenaTest, GrowsIntoFurtherRegionsOfWholeHugePages) {
  HugePageArena arena;
  std::pmr::vector<char> small(1000, 'a', &arena);
  std::pmr::vector<char> large(3 * kHugePage, 'b', &arena);  // beyond the first region
  EXPECT_TRUE(HugePageAligned(small.data()));
  EXPECT_EQ(arena.Mapped() % kHugePage, 0u);
  EXPECT_GE(arena.Mapped(), 4 * kHugePage);
  EXPECT_EQ(large.front(), 'b');
  EXPECT_EQ(large.back(), 'b');
  EXPECT_EQ(small.back(), 'a');
}

TEST(HugePageArenaTest, BlocksGivenBackAreCountedAndReusedOnlyAfterRelease) {
  HugePageArena arena;
  void* first = nullptr;
  {
    std::pmr::vector<int> v(&arena);
    v.assign(100, 1);
    first = v.data();
    v.assign(10000, 2);  // grown: the first block is given back
    EXPECT_EQ(arena.Live(), 10000 * sizeof(int));
    EXPECT_EQ(arena.Taken(), 10100 * sizeof(int));
    EXPECT_FALSE(arena.Release());  // a block is still out: nothing done
    EXPECT_EQ(arena.Taken(), 10100 * sizeof(int));
  }
  EXPECT_EQ(arena.Live(), 0u);
  std::pmr::vector<int> w(3 * kHugePage / sizeof(int), 3, &arena);  // a further region
  const std::size_t grown = arena.Mapped();
  w = std::pmr::vector<int>(&arena);
  EXPECT_TRUE(arena.Release());
  EXPECT_EQ(arena.Taken(), 0u);
  EXPECT_EQ(arena.Mapped(), kHugePage);  // the further regions unmapped, the first kept
  EXPECT_GT(grown, arena.Mapped());
  std::pmr::vector<int> again(100, 4, &arena);
  EXPECT_EQ(again.data(), first);  // the first region's memory, already touched, taken again
}

TEST(HugePageArenaTest, KeepsTheAlignmentAsked) {
  HugePageArena arena;
  std::pmr::polymorphic_allocator<char> alloc(&arena);
  for (const std::size_t align : {1u, 8u, 64u, 4096u}) {
    void* p = arena.allocate(3, align);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % align, 0u) << align;
    std::memset(p, 0x5A, 3);
    arena.deallocate(p, 3, align);
  }
  EXPECT_EQ(arena.Live(), 0u);
}

}  // namespace
}  // namespace ky
