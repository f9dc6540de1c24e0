// Screens that keep still while in use, at 100 x 30: the chart after its lists closed, the banks'
// parameters after a save, the register's natures once the accounts' names are shown; and texts
// that fit and say what the screen does: the lettering's account help, the analysis by date's
// last column.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ledger/core/CgData.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/records/RecordFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_ledger_records.h"
#include "support/ledger_tmux.h"
#include "treebase/KyBa.h"

namespace {

using namespace ky;

class StillTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kystill"; }

  // The number of the screen's row that shows `text`, -1 when none does.
  long RowNumber(const std::string& text) const {
    const std::size_t at = last_.find(text);
    if (at == std::string::npos) return -1;
    return static_cast<long>(
        std::count(last_.begin(), last_.begin() + static_cast<long>(at), '\n'));
  }
  // The column of the screen's cell where `text` starts, -1 when no row shows it.
  long ColumnOf(const std::string& text) const {
    const std::size_t at = last_.find(text);
    if (at == std::string::npos) return -1;
    const std::size_t line = last_.rfind('\n', at) + 1;  // npos + 1: the first row
    return std::count_if(last_.begin() + static_cast<long>(line),
                         last_.begin() + static_cast<long>(at),
                         [](char c) { return (c & 0xC0) != 0x80; });
  }
  // The screen's row that shows `text`, "" when none does.
  std::string Row(const std::string& text) const {
    const std::size_t at = last_.find(text);
    if (at == std::string::npos) return "";
    const std::size_t begin = last_.rfind('\n', at) + 1;
    return last_.substr(begin, last_.find('\n', at) - begin);
  }
  // Polls the screen until `text` shows on row `row`: what a screen moves or draws again may
  // come after the caret has landed.
  bool WaitRowNumber(const std::string& text, long row) {
    return WaitScreen([&](const std::string&) { return RowNumber(text) == row; });
  }

  struct Mvt {
    const char *account, *sense;
    double amount;
    const char *label, *piece, *date;
  };
  // One entry of `journal` (its column 1) through the posting service.
  void Entry(CgData& d, const std::string& journal, const std::vector<Mvt>& moves) {
    ky::testing::ChoisitColonne(d, journal, " 1");
    std::string ordre = "0";
    for (const Mvt& m : moves) {
      VariablesMvt v;
      v.NOORDM = ordre;
      CalOrdEcr(d, v.NOORDM, v.NOMVTM);
      ordre = v.NOORDM;
      v.NCM = m.account;
      v.DATM = m.date;
      v.SENSM = m.sense;
      v.MTECRM = KyNbCh::MKD(m.amount);
      v.LLIBM = std::string("[") + m.label + "]";
      v.NOPM = m.piece;
      v.CODNATM = "FA";
      std::int32_t e = 0;
      EnrEcr(d, v, e);
    }
  }
  // A client account, letterable, with three invoices and two payments: F1 of 1 200.00 paid
  // by P1, F2 of 300.00 paid by P2 of 100.00 only, F3 of 450.00 unpaid.
  void Post() {
    ky::testing::LedgerFiles f = Files();
    CgData& d = f.d();
    for (const char* t : {"4", "41", "5", "7"}) ky::testing::NouveauCompte(d, t, true);
    ky::testing::NouveauCompte(d, "411000", false, true);
    for (const char* a : {"706000", "512000"}) ky::testing::NouveauCompte(d, a, false);
    for (const char* j : {"VT", "BQ"}) {
      ky::testing::NouveauJournal(d, j);
      ky::testing::NouvelleColonne(d, j, " 1", false);
    }
    const Mvt ventes[][2] = {
        {{"411000", "D", 1200.00, "FACTURE F1", "F1", "10/03/2026"},
         {"706000", "C", 1200.00, "FACTURE F1", "F1", "10/03/2026"}},
        {{"411000", "D", 300.00, "FACTURE F2", "F2", "12/03/2026"},
         {"706000", "C", 300.00, "FACTURE F2", "F2", "12/03/2026"}},
        {{"411000", "D", 450.00, "FACTURE F3", "F3", "14/03/2026"},
         {"706000", "C", 450.00, "FACTURE F3", "F3", "14/03/2026"}},
    };
    for (const auto& v : ventes) Entry(d, "VT", {v[0], v[1]});
    const Mvt banque[][2] = {
        {{"411000", "C", 1200.00, "REGLEMENT F1", "P1", "20/03/2026"},
         {"512000", "D", 1200.00, "REGLEMENT F1", "P1", "20/03/2026"}},
        {{"411000", "C", 100.00, "ACOMPTE F2", "P2", "22/03/2026"},
         {"512000", "D", 100.00, "ACOMPTE F2", "P2", "22/03/2026"}},
    };
    for (const auto& b : banque) Entry(d, "BQ", {b[0], b[1]});
  }

  // A new company with its ledger parameters and the entries of Post, the program ended.
  void Company() {
    Start();
    ASSERT_NO_FATAL_FAILURE(ToCompanyChoice());
    ASSERT_NO_FATAL_FAILURE(CreateCompany("01", "ESSAI"));
    ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));
    ASSERT_NO_FATAL_FAILURE(FillParameters("P C Enter", false));
    ASSERT_TRUE(WaitFor("ENTREE DU PLAN COMPTABLE")) << last_;
    ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
    ASSERT_TRUE(SendUntilEnded("F2")) << last_;
    ASSERT_NO_FATAL_FAILURE(Post());
  }
};

// The chart: a list of roots opened by F7 and closed, by F10 or by a choice, leaves the screen on
// its rows.
TEST_F(StillTmux, TheChartStaysOnItsRowsAfterItsLists) {
  ASSERT_NO_FATAL_FAILURE(Company());
  ASSERT_NO_FATAL_FAILURE(ToTheMenu());
  ASSERT_TRUE(SendUntil("P C Enter", "ENTREE DU PLAN COMPTABLE")) << last_;
  ASSERT_TRUE(CaretOn("NUMERO DE COMPTE (ou Racine)")) << last_;
  const long numero = RowNumber("NUMERO DE COMPTE (ou Racine)");
  ASSERT_TRUE(SendUntil("F7", "CHOIX DU COMPTE DE RACINE")) << last_;
  ASSERT_TRUE(WaitFor("706000")) << last_;
  ASSERT_TRUE(SendUntil("F10", "ENTREE DU PLAN COMPTABLE")) << last_;
  ASSERT_TRUE(CaretOn("NUMERO DE COMPTE (ou Racine)")) << last_;
  EXPECT_TRUE(WaitRowNumber("NUMERO DE COMPTE (ou Racine)", numero)) << numero << "\n" << last_;
  ASSERT_TRUE(SendUntil("F7", "CHOIX DU COMPTE DE RACINE")) << last_;
  ASSERT_TRUE(WaitFor("706000")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "MODIFICATION")) << last_;  // the first account, 4
  ASSERT_TRUE(CaretOn("NOM DU COMPTE")) << last_;
  EXPECT_TRUE(WaitRowNumber("NUMERO DE COMPTE (ou Racine)", numero)) << numero << "\n" << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
}

// The manual lettering at 100 columns: the account field's help stands whole on its two lines; a
// partially lettered movement whose label takes two rows, lettered with another, shows its code
// and no longer its old "/"; unlettered, nothing.
TEST_F(StillTmux, LetteringHelpWholeAndNoOldMarkOnALetteredLine) {
  ASSERT_NO_FATAL_FAILURE(Company());
  ASSERT_NO_FATAL_FAILURE(ToTheMenu());
  ASSERT_TRUE(SendUntil("L M Enter", "LETTRAGE MANUEL D'UN COMPTE")) << last_;
  ASSERT_TRUE(CaretOn("NO OU NOM DU COMPTE")) << last_;
  EXPECT_TRUE(
      WaitFor("F3 Consultation Cpt - F5 Entr\u00e9e Plan Comptable - Choix par Racine de "
              "No & F7 - Rech Adr F8"))
      << last_;
  EXPECT_TRUE(WaitFor("Compte Propos\u00e9 : Compte 411000 - F4 Compte Suivant Lettrable"))
      << last_;
  // The settlement of F1 partially lettered (modification NON, the period as proposed).
  ASSERT_TRUE(Fill("NO OU NOM DU COMPTE", "411000")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "Lettrage 411000")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  ASSERT_TRUE(WaitFor("REGLEMENT F1")) << last_;
  for (int i = 0; i < 3; ++i) Send("Down");
  ASSERT_TRUE(WaitUntil([&] {
    last_ = Capture();
    return Row("BQ 1-1").find(" >   4") == 0;
  })) << last_;
  Type("/");
  Send("Enter");
  ASSERT_TRUE(WaitUntil([&] {
    last_ = Capture();
    return Row("BQ 1-1").find(" / ") != std::string::npos;
  })) << last_;
  ASSERT_TRUE(SendUntil("F1", "NO OU NOM DU COMPTE")) << last_;
  // Again with the modification: the invoice and the settlement lettered together.
  ASSERT_TRUE(Fill("NO OU NOM DU COMPTE", "411000")) << last_;
  ASSERT_TRUE(Fill("MODIFICATION DU LETTRAGE", "", "O")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "Lettrage 411000")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  ASSERT_TRUE(WaitUntil([&] {
    last_ = Capture();
    return Row("BQ 1-1").find(" / ") != std::string::npos;
  })) << last_;
  Type("+");
  Send("Enter");
  for (int i = 0; i < 2; ++i) Send("Down");
  ASSERT_TRUE(WaitUntil([&] {
    last_ = Capture();
    return Row("BQ 1-1").find(" >   4") == 0;
  })) << last_;
  Type("+");
  Send("Enter");
  ASSERT_TRUE(WaitUntil([&] {
    last_ = Capture();
    return Row("BQ 1-1").find(" A ") != std::string::npos;
  })) << last_;
  // The lettering cells of the settlement's two rows (their texts are plain ASCII up to there).
  const auto lettrage = [&](const std::string& text) {
    const long c = ColumnOf("Ana/Ech   Lettrage") + 10;
    std::string row = Row(text);
    if (c < 10 || row.empty()) return std::string("?");
    row.resize(std::max(row.size(), static_cast<std::size_t>(c) + 8), ' ');  // blanks cut
    return row.substr(static_cast<std::size_t>(c), 8);
  };
  // The other rows may be drawn after the settlement's: wait for the three, then say which.
  EXPECT_TRUE(WaitScreen([&](const std::string&) {
    return lettrage("BQ 1-1") == "A       " && lettrage("P1\n") == "        " &&
           lettrage("VT 1-1") == "A       ";
  })) << last_;
  EXPECT_EQ(lettrage("BQ 1-1"), "A       ") << last_;
  EXPECT_EQ(lettrage("P1\n"), "        ") << last_;
  EXPECT_EQ(lettrage("VT 1-1"), "A       ") << last_;
  ASSERT_TRUE(SendUntil("F10", "NO OU NOM DU COMPTE")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
}

// The analysis by date says, before the listing is confirmed, what its last column holds.
TEST_F(StillTmux, AnalysisByDateSaysWhatItsLastColumnHolds) {
  ASSERT_NO_FATAL_FAILURE(Company());
  ASSERT_NO_FATAL_FAILURE(ToTheMenu());
  ASSERT_TRUE(SendUntil("A C D Enter", "ANALYSE DES COMPTES PAR DATE")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "DATE DE DEBUT DE L'ANALYSE")) << last_;
  for (const char* label :
       {"DATE DE DEBUT", "DATE DE FIN", "MOUVEMENTS LETTRES", "DETAIL DES MOUVEMENTS",
        "DATE DE REFERENCE DE L'ANALYSE", "DATE DE DEBUT DE L'ANALYSE"}) {
    ASSERT_TRUE(Fill(label, "")) << label << "\n" << last_;
  }
  ASSERT_TRUE(CaretOn("EDITION DES SOLDES PROGRESSIFS")) << last_;
  ASSERT_TRUE(
      WaitFor("Derni\u00e8re Colonne : Solde du Cpt sur les Lignes Solde Cumul\u00e9 Seulement"))
      << last_;
  EXPECT_TRUE(WaitScreen([&](const std::string&) {
    return RowNumber("Derni\u00e8re Colonne") > RowNumber("O.K");
  })) << last_;
}

// The banks' parameters, a form taller than the terminal: typed down to its last field and saved,
// the form for the next bank is shown from its top again.
TEST_F(StillTmux, BankParametersFromTheirTopAfterASave) {
  ASSERT_NO_FATAL_FAILURE(Company());
  ASSERT_NO_FATAL_FAILURE(ToTheMenu());
  ASSERT_TRUE(SendUntil("P I B Enter", "Code de la Banque")) << last_;
  ASSERT_TRUE(CaretOn("Code de la Banque")) << last_;
  const long code = RowNumber("Code de la Banque");
  ASSERT_TRUE(Fill("Code de la Banque", "BQ1")) << last_;
  ASSERT_TRUE(Fill("No de Compte de la Banque", "512000")) << last_;
  // Every field down to the last one, the columns numbered (no detailed label: its merging is not
  // asked).
  const std::pair<const char*, const char*> champs[] = {
      {"Type de Fichier", ""},
      {"Separateur (T si Tab)", ""},
      {"No de Ligne de Debut des Operations", ""},
      {"Rechercher les Noms des 401 Ops Debit", ""},
      {"Rechercher les Noms des 411 Ops Credit", ""},
      {"Saut de Ligne si Libelle Vide", ""},
      {"Separateur des decimales dans les Montants", ""},
      {"No de Colonne de la Date (Par Defaut)", "1"},
      {"Date a Extraire dans Libell", ""},
      {"Separateur Date a Extraire (Rien si Pas)", ""},
      {"Ann\u00e9e Pr\u00e9sente dans le Libell\u00e9", ""},
      {"No de Colonne de la Date de Valeur", "1"},
      {"No de Colonne du Libell\u00e9", "2"},
      {"No Colonne Libelle Detaill\u00e9 (0 si Pas)", ""},
      {"Colonnes Debit Credit Separ\u00e9es", ""},
      {"Debits Not\u00e9s Negativement", ""},
      {"No de Colonne Montants ou du Debit", "3"},
      {"No de Colonne Credit", "4"},
  };
  for (const auto& [label, value] : champs) ASSERT_TRUE(Fill(label, value)) << label << last_;
  ASSERT_TRUE(Fill("Calculer la Tva sur Certaines Operations", "", "N")) << last_;
  ASSERT_TRUE(Fill("Nb de lignes a Supprimer en fin Fichier", "")) << last_;
  ASSERT_TRUE(CaretOn("Chemin du Fichier Banque")) << last_;
  EXPECT_TRUE(WaitGone("Code de la Banque")) << last_;  // scrolled out of sight
  ASSERT_TRUE(Key("Enter", "Enregistrement Pr\u00e9c\u00e9dent BQ1")) << last_;
  ASSERT_TRUE(CaretOn("Code de la Banque")) << last_;
  EXPECT_TRUE(WaitRowNumber("Code de la Banque", code)) << code << "\n" << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;  // an empty code ends
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
}

}  // namespace
