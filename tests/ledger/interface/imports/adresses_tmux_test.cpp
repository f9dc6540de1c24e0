// The address import in the ledger program on a real pseudo-terminal: without its file the run
// says so and changes nothing; with it, the creations accepted, the result shown, address 1 and
// the accounts written, the file kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ledger/core/CgData.h"
#include "platform/base/text_fit.h"
#include "platform/records/RecordFileService.h"
#include "support/import_tmux.h"
#include "treebase/KyBa.h"

namespace {

namespace fs = std::filesystem;
using namespace ky;

class AdressesTmux : public ky::testing::ImportTmux {
 protected:
  const char* Prefix() const override { return "kyadresses"; }
  static std::string Ligne(const std::string& compte, const std::string& societe,
                           const std::string& nom) {
    std::string r(266, ' ');
    r.replace(0, compte.size(), compte);
    r.replace(10, societe.size(), societe);
    r.replace(236, nom.size(), nom);
    return r;
  }
  // The record of `cle` in the primary index `i` as stored, "" when none.
  static std::string Stocke(CgData& d, CgFile f, CgIndex i, const std::string& cle) {
    std::int32_t e = 0;
    std::int16_t st = 0;
    KyBa().Lect(d.NBa(i), cle, e, st);
    if (st != 0) return "";
    std::string t;
    RecordFileService().LireFichier(d.NF(f), e, t);
    return t;
  }
};

TEST_F(AdressesTmux, MissingFileSaidThenAddressesAndAccountsWritten) {
  ASSERT_NO_FATAL_FAILURE(NewCompany());
  // No file: said before any question, nothing written.
  FillParameters("I A D Enter");
  // The file is named with its path, wrapped at the box's width wherever the path makes it fall.
  ASSERT_TRUE(WaitForBoxed("01AdrGc.Dat")) << last_;
  ASSERT_TRUE(WaitFor("Introuvable")) << last_;
  ASSERT_TRUE(Key("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  const std::string fichier = (Company() / "01AdrGc.Dat").string();
  const std::string texte =
      Ligne("41100001", "DUPONT SA", "DUPONT") + "\r\n" + Ligne("", "SANS COMPTE", "") + "\r\n";
  std::ofstream(fichier, std::ios::binary) << texte;
  ToTheMenu();
  ASSERT_TRUE(SendUntil("I A D Enter", "INTEGRATION DANS LE FICHIER ADRESSE DE COMPTA KY"))
      << last_;
  ASSERT_TRUE(Fill("CREATION DE TOUS LES CLIENTS INCONNUS DANS LE PLAN COMPTABLE", "")) << last_;
  ASSERT_TRUE(WaitFor("1 Adresse(s) Int\u00e9gr\u00e9e(s) dont 0 Recr\u00e9\u00e9e(s)")) << last_;
  ASSERT_TRUE(WaitFor("Ligne 2 : Num\u00e9ro de Compte Absent")) << last_;
  ASSERT_TRUE(Key("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  EXPECT_EQ(ReadAll(fichier), texte);
  EXPECT_FALSE(fs::exists(Data() / "01Recons.txt"));
  ky::testing::LedgerFiles f = Files();
  const std::string adresse =
      Stocke(f.d(), CgFile::Adrpc, CgIndex::Adrpc, FitLeft("41100001", 10) + "1    ");
  ASSERT_FALSE(adresse.empty());
  EXPECT_EQ(CgPlace::CRSOC.Of(adresse), FitLeft("DUPONT SA", 30));
  const std::string compte = Stocke(f.d(), CgFile::Pc, CgIndex::Pc, FitLeft("41100001", 10));
  ASSERT_FALSE(compte.empty());
  EXPECT_EQ(CgPlace::NOMPC.Of(compte).substr(0, 30), FitLeft("DUPONT", 30));
  EXPECT_TRUE(Stocke(f.d(), CgFile::Adrpc, CgIndex::Adrpc, std::string(10, ' ') + "1    ").empty());
}

}  // namespace
