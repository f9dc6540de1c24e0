// The register's entries reach the ledger: the depreciation report writes the interface buffer,
// the ledger's integration posts it, and the ledger's kept totals of the depreciation, asset and
// disposal accounts then equal the report's figures. Killed at every write from the buffer's first
// on, the report leaves no buffer or the whole one, which the integration posts once, every kept
// total of the ledger still made by its movements; the next report replaces one cut short.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "assets/reports/immo_reports_fixture.h"
#include "ledger/consult/checks/checks.h"
#include "ledger/interface/integration/cg_integration.h"
#include "support/cg_buffer_state.h"
#include "support/cg_company.h"
#include "support/cg_ledger_records.h"
#include "support/cg_movement_totals.h"

namespace ky::testing {
namespace {

class ToLedger : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    Nature("INF", "INFORMATIQUE", "0");
    Save(Actif("MAT", "00001", "01/07/2005", "L", 1000, 20, 300.82, 200));
    Save(Actif("BUR", "00001", "01/01/2006", "D", 5000, 20, 1750, 1137.5));
    Save(Actif("INF", "00001", "01/01/2006", "E", 900, 0, 300, 300));
    FicheImmo vendu = Actif("MAT", "00002", "01/07/2005", "L", 1000, 20, 300.82, 99.18);
    vendu.DATCES = "30/06/2007";
    vendu.MTCESS = KyNbCh::MKD(800);
    vendu.NOMCLT = "DUPONT";
    vendu.NCTRES = "512";
    Save(vendu);
    RecordFileService().FermeTout();
  }
  void TearDown() override {
    RecordFileService::SetWriteFault({});
    RecordFileService().FermeTout();
    kd.DllApl() = immo;
    ReportTest::TearDown();
  }

  // The register's report of the exercise, its recapitulations noted.
  EtatTampon RegisterReport() {
    kd.DllApl() = immo;
    kd.Abandon() = false;
    Data().Declare();
    const EtatTampon e = Report(Bornes());
    RecordFileService().FermeTout();
    return e;
  }

  // The ledger of the same company: the accounts the natures name, journal OD.
  CgData& Ledger() {
    kd.DllApl() = cg;
    cg->data.DeclareFichiersCg();
    return cg->data;
  }
  void Chart() {
    CgData& d = Ledger();
    for (const char* a : {"2154", "28154", "512", "6752", "68112", "7752"}) {
      NouveauCompte(d, a, false);
    }
    NouveauJournal(d, "OD");
    NouvelleColonne(d, "OD", " 1", false);
    RecordFileService().FermeTout();
  }
  IntegResultat Integrate() {
    CgData& d = Ledger();
    IntegSuivi none;
    IntegResultat r = IntegreTamp(d, CheminTampCG(), IntegParams{}, none);
    return r;
  }
  struct Totaux {
    long debit = 0, credit = 0;
  };
  Totaux Pc(const std::string& account) {
    CgData& d = Ledger();
    std::int32_t e = 0;
    std::int16_t st = 0;
    KyBa().Lect(d.NBa(CgIndex::Pc), Fit(account, 10), e, st);
    EXPECT_EQ(st, 0) << account;
    std::string r;
    RecordFileService().LireFichier(d.NF(CgFile::Pc), e, r);
    return {std::lround(KyNbCh::CVD(CgPlace::TOTDPC.Of(r)) * 100),
            std::lround(KyNbCh::CVD(CgPlace::TOTCPC.Of(r)) * 100)};
  }
  void LedgerAgrees() {
    CgData& d = Ledger();
    EXPECT_EQ(VerifieEcritures(d, false).fault, "");
    EXPECT_EQ(VerifieTotauxMensuels(d).fault, "");
  }
  // The general recapitulation of the last report, all modes.
  TotMode General() {
    TotMode t;
    for (const TotMode& m : recaps.back().totaux) {
      t.ValAmo += m.ValAmo;
      t.CumDeb += m.CumDeb;
      t.DotPer += m.DotPer;
      t.CumCes += m.CumCes;
    }
    return t;
  }
  // What the ledger holds of the register's entries equals the report's figures: the
  // dotations, the depreciation and value of the asset sold, its price.
  void PostedAsReported() {
    const TotMode g = General();
    EXPECT_EQ(Pc("68112").debit, std::lround(g.DotPer * 100));
    EXPECT_EQ(Pc("28154").credit, std::lround(g.DotPer * 100));
    EXPECT_EQ(Pc("28154").debit, std::lround(g.CumCes * 100));
    EXPECT_EQ(Pc("2154").credit, 100000);  // the whole value of the asset sold
    EXPECT_EQ(Pc("6752").debit, 60000);    // its book value
    EXPECT_EQ(Pc("512").debit, 80000);
    EXPECT_EQ(Pc("7752").credit, 80000);
  }

  std::shared_ptr<CgApp> cg = std::make_shared<CgApp>();
};

TEST_F(ToLedger, TheLedgerPostsWhatTheReportTotals) {
  Chart();
  ASSERT_EQ(RegisterReport(), EtatTampon::Ecrit);
  // 200.00 + 1137.50 + 300.00 of the three assets kept, 99.18 of the one sold.
  EXPECT_EQ(std::lround(General().DotPer * 100), 173668);
  const IntegResultat r = Integrate();
  ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message << " " << r.detail;
  PostedAsReported();
  LedgerAgrees();
  EXPECT_FALSE(fs::exists(CheminTampCG()));
}

TEST_F(ToLedger, KilledAtEveryWriteOfTheBufferNothingOrAllIsPosted) {
  Chart();
  // The company as the chart left it, put back before each run.
  const fs::path company = fs::path(kd.DirEnt()).parent_path(), copy = company.string() + "-copie";
  fs::copy(company, copy, fs::copy_options::recursive);
  // Reference: the writes, syncs and renames of a whole run from the first one of the buffer's
  // file on. The buffer is written under a name of its own, synced, then put in place: a kill
  // after the rename, at a later write of the run, leaves the whole buffer.
  int writes = 0;
  bool buffer = false;
  RecordFileService::SetWriteFault([&](const std::string& path, std::int64_t, std::size_t) {
    if (path.find("TampCG") != std::string::npos) buffer = true;
    if (buffer) ++writes;
    return false;
  });
  ASSERT_EQ(RegisterReport(), EtatTampon::Ecrit);
  RecordFileService::SetWriteFault({});
  ASSERT_GT(writes, 1);
  const std::string whole = BufferBytes();
  fs::remove(CheminTampCG());

  int posted = 0;  // stops after which the report's entries were posted once
  for (int kill_at = 1; kill_at <= writes; ++kill_at) {
    SCOPED_TRACE("killed at write " + std::to_string(kill_at));
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int n = 0;
      bool vu = false;
      RecordFileService::SetWriteFault([&](const std::string& path, std::int64_t, std::size_t) {
        if (path.find("TampCG") != std::string::npos) vu = true;
        if (vu && ++n == kill_at) ::kill(::getpid(), SIGKILL);
        return false;
      });
      RegisterReport();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    ResetSystemFileState();
    kd.MarqueRecons().clear();

    // No buffer cut short is ever seen under its own name, before or after the next opening of
    // the ledger finishes the report's last commit or drops it: none, or the whole one.
    EXPECT_EQ(TamponCoupe(CheminTampCG()), "");
    Ledger();
    EXPECT_EQ(TamponCoupe(CheminTampCG()), "");
    if (fs::exists(CheminTampCG())) {
      EXPECT_EQ(BufferBytes(), whole);
    } else {
      // Nothing was posted; the next report writes the buffer again (a temporary one left by the
      // stop is emptied first).
      EXPECT_EQ(Pc("68112").debit, 0);
      EXPECT_EQ(Pc("2154").credit, 0);
      RecordFileService().FermeTout();
      ASSERT_EQ(RegisterReport(), EtatTampon::Ecrit);
      EXPECT_EQ(BufferBytes(), whole);
      EXPECT_FALSE(fs::exists(CheminTampCGProvisoire()));
    }
    // The integration then posts each of its lines once.
    const IntegResultat r = Integrate();
    if (r.etat == IntegResultat::Integre) {
      ++posted;
      EXPECT_FALSE(fs::exists(CheminTampCG()));
      PostedAsReported();
    } else {
      ADD_FAILURE() << r.message << " " << r.detail;
    }
    EXPECT_EQ(EcartsAuxMouvements(Ledger()), "");
    LedgerAgrees();
    RecordFileService().FermeTout();
    fs::remove_all(company);
    fs::copy(copy, company, fs::copy_options::recursive);
  }
  // Every stop is followed by the report's entries posted once.
  EXPECT_EQ(posted, writes);

  // The next report replaces a buffer cut short (without its end record), and its entries are
  // posted once.
  std::ofstream(CheminTampCG(), std::ios::binary) << whole.substr(0, whole.size() / 2);
  ASSERT_EQ(RegisterReport(), EtatTampon::Ecrit);
  EXPECT_EQ(BufferBytes(), whole);
  ASSERT_EQ(Integrate().etat, IntegResultat::Integre);
  PostedAsReported();
  EXPECT_EQ(EcartsAuxMouvements(Ledger()), "");
  LedgerAgrees();
}

}  // namespace
}  // namespace ky::testing
