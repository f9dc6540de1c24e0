// The lists of the ledger that show amounts, on the smallest terminal (100 x 30): a sale of
// 1 234 567.89 due a month later and a payment of 174 250.05, both on a client account of a long
// name, posted through the posting service; then the manual lettering of the account (without and
// with the modification of the lettering), journal entry's F1 list of the movements keyed, the
// account found by the piece number F104, journal entry's search of an amount in every journal
// (F7), its choice of the movement to modify (F5) and its selection of the movements to delete (F6)
// each show every amount whole (on the row of its movement, or, the labels wrapped, on one of its
// rows) beside the column titles "Débit" and "Crédit" (or "Montant").
#include <gtest/gtest.h>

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

using namespace ky;

class ListsTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kylists"; }

  struct Mvt {
    const char *account, *sense;
    double amount;
    const char *label, *piece, *date;
  };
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
      if (m.sense == std::string("D") && m.account == std::string("411000")) {
        v.DATEVM = "10/04/2026";
      }
      std::int32_t e = 0;
      EnrEcr(d, v, e);
    }
  }
  // The screen's row that shows `text` (after the texts of `after`, each past the one before),
  // "" when none does.
  std::string Row(const std::string& text, const std::vector<std::string>& after = {}) {
    std::size_t from = 0;
    for (const std::string& a : after) {
      from = last_.find(a, from);
      if (from == std::string::npos) return "";
    }
    const std::size_t at = last_.find(text, from);
    if (at == std::string::npos) return "";
    const std::size_t begin = last_.rfind('\n', at) + 1;  // npos + 1: the first row
    return last_.substr(begin, last_.find('\n', at) - begin);
  }
  // Polls the screen until its row that shows `text` (after the texts of `after`) holds `part`:
  // a list's rows may be drawn after the caret lands.
  bool WaitRow(const std::string& text, const std::string& part,
               const std::vector<std::string>& after = {}) {
    return WaitScreen(
        [&](const std::string&) { return Row(text, after).find(part) != std::string::npos; });
  }

  // Polls the screen until it shows `text` exactly `n` times: an amount of a list whose labels
  // are wrapped stands on one of its movement's rows.
  bool WaitTimes(const std::string& text, std::size_t n) {
    return WaitScreen([&](const std::string& screen) {
      std::size_t fois = 0;
      for (std::size_t at = screen.find(text); at != std::string::npos;
           at = screen.find(text, at + 1)) {
        ++fois;
      }
      return fois == n;
    });
  }

  void Post() {
    ky::testing::LedgerFiles f = Files();
    CgData& d = f.d();
    for (const char* t : {"4", "41", "5", "7"}) ky::testing::NouveauCompte(d, t, true);
    ky::testing::NouveauCompte(d, "411000", false, true);
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::Pc), ky::testing::Fit("411000", 10), d.NF(CgFile::Pc), trouve);
    ASSERT_TRUE(trouve);
    d.buf.NOMPC.Pose("CLIENTS MENUISERIE ET AGENCEMENT LITTORAL");
    d.ModifieEnPlace(CgFile::Pc, RecordFileService().LocFich(d.NF(CgFile::Pc)));
    for (const char* a : {"706000", "512000"}) ky::testing::NouveauCompte(d, a, false);
    for (const char* j : {"VT", "BQ"}) {
      ky::testing::NouveauJournal(d, j);
      ky::testing::NouvelleColonne(d, j, " 1", false);
    }
    Entry(d, "VT",
          {{"411000", "D", 1234567.89, "FACTURE MENUISERIE ESCALIER CHENE MASSIF", "F104",
            "10/03/2026"},
           {"706000", "C", 1234567.89, "FACTURE MENUISERIE ESCALIER CHENE MASSIF", "F104",
            "10/03/2026"}});
    Entry(
        d, "BQ",
        {{"411000", "C", 174250.05, "VIREMENT RECU ACOMPTE SUR FACTURE F104", "F104", "20/03/2026"},
         {"512000", "D", 174250.05, "VIREMENT RECU ACOMPTE SUR FACTURE F104", "F104",
          "20/03/2026"}});
  }
};

TEST_F(ListsTmux, AmountsWholeOnTheSmallestTerminal) {
  Start();
  ToCompanyChoice();
  CreateCompany("01", "ESSAI");
  ChooseCompany("01");
  FillParameters("P C Enter", false);
  ASSERT_TRUE(WaitFor("ENTREE DU PLAN COMPTABLE")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
  ASSERT_NO_FATAL_FAILURE(Post());

  // The manual lettering of 411000: its two movements, the sale with its due date.
  ToTheMenu();
  ASSERT_TRUE(SendUntil("L M Enter", "LETTRAGE MANUEL D'UN COMPTE")) << last_;
  ASSERT_TRUE(Fill("NO OU NOM DU COMPTE", "411000")) << last_;
  // Modification NON, the period as proposed.
  ASSERT_TRUE(SendUntil("Enter", "Lettrage 411000")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  EXPECT_TRUE(WaitRow("Jal/Ord", "Cr\u00e9dit")) << last_;
  EXPECT_TRUE(WaitRow("VT 1-1", " 1 234 567.89")) << last_;
  EXPECT_TRUE(WaitRow("BQ 1-1", " 174 250.05")) << last_;
  EXPECT_TRUE(WaitRow("VT 1-1", "10/04/2026")) << last_;
  ASSERT_TRUE(SendUntil("F10", "LETTRAGE MANUEL D'UN COMPTE")) << last_;
  // Again with the modification of the lettering, whose list has the same columns.
  ASSERT_TRUE(Fill("NO OU NOM DU COMPTE", "411000")) << last_;
  ASSERT_TRUE(Fill("MODIFICATION DU LETTRAGE", "", "O")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "Lettrage 411000")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  EXPECT_TRUE(WaitRow("Jal/Ord", "Cr\u00e9dit")) << last_;
  EXPECT_TRUE(WaitRow("VT 1-1", " 1 234 567.89")) << last_;
  EXPECT_TRUE(WaitRow("BQ 1-1", " 174 250.05")) << last_;
  ASSERT_TRUE(SendUntil("F10", "LETTRAGE MANUEL D'UN COMPTE")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;

  // Journal entry in VT: F1 on the account lists the sale's two movements.
  ASSERT_TRUE(SendUntil("S E Enter", "CODE DU JOURNAL")) << last_;
  Type("VT");
  ASSERT_TRUE(Key("Enter", "Mouvement 1")) << last_;
  Type("1");
  ASSERT_TRUE(Key("Enter", "Racine No & F7")) << last_;
  ASSERT_TRUE(Key("F1", "Consultation Mouvements Saisis")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  EXPECT_TRUE(WaitRow("No Compte", "D\u00e9bit")) << last_;
  EXPECT_TRUE(WaitRow("No Compte", "Cr\u00e9dit")) << last_;
  EXPECT_TRUE(WaitRow("411000", " 1 234 567.89")) << last_;
  EXPECT_TRUE(WaitRow("706000", " 1 234 567.89")) << last_;
  ASSERT_TRUE(SendUntil("F10", "Racine No & F7")) << last_;

  // The piece number F104 typed for the account: its four movements with their accounts.
  Type("F104");
  ASSERT_TRUE(Key("Enter", "RECHERCHE No PIECE")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  EXPECT_TRUE(WaitRow("Nom du Compte", "Montant")) << last_;
  EXPECT_TRUE(WaitRow("411000", " 174 250.05", {"BQ"})) << last_;
  EXPECT_TRUE(WaitRow("411000", " 1 234 567.89", {"VT"})) << last_;
  EXPECT_TRUE(WaitRow("706000", " 1 234 567.89")) << last_;
  // The first line chosen: its account is taken, then journal entry is left.
  ASSERT_TRUE(Key("Enter", "1 060 317.84 D\u00e9bit")) << last_;
  for (const char* champ : {"DATE DU MOUVEMENT", "NO OU NOM COMPTE", "NO DE COLONNE"}) {
    ASSERT_TRUE(CaretOn(champ)) << last_;
    Send("Up");
  }
  ASSERT_TRUE(CaretOn("CODE DU JOURNAL")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  EXPECT_TRUE(SendUntilEnded("F2")) << last_;
}

// Journal entry's other lists of movements: the amount searched in every journal (F7 on the
// journal's code), the movement of an entry to modify (F5) and those to delete (F6), left each
// time without a choice: nothing changes.
TEST_F(ListsTmux, EntryListsOfMovementsKeepTheirAmountsWhole) {
  Start();
  ToCompanyChoice();
  CreateCompany("01", "ESSAI");
  ChooseCompany("01");
  FillParameters("P C Enter", false);
  ASSERT_TRUE(WaitFor("ENTREE DU PLAN COMPTABLE")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
  ASSERT_NO_FATAL_FAILURE(Post());

  ToTheMenu();
  ASSERT_TRUE(SendUntil("S E Enter", "CODE DU JOURNAL")) << last_;
  ASSERT_TRUE(Fill("CODE DU JOURNAL", "1234567.89", "F7")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  EXPECT_TRUE(WaitRow("No Compte", "D\u00e9bit")) << last_;
  EXPECT_TRUE(WaitRow("No Compte", "Cr\u00e9dit")) << last_;
  EXPECT_TRUE(WaitTimes(" 1 234 567.89", 2)) << last_;
  ASSERT_TRUE(SendUntil("F10", "F7 Montant")) << last_;

  // The sale's entry in VT: F5 then F6 on the column, the entry proposed taken by Enter.
  ASSERT_TRUE(Fill("CODE DU JOURNAL", "VT")) << last_;
  ASSERT_TRUE(WaitFor("Mouvement 1")) << last_;
  for (const char* touche : {"F5", "F6"}) {
    SCOPED_TRACE(touche);
    ASSERT_TRUE(CaretOn("NO DE COLONNE")) << last_;
    ASSERT_TRUE(Key(touche, "CHOIX DE L'ECRITURE")) << last_;
    ASSERT_TRUE(Fill("No Ordre de l'Ecriture", "")) << last_;
    ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
    EXPECT_TRUE(WaitRow("No Compte", "Montant")) << last_;
    EXPECT_TRUE(WaitTimes(" 1 234 567.89", 2)) << last_;
    ASSERT_TRUE(SendUntil("F10", "Mouvement 1")) << last_;
  }
  ASSERT_TRUE(CaretOn("NO DE COLONNE")) << last_;
  Send("Up");
  ASSERT_TRUE(CaretOn("CODE DU JOURNAL")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  EXPECT_TRUE(SendUntilEnded("F2")) << last_;

  // Nothing was deleted.
  ky::testing::LedgerFiles f = Files();
  CgData& d = f.d();
  int mouvements = 0;
  bool trouve = false;
  std::string cle;
  KyBa ba;
  ba.PremCle(d.NBa(CgIndex::Ecrit), d.NF(CgFile::Ecrit), trouve, cle);
  for (; trouve; ba.SuivCle(d.NBa(CgIndex::Ecrit), d.NF(CgFile::Ecrit), trouve, cle)) ++mouvements;
  EXPECT_EQ(mouvements, 4);
}

}  // namespace
