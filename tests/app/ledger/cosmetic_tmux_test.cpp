// What a careful user sees in the ledger program at 100 x 30 while the screens are in use: the
// company choice of the start-up names no menu not read yet; the company parameters show the
// help of the balance-sheet file only on its field; a label drawn in a colour without
// background has no frame line through its row (the journals' "Entrée des Colonnes du
// Journal"); in the chart, the prompt under a homonym name leaves the screen in place, and back
// on the number the name refused is no longer shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/ledger_tmux.h"

namespace {

class CosmeticTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kycosm"; }

  // The screen's row that shows `text`, "" when none does.
  std::string Row(const std::string& text) const {
    const std::size_t at = last_.find(text);
    if (at == std::string::npos) return "";
    const std::size_t begin = last_.rfind('\n', at) + 1;  // npos + 1: the first row
    return last_.substr(begin, last_.find('\n', at) - begin);
  }
  // The number of the screen's row that shows `text`, -1 when none does.
  long RowNumber(const std::string& text) const {
    const std::size_t at = last_.find(text);
    if (at == std::string::npos) return -1;
    return static_cast<long>(
        std::count(last_.begin(), last_.begin() + static_cast<long>(at), '\n'));
  }
};

TEST_F(CosmeticTmux, ScreensStayInPlaceAndShowNoStaleText) {
  Start();
  ASSERT_NO_FATAL_FAILURE(ToCompanyChoice());
  // Before any menu is read, the title names none (no "Menu :  au").
  EXPECT_TRUE(WaitFor("CHOIX DE L'ENTREPRISE au ")) << last_;
  EXPECT_TRUE(WaitGone("Menu :")) << last_;
  ASSERT_NO_FATAL_FAILURE(CreateCompany("01", "ESSAI"));
  ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));

  // The parameters: the help of the balance-sheet file with that field only.
  ASSERT_TRUE(SendUntil("J A Enter", "Param\u00e8tres CG de l'entreprise non renseign\u00e9s"))
      << last_;
  ASSERT_TRUE(SendUntil("Enter", "ENTREE DES PARAMETRES DE L'ENTREPRISE")) << last_;
  ASSERT_TRUE(CaretOn("VOULEZ VOUS GERER L'ANALYTIQUE")) << last_;
  EXPECT_TRUE(WaitGone("Tapez BILAN")) << last_;
  for (const char* label : {"VOULEZ VOUS GERER L'ANALYTIQUE", "VOULEZ VOUS GERER LES BUDGETS"}) {
    ASSERT_TRUE(Fill(label, "")) << last_;
  }
  ASSERT_TRUE(CaretOn("FICHIER PARAMETRE DU BILAN")) << last_;
  ASSERT_TRUE(WaitFor("Tapez BILAN.GC  Si vous \u00eates un Golf Commercial")) << last_;
  ASSERT_TRUE(Fill("FICHIER PARAMETRE DU BILAN", "")) << last_;
  ASSERT_TRUE(CaretOn("REGIME ASSOCIATIF")) << last_;
  EXPECT_TRUE(WaitGone("Tapez BILAN")) << last_;
  for (const char* label :
       {"REGIME ASSOCIATIF", "CODE MONNAIE DES MONTANTS", "Autoriser le Lettrage Par No de Pi",
        "Autoriser le Lettrage Par Date Ech", "Autoriser le Lettrage Par Solde Nul",
        "Autoriser le Lettrage Par Rapprochement", "Autoriser le Lettrage Par Montant Egal"}) {
    ASSERT_TRUE(Fill(label, "")) << last_;
  }
  ASSERT_TRUE(WaitFor("EDITION")) << last_;
  Send("N");

  // The journals: the label of a colour without background stands on a row of its own.
  ASSERT_TRUE(WaitFor("CREATION DES JOURNAUX AUXILIAIRES")) << last_;
  const auto unframed = [&](const std::string&) {
    const std::string label = Row("Entr\u00e9e des Colonnes du Journal");
    if (label.empty()) return false;
    for (const char* line : {"\u251c", "\u2500", "\u2524", "\u2502"}) {
      if (label.find(line) != std::string::npos) return false;
    }
    return true;
  };
  EXPECT_TRUE(WaitScreen(unframed)) << Row("Entr\u00e9e des Colonnes du Journal");
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;

  // The chart: a second account of the same name is refused with a prompt that moves nothing.
  ASSERT_TRUE(SendUntil("P C Enter", "ENTREE DU PLAN COMPTABLE")) << last_;
  ASSERT_TRUE(CaretOn("NUMERO DE COMPTE (ou Racine)")) << last_;
  const long numero = RowNumber("NUMERO DE COMPTE (ou Racine)");
  ASSERT_NO_FATAL_FAILURE(CreateAccount("411000", "CLIENTS"));
  ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent 411000 CLIENTS")) << last_;
  ASSERT_TRUE(Fill("NUMERO DE COMPTE (ou Racine)", "411100")) << last_;
  ASSERT_TRUE(Fill("NOM DU COMPTE", "CLIENTS")) << last_;
  ASSERT_TRUE(WaitFor("Veuillez Taper sur Entr\u00e9e pour Continuer")) << last_;
  EXPECT_TRUE(WaitFor("Homonyme dans Compte(s) 411000")) << last_;
  EXPECT_TRUE(WaitScreen([&](const std::string&) {
    return RowNumber("NUMERO DE COMPTE (ou Racine)") == numero;
  })) << last_;
  Send("Enter");
  ASSERT_TRUE(CaretOn("NOM DU COMPTE")) << last_;
  EXPECT_TRUE(WaitScreen([&](const std::string&) {
    return RowNumber("NUMERO DE COMPTE (ou Racine)") == numero;
  })) << last_;
  // Back on the number, for another account: the name refused is gone.
  Send("Up");
  ASSERT_TRUE(CaretOn("NUMERO DE COMPTE (ou Racine)")) << last_;
  EXPECT_TRUE(WaitScreen([&](const std::string&) {
    return Row("NOM DU COMPTE").find("CLIENTS") == std::string::npos;
  })) << last_;
  EXPECT_TRUE(WaitGone("Homonyme")) << last_;
  EXPECT_TRUE(WaitScreen([&](const std::string&) {
    return RowNumber("NUMERO DE COMPTE (ou Racine)") == numero;
  })) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
}

}  // namespace
