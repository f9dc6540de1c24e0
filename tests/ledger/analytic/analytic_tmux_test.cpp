// The analytic code entry in the ledger program on a real pseudo-terminal: a tmux server of its
// own runs the launcher on fresh program and data directories; the test creates a company,
// opens the analytic codes from the menu, creates codes A and B and a regrouping R of both,
// leaves, starts again and finds them in the member selection of R.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ledger/core/CgLayout.h"
#include "support/ledger_tmux.h"

namespace {

namespace fs = std::filesystem;

class AnalyticTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kyana"; }

  // A code typed on the entry screen, up to its label.
  void NewCode(const std::string& code, const std::string& label) {
    ASSERT_TRUE(Fill("CODE ANALYTIQUE", code)) << last_;
    ASSERT_TRUE(WaitFor("Cr\u00e9ation")) << last_;
    ASSERT_TRUE(Fill("INTITULE ANALYTIQUE", label)) << last_;
    ASSERT_TRUE(WaitFor("OUI Regroupement d'autres Codes Analytiques")) << last_;
    ASSERT_TRUE(CaretOn("CODE DE REGROUPEMENT")) << last_;
  }
};

TEST_F(AnalyticTmux, CodesAndARegroupingCreatedFromTheMenuAreOfferedAfterARestart) {
  // A new company, typed in the company screen.
  Start();
  ASSERT_NO_FATAL_FAILURE(ToCompanyChoice());
  ASSERT_NO_FATAL_FAILURE(CreateCompany("01", "ESSAI"));
  ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));

  // The analytic codes from the menu: the company's parameters are asked first, once.
  ASSERT_NO_FATAL_FAILURE(FillParameters("C A Enter"));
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
  using ky::CgPlace;
  // Record n (from 0) of a data file's bytes.
  const auto record = [](const std::string& bytes, ky::CgFile f, std::size_t n) {
    const auto length = static_cast<std::size_t>(ky::CgDesc(f).length);
    return bytes.substr(n * length, length);
  };
  // The internal code, then the regrouping and movement flags.
  constexpr ky::layout::Place internal = ky::layout::Through(CgPlace::CAICG, CgPlace::CAM);
  EXPECT_EQ(CgPlace::CACG.Of(codes), "A" + std::string(29, ' '));
  EXPECT_EQ(internal.Of(codes), std::string("\x00\x01NO", 4));
  EXPECT_EQ(internal.Of(record(codes, ky::CgFile::Anal, 2)), std::string("\x00\x03ON", 4));
  std::ifstream anar(root_ / "data" / "01" / "01Anar.Dat", std::ios::binary);
  const std::string links{std::istreambuf_iterator<char>(anar), {}};
  ASSERT_EQ(links.size(), 2u * 64u);
  // The regrouping's internal code, then its member's code (its first character here).
  const auto member = [](const std::string& r) {
    return ky::layout::Through(CgPlace::CAIREG, CgPlace::CACGMEMB).Of(r).substr(0, 3);
  };
  EXPECT_EQ(member(links), std::string("\x00\x03"
                                       "A",
                                       3));
  EXPECT_EQ(member(record(links, ky::CgFile::Anar, 1)), std::string("\x00\x03"
                                                                    "B",
                                                                    3));

  // Next run: R opened for a change; its member selection offers A and B, not R itself.
  ASSERT_NO_FATAL_FAILURE(ToTheMenu());
  ASSERT_TRUE(SendUntil("C A Enter", "Suppression : Confirmez par F6")) << last_;
  ASSERT_TRUE(Fill("CODE ANALYTIQUE", "R")) << last_;
  ASSERT_TRUE(WaitFor("MODIFICATION")) << last_;
  ASSERT_TRUE(WaitFor("ENSEMBLE")) << last_;
  Send("Enter");  // the label
  ASSERT_TRUE(WaitFor("OUI Regroupement d'autres Codes Analytiques")) << last_;
  Send("Enter");  // still a regrouping
  ASSERT_TRUE(WaitFor("NON Affectation Interdite en Saisie d'Ecritures")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "S\u00e9lection du Regroupement de R")) << last_;
  ASSERT_TRUE(WaitFor("BUREAU")) << last_;
  EXPECT_TRUE(WaitFor("ATELIER")) << last_;
  EXPECT_TRUE(WaitGone("ENSEMBLE")) << last_;
  // Both shown selected: kept as they are.
  ASSERT_TRUE(SendUntil("Enter", "Enregistrement Pr\u00e9c\u00e9dent R")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  EXPECT_TRUE(SendUntilEnded("F2")) << last_;
  std::ifstream again(root_ / "data" / "01" / "01Anar.Dat", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), links);
}

}  // namespace
