// Journal entry in the ledger program on a real pseudo-terminal: from the menu, company 01, its
// accounts, the nature FA and the sales journal VT with its three columns are created; a sale of
// three lines is typed and the journal left; the next run shows the balances posted beside the
// accounts of the entry screen.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/ledger_tmux.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

class JournalEntryTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kyentry"; }
  int Rows() const override { return 32; }
  // A fixed column on `account` of usual sense `sense`, with a formula or none.
  void FixedColumn(const std::string& number, const std::string& account, const std::string& name,
                   const std::string& sense, const std::string& formula) {
    ASSERT_TRUE(Fill("NUMERO DE COLONNE", "")) << last_;   // the number proposed
    ASSERT_TRUE(Fill("COLONNE LIBRE", "", "N")) << last_;  // fixed
    ASSERT_TRUE(Fill("NUMERO DE COMPTE", account)) << last_;
    ASSERT_TRUE(WaitFor(name)) << last_;
    ASSERT_TRUE(Fill("COLONNE CENTRALISEE", "")) << last_;  // not centralised
    ASSERT_TRUE(Fill("SENS HABITUEL DE LA COLONNE", sense)) << last_;
    // The five options NON.
    for (const char* label :
         {"SOLDE DE L'ECRITURE A PROPOSER", "SAISIE D'UNE DATE D'ECHEANCE/VALEUR",
          "LIBELLES COMPLEMENTAIRES", "COLONNE DE CONTREPARTIE AUTOMATIQUE",
          "LETTRAGE IMMEDIAT DES COMPTES"}) {
      ASSERT_TRUE(Fill(label, "")) << last_;
    }
    ASSERT_TRUE(Fill("FORMULE DE CALCUL DU MONTANT", formula)) << last_;
    ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent VT     " + number)) << last_;
  }
};

TEST_F(JournalEntryTmux, ASaleTypedFromTheMenuIsPostedAndItsBalancesShownNextRun) {
  const std::time_t now = std::time(nullptr);
  const std::string year = std::to_string(std::localtime(&now)->tm_year + 1900);
  Start();
  ToCompanyChoice();
  CreateCompany("01", "ESSAI", "0101" + year);  // the exercise: this year
  ChooseCompany("01");
  // Without analytics: its class 7 account would otherwise be distributed in the analytic grid.
  FillParameters("P C Enter", false);
  ASSERT_TRUE(WaitFor("ENTREE DU PLAN COMPTABLE")) << last_;
  ASSERT_TRUE(WaitFor("Aide : ALT+A")) << last_;
  CreateAccount("411000", "CLIENTS");
  CreateAccount("706000", "PRESTATIONS");
  CreateAccount("445710", "TVA COLLECTEE");
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;

  // The nature FA; no listing.
  ASSERT_TRUE(SendUntil("N D Enter", "ENTREE DES NATURES DE DOCUMENT")) << last_;
  ASSERT_TRUE(Fill("CODE NATURE DE DOCUMENT", "FA")) << last_;
  ASSERT_TRUE(WaitFor("Cr\u00e9ation")) << last_;
  ASSERT_TRUE(Fill("NATURE DE DOCUMENT", "FACTURE", "Enter", {"CODE NATURE DE DOCUMENT"})) << last_;
  // The sense and the due date as proposed.
  for (const char* label : {"SENS DU MOUVEMENT", "ECHEANCE - NB JOURS", "ECHEANCE - MODE",
                            "ECHEANCE - LE", "Jour Arr\u00eat\u00e9"}) {
    ASSERT_TRUE(Fill(label, "")) << last_;
  }
  ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent FA")) << last_;
  Send("Up");
  ASSERT_TRUE(WaitFor("EDITION")) << last_;
  Send("N");
  ASSERT_TRUE(WaitFor("F2 Quitter")) << last_;

  // The journal VT: a free column on 411 in debit, sales and VAT by the formula in credit.
  ASSERT_TRUE(SendUntil("J A Enter", "CREATION DES JOURNAUX AUXILIAIRES")) << last_;
  ASSERT_TRUE(Fill("CODE DU JOURNAL", "VT")) << last_;
  ASSERT_TRUE(WaitFor("Cr\u00e9ation")) << last_;
  ASSERT_TRUE(Fill("NOM DU JOURNAL", "VENTES")) << last_;
  // VA, pieces, increment, nature: OUI.
  for (const char* label : {"VENTILATION AUTOMATIQUE", "NB DE NOS DE PIECE A SAISIR",
                            "NOS DE PIECE A INCREMENTER", "NATURE DE DOCUMENT A SAISIR"}) {
    ASSERT_TRUE(Fill(label, "")) << last_;
  }
  ASSERT_TRUE(Fill("CODE DOCUMENT COURANT", "FA")) << last_;
  ASSERT_TRUE(WaitFor("DEFINITION DES COLONNES D'UN JOURNAL")) << last_;
  ASSERT_TRUE(Fill("NUMERO DE COLONNE", "")) << last_;  // column 1,
  ASSERT_TRUE(Fill("COLONNE LIBRE", "")) << last_;      // free
  ASSERT_TRUE(Fill("INTITULE", "CLIENTS")) << last_;
  ASSERT_TRUE(Fill("LIMITEE DE LA RACINE", "411")) << last_;
  ASSERT_TRUE(Fill("A LA RACINE", "411")) << last_;
  // No second range, not centralised, in debit.
  ASSERT_TRUE(Fill("LIMITEE DE LA RACINE", "", "Enter", {"A LA RACINE"})) << last_;
  ASSERT_TRUE(Fill("COLONNE CENTRALISEE", "")) << last_;
  ASSERT_TRUE(Fill("SENS HABITUEL DE LA COLONNE", "D")) << last_;
  // Five options, no formula: saved.
  for (const char* label : {"SOLDE DE L'ECRITURE A PROPOSER", "SAISIE D'UNE DATE D'ECHEANCE/VALEUR",
                            "LIBELLES COMPLEMENTAIRES", "COLONNE DE CONTREPARTIE AUTOMATIQUE",
                            "LETTRAGE IMMEDIAT DES COMPTES"}) {
    ASSERT_TRUE(Fill(label, "")) << last_;
  }
  ASSERT_TRUE(Fill("FORMULE DE CALCUL DU MONTANT", "")) << last_;
  ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent VT     1")) << last_;
  FixedColumn("2", "706000", "PRESTATIONS", "C", "");
  FixedColumn("3", "445710", "TVA COLLECTEE", "C", "COL2 * 0.196");
  ASSERT_TRUE(SendUntil("Up", "Ordre Normal 1,2,3")) << last_;
  // Order, treasury, duplicates: saved.
  for (const char* label :
       {"ORDRE DES COLONNES", "JOURNAL DE TRESORERIE", "CONTROLE DES ECRITURES PASSEES"}) {
    ASSERT_TRUE(Fill(label, "")) << last_;
  }
  ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent VT")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;

  // The sale. Each key is sent once, then its effect awaited.
  ASSERT_TRUE(SendUntil("S E Enter", "CODE DU JOURNAL")) << last_;
  Type("VT");
  ASSERT_TRUE(Key("Enter", "Ordre Ecriture 1 / Mouvement 1")) << last_;
  ASSERT_TRUE(Key("Enter", "Racine No & F7")) << last_;  // column 1
  Type("411000");
  ASSERT_TRUE(Key("Enter", "Solde du Compte")) << last_;
  ASSERT_TRUE(Key("Enter", "F2 Pr\u00e9c\u00e9dent")) << last_;     // the working date
  ASSERT_TRUE(Key("Enter", "F2 Rappel du Libell\u00e9")) << last_;  // nature FA
  ASSERT_TRUE(Key("Enter", "F2 Incr\u00e9mentation")) << last_;     // label: the account
  Type("F001");
  ASSERT_TRUE(Key("Enter", "Mouvement DEBIT")) << last_;
  Type("1196");
  Send("Enter");  // amount
  Send("Enter");  // OK
  ASSERT_TRUE(WaitFor("Diff\u00e9rence de Balance D\u00e9bitrice : 1 196.00")) << last_;
  // Column 2: the account, date, nature, label and piece carried; the sense firm.
  ASSERT_TRUE(Key("Enter", "Mouvement CREDIT")) << last_;
  Type("1000");
  Send("Enter");
  Send("Enter");
  ASSERT_TRUE(WaitFor("Diff\u00e9rence de Balance D\u00e9bitrice : 196.00")) << last_;
  ASSERT_TRUE(Key("Enter", "1000.00 * 0.196")) << last_;  // column 3: the formula
  Send("Enter");                                          // its amount
  Send("Enter");                                          // OK
  ASSERT_TRUE(WaitFor("Pas de Diff\u00e9rence de Balance")) << last_;
  ASSERT_TRUE(WaitFor("Ordre Ecriture 2 / Mouvement 1")) << last_;
  Send("Up");  // balanced: the journal is left
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  // Next run: the journal proposed, and the balances beside the accounts of the entry screen.
  ToTheMenu();
  ASSERT_TRUE(SendUntil("S E Enter", "CODE DU JOURNAL")) << last_;
  ASSERT_TRUE(WaitFor("CODE DU JOURNAL           VT")) << last_;
  ASSERT_TRUE(Key("Enter", "Ordre Ecriture 2 / Mouvement 1")) << last_;
  EXPECT_TRUE(WaitFor("VENTES")) << last_;
  ASSERT_TRUE(Key("Enter", "Racine No & F7")) << last_;
  Type("411000");
  ASSERT_TRUE(Key("Enter", " 1 196.00 D\u00e9bit")) << last_;
  ASSERT_TRUE(Key("Up", "Racine No & F7")) << last_;  // from the date to the account
  ASSERT_TRUE(Key("Up", "Col : F8 Choix")) << last_;  // to the column
  Type("2");
  ASSERT_TRUE(Key("Enter", " 1 000.00 Cr\u00e9dit")) << last_;
  ASSERT_TRUE(Key("PageUp", "Col : F8 Choix")) << last_;
  Type("3");
  ASSERT_TRUE(Key("Enter", " 196.00 Cr\u00e9dit")) << last_;
  ASSERT_TRUE(Key("PageUp", "Col : F8 Choix")) << last_;
  Send("Up");
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  EXPECT_TRUE(SendUntilEnded("F2")) << last_;
}

}  // namespace
