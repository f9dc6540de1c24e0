// The integration in the ledger program on a real pseudo-terminal: a buffer naming a journal the
// company lacks is refused and stays; once the journal exists the same buffer is posted and
// deleted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ledger/buffer/cg_buffer.h"
#include "support/cg_ledger_records.h"
#include "support/import_tmux.h"

namespace {

namespace fs = std::filesystem;
using namespace ky;

std::string Line(const std::string& account, const std::string& sense) {
  std::string r(static_cast<std::size_t>(kTampLongDonnee), ' ');
  auto put = [&r](TampZone z, const std::string& t, bool right = false) {
    const TampPlace p = Place(z);
    std::string v = t;
    if (right) v = std::string(static_cast<std::size_t>(p.width) - v.size(), ' ') + v;
    r.replace(static_cast<std::size_t>(p.pos - 1), v.size(), v);
  };
  put(TampZone::Journal, "VT");
  put(TampZone::Date, "15/03/2026");
  put(TampZone::Colonne, "1", true);
  put(TampZone::Compte, account);
  put(TampZone::Libelle, "Facture 12");
  put(TampZone::Sens, sense);
  put(TampZone::Montant, "120.00", true);
  return r;
}

class IntegTmux : public ky::testing::ImportTmux {
 protected:
  const char* Prefix() const override { return "kyinteg"; }
  std::string Buffer() const { return (root_ / "data" / "01" / "01TampCG.Dat").string(); }
  void WriteBuffer() {
    std::ofstream out(Buffer(), std::ios::binary | std::ios::trunc);
    out << Line("41100001", "D") << "\r\n"
        << Line("706000", "C") << "\r\n"
        << std::string(static_cast<std::size_t>(kTampLongDonnee), '\0') << "\r\n";
  }
  // The journal VT with a free column " 1" and two accounts, written straight into company 01's
  // files while the program is not running.
  void Journal() {
    ky::testing::LedgerFiles f = Files();
    ky::testing::NouveauCompte(f.d(), "41100001", false);
    ky::testing::NouveauCompte(f.d(), "706000", false);
    ky::testing::NouveauJournal(f.d(), "VT");
    ky::testing::NouvelleColonne(f.d(), "VT", " 1", false);
  }
};

TEST_F(IntegTmux, RefusedThenPostedOnceTheJournalExists) {
  // Company 01 and its parameters, then the integration from the menu.
  ASSERT_NO_FATAL_FAILURE(NewCompany());
  WriteBuffer();
  const std::string before = ReadAll(Buffer());
  FillParameters("I T I Enter");
  ASSERT_TRUE(WaitFor("CHOIX DU FICHIER D'INTEGRATION DANS COMPTA K-Y")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "FICHIER D'INTERFACE NON INTEGRE")) << last_;
  EXPECT_TRUE(WaitFor("Code Journal Inconnu")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
  EXPECT_EQ(ReadAll(Buffer()), before);

  // The journal made, the same buffer is posted and deleted.
  Journal();
  ToTheMenu();
  ASSERT_TRUE(SendUntil("I T I Enter", "CHOIX DU FICHIER D'INTEGRATION DANS COMPTA K-Y")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "Int\u00e9gration Termin\u00e9e : 2 Mouvement(s)")) << last_;
  EXPECT_TRUE(WaitFor("Ligne No 2 / 2")) << last_;
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
  EXPECT_FALSE(fs::exists(Buffer()));
  EXPECT_FALSE(fs::exists(root_ / "data" / "01Recons.txt"));
}

}  // namespace
