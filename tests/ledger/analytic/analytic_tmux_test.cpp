// The analytic code entry in the ledger program on a real pseudo-terminal: a tmux server of its
// own runs the launcher on fresh program and data directories; the test creates a company,
// opens the analytic codes from the menu, creates codes A and B and a regrouping R of both,
// leaves, starts again and finds them in the member selection of R.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

class AnalyticTmux : public ::testing::Test, protected ky::testing::TmuxSession {
 protected:
  void SetUp() override {
    if (!ky::testing::HaveTmux()) GTEST_SKIP() << "no tmux";
    OpenTmux("kyana", {});
    root_ = fs::temp_directory_path() / name_;
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
    // The balance-sheet parameter file that the company parameters name.
    std::ofstream(root_ / "data" / "BILAN.DAT") << "\n";
  }
  void TearDown() override {
    if (!CloseTmux()) return;
    fs::remove_all(root_);
  }

  void Start() {
    KillSession();
    NewSession("ASAN_OPTIONS=detect_leaks=0 " + std::string(KY_LEDGER_EXE) + " --prog " +
                   (root_ / "prog").string() + " --data " + (root_ / "data").string(),
               100, 32);
  }
  void Type(const std::string& text) { Send("-l '" + text + "'"); }
  bool SendUntilEnded(const std::string& keys) {
    if (SendUntilDone(keys, [this] { return PaneDead(); })) return true;
    last_ = Capture();
    return false;
  }
  // A code typed on the entry screen, up to its label.
  void NewCode(const std::string& code, const std::string& label) {
    Type(code);
    Send("Enter");
    ASSERT_TRUE(WaitFor("Cr\u00e9ation")) << last_;
    Type(label);
    Send("Enter");
    ASSERT_TRUE(WaitFor("OUI Regroupement d'autres Codes Analytiques")) << last_;
  }

  fs::path root_;
};

TEST_F(AnalyticTmux, CodesAndARegroupingCreatedFromTheMenuAreOfferedAfterARestart) {
  // A new company, typed in the company screen.
  Start();
  ASSERT_TRUE(WaitFor("Confirmez la Date du ")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "CODE OU NOM DE L'ENTREPRISE")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  ASSERT_TRUE(SendUntil("F1", "ENTREE DES ENTREPRISES")) << last_;
  Type("01");
  Send("Enter");
  ASSERT_TRUE(WaitFor("Cr\u00e9ation")) << last_;
  Type("ESSAI");
  Send("Enter");
  Type("01012026");
  Send("Enter");
  Type("31122026");
  Send("Enter");
  Send("Enter");  // blocking date as proposed
  Send("Enter");  // no password
  ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent 01:ESSAI")) << last_;
  ASSERT_TRUE(SendUntil("Up", "CODE OU NOM DE L'ENTREPRISE")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  Type("01");
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;

  // The analytic codes from the menu: the company's parameters are asked first, once.
  ASSERT_TRUE(SendUntil("C A Enter", "Param\u00e8tres CG de l'entreprise non renseign\u00e9s"))
      << last_;
  ASSERT_TRUE(SendUntil("Enter", "ENTREE DES PARAMETRES DE L'ENTREPRISE")) << last_;
  for (int i = 0; i < 10; ++i) Send("Enter");
  ASSERT_TRUE(WaitFor("EDITION")) << last_;  // the parameters' listing offered: not now
  Send("N");  // NON ends the answer
  ASSERT_TRUE(WaitFor("ENTREE DES CODES ANALYTIQUES")) << last_;
  ASSERT_TRUE(WaitFor("Suppression : Confirmez par F6")) << last_;
  NewCode("A", "ATELIER");
  Send("Enter");  // a simple code: saved
  ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent A")) << last_;
  NewCode("B", "BUREAU");
  Send("Enter");
  ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent B")) << last_;
  NewCode("R", "ENSEMBLE");
  Type("O");  // a regrouping (the yes/no field ends with its letter)
  ASSERT_TRUE(WaitFor("NON Affectation Interdite en Saisie d'Ecritures")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "S\u00e9lection du Regroupement de R")) << last_;
  ASSERT_TRUE(WaitFor("BUREAU")) << last_;
  for (const char* line : {"1", "2"}) {
    Type(line);
    Send("Enter");
  }
  ASSERT_TRUE(SendUntil("Enter", "Enregistrement Pr\u00e9c\u00e9dent R")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  // The codes file holds the three codes; the links file R's two members.
  std::ifstream anal(root_ / "data" / "01" / "01Anal.Dat", std::ios::binary);
  const std::string codes{std::istreambuf_iterator<char>(anal), {}};
  ASSERT_EQ(codes.size(), 3u * 128u);
  EXPECT_EQ(codes.substr(0, 30), "A" + std::string(29, ' '));
  EXPECT_EQ(codes.substr(70, 4), std::string("\x00\x01NO", 4));
  EXPECT_EQ(codes.substr(256 + 70, 4), std::string("\x00\x03ON", 4));
  std::ifstream anar(root_ / "data" / "01" / "01Anar.Dat", std::ios::binary);
  const std::string links{std::istreambuf_iterator<char>(anar), {}};
  ASSERT_EQ(links.size(), 2u * 64u);
  EXPECT_EQ(links.substr(0, 3), std::string("\x00\x03" "A", 3));
  EXPECT_EQ(links.substr(64, 3), std::string("\x00\x03" "B", 3));

  // Next run: R opened for a change; its member selection offers A and B, not R itself.
  Start();
  ASSERT_TRUE(WaitFor("Confirmez la Date du ")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "CODE OU NOM DE L'ENTREPRISE")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntil("C A Enter", "Suppression : Confirmez par F6")) << last_;
  Type("R");
  Send("Enter");
  ASSERT_TRUE(WaitFor("MODIFICATION")) << last_;
  ASSERT_TRUE(WaitFor("ENSEMBLE")) << last_;
  Send("Enter");  // the label
  ASSERT_TRUE(WaitFor("OUI Regroupement d'autres Codes Analytiques")) << last_;
  Send("Enter");  // still a regrouping
  ASSERT_TRUE(WaitFor("NON Affectation Interdite en Saisie d'Ecritures")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "S\u00e9lection du Regroupement de R")) << last_;
  ASSERT_TRUE(WaitFor("BUREAU")) << last_;
  EXPECT_NE(last_.find("ATELIER"), std::string::npos) << last_;
  EXPECT_EQ(last_.find("ENSEMBLE"), std::string::npos) << last_;
  // Both shown selected: kept as they are.
  ASSERT_TRUE(SendUntil("Enter", "Enregistrement Pr\u00e9c\u00e9dent R")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  EXPECT_TRUE(SendUntilEnded("F2")) << last_;
  std::ifstream again(root_ / "data" / "01" / "01Anar.Dat", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), links);
}

}  // namespace
