// Records of any length sorted in bounded memory: the records added are held until they fill the
// memory allowed, then sorted and written to a temporary file of the process as a run; once all
// are added, the runs are merged, a block of each held at a time (more runs than merge at once are
// first merged by groups into longer ones). When everything fits in memory, no run is written.
// The sort is stable: records of equal order come back in the order they were added.
//
// The order is an object with
//   bool operator()(std::string_view a, std::string_view b) const   a before b
//   std::uint64_t Prefix(std::string_view r) const                   a number that orders as the
//       record does where it can: Prefix(a) < Prefix(b) only when a is before b (0 everywhere
//       when no such number helps); equal prefixes are ordered by the order itself.
// and may have
//   int Compare(std::string_view a, std::string_view b) const        below 0 when a is before b,
//       above 0 when after, 0 when of equal order: one call where two of operator() would be.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/temp_file.h"

namespace ky {

struct RunSortLimits {
  std::size_t memory = std::size_t{8} << 20;      // bytes of records and places held at most
  std::size_t readAhead = std::size_t{64} << 10;  // bytes read ahead in each run while merging
  std::size_t fanIn = 16;                         // runs merged at once (2 at least)
};

// A damaged run: a KyError (57), "Fichier temporaire endommagé".
[[noreturn]] void RunSortDamaged();

template <class Order>
class RunSort {
 public:
  explicit RunSort(Order order = Order{}, RunSortLimits limits = RunSortLimits{})
      : order_(std::move(order)), limits_(limits) {
    limits_.fanIn = std::max<std::size_t>(2, limits_.fanIn);
  }

  void Add(std::string_view r) {
    const std::size_t need = 4 + r.size();
    if (!places_.empty() &&
        buffer_.size() + need + (places_.size() + 1) * sizeof(Place) > limits_.memory) {
      Spill();
    }
    // The room allowed taken at once (its pages touched only as records fill them), so that it is
    // never copied as it grows; more only for one record larger than that.
    if (buffer_.size() + need > buffer_.capacity()) {
      buffer_.reserve(std::max(buffer_.size() + need, limits_.memory));
    }
    places_.push_back({order_.Prefix(r), buffer_.size()});
    const auto n = static_cast<std::uint32_t>(r.size());
    buffer_.append(reinterpret_cast<const char*>(&n), 4);
    buffer_.append(r);
  }

  // Ends the additions: the records are then given back in order by Next.
  void Finish() {
    if (runs_.empty()) {
      SortPlaces();
      inMemory_ = true;
      next_ = 0;
      return;
    }
    if (!places_.empty()) Spill();
    std::string().swap(buffer_);
    std::vector<Place>().swap(places_);
    // Merged by groups of consecutive runs (which keeps records of equal order in the order
    // added) until few enough remain.
    while (runs_.size() > limits_.fanIn) {
      std::vector<Run> longer;
      for (std::size_t i = 0; i < runs_.size(); i += limits_.fanIn) {
        const std::size_t end = std::min(runs_.size(), i + limits_.fanIn);
        if (end - i == 1) {
          longer.push_back(std::move(runs_[i]));
          continue;
        }
        RunWriter out(*this);
        StartMerge(i, end);
        std::string_view r;
        while (NextMerged(r)) out.Put(r);
        longer.push_back(out.End());
      }
      runs_ = std::move(longer);
    }
    StartMerge(0, runs_.size());
  }

  // The next record in order, valid until the next call; false when none is left.
  bool Next(std::string_view& r) {
    if (inMemory_) {
      if (next_ == places_.size()) return false;
      r = At(places_[next_++].at);
      return true;
    }
    return NextMerged(r);
  }

  // Every record left, in order, to f(std::string_view).
  template <class F>
  void ForEach(F&& f) {
    std::string_view r;
    while (Next(r)) f(r);
  }

  // Gives back the memory and the temporary file.
  void Release() {
    std::string().swap(buffer_);
    std::vector<Place>().swap(places_);
    std::vector<Run>().swap(runs_);
    heap_.clear();
    file_.Close();
    current_ = kNone;
    inMemory_ = false;
    next_ = 0;
  }

  // Bytes held in memory now: the records being gathered (the room taken for them but not filled
  // yet is never touched) and their places, or the merge's blocks.
  std::size_t Held() const {
    std::size_t n = buffer_.size() + places_.capacity() * sizeof(Place);
    for (std::size_t k = first_; k < last_ && k < runs_.size(); ++k) n += Room(runs_[k].block);
    return n;
  }
  // The runs written to the temporary file so far.
  std::size_t Runs() const { return runs_.size(); }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  struct Place {
    std::uint64_t prefix = 0;
    std::size_t at = 0;  // in `buffer_`: the record's length (4 bytes), then its bytes
  };
  struct Run {
    std::uint64_t at = 0, end = 0;  // the part of the run not read yet, in the file
    std::string block;              // bytes read ahead
    std::size_t pos = 0;            // in `block`, the current record's length
    std::size_t size = 0;           // bytes of the current record, its length included
    std::string_view current;
    std::uint64_t prefix = 0;
  };

  // The bytes a string took outside itself.
  static std::size_t Room(const std::string& s) {
    return s.capacity() > std::string().capacity() ? s.capacity() : 0;
  }

  std::string_view At(std::size_t place) const {
    std::uint32_t n = 0;
    std::memcpy(&n, buffer_.data() + place, 4);
    return std::string_view(buffer_).substr(place + 4, n);
  }

  // A run written at the end of the temporary file: each record after its length (4 bytes),
  // gathered and written a read-ahead's worth at a time.
  class RunWriter {
   public:
    explicit RunWriter(RunSort& sort) : sort_(sort) { run_.at = sort.file_.Size(); }
    void Put(std::string_view r) {
      const auto n = static_cast<std::uint32_t>(r.size());
      block_.append(reinterpret_cast<const char*>(&n), 4);
      block_.append(r);
      if (block_.size() >= sort_.limits_.readAhead) Write();
    }
    // The run written, once its last record is put.
    Run End() {
      if (!block_.empty()) Write();
      run_.end = sort_.file_.Size();
      return std::move(run_);
    }

   private:
    void Write() {
      sort_.file_.Append(block_.data(), block_.size());
      block_.clear();
    }
    RunSort& sort_;
    Run run_;
    std::string block_;
  };

  // The order of two records of equal prefixes: below 0, 0 or above 0.
  int Compare(std::string_view x, std::string_view y) const {
    if constexpr (requires { order_.Compare(x, y); }) {
      return order_.Compare(x, y);
    } else {
      if (order_(x, y)) return -1;
      return order_(y, x) ? 1 : 0;
    }
  }

  // The records held put in order (those of equal order as they were added).
  void SortPlaces() {
    std::sort(places_.begin(), places_.end(), [&](const Place& a, const Place& b) {
      if (a.prefix != b.prefix) return a.prefix < b.prefix;
      const int c = Compare(At(a.at), At(b.at));
      return c != 0 ? c < 0 : a.at < b.at;
    });
  }

  // The records held, sorted, written as a run.
  void Spill() {
    SortPlaces();
    RunWriter out(*this);
    for (const Place& p : places_) out.Put(At(p.at));
    runs_.push_back(out.End());
    buffer_.clear();  // its room kept for the next run
    places_.clear();
  }

  // Whether run a's current record goes after run b's (the heap's order: the first on top).
  bool After(std::size_t a, std::size_t b) const {
    const Run& x = runs_[a];
    const Run& y = runs_[b];
    if (x.prefix != y.prefix) return x.prefix > y.prefix;
    const int c = Compare(x.current, y.current);
    return c != 0 ? c > 0 : a > b;
  }
  void Enter(std::size_t k) {
    heap_.push_back(k);
    std::push_heap(heap_.begin(), heap_.end(),
                   [&](std::size_t a, std::size_t b) { return After(a, b); });
  }
  void StartMerge(std::size_t first, std::size_t last) {
    first_ = first;
    last_ = last;
    heap_.clear();
    current_ = kNone;
    for (std::size_t k = first; k < last; ++k) {
      if (Advance(runs_[k])) Enter(k);
    }
  }
  bool NextMerged(std::string_view& r) {
    if (current_ != kNone) {
      if (Advance(runs_[current_])) Enter(current_);
      current_ = kNone;
    }
    if (heap_.empty()) {
      for (std::size_t k = first_; k < last_ && k < runs_.size(); ++k) {
        std::string().swap(runs_[k].block);
      }
      return false;
    }
    std::pop_heap(heap_.begin(), heap_.end(),
                  [&](std::size_t a, std::size_t b) { return After(a, b); });
    current_ = heap_.back();
    heap_.pop_back();
    r = runs_[current_].current;
    return true;
  }
  // Makes `need` bytes from the current place of run s held in its block; false when the run
  // ends before.
  bool Hold(Run& s, std::size_t need) {
    if (s.block.size() - s.pos >= need) return true;
    s.block.erase(0, s.pos);
    s.pos = 0;
    const std::uint64_t left = s.end - s.at;
    if (s.block.size() + left < need) return false;
    const auto n = static_cast<std::size_t>(
        std::min<std::uint64_t>(left, std::max(limits_.readAhead, need - s.block.size())));
    const std::size_t before = s.block.size();
    s.block.resize(before + n);
    file_.ReadAt(s.at, s.block.data() + before, n);
    s.at += n;
    return true;
  }
  // Moves run s to its next record; false at its end.
  bool Advance(Run& s) {
    s.pos += s.size;
    s.size = 0;
    s.current = {};
    if (s.pos == s.block.size() && s.at == s.end) return false;
    std::uint32_t n = 0;
    if (!Hold(s, 4)) RunSortDamaged();
    std::memcpy(&n, s.block.data() + s.pos, 4);
    if (!Hold(s, std::size_t{4} + n)) RunSortDamaged();
    s.current = std::string_view(s.block).substr(s.pos + 4, n);
    s.size = std::size_t{4} + n;
    s.prefix = order_.Prefix(s.current);
    return true;
  }

  Order order_;
  RunSortLimits limits_;
  TempFile file_;
  std::string buffer_;                // the records held, each after its length (4 bytes)
  std::vector<Place> places_;         // their places in `buffer_`, with their prefixes
  std::vector<Run> runs_;             // the runs written
  std::vector<std::size_t> heap_;     // the runs being merged with a record not given yet
  std::size_t first_ = 0, last_ = 0;  // the runs being merged
  std::size_t current_ = kNone;       // the run of the record last given
  bool inMemory_ = false;
  std::size_t next_ = 0;  // in memory: the place of the next record in `places_`
};

// The first eight bytes of a text from `at` as a number that orders as the bytes do (missing
// bytes as zeros): a Prefix for records ordered by their bytes from there.
inline std::uint64_t BytePrefix(std::string_view r, std::size_t at = 0) {
  std::uint64_t k = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    k = k << 8 | (at + i < r.size() ? static_cast<unsigned char>(r[at + i]) : 0u);
  }
  return k;
}

}  // namespace ky
