// The folder a benchmark keeps its data in, made anew and removed when the benchmark ends,
// however it ends (the watcher of scratch.h). Call it before the benchmark starts threads of its
// own.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/scratch.h"

namespace ky::bench {

inline std::string BenchFolder(const std::string& prefix) {
  std::string path = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (::mkdtemp(path.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  RemoveWhenDone(path);
  return path;
}

}  // namespace ky::bench
