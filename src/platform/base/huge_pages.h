// Working memory in huge pages: a memory resource whose blocks come from regions of whole huge
// pages (2 MB, at a 2 MB boundary), each advised to the system as such (MADV_HUGEPAGE). A
// process touching a page for the first time pays a fault for it, and on a virtual machine each
// small page (4 KB) touched first can cost tens of microseconds; the first touch of a huge page
// brings 2 MB in one fault. Where the system gives no huge page, the region is one of small
// pages, as any other memory.
//
// The blocks are taken one after the other (std::pmr::monotonic_buffer_resource); a block given
// back is not reused before Release(), which takes everything back at once and keeps the first
// region, its pages already touched, for what comes next. It suits storage kept from one use to
// the next and seldom grown: its owner watches Taken() against Live() and, past what it allows,
// gives back all its blocks and calls Release(). Not for use by several threads at once.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <optional>

namespace ky {

inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

class HugePageArena final : public std::pmr::memory_resource {
 public:
  HugePageArena() = default;  // nothing is mapped before the first block is asked for
  ~HugePageArena() override;
  HugePageArena(const HugePageArena&) = delete;
  HugePageArena& operator=(const HugePageArena&) = delete;

  // Bytes of the blocks handed out and not given back.
  std::size_t Live() const { return live_; }
  // Bytes of the blocks handed out since the arena began or was last released (given back or
  // not): what its regions hold, less their free end.
  std::size_t Taken() const { return taken_; }
  // Bytes of the regions mapped.
  std::size_t Mapped() const { return regions_.mapped; }
  // Takes back every block at once, keeping the first region. False, and nothing done, while a
  // block is still out.
  bool Release();

 private:
  // The regions, as the bump allocator's upstream: each request mapped apart, rounded up to
  // whole huge pages; a failure to map is std::bad_alloc.
  class Regions final : public std::pmr::memory_resource {
   public:
    std::size_t mapped = 0;

   private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& o) const noexcept override {
      return this == &o;
    }
  };

  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& o) const noexcept override {
    return this == &o;
  }

  Regions regions_;
  void* first_ = nullptr;  // the first region, kHugePage bytes, kept until the arena ends
  std::optional<std::pmr::monotonic_buffer_resource> bump_;
  std::size_t live_ = 0, taken_ = 0;
};

}  // namespace ky
