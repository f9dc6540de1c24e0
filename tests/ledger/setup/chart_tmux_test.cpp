// The chart-of-accounts screen in the ledger program on a real pseudo-terminal: a tmux server of
// its own runs the launcher on fresh program and data directories; the test creates a company,
// opens the chart from the menu, creates two accounts, leaves, starts again and finds both in
// the choice list. Keys go with send-keys, the screen comes back with capture-pane, polled with a
// bounded wait.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ledger/core/CgLayout.h"
#include "support/ledger_tmux.h"

namespace {

namespace fs = std::filesystem;

class ChartTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kychart"; }

  // The chart screen from the menu, by its shortcut, until `text` shows.
  bool OpenTheChart(const std::string& text) { return SendUntil("P C Enter", text); }
};

TEST_F(ChartTmux, AccountsCreatedFromTheMenuAreInTheChoiceListOfTheNextRun) {
  // A new company, typed in the company screen.
  Start();
  ASSERT_NO_FATAL_FAILURE(ToCompanyChoice());
  ASSERT_NO_FATAL_FAILURE(CreateCompany("01", "ESSAI"));
  ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));

  // The chart from the menu: the company's parameters are asked first, once.
  ASSERT_NO_FATAL_FAILURE(FillParameters("P C Enter"));
  ASSERT_TRUE(WaitFor("ENTREE DU PLAN COMPTABLE")) << last_;
  ASSERT_TRUE(WaitFor("Aide : ALT+A")) << last_;
  CreateAccount("401000", "FOURNISSEURS");
  CreateAccount("607000", "ACHATS");
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  // The accounts file holds both, one record each.
  std::ifstream pc(root_ / "data" / "01" / "01Pc.Dat", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(pc), {}};
  ASSERT_EQ(bytes.size(), 2u * 256u);
  constexpr ky::layout::Place numberAndName =
      ky::layout::Through(ky::CgPlace::NCPC, ky::CgPlace::NOMPC);
  EXPECT_EQ(numberAndName.Of(bytes), "401000    FOURNISSEURS" + std::string(28, ' '));
  EXPECT_EQ(numberAndName.Of(bytes.substr(256)), "607000    ACHATS" + std::string(34, ' '));

  // Next run: the chart's choice list by number root (F7) shows both.
  ToTheMenu();
  ASSERT_TRUE(OpenTheChart("Aide : ALT+A")) << last_;
  ASSERT_TRUE(SendUntil("F7", "CHOIX DU COMPTE DE RACINE")) << last_;
  ASSERT_TRUE(WaitFor("ACHATS")) << last_;
  EXPECT_TRUE(WaitFor("401000       FOURNISSEURS")) << last_;
  EXPECT_TRUE(WaitFor("607000       ACHATS")) << last_;
  // The second one chosen opens it for a change.
  Type("2");
  Send("Enter");
  ASSERT_TRUE(WaitFor("MODIFICATION")) << last_;
  // The account's values are drawn after its number: wait for them too.
  EXPECT_TRUE(WaitFor("ACHATS")) << last_;
  ASSERT_TRUE(SendUntil("PageUp", "Aide : ALT+A")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  EXPECT_TRUE(SendUntilEnded("F2")) << last_;
}

}  // namespace
