// The points at which the fork-and-kill and fault-injection tests stop a run. A run that makes
// few changes of the disk (or writes, or reads) is stopped at every one; a longer run at its
// first and last changes, on both sides of each change that ends a step (a commit, a flush, a
// rename: the test names them), and at a sample of the others drawn from a fixed seed, so that
// each test stops the same run at the same points every time. No test framework here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace ky::testing {

// How many points a long run is stopped at, the changes that end a step apart.
inline constexpr int kKillPointsMost = 48;
// How many of the first and of the last changes are always stopped at (fewer for a smaller
// bound: a quarter of it).
inline constexpr int kKillPointsEnds = 6;

// Points from 0 to total - 1: the run is stopped after that many changes (before change k + 1,
// counted from 1). Every point when total <= most; otherwise the first and last
// kKillPointsEnds (or most / 4), k and k + 1 for each k of `around` (the index, from 0, of a change
// that ends a step: stopped just before it and just after it), and points drawn from `seed` among
// the others until `most` are chosen. Sorted, each once.
inline std::vector<int> KillPoints(int total, std::uint32_t seed,
                                   const std::vector<int>& around = {},
                                   int most = kKillPointsMost) {
  std::vector<int> r;
  if (total <= 0) return r;
  if (total <= most) {
    for (int k = 0; k < total; ++k) r.push_back(k);
    return r;
  }
  std::set<int> chosen;
  auto take = [&](int k) {
    if (k >= 0 && k < total) chosen.insert(k);
  };
  for (int k = 0; k < std::min(kKillPointsEnds, most / 4); ++k) {
    take(k);
    take(total - 1 - k);
  }
  for (const int k : around) {
    take(k);
    take(k + 1);
  }
  // The others, in an order drawn from the seed (the generator's own output, the same on every
  // library, not a distribution's).
  std::vector<int> rest;
  for (int k = 0; k < total; ++k) {
    if (!chosen.count(k)) rest.push_back(k);
  }
  std::mt19937 draw(seed);
  for (std::size_t i = 0; static_cast<int>(chosen.size()) < most && i < rest.size(); ++i) {
    const std::size_t j = i + static_cast<std::size_t>(draw() % (rest.size() - i));
    std::swap(rest[i], rest[j]);
    chosen.insert(rest[i]);
  }
  return {chosen.begin(), chosen.end()};
}

// The same points counted from 1 (the k-th write refused, the k-th read failing, ...).
inline std::vector<int> KillPointsFrom1(int total, std::uint32_t seed,
                                        const std::vector<int>& around = {},
                                        int most = kKillPointsMost) {
  std::vector<int> r = KillPoints(total, seed, around, most);
  for (int& k : r) ++k;
  return r;
}

// The changes of a whole run (their paths, in order) that end a step: the last of each series
// of changes to a file whose path holds one of `marks` (the update journal, a trace that says
// how far the run went), and, when `folders`, the last change in a folder before the run goes
// on to another (the copy of a company, the integration's files, a folder's sync after a
// rename).
inline std::vector<int> StepEnds(const std::vector<std::string>& changed,
                                 const std::vector<std::string>& marks, bool folders = false) {
  std::vector<int> r;
  const int n = static_cast<int>(changed.size());
  auto folder = [&](int k) {
    return std::filesystem::path(changed[static_cast<std::size_t>(k)]).parent_path().string();
  };
  for (int k = 0; k < n; ++k) {
    const std::string& p = changed[static_cast<std::size_t>(k)];
    const bool last = k + 1 == n || changed[static_cast<std::size_t>(k) + 1] != p;
    bool end = last && std::any_of(marks.begin(), marks.end(), [&](const std::string& m) {
                 return p.find(m) != std::string::npos;
               });
    if (folders && k + 1 < n && folder(k) != folder(k + 1)) end = true;
    if (end) r.push_back(k);
  }
  return r;
}

}  // namespace ky::testing
