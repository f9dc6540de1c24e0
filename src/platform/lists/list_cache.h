// The cache of lists already read by a list service object. A list text is scanned once; the
// element positions are kept with a copy of the text, and the next operation on the same text
// (compared byte for byte) uses them. PremList and AdjQList keep their entry in step with the text
// they leave, so that loops taking the first element or appending stay linear.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/lists/BracketListService.h"
#include "platform/lists/list_scan.h"

namespace ky {

struct BracketListService::Cache {
  struct Entry {
    bool live = false;
    std::uint64_t used = 0;
    std::string text;  // the text as scanned (or as kept in step by AdjQList)
    std::vector<lists::Span> spans;
    std::size_t close = 0;  // the outer closing bracket in `text`
    // Elements already taken by PremList: the list the caller holds is then "[" followed by
    // `text` from the start of element `first` on.
    std::size_t first = 0;

    std::size_t Delta() const { return first == 0 ? 0 : spans[first].begin - 1; }
    bool Matches(std::string_view l) const;
    // Makes `text` the list the caller holds (first = 0).
    void Rebase();
  };
  std::array<Entry, 4> entries;
  std::uint64_t clock = 0;
};

// A list as an operation reads it: the caller's text and its elements.
struct BracketListService::View {
  std::string_view text;
  const lists::Span* spans = nullptr;
  std::size_t count = 0;
  std::size_t delta = 0;
  std::size_t close = 0;  // in `text`
  Cache::Entry* entry = nullptr;

  std::size_t Begin(std::size_t i) const { return spans[i].begin - delta; }
  std::size_t End(std::size_t i) const { return spans[i].end - delta; }
  std::string_view Slice(std::size_t i) const { return text.substr(Begin(i), End(i) - Begin(i)); }
  std::string Value(std::size_t i) const { return lists::ElementValue(Slice(i)); }
};

}  // namespace ky
