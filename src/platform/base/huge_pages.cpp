// Regions of whole huge pages, and the arena that hands out blocks of them.
#include "platform/base/huge_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

namespace ky {
namespace {

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// `bytes` (whole huge pages) mapped at a huge-page boundary and advised as huge pages: a mapping
// of one huge page more, its ends beyond the boundaries given back. Null when the system refuses.
void* MapRegion(std::size_t bytes) {
  const std::size_t len = bytes + kHugePage;
  void* m = ::mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return nullptr;
  const auto at = reinterpret_cast<std::uintptr_t>(m);
  const std::uintptr_t aligned = RoundUp(at, kHugePage);
  if (aligned > at) ::munmap(m, aligned - at);
  const std::uintptr_t end = at + len;
  if (end > aligned + bytes)
    ::munmap(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
  void* region = reinterpret_cast<void*>(aligned);
  // Advice only: without huge pages (a system that has none, or gives them to no one) the region
  // is one of small pages.
  ::madvise(region, bytes, MADV_HUGEPAGE);
  return region;
}

}  // namespace

void* HugePageArena::Regions::do_allocate(std::size_t bytes, std::size_t alignment) {
  if (alignment > kHugePage) throw std::bad_alloc();
  const std::size_t size = RoundUp(bytes == 0 ? 1 : bytes, kHugePage);
  void* region = MapRegion(size);
  if (region == nullptr) throw std::bad_alloc();
  mapped += size;
  return region;
}

void HugePageArena::Regions::do_deallocate(void* p, std::size_t bytes, std::size_t) {
  const std::size_t size = RoundUp(bytes == 0 ? 1 : bytes, kHugePage);
  ::munmap(p, size);
  mapped -= size;
}

HugePageArena::~HugePageArena() {
  bump_.reset();  // its further regions given back to regions_
  if (first_ != nullptr) regions_.deallocate(first_, kHugePage, kHugePage);
}

void* HugePageArena::do_allocate(std::size_t bytes, std::size_t alignment) {
  if (!bump_) {
    first_ = regions_.allocate(kHugePage, kHugePage);
    bump_.emplace(first_, kHugePage, &regions_);
  }
  void* p = bump_->allocate(bytes, alignment);
  live_ += bytes;
  taken_ += bytes;
  return p;
}

void HugePageArena::do_deallocate(void*, std::size_t bytes, std::size_t) { live_ -= bytes; }

bool HugePageArena::Release() {
  if (live_ != 0) return false;
  if (bump_) bump_->release();
  taken_ = 0;
  return true;
}

}  // namespace ky
