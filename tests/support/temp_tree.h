// A temporary folder of its own for each test, and the file helpers that fill it and read it
// back byte for byte.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace ky::testing {

// <tmp>/<prefix>_<process id>_<name of the running test>, emptied: no two tests, nor two runs
// at once, share one.
inline std::filesystem::path FreshTestDir(const std::string& prefix) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      (prefix + "_" + std::to_string(::getpid()) + "_" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}
// The file's bytes; "" when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every file and folder under `root`: relative path -> content, "<dir>" for a folder. Two of
// them compared say whether anything was touched.
using Tree = std::map<std::string, std::string>;
inline Tree TreeOf(const std::filesystem::path& root) {
  Tree t;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    t[std::filesystem::relative(e.path(), root).string()] =
        e.is_directory() ? "<dir>" : ReadFile(e.path());
  }
  return t;
}

}  // namespace ky::testing
