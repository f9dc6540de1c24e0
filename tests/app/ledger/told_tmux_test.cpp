// What the ledger says to a user at 100 x 30, where it once kept silent or asked twice: one Enter
// takes a working date typed at start-up; an unknown menu shortcut and a column the journal does
// not have are refused with their reason, the keys typed next taken; the help of the
// lettered-movements question goes once it is answered; Escape on the print choice prints
// nothing; the history transfer says what it did and the next step of the closing; the result
// transfer proposes a result account of the chart; a change of month is noted under its line only.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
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

namespace fs = std::filesystem;
using namespace ky;

class ToldTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kytold"; }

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
  // A letterable client account, a sale and its payment; the sales journal VT has two columns,
  // so that its column is asked.
  void Post() {
    ky::testing::LedgerFiles f = Files();
    CgData& d = f.d();
    for (const char* t : {"1", "12", "4", "41", "5", "6", "7"}) {
      ky::testing::NouveauCompte(d, t, true);
    }
    ky::testing::NouveauCompte(d, "411000", false, true);
    for (const char* a : {"120000", "706000", "512000"}) ky::testing::NouveauCompte(d, a, false);
    // The journals as the journal screen makes them: one piece number, incremented, no document
    // nature; VT of two columns, BQ of one.
    for (const auto& [code, columns] : {std::pair{"VT", "[1,2]"}, std::pair{"BQ", "[1]"}}) {
      d.Blank(CgFile::Ja);
      d.buf.CODJA = ky::testing::Fit(code, 6);
      d.buf.NOMJA = ky::testing::Fit(std::string("Journal ") + code, 40);
      d.buf.VA = "O";
      d.buf.NBPIECES = "1";
      d.buf.LNPINC = ky::testing::Fit("[1]", 7);
      d.buf.LORDCOL = ky::testing::Fit(columns, 60);
      d.buf.NATDOCJA = "N";
      d.buf.JALTRES = d.buf.DOUBLON = "N";
      d.Cree(CgFile::Ja);
      ky::testing::NouvelleColonne(d, code, " 1", false);
    }
    ky::testing::NouvelleColonne(d, "VT", " 2", false);
    Entry(d, "VT",
          {{"411000", "D", 1200.00, "FACTURE F1", "F1", "10/03/2026"},
           {"706000", "C", 1200.00, "FACTURE F1", "F1", "10/03/2026"}});
    Entry(d, "VT",
          {{"411000", "D", 300.00, "FACTURE F2", "F2", "12/03/2026"},
           {"706000", "C", 300.00, "FACTURE F2", "F2", "12/03/2026"}});
    Entry(d, "BQ",
          {{"411000", "C", 1200.00, "REGLEMENT F1", "P1", "20/03/2026"},
           {"512000", "D", 1200.00, "REGLEMENT F1", "P1", "20/03/2026"}});
    Entry(d, "BQ",
          {{"411000", "C", 300.00, "REGLEMENT F2", "P2", "22/03/2026"},
           {"512000", "D", 300.00, "REGLEMENT F2", "P2", "22/03/2026"}});
  }
  // A new company with its ledger parameters and the entries of Post; the program started again
  // on its menu.
  void CompanyWithEntries() {
    Start();
    ASSERT_NO_FATAL_FAILURE(ToCompanyChoice());
    ASSERT_NO_FATAL_FAILURE(CreateCompany("01", "MENUISERIE"));
    ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));
    ASSERT_NO_FATAL_FAILURE(FillParameters("P C Enter", false));
    ASSERT_TRUE(WaitFor("ENTREE DU PLAN COMPTABLE")) << last_;
    ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
    ASSERT_TRUE(SendUntilEnded("F2")) << last_;
    ASSERT_NO_FATAL_FAILURE(Post());
    ASSERT_NO_FATAL_FAILURE(ToTheMenu());
  }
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
  // The screen's row number `n` (from 0).
  std::string RowAt(long n) const {
    std::size_t begin = 0;
    for (long i = 0; i < n && begin != std::string::npos; ++i) {
      begin = last_.find('\n', begin);
      if (begin != std::string::npos) ++begin;
    }
    if (begin == std::string::npos) return "";
    return last_.substr(begin, last_.find('\n', begin) - begin);
  }
  // Polls the screen until the row that shows `text` holds `part`.
  bool WaitRow(const std::string& text, const std::string& part) {
    return WaitScreen(
        [&](const std::string&) { return Row(text).find(part) != std::string::npos; });
  }
  // In the manual lettering's list of 411000 (its movements not lettered yet, the caret on the
  // first), the movements of rows `first` and `second` lettered together, then saved.
  void LetterRows(int first, int second) {
    ASSERT_TRUE(Fill("NO OU NOM DU COMPTE", "411000")) << last_;
    ASSERT_TRUE(SendUntil("Enter", "Lettrage 411000")) << last_;
    ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
    for (int i = 1; i < first; ++i) Send("Down");
    Type("+");
    Send("Enter");  // marked, the caret on the next row
    for (int i = first + 1; i < second; ++i) Send("Down");
    Type("+");
    Send("Enter");
  }
};

// Start-up: the working date typed over the one proposed is taken by one Enter, the company
// choice then naming it.
TEST_F(ToldTmux, OneEnterTakesATypedWorkingDate) {
  Start();
  ASSERT_TRUE(WaitFor("Confirmez la Date du ")) << last_;
  ASSERT_TRUE(CaretOn("Confirmez la Date du ")) << last_;
  Type("15032026");
  ASSERT_TRUE(WaitFor("15/03/2026")) << last_;
  Send("Enter");
  EXPECT_TRUE(WaitFor("CHOIX DE L'ENTREPRISE au 15/03/2026")) << last_;
  ASSERT_TRUE(WaitFor("CODE OU NOM DE L'ENTREPRISE")) << last_;
}

TEST_F(ToldTmux, RefusalsSayWhyAndProgramsSayWhatTheyDid) {
  ASSERT_NO_FATAL_FAILURE(CompanyWithEntries());

  // The menu: a shortcut it does not have is said so on its prompt, which takes the next one.
  ASSERT_TRUE(CaretOn("No Choisi ou Raccourci")) << last_;
  Type("I");
  Send("Enter");
  EXPECT_TRUE(WaitFor("Choix I Inconnu")) << last_;
  ASSERT_TRUE(CaretOn("No Choisi ou Raccourci")) << last_;
  Send("Home");
  Send("C-End");

  // Journal entry: a journal code typed into the column field is refused with the journal's
  // columns; the column typed next is taken.
  ASSERT_TRUE(SendUntil("S E Enter", "CODE DU JOURNAL")) << last_;
  ASSERT_TRUE(Fill("CODE DU JOURNAL", "VT")) << last_;
  ASSERT_TRUE(CaretOn("NO DE COLONNE")) << last_;
  Type("BQ");
  Send("Enter");
  EXPECT_TRUE(WaitFor("Colonne BQ Inconnue au Journal VT : 1, 2 (F8 Choix)")) << last_;
  ASSERT_TRUE(CaretOn("NO DE COLONNE")) << last_;
  Send("Home");
  Send("C-End");
  Type("1");
  Send("Enter");
  ASSERT_TRUE(CaretOn("NO OU NOM COMPTE OU PIECE")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;

  // Account consultation of the letterable account: the help under the lettered-movements
  // question goes once it is answered OUI.
  ASSERT_TRUE(SendUntil("C C Enter", "NO OU NOM DU COMPTE")) << last_;
  ASSERT_TRUE(Fill("NO OU NOM DU COMPTE", "411000")) << last_;
  ASSERT_TRUE(CaretOn("MOUVEMENTS LETTRES")) << last_;
  ASSERT_TRUE(WaitFor("NON Pas d'Edition des Mouvements Lettr")) << last_;
  Send("O");
  EXPECT_TRUE(WaitGone("Pas d'Edition des Mouvements Lettr")) << last_;
  // The other options as proposed; the printer chosen, then Escape: nothing is printed.
  Send("F1");
  ASSERT_NO_FATAL_FAILURE(ChooseOutput(true));
  Send("Escape");
  ASSERT_TRUE(WaitGone("Choix du Mode d'Edition")) << last_;
  EXPECT_TRUE(WaitGone(kSavedInAFile)) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;

  // The history transfer of the exercise: what it did and the next step.
  ASSERT_TRUE(SendUntil("H I S Enter", "TRANSFERT EN HISTORIQUE")) << last_;
  ASSERT_TRUE(Fill("DATE DE DEBUT DE L'EXERCICE A CLOTURER", "")) << last_;
  ASSERT_TRUE(Fill("DATE DE FIN DE L'EXERCICE A CLOTURER", "")) << last_;
  EXPECT_TRUE(WaitForBoxed("Historique du 01/01/2026 au 31/12/2026 Calcul\u00e9")) << last_;
  EXPECT_TRUE(WaitForBoxed("Etape Suivante : Virement du R\u00e9sultat (Raccourci VR)")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;

  // The result transfer proposes the result account of the chart, 120000; "120", which the
  // chart does not hold, is refused with its reason.
  ASSERT_TRUE(SendUntil("V R Enter", "VIREMENT DES COMPTES DE GESTION")) << last_;
  for (const char* label :
       {"DATE DE DEBUT DE L'EXERCICE A CLOTURER", "DATE DE FIN DE L'EXERCICE A CLOTURER",
        "RACINE DE DEBUT DES COMPTES DE GESTION", "RACINE DE FIN   DES COMPTES DE GESTION"}) {
    ASSERT_TRUE(Fill(label, "")) << last_;
  }
  ASSERT_TRUE(CaretOn("No ou NOM DU COMPTE DE RESULTAT")) << last_;
  EXPECT_TRUE(WaitRow("No ou NOM DU COMPTE DE RESULTAT", " 120000")) << last_;
  Send("Home");
  Send("C-End");
  Type("120");
  Send("Enter");
  EXPECT_TRUE(WaitFor("Compte 120 Inconnu au Plan Comptable")) << last_;
  ASSERT_TRUE(CaretOn("No ou NOM DU COMPTE DE RESULTAT")) << last_;
  Send("Home");
  Send("C-End");
  Type("120000");
  Send("Enter");
  ASSERT_TRUE(CaretOn("CODE DU JOURNAL ECRITURES DE VIREMENTS")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  // Nothing was printed: no report in the company's folder.
  const fs::path editions = LedgerTmux::Company() / "Editions";
  if (fs::exists(editions)) {
    for (const auto& f : fs::recursive_directory_iterator(editions)) {
      EXPECT_FALSE(f.is_regular_file()) << f.path();
    }
  }
}

// A group lettered in the manual lettering after another one lettered before (left out of the
// list without the modification) shows the letter after that group's, as the account's
// consultation then shows it: the first pair is A, the second B, in both.
TEST_F(ToldTmux, AGroupShowsTheSameLetterInTheLetteringAndTheConsultation) {
  ASSERT_NO_FATAL_FAILURE(CompanyWithEntries());
  ASSERT_TRUE(SendUntil("L M Enter", "LETTRAGE MANUEL D'UN COMPTE")) << last_;
  // The list: F1, F2, P1, P2 in the account's order; F1 with P1.
  ASSERT_NO_FATAL_FAILURE(LetterRows(1, 3));
  EXPECT_TRUE(WaitRow("REGLEMENT F1", " A ")) << last_;
  ASSERT_TRUE(SendUntil("F1", "NO OU NOM DU COMPTE")) << last_;
  // F2 with P2, now the list's only rows.
  ASSERT_NO_FATAL_FAILURE(LetterRows(1, 2));
  EXPECT_TRUE(WaitRow("REGLEMENT F2", " B ")) << last_;
  EXPECT_TRUE(WaitRow("FACTURE F2", " B ")) << last_;
  ASSERT_TRUE(SendUntil("F1", "NO OU NOM DU COMPTE")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;

  // The consultation on the screen, the lettered movements shown.
  ASSERT_TRUE(SendUntil("C C Enter", "NO OU NOM DU COMPTE")) << last_;
  ASSERT_TRUE(Fill("NO OU NOM DU COMPTE", "411000")) << last_;
  ASSERT_TRUE(Fill("MOUVEMENTS LETTRES", "", "O")) << last_;
  Send("F1");
  ASSERT_NO_FATAL_FAILURE(ChooseOutput(false));
  ASSERT_TRUE(Key("Enter", "Entr\u00e9e : Fin")) << last_;
  // The movements' rows; the lettering's column is reached by Right, the page moving sideways.
  const char* const labels[] = {"FACTURE F1", "REGLEMENT F1", "FACTURE F2", "REGLEMENT F2"};
  std::vector<long> rows;
  ASSERT_TRUE(WaitScreen([&](const std::string&) {
    rows.clear();
    for (const char* l : labels) rows.push_back(RowNumber(l));
    return std::find(rows.begin(), rows.end(), -1L) == rows.end();
  })) << last_;
  const auto lettered = [&](const std::string&) {
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const std::string row = RowAt(rows[k]);
      if (row.find(k < 2 ? " A " : " B ") == std::string::npos) return false;
      if (row.find(k < 2 ? " B " : " A ") != std::string::npos) return false;
    }
    return true;
  };
  bool seen = false;
  for (int right = 0; right < 3 && !seen; ++right) {
    Send("Right");
    seen = WaitScreen(lettered);
  }
  EXPECT_TRUE(seen) << last_;
}

// Journal entry: a first line dated in another month than the journal's last one notes the change
// of month under its date, beside its day; the next line, on the date carried, shows its day
// without that note.
TEST_F(ToldTmux, AChangeOfMonthIsNotedUnderItsLineOnly) {
  ASSERT_NO_FATAL_FAILURE(CompanyWithEntries());
  ASSERT_TRUE(SendUntil("S E Enter", "CODE DU JOURNAL")) << last_;
  ASSERT_TRUE(Fill("CODE DU JOURNAL", "BQ")) << last_;
  ASSERT_TRUE(WaitFor("Mouvement 1")) << last_;
  ASSERT_TRUE(Fill("NO OU NOM COMPTE OU PIECE", "512000")) << last_;
  ASSERT_TRUE(CaretOn("DATE DU MOUVEMENT")) << last_;
  Send("Home");
  Send("C-End");
  Type("15042026");
  Send("Enter");
  ASSERT_TRUE(CaretOn("LIBELLE DE L'ECRITURE")) << last_;
  EXPECT_TRUE(WaitFor("Mercredi 15 Avril 2026  Changement de Mois ?")) << last_;
  Send("Enter");
  ASSERT_TRUE(Fill("NUMERO DE PIECE", "V1")) << last_;
  ASSERT_TRUE(Fill("SENS MOUVEMENT (D/C)", "D")) << last_;
  ASSERT_TRUE(CaretOn("MONTANT", {"SENS MOUVEMENT (D/C)"})) << last_;
  Type("50");
  Send("Enter");
  ASSERT_TRUE(CaretOn("O.K")) << last_;
  ASSERT_TRUE(Key("Enter", "Mouvement 2")) << last_;
  ASSERT_TRUE(CaretOn("NO OU NOM COMPTE OU PIECE")) << last_;
  EXPECT_TRUE(WaitGone("Changement de Mois")) << last_;
  ASSERT_TRUE(Fill("NO OU NOM COMPTE OU PIECE", "411000")) << last_;
  ASSERT_TRUE(WaitScreen([&](const std::string&) {
    return last_.find("Mercredi 15 Avril 2026") != std::string::npos;
  })) << last_;
  EXPECT_TRUE(WaitGone("Changement de Mois")) << last_;
}

}  // namespace
