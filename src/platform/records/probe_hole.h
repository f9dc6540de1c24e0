// The erase of a table of linear probing without marks: the hole an entry leaves is closed by
// moving back the entries after it that could not be found without it.
#pragma once

#include <cstddef>
#include <vector>

namespace ky::records {

// `table` has a power of two entries; `taken(e)` says whether an entry is in use and `home(e)`
// where the search for it begins. Entry{} is a free entry.
template <class Entry, class Taken, class Home>
void CloseProbeHole(std::vector<Entry>& table, std::size_t i, Taken taken, Home home) {
  const std::size_t mask = table.size() - 1;
  table[i] = Entry{};
  for (std::size_t j = (i + 1) & mask; taken(table[j]); j = (j + 1) & mask) {
    const std::size_t k = home(table[j]);
    const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
    if (stays) continue;
    table[i] = table[j];
    table[j] = Entry{};
    i = j;
  }
}

}  // namespace ky::records
