// Printed outputs as PDF documents: a three-page report through the PDF pseudo-printer, read
// back with the poppler tools: every line of text at its column on its page, the page count
// and the paper size.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "platform/base/cp1252.h"
#include "platform/print/pdf_surface.h"
#include "print/output/edition_fixture.h"
#include "support/temp_tree.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

// Runs a tool with its arguments (no shell) and returns what it wrote on its output; fails the
// test when it cannot run or ends in error.
std::string RunTool(const std::vector<std::string>& argv) {
  const fs::path out = fs::temp_directory_path() / ("ky_tool_" + std::to_string(::getpid()));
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
  std::string text = testing::ReadFile(out);
  fs::remove(out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << argv[0] << " failed (installed by scripts/install-deps.sh: poppler-utils)";
  return text;
}

// A field of pdfinfo's report ("Pages", "Page size"), its value without the padding.
std::string InfoField(const std::string& info, const std::string& name) {
  std::istringstream in(info);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(name + ":", 0) != 0) continue;
    std::size_t v = line.find_first_not_of(' ', name.size() + 1);
    return v == std::string::npos ? std::string() : line.substr(v);
  }
  return "(" + name + " missing)";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class PdfOutputTest : public EditionTest {
 protected:
  void SetUp() override {
    EditionTest::SetUp();
    KyEdition::SetSurfaceFactory(nullptr);  // the real PDF pages
    printers.clear();                       // only the pseudo-printer
    dir = testing::FreshTestDir("ky_pdf");
    kd.DirEnt() = dir.string() + "/";
    kd.NCE() = "Grand livre";
  }
  void TearDown() override {
    fs::remove_all(dir);
    kd.DirEnt().clear();
    EditionTest::TearDown();
  }
  fs::path dir;
};

TEST_F(PdfOutputTest, ThreePagesReadBackAtTheirColumns) {
  ed.InitEdition("Imprimante", "Portrait");
  const int per_page = ed.NombreLignesParPage();
  ASSERT_EQ(per_page, 66);
  const int total = 2 * per_page + 10;
  for (int i = 1; i <= total; ++i) {
    bool page = false;
    std::int32_t n = 0;
    ed.NouvelleLigne(page, n);
    ed.PoliceEdition("Courier New", 10, false);  // 6 points, 120 twips, a character
    char left[16], right[16];
    std::snprintf(left, sizeof left, "L%03d", i);
    std::snprintf(right, sizeof right, "D%03d", i);
    std::string a = left, b = right, c = "Libellé"_cp;
    ed.EditionChaine(a, 0, false, 0, false, false);
    ed.EditionChaine(b, 2400, i % 2 == 0, 0, false, false);  // column 20
    ed.EditionChaine(c, -1, false, 0, false, false);         // right after it
    if (i % 10 == 0) ed.EditionTrace("LigneSimple", 0, 4000, -1, "B", 0);
  }
  ed.FinEdition(false);
  const std::string path = KyEdition::LastDocument();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(fs::path(path).parent_path(), dir / "Editions");
  EXPECT_EQ(fs::path(path).filename().string().rfind("Grand_livre_", 0), 0u) << path;
  ASSERT_EQ(messages->noted.size(), 1u);
  EXPECT_NE(messages->noted[0].text.find(path), std::string::npos);

  const std::string info = RunTool({"pdfinfo", path});
  EXPECT_EQ(InfoField(info, "Pages"), "3");
  EXPECT_EQ(InfoField(info, "Page size"), "595.276 x 841.89 pts (A4)");

  // Read in the physical layout, one column for each 6 points (a character of the report).
  const std::string text = RunTool({"pdftotext", "-layout", "-fixed", "6", path, "-"});
  std::vector<std::string> pages;
  std::size_t start = 0;
  for (std::size_t ff; (ff = text.find('\f', start)) != std::string::npos; start = ff + 1) {
    pages.push_back(text.substr(start, ff - start));
  }
  ASSERT_EQ(pages.size(), 3u);
  for (int i = 1; i <= total; ++i) {
    const int page = (i - 1) / per_page;
    char left[16], right[16];
    std::snprintf(left, sizeof left, "L%03d", i);
    std::snprintf(right, sizeof right, "D%03d", i);
    bool found = false;
    for (const std::string& line : Lines(pages[page])) {
      const std::size_t l = line.find(left);
      if (l == std::string::npos) continue;
      found = true;
      EXPECT_EQ(l, 3u) << line;  // the quarter-inch unprintable margin: 18 points
      EXPECT_EQ(line.find(right), l + 20) << line;
      EXPECT_NE(line.find(std::string(right) + "Libellé"), std::string::npos) << line;
    }
    EXPECT_TRUE(found) << left << " not on page " << page + 1;
  }
}

TEST_F(PdfOutputTest, LandscapePagesTurnThePaper) {
  ed.InitEdition("Imprimante", "Paysage");
  EXPECT_EQ(ed.NombreLignesParPage(), 45);
  EXPECT_EQ(ed.LargeurMaxEdition(), 16118);
  ed.EditionLigneTexte("Paysage");
  ed.FinEdition(false);
  const std::string info = RunTool({"pdfinfo", KyEdition::LastDocument()});
  EXPECT_EQ(InfoField(info, "Page size"), "841.89 x 595.276 pts (A4)");
}

TEST_F(PdfOutputTest, ANamedDocumentGoesWholeToItsNameOnceAndSilently) {
  auto print = [this](const std::string& text) {
    ed.InitEdition("Imprimante", "Portrait");
    ed.EditionLigneTexte(text);
    ed.FinEdition(false);
  };
  const std::string name = (dir / "Pdf2024 03 15 - 411DUP - 1-001.Pdf").string();
  KyEdition::DocumentSuivant(name);
  print("Lettre");
  EXPECT_EQ(KyEdition::LastDocument(), name);
  EXPECT_TRUE(messages->noted.empty()) << "a named document is not announced";
  EXPECT_EQ(testing::ReadFile(name).rfind("%PDF-", 0), 0u);
  EXPECT_NE(RunTool({"pdftotext", name, "-"}).find("Lettre"), std::string::npos);
  EXPECT_FALSE(fs::exists(name + ".tmp"));
  EXPECT_FALSE(fs::exists(dir / "Editions"));
  // The name serves once: the next document goes to the Editions folder, announced.
  print("Suivante");
  EXPECT_EQ(fs::path(KyEdition::LastDocument()).parent_path(), dir / "Editions");
  EXPECT_EQ(messages->noted.size(), 1u);
  // A name forgotten before any printing is not used.
  KyEdition::DocumentSuivant((dir / "Oublie.Pdf").string());
  KyEdition::DocumentSuivant("");
  print("Autre");
  EXPECT_FALSE(fs::exists(dir / "Oublie.Pdf"));
  EXPECT_EQ(fs::path(KyEdition::LastDocument()).parent_path(), dir / "Editions");
}

TEST_F(PdfOutputTest, AFolderThatCannotBeWrittenIsAClearError) {
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  if (::access((dir / "x").c_str(), F_OK) == 0 || ::geteuid() == 0) {
    // root writes anywhere: a file in the way of the folder stands for the refusal
    fs::permissions(dir, fs::perms::owner_all);
    testing::WriteFile(dir / "Editions", "in the way");
  }
  ed.InitEdition("Imprimante", "Portrait");
  bool page = false;
  std::int32_t n = 0;
  try {
    ed.NouvelleLigne(page, n);
    FAIL() << "no error";
  } catch (const KyError& e) {
    EXPECT_NE(std::string(e.what()).find("Editions"), std::string::npos) << e.what();
  }
  fs::permissions(dir, fs::perms::owner_all);
}

// Documents never go through a link: neither an Editions/ folder that is a link nor a company
// folder that is one below the data folder is written in; the error names the folder.
TEST_F(PdfOutputTest, AnEditionsFolderReachedThroughALinkIsRefused) {
  const fs::path elsewhere = dir / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(dir / "data" / "01");
  fs::create_symlink(elsewhere, dir / "data" / "01" / "Editions");
  fs::create_symlink(elsewhere, dir / "data" / "02");
  struct Case {
    fs::path company;  // the company folder of the run
    fs::path refused;  // the folder named as a link
  } cases[] = {
      {dir / "data" / "01", dir / "data" / "01" / "Editions/"},
      {dir / "data" / "02", dir / "data" / "02" / "Editions/"},
  };
  kd.DirFich() = (dir / "data").string() + "/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.company.string());
    kd.DirEnt() = c.company.string() + "/";
    ed.InitEdition("Imprimante", "Portrait");
    bool page = false;
    std::int32_t n = 0;
    try {
      ed.NouvelleLigne(page, n);
      ADD_FAILURE() << "no error";
    } catch (const KyError& e) {
      EXPECT_EQ(e.Description(), "Le dossier " + c.refused.string() + " est un lien : refusé"_cp);
    }
    EXPECT_TRUE(fs::is_empty(elsewhere));
  }
  kd.DirFich().clear();
}

TEST(PdfFonts, OfficeFontsMapToTheirFreeTwins) {
  struct Case {
    const char* name;
    const char* family;
  };
  const Case cases[] = {{"Arial", "Liberation Sans"},
                        {"ARIAL", "Liberation Sans"},
                        {"", "Liberation Sans"},
                        {"Courier New", "Liberation Mono"},
                        {"Times New Roman", "Liberation Serif"},
                        {"DejaVu Sans", "DejaVu Sans"}};
  for (const Case& c : cases) EXPECT_EQ(print::PdfSurface::FamilyOf(c.name), c.family) << c.name;
}

}  // namespace
}  // namespace ky
