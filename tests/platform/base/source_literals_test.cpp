// Every accented string literal of the programs must reach the screen as CP1252 bytes: the
// sources are UTF-8, so such a literal carries the `_cp` suffix (alone or at the end of a run of
// adjacent literals). A literal without it shows as "Ã©" on the screen and in the reports.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Found {
  int line;
  std::string text;
};

bool NonAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return true;
  return false;
}

// Skips blanks and comments from `i`; returns the first other position.
std::size_t SkipBlanks(const std::string& t, std::size_t i) {
  while (i < t.size()) {
    if (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r') {
      ++i;
    } else if (t.compare(i, 2, "//") == 0) {
      i = t.find('\n', i);
      if (i == std::string::npos) return t.size();
    } else if (t.compare(i, 2, "/*") == 0) {
      i = t.find("*/", i);
      if (i == std::string::npos) return t.size();
      i += 2;
    } else {
      break;
    }
  }
  return i;
}

// Reads one quoted literal at `i` (on its opening quote); returns the position after it and
// its suffix, if any.
std::size_t ReadLiteral(const std::string& t, std::size_t i, std::string& body, bool& suffixed) {
  ++i;
  while (i < t.size() && t[i] != '"' && t[i] != '\n') {
    if (t[i] == '\\' && i + 1 < t.size()) ++i;
    body += t[i++];
  }
  if (i < t.size() && t[i] == '"') ++i;
  if (i < t.size() && t[i] == '_') {
    suffixed = true;
    while (i < t.size() && (std::isalnum(static_cast<unsigned char>(t[i])) || t[i] == '_')) ++i;
  }
  return i;
}

// The accented literals of a source text that no suffix converts, with their lines.
std::vector<Found> UnconvertedLiterals(const std::string& t) {
  std::vector<Found> out;
  std::size_t i = 0;
  int line = 1;
  auto advance = [&](std::size_t to) {
    for (; i < to && i < t.size(); ++i)
      if (t[i] == '\n') ++line;
  };
  while (i < t.size()) {
    if (t.compare(i, 2, "//") == 0 || t.compare(i, 2, "/*") == 0) {
      advance(SkipBlanks(t, i));
    } else if (t[i] == '\'') {
      std::size_t j = i + 1;
      while (j < t.size() && t[j] != '\'' && t[j] != '\n') j += t[j] == '\\' ? 2 : 1;
      advance(j + 1);
    } else if (t[i] == '"' && i > 0 && t[i - 1] == 'R') {
      const std::size_t open = t.find('(', i);
      const std::string close = ")" + t.substr(i + 1, open - i - 1) + "\"";
      const std::size_t end = t.find(close, open);
      advance(end == std::string::npos ? t.size() : end + close.size());
    } else if (t[i] == '"') {
      const int first = line;
      std::string body;
      bool suffixed = false;
      std::size_t j = ReadLiteral(t, i, body, suffixed);
      for (std::size_t k = SkipBlanks(t, j); k < t.size() && t[k] == '"'; k = SkipBlanks(t, j)) {
        j = ReadLiteral(t, k, body, suffixed);
      }
      if (NonAscii(body) && !suffixed) out.push_back({first, body});
      advance(j);
    } else {
      advance(i + 1);
    }
  }
  return out;
}

TEST(SourceLiterals, TheScannerFindsWhatTheScreenWouldShowWrong) {
  struct Case {
    const char* source;
    std::vector<int> lines;  // lines of the literals reported
  };
  const Case cases[] = {
      {"auto a = \"Libellé\";\n", {1}},
      {"auto a = \"Libellé\"_cp;\n", {}},
      {"auto a = \"Le \"\n  \"Débit\"_cp;\n", {}},  // the suffix converts the whole run
      {"int x;\nauto a = \"Le \" /* c */\n  \"Débit\";\n", {2}},
      {"// \"Crédit\" in a comment\n/* \"Crédit\" */ auto b = \"Credit\";\n", {}},
      {"auto c = 'é'; auto d = \"\\\"é\";\n", {1}},
      {"auto r = R\"x(Dé\"bit)x\"; auto e = \"ok\";\n", {}},
  };
  for (const Case& c : cases) {
    std::vector<int> lines;
    for (const Found& f : UnconvertedLiterals(c.source)) lines.push_back(f.line);
    EXPECT_EQ(lines, c.lines) << c.source;
  }
}

TEST(SourceLiterals, EveryAccentedLiteralOfTheProgramsIsConverted) {
  const char* root = std::getenv("KY_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  const std::filesystem::path src = std::filesystem::path(root) / "src";
  ASSERT_TRUE(std::filesystem::is_directory(src));
  std::string report;
  for (const auto& e : std::filesystem::recursive_directory_iterator(src)) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".inc")) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    for (const Found& f : UnconvertedLiterals(ss.str())) {
      report += e.path().lexically_relative(src).string() + ":" + std::to_string(f.line) + ": " +
                f.text.substr(0, 60) + "\n";
    }
  }
  EXPECT_EQ(report, "") << "accented literals without _cp";
}

}  // namespace
