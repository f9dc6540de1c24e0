// Journals in the ledger program on a real pseudo-terminal: from the menu, a document nature and
// the journal VT with a free column on 411 and a fixed column on 706000 are created; the next run
// finds them in the choice lists of journals, natures and columns.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/ledger_tmux.h"

namespace {

class JournalsTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kyjournals"; }
};

TEST_F(JournalsTmux, JournalColumnsAndNatureCreatedFromTheMenuAreListedNextRun) {
  // Company 01, its parameters and two accounts.
  Start();
  ASSERT_NO_FATAL_FAILURE(ToCompanyChoice());
  ASSERT_NO_FATAL_FAILURE(CreateCompany("01", "ESSAI"));
  ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));
  ASSERT_NO_FATAL_FAILURE(FillParameters("P C Enter"));
  ASSERT_TRUE(WaitFor("ENTREE DU PLAN COMPTABLE")) << last_;
  ASSERT_TRUE(WaitFor("Aide : ALT+A")) << last_;
  CreateAccount("411000", "CLIENTS");
  CreateAccount("706000", "PRESTATIONS");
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

  // The journal VT, nature FA proposed, its two columns.
  ASSERT_TRUE(SendUntil("J A Enter", "CREATION DES JOURNAUX AUXILIAIRES")) << last_;
  ASSERT_TRUE(Fill("CODE DU JOURNAL", "VT")) << last_;
  ASSERT_TRUE(WaitFor("Cr\u00e9ation")) << last_;
  ASSERT_TRUE(Fill("NOM DU JOURNAL", "VENTES")) << last_;  // over the code proposed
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
  // No second range, centralised, sense, five options, formula: saved.
  ASSERT_TRUE(Fill("LIMITEE DE LA RACINE", "", "Enter", {"A LA RACINE"})) << last_;
  for (const char* label : {"COLONNE CENTRALISEE", "SENS HABITUEL DE LA COLONNE"}) {
    ASSERT_TRUE(Fill(label, "")) << last_;
  }
  for (const char* label : {"SOLDE DE L'ECRITURE A PROPOSER", "SAISIE D'UNE DATE D'ECHEANCE/VALEUR",
                            "LIBELLES COMPLEMENTAIRES", "COLONNE DE CONTREPARTIE AUTOMATIQUE",
                            "LETTRAGE IMMEDIAT DES COMPTES"}) {
    ASSERT_TRUE(Fill(label, "")) << last_;
  }
  ASSERT_TRUE(Fill("FORMULE DE CALCUL DU MONTANT", "")) << last_;
  ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent VT     1")) << last_;
  ASSERT_TRUE(Fill("NUMERO DE COLONNE", "")) << last_;   // column 2
  ASSERT_TRUE(Fill("COLONNE LIBRE", "", "N")) << last_;  // fixed
  ASSERT_TRUE(Fill("NUMERO DE COMPTE", "706000")) << last_;
  ASSERT_TRUE(WaitFor("PRESTATIONS")) << last_;
  Send("F1");
  ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent VT     2")) << last_;
  ASSERT_TRUE(SendUntil("Up", "Ordre Normal 1,2")) << last_;
  // Order, treasury, duplicates: saved.
  for (const char* label :
       {"ORDRE DES COLONNES", "JOURNAL DE TRESORERIE", "CONTROLE DES ECRITURES PASSEES"}) {
    ASSERT_TRUE(Fill(label, "")) << last_;
  }
  ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent VT")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  // Next run: the journal, nature and column choice lists.
  ASSERT_NO_FATAL_FAILURE(ToTheMenu());
  ASSERT_TRUE(SendUntil("J A Enter", "CREATION DES JOURNAUX AUXILIAIRES")) << last_;
  ASSERT_TRUE(SendUntil("F8", "CHOIX DU JOURNAL AUXILIAIRE")) << last_;
  ASSERT_TRUE(WaitFor("Aucune Ecriture")) << last_;
  EXPECT_TRUE(WaitFor("VENTES")) << last_;
  EXPECT_TRUE(WaitFor("Dernier No Ordre")) << last_;
  Type("1");
  Send("Enter");
  ASSERT_TRUE(WaitFor("MODIFICATION")) << last_;
  // Name, VA, pieces, increment, nature.
  for (const char* label :
       {"NOM DU JOURNAL", "VENTILATION AUTOMATIQUE", "NB DE NOS DE PIECE A SAISIR",
        "NOS DE PIECE A INCREMENTER", "NATURE DE DOCUMENT A SAISIR"}) {
    ASSERT_TRUE(Fill(label, "")) << last_;
  }
  ASSERT_TRUE(SendUntil("F8", "Choix de la Nature de Document")) << last_;
  ASSERT_TRUE(WaitFor("FACTURE")) << last_;
  Type("1");
  Send("Enter");
  ASSERT_TRUE(WaitFor("OUI Pour : Cr\u00e9er, Ajouter, Modifier des Colonnes du Journal")) << last_;
  Type("O");
  ASSERT_TRUE(WaitFor("DEFINITION DES COLONNES D'UN JOURNAL")) << last_;
  ASSERT_TRUE(SendUntil("F8", "Choix Colonne du Journal : VT VENTES")) << last_;
  ASSERT_TRUE(WaitFor("PRESTATIONS")) << last_;
  EXPECT_TRUE(WaitFor("Libre")) << last_;
  EXPECT_TRUE(WaitFor("CLIENTS")) << last_;
  EXPECT_TRUE(WaitFor("706000")) << last_;
  Send("F10");
  ASSERT_TRUE(SendUntil("Up", "Ordre Normal 1,2")) << last_;
  ASSERT_TRUE(SendUntil("PageUp", "CODE DU JOURNAL")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;

  // The natures' listing, on the screen: computed, then browsed in the preview.
  ASSERT_TRUE(SendUntil("N D Enter", "ENTREE DES NATURES DE DOCUMENT")) << last_;
  Send("Up");
  ASSERT_TRUE(WaitFor("EDITION")) << last_;
  Send("Enter");  // OUI, as proposed
  ASSERT_TRUE(WaitFor("Choix du Mode d'Edition")) << last_;
  Send("Enter");  // the screen, as ticked
  ASSERT_TRUE(WaitFor("Entreprise : 01-ESSAI")) << last_;
  EXPECT_TRUE(WaitFor("EDITION DES NATURES DE DOCUMENTS")) << last_;
  EXPECT_TRUE(WaitFor("Identification du Document")) << last_;
  EXPECT_TRUE(WaitFor("FACTURE")) << last_;
  EXPECT_TRUE(WaitFor("N Sens Normal Colonne du")) << last_;  // cut at the edge
  // End and Page Down move the view off the report's first line; Home and Page Up bring the
  // first view back as it was.
  // Taken once the browsing has begun (its key help shown and the screen settled).
  ASSERT_TRUE(WaitFor("D\u00e9filement")) << last_;
  std::string first = Capture();
  ASSERT_TRUE(WaitUntil([&] {
    const std::string again = Capture();
    const bool settled = again == first;
    first = again;
    return settled;
  }));
  for (const auto& [away, back] : {std::pair{"End", "Home"}, std::pair{"PageDown", "PageUp"}}) {
    ASSERT_TRUE(SendUntilDone(away, [&] { return (last_ = Capture()) != first; })) << away;
    ASSERT_TRUE(SendUntilDone(back, [&] { return (last_ = Capture()) == first; })) << back << "\n"
                                                                                   << last_;
  }
  Send("Enter");  // leaves the preview
  ASSERT_TRUE(WaitFor("F2 Quitter")) << last_;
  EXPECT_TRUE(SendUntilEnded("F2")) << last_;
}

}  // namespace
