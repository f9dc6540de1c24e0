// The text of a PDF document read back with the poppler tools (poppler-utils), run without a
// shell: its lines as laid out on the page, and the fields of its information report.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace ky::testing {

// Runs a tool with its arguments and returns what it wrote; fails the test when it cannot run
// or ends in error.
inline std::string RunPdfTool(const std::vector<std::string>& argv) {
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("ky_pdftool_" + std::to_string(::getpid()));
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::string text = ReadFile(out);
  std::filesystem::remove(out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << argv[0] << " failed (installed by scripts/install-deps.sh: poppler-utils)";
  return text;
}

// The document's text, page after page, in its layout (UTF-8).
inline std::string PdfText(const std::string& path) {
  return RunPdfTool({"pdftotext", "-layout", path, "-"});
}

// A field of pdfinfo's report ("Pages", "Page size").
inline std::string PdfInfo(const std::string& path, const std::string& name) {
  std::istringstream in(RunPdfTool({"pdfinfo", path}));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(name + ":", 0) != 0) continue;
    std::size_t v = line.find_first_not_of(' ', name.size() + 1);
    return v == std::string::npos ? std::string() : line.substr(v);
  }
  return "(" + name + " missing)";
}

}  // namespace ky::testing
