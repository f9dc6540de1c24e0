// What a hostile hand can leave in a company folder in place of a recovery file, and the guard
// that tells a resumption that waits forever (on a FIFO) from one that ends.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "support/temp_tree.h"

namespace ky::testing {

// The ways a recovery file is planted: a name in it that is absolute, one that climbs out by
// "..", one that goes out through a link of the folder; the recovery file itself a link to a
// good one, or a FIFO.
enum class Planted { Absolute, DotDot, ThroughLink, FileIsLink, Fifo };

inline const char* PlantedName(Planted p) {
  switch (p) {
    case Planted::Absolute:
      return "an absolute name";
    case Planted::DotDot:
      return "a name climbing out by ..";
    case Planted::ThroughLink:
      return "a name through a link";
    case Planted::FileIsLink:
      return "the recovery file a link";
    case Planted::Fifo:
      return "the recovery file a FIFO";
  }
  return "";
}

inline constexpr Planted kEveryPlanting[] = {
    Planted::Absolute, Planted::DotDot, Planted::ThroughLink, Planted::FileIsLink, Planted::Fifo};

// Runs `resume` in a child process with a watchdog of 30 s: true when it ended by itself (an
// exception it throws counts as ending), false when it had to be stopped (it waited on
// something that never comes). The parent's state is untouched; the files are not.
inline bool EndsWithoutWaiting(const std::function<void()>& resume) {
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::alarm(30);
    try {
      resume();
    } catch (...) {
    }
    ::_exit(0);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Replaces `file` by a FIFO, or by a link to `target`.
inline void PlantFifo(const std::filesystem::path& file) {
  std::filesystem::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
}
inline void PlantLink(const std::filesystem::path& file, const std::filesystem::path& target) {
  std::filesystem::remove(file);
  std::filesystem::create_symlink(target, file);
}

// Every entry under `root`, never through a link and never reading a FIFO: relative path ->
// bytes of a regular file, "<dir>", "<link>" and its target, or "<special>". Two of them
// compared say whether anything was touched, byte for byte.
inline Tree TreeNoFollow(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  Tree t;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(e.path(), root).string();
    const fs::file_status st = e.symlink_status();
    if (fs::is_symlink(st)) {
      t[name] = "<link>" + fs::read_symlink(e.path()).string();
    } else if (fs::is_directory(st)) {
      t[name] = "<dir>";
    } else if (fs::is_regular_file(st)) {
      t[name] = ReadFile(e.path());
    } else {
      t[name] = "<special>";
    }
  }
  return t;
}

}  // namespace ky::testing
