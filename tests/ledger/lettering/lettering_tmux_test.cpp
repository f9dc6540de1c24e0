// The lettering programs in the ledger program on a real pseudo-terminal, reached from the menu:
// the manual lettering proposes nothing in a new company, says that an account never moved has
// no movement, and leaves with Up; the automatic lettering shows its range screen and leaves
// with Up.
#include <gtest/gtest.h>

#include <string>

#include "support/ledger_tmux.h"

namespace {

class LetteringTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kylettering"; }
};

TEST_F(LetteringTmux, BothProgramsFromTheMenu) {
  // Company 01, its parameters and one account.
  Start();
  ASSERT_NO_FATAL_FAILURE(ToCompanyChoice());
  ASSERT_NO_FATAL_FAILURE(CreateCompany("01", "ESSAI"));
  ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));
  ASSERT_NO_FATAL_FAILURE(FillParameters("P C Enter"));
  ASSERT_TRUE(WaitFor("ENTREE DU PLAN COMPTABLE")) << last_;
  ASSERT_TRUE(WaitFor("Aide : ALT+A")) << last_;
  ASSERT_NO_FATAL_FAILURE(CreateAccount("411000", "CLIENTS"));
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;

  // Manual lettering: nothing to propose; the account has never moved; Up leaves.
  ASSERT_TRUE(SendUntil("L M Enter", "LETTRAGE MANUEL D'UN COMPTE")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  Type("411000");
  ASSERT_TRUE(SendUntil("Enter", "Aucun Mouvement sur ce Compte")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;

  // Automatic lettering: its range screen; Up on the first root leaves.
  ASSERT_TRUE(SendUntil("L A Enter", "LETTRAGE AUTOMATIQUE")) << last_;
  ASSERT_TRUE(WaitFor("Racine de D\u00e9but")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
}

}  // namespace
