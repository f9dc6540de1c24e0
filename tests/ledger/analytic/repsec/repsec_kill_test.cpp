// The secondary distribution stopped at every write it makes to the disk, its update spilled to
// the disk unit by unit so that the stops fall inside every step (deletion, postings, the
// centralisation, the lettering given back): at the next opening the company holds the ledger
// as it was or as a whole run leaves it, every kept total made by its movements; once the
// indexes are rebuilt, a second run shares what still carries X, and the ledger ends as one
// whole run leaves it.
#include <algorithm>
#include <filesystem>

#include "ledger/analytic/repsec/repsec_fixture.h"
#include "support/stopped_at_write.h"
#include "system/kys/KyS.h"
#include "system/rebuild/Reconstruction.h"
#include "treebase/btree_check.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

class RepSecKilled : public RepSecFixture {
 protected:
  // The ledger as the tests compare it: the movements of the accounts, the detail lines of the
  // centralised column, the accounts' totals and the monthly totals by code.
  std::vector<std::string> Etat() {
    std::vector<std::string> out;
    for (const char* c : {"60100000", "512", "70600000"}) {
      for (const std::string& m : Mouvements(c)) out.push_back(std::string(c) + " " + m);
    }
    std::vector<std::string> details;
    for (std::int32_t e : WithPrefix(CgIndex::Ecrit, "OOD    ")) {
      const std::string r = Stored(CgFile::Ecrit, e);
      if (r[CgPlace::CPTM.at()] != 'N') continue;
      details.push_back(CgPlace::NCM.Of(r).substr(0, 8) + CgPlace::CAIM.Of(r) +
                        layout::Through(CgPlace::ORDM, CgPlace::NOMVTM).Of(r) +
                        CgPlace::DATLETM.Of(r) +
                        KyNbCh::ChaineNb(KyNbCh::CVD(CgPlace::MTM.Of(r)), 2));
    }
    std::sort(details.begin(), details.end());
    out.insert(out.end(), details.begin(), details.end());
    for (const char* c : {"60100000", "6", "512"}) {
      const Totals t = Pc(c);
      out.push_back(std::string(c) + " " + KyNbCh::ChaineNb(t.debit, 2) + " " +
                    KyNbCh::ChaineNb(t.credit, 2));
      for (const std::string& code : {kX, kA, kB, std::string("  ")}) {
        const Month m = Pcm(c, "2025", "03", code);
        if (m.found) {
          out.push_back(std::string(c) + " " + code + KyNbCh::ChaineNb(m.debit, 2) + " " +
                        KyNbCh::ChaineNb(m.credit, 2));
        }
      }
    }
    return out;
  }
  void Restaure(const fs::path& modele) {
    rf_.FermeTout();
    fs::remove_all(fs::path(dir_) / "01");
    fs::copy(modele, fs::path(dir_) / "01");
    fs::remove(fs::path(dir_) / "01Recons.txt");
    ResetSystemFileState();
    KyDec().MarqueRecons().clear();
  }
};

TEST_F(RepSecKilled, AKillAtAnyWriteLeavesAllOrNothingAndTheNextRunsFinish) {
  Vente(kA, 300);
  Vente(kB, 100);
  ChargeX(100.01);
  Entree("21/03/2025", {{"60100000", "D", 50, kX, "31/03/2025"}, {"512", "C", 50}});
  Entree("22/03/2025", {{"60100000", "C", 50, "  ", "31/03/2025"}, {"512", "D", 50}});
  Use("OD", " 2");
  Entree("23/03/2025", {{"60100000", "D", 10, kX}, {"512", "C", 10}});
  Use("OD", " 1");
  const std::vector<std::string> avant = Etat();
  rf_.FermeTout();
  const fs::path modele = fs::path(dir_) / "modele";
  fs::copy(fs::path(dir_) / "01", modele);
  D().DeclareFichiersCg();
  // The whole run, its writes counted as the stopped runs count them.
  int ecritures = 0;
  RecordFileService::SetWriteFault([&](const std::string&, std::int64_t, std::size_t size) {
    if (size > 0) ++ecritures;
    return false;
  });
  RecordFileService::SetWriteBackLimit(1);
  ASSERT_EQ(Run().etat, ResultatRepSec::Etat::Reparti);
  RecordFileService::SetWriteBackLimit(RecordFileService::kDefaultWriteBackLimit);
  RecordFileService::SetWriteFault({});
  const std::vector<std::string> apres = Etat();
  ASSERT_NE(apres, avant);
  ASSERT_EQ(Verifications(), "");

  // The stops: spread over the run's spills, then close together over its commit, where the
  // update goes from none of it to all of it on the disk; then one more than the run makes.
  std::vector<int> arrets;
  const int commit = std::max(1, ecritures - 48);
  for (int k = 1; k < commit; k += std::max(1, commit / 8)) arrets.push_back(k);
  for (int k = commit; k <= ecritures + 1; k += 3) arrets.push_back(k);
  if (arrets.back() != ecritures + 1) arrets.push_back(ecritures + 1);

  auto kys = std::make_shared<KyS>();
  SuiviRecons suivi;
  int entiers = 0, tuees = 0;
  for (int k : arrets) {
    SCOPED_TRACE("stopped at write " + std::to_string(k) + " of " + std::to_string(ecritures));
    Restaure(modele);
    RecordFileService::SetWriteBackLimit(1);
    const bool fini = RunStoppedAtWrite(k, [&] {
      D().DeclareFichiersCg();
      Run();
    });
    RecordFileService::SetWriteBackLimit(RecordFileService::kDefaultWriteBackLimit);
    EXPECT_EQ(fini, k > ecritures);
    if (fini) break;
    ++tuees;
    EXPECT_TRUE(fs::exists(fs::path(dir_) / "01Recons.txt"));
    // The next opening finishes the update or drops it.
    D().DeclareFichiersCg();
    const std::vector<std::string> vu = Etat();
    EXPECT_TRUE(vu == avant || vu == apres) << ::testing::PrintToString(vu);
    entiers += vu == apres ? 1 : 0;
    EXPECT_EQ(EcartsAuxMouvements(D()), "");
    for (const CgFileDesc& f : CgFiles()) {
      for (CgIndex i : f.indexes) {
        EXPECT_EQ(treebase::VerifieArbre(D().NBa(i)), "") << CgDesc(i).name;
      }
    }
    // The rebuild the mark asks for, then the distribution again.
    rf_.FermeTout();
    KyBa::DeclarationSeule(true);
    D().DeclareFichiersCg();
    kys->OuvS();
    const ResultatRecons rr =
        ReconstruitFichiers({"01ECRIT.DAT", "01PC.DAT", "01PCM.DAT"}, suivi, app_);
    KyBa::DeclarationSeule(false);
    ASSERT_TRUE(rr.refus.empty()) << rr.refus[0];
    rf_.FermeTout();
    ResetSystemFileState();
    KyDec().MarqueRecons().clear();
    fs::remove(fs::path(dir_) / "01Recons.txt");
    D().DeclareFichiersCg();
    EXPECT_EQ(Run().etat,
              vu == apres ? ResultatRepSec::Etat::SansMouvement : ResultatRepSec::Etat::Reparti);
    EXPECT_EQ(Etat(), apres);
    EXPECT_EQ(Verifications(), "");
  }
  EXPECT_GT(tuees, 20);
  EXPECT_GT(entiers, 0);
  EXPECT_LT(entiers, tuees);
  D().DeclareFichiersCg();
}

}  // namespace
}  // namespace ky::testing
