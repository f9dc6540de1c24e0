// An asset saved inside the update mark, killed at every write: the asset is on the disk old or
// new, never half, the rebuild mark stands, and the index rebuild from the data files brings
// back exactly the keys of the records; the nature's counter is never below an order number of
// its assets.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "assets/register/immo_register_fixture.h"
#include "system/dict/Dictionnaire.h"
#include "system/kys/KyS.h"
#include "system/rebuild/Reconstruction.h"

namespace ky::testing {
namespace {

class KilledSave : public RegisterTest {
 protected:
  void SetUp() override {
    RegisterTest::SetUp();
    Parametres("[Section,Chantier]", "O");
    Save(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200, "[AB,?]"));
    Save(Actif("MAT", "00002", "01/01/2006", "D", 5000, 20, 1750, 1137.5, "[CD,EF]"));
    RecordFileService().FermeTout();
    fs::copy(Company(), Template(), fs::copy_options::recursive);
  }
  std::string Company() const { return (dir / "01").string(); }
  std::string Template() const { return (dir / "template").string(); }
  void Fresh() {
    RecordFileService().FermeTout();
    ResetSystemFileState();
    kd.MarqueRecons().clear();
    fs::remove(dir / "01Recons.txt");
    fs::remove_all(Company());
    fs::copy(Template(), Company(), fs::copy_options::recursive);
    Data().Declare();
  }
  // The change: asset 1 takes a new order number, acquisition date and codes; its nature's
  // counter rises.
  void Change() {
    UpdateNotices notices;
    FicheImmo f = Actif("MAT", "00030", "02/07/2005", "L", 1000, 20, 300.82, 200, "[GH,IJ]");
    f.NOMFRN = "NOUVEAU FOURNISSEUR";
    EnrImo(Data(), f, AssetE("MAT", "00001"), NatureE("MAT"));
  }
  std::vector<std::string> Records(ImmoFile f) {
    std::vector<std::string> out;
    RecordFileService rf;
    for (std::int32_t e = 1; e <= rf.NbEnr(Data().NF(f)); ++e) {
      std::string t;
      rf.LireFichier(Data().NF(f), e, t);
      out.push_back(t);
    }
    return out;
  }
};

TEST_F(KilledSave, AtEveryWriteTheAssetIsOldOrNewAndTheRebuildRepairsTheKeys) {
  // Reference: the files before and after a whole run, and how many writes it makes.
  Fresh();
  const std::vector<std::string> avant = Records(ImmoFile::Immo);
  int writes = 0;
  RecordFileService::SetWriteFault([&](const std::string&, std::int64_t, std::size_t size) {
    if (size != 0) ++writes;
    return false;
  });
  Change();
  RecordFileService::SetWriteFault({});
  const std::vector<std::string> apres = Records(ImmoFile::Immo);
  ASSERT_EQ(avant.size(), 2u);
  ASSERT_EQ(apres.size(), 2u);
  ASSERT_NE(avant[0], apres[0]);
  ASSERT_EQ(avant[1], apres[1]);
  ASSERT_GT(writes, 3);

  auto kys = std::make_shared<KyS>();
  for (int kill_at = 1; kill_at <= writes + 1; ++kill_at) {
    SCOPED_TRACE("killed at write " + std::to_string(kill_at));
    Fresh();
    RecordFileService().FermeTout();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int n = 0;
      Data().Declare();
      RecordFileService::SetWriteFault([&](const std::string&, std::int64_t, std::size_t size) {
        if (size != 0 && ++n == kill_at) ::kill(::getpid(), SIGKILL);
        return false;
      });
      Change();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const bool killed = WIFSIGNALED(status);
    EXPECT_EQ(killed, kill_at <= writes);
    if (killed) {
      EXPECT_TRUE(fs::exists(dir / "01Recons.txt"));
    }

    // The data file: the asset whole, old or new; the other asset untouched.
    KyBa::DeclarationSeule(true);
    Data().Declare();
    const std::vector<std::string> disque = Records(ImmoFile::Immo);
    ASSERT_EQ(disque.size(), 2u);
    EXPECT_TRUE(disque[0] == avant[0] || disque[0] == apres[0]);
    EXPECT_EQ(disque[1], avant[1]);

    // The rebuild from the data files: every index holds the keys of the records.
    kys->OuvS();
    SuiviRecons suivi;
    const ResultatRecons r =
        ReconstruitFichiers({"01ANAIMO.DAT", "01IMMO.DAT", "01NATURE.DAT"}, suivi, nullptr);
    ASSERT_TRUE(r.refus.empty()) << r.refus[0];
    EXPECT_EQ(r.fichiers, 3);
    KyBa::DeclarationSeule(false);
    RecordFileService().FermeTout();
    Data().Declare();
    const std::vector<std::string> recs = Records(ImmoFile::Immo);
    for (ImmoIndex i : ImmoDesc(ImmoFile::Immo).indexes) {
      std::vector<std::string> want;
      for (std::size_t e = 0; e < recs.size(); ++e) {
        for (const std::string& k : ImmoData::Keys(i, recs[e])) {
          want.push_back(k + "=" + std::to_string(e + 1));
        }
      }
      std::sort(want.begin(), want.end());
      std::vector<std::string> got = Keys(i);
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, want) << ImmoDesc(i).name;
    }
    // The counter kept by the nature, recomputed from its assets: never below.
    std::int32_t highest = 0;
    for (const std::string& rec : recs)
      highest = std::max(highest, ValOrdre(ImmoPlace::NUMNATI.Of(rec)));
    EXPECT_GE(ValOrdre(Counter("MAT")), highest);
  }
}

}  // namespace
}  // namespace ky::testing
