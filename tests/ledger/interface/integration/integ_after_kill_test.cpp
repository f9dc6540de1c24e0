// An integration killed inside its update, then the company used as a user would after the
// crash: taken again (which finishes or drops what the update left in its journal), then a
// backup restored and the ledger opened, an internal backup made and restored elsewhere, the
// company copied onto another, or, before anything, the folder copied whole and both folders
// opened. Each time every kept total is made by the movements (recomputed from the movement
// records), every entry balances and every index is a sound tree. The kills fall at points of
// the run's changes of the disk that the shared sampler draws.

#include <functional>
#include <memory>
#include <span>

#include "company/KyEnt.h"
#include "company/ent_internal.h"
#include "ledger/interface/integration/integ_killed.h"
#include "platform/sysfile/SystemFileService.h"
#include "platform/zip/ZipService.h"
#include "shell/backup/Sauvegardes.h"
#include "support/cg_movement_totals.h"
#include "support/faulty_files.h"
#include "support/noted_messages.h"
#include "treebase/btree_check.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

// The application as the copy calls it to rewrite the copy's parameter record: the ledger's own
// rewriting is tested with the copy itself; here the copied ledger is checked as copied.
class CopyApplication : public Object {
 public:
  std::string_view ClassName() const override { return "KyCG"; }

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable m;
      m.Method<CopyApplication>("ModifEntParam",
                                [](CopyApplication&, std::span<Value>) { return Value{}; });
      return m;
    }();
    return table;
  }
};

class AfterAKill : public IntegKilledRuns {
 protected:
  void SetUp() override {
    IntegKilledRuns::SetUp();
    messages_ = std::make_shared<NotedMessages>();
    KyDec kd;
    kd.DllMessage() = messages_;
    kd.Dat() = "13/12/2026";
    kd.LFichCommun() = "[]";
    company_ = dir_ + "/01";
  }
  void TearDown() override {
    SetExplorateur({});
    SetEcranNomSauvegarde({});
    KyDec kd;
    kd.DllMessage() = nullptr;
    kd.Cp() = "01";
    kd.DirFich() = dir_ + "/";
    kd.DirEnt() = company_ + "/";
    IntegKilledRuns::TearDown();
  }
  // Ten entries of two movements, one on an account the run creates.
  static std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i) {
      L a, b;
      a.account = i == 3 ? "41100077" : "41100001";
      a.name = "Nouveau";
      a.amount = std::to_string(10 + i) + ".00";
      a.date = std::to_string(10 + i) + "/0" + std::to_string(1 + i % 3) + "/2024";
      b.account = "512";
      b.sense = "C";
      b.amount = a.amount;
      b.date = a.date;
      lines.push_back(Movement(a));
      lines.push_back(Movement(b));
    }
    lines.push_back(EndLine());
    return lines;
  }
  // The ledger of the company KyDec names (data folder, company folder, code), opened as a ledger
  // program opens it: its kept totals made by its movements, its entries balanced, its trees
  // sound. Its data files, the buffer apart.
  std::map<std::string, std::string> Sound(const std::string& where, const std::string& folder,
                                           const std::string& code) {
    SCOPED_TRACE(where);
    KyDec kd;
    rf_.FermeTout();
    kd.DirFich() = fs::path(folder).parent_path().string() + "/";
    kd.DirEnt() = folder + "/";
    kd.Cp() = code;
    D().DeclareFichiersCg();
    EXPECT_FALSE(fs::exists(folder + "/Maj.Jnl"));
    EXPECT_EQ(EcartsAuxMouvements(D()), "");
    for (const CgFileDesc& f : CgFiles()) {
      for (CgIndex i : f.indexes) {
        EXPECT_EQ(treebase::VerifieArbre(D().NBa(i)), "") << CgDesc(i).name;
      }
    }
    rf_.FermeTout();
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      if (name.ends_with(".Dat") && name.find("TampCG") == std::string::npos) {
        files[name.substr(2)] = ReadAll(e.path().string());
      }
    }
    kd.DirFich() = dir_ + "/";
    kd.DirEnt() = company_ + "/";
    kd.Cp() = "01";
    return files;
  }
  // The run killed at ten points of its changes of the disk drawn by the shared sampler; after
  // each kill, `take`: the company taken again (its journal finished or dropped), then `then`.
  // Counts the kills that left a journal.
  void AfterEachKill(bool take, const std::function<void()>& then) {
    int journals = 0;
    KilledAtPoints(
        Lines(), {}, 10, 7, [] {},
        [&](int, int) {
          rf_.FermeTout();
          journals += fs::exists(company_ + "/Maj.Jnl") ? 1 : 0;
          if (take) {
            ASSERT_TRUE(ent::RepriseMiseAJour("01"));
            EXPECT_FALSE(fs::exists(company_ + "/Maj.Jnl"));
          }
          then();
        });
    EXPECT_GT(journals, 2);
  }

  std::shared_ptr<NotedMessages> messages_;
  std::string company_;
};

// RSI: the company's files become those of a backup made before the run, whole; the ledger then
// opened replays nothing over them.
TEST_F(AfterAKill, TheCompanyTakenThenABackupRestoredThenTheLedgerOpened) {
  rf_.FermeTout();
  const std::string archive = dir_ + "/01Avant.Zip";
  ZipService().Zip(company_ + "/01*.*", archive);
  const std::map<std::string, std::string> before = Sound("before", company_, "01");
  SetExplorateur(
      [&](const std::string&, const std::string&, const std::string&) { return archive; });
  AfterEachKill(true, [&] {
    messages_->answers = {"Ok"};
    RecSauv(false);
    EXPECT_EQ(Sound("restored", company_, "01"), before);
  });
}

// F9: the internal backup made after the take holds whole files: restored in another data
// folder, its ledger is sound.
TEST_F(AfterAKill, TheCompanyTakenThenAnInternalBackupRestoredElsewhere) {
  SetEcranNomSauvegarde([](std::string& nom, std::int16_t& tr) {
    nom = "apres";
    tr = 13;
  });
  AfterEachKill(true, [&] {
    SauvInt(nullptr);
    const std::string archive = company_ + "/Sauv/01apres.Zip";
    ASSERT_TRUE(fs::exists(archive));
    const std::string elsewhere = dir_ + "/ailleurs/01";
    fs::remove_all(dir_ + "/ailleurs");
    fs::create_directories(elsewhere);
    ZipService().Dezip(elsewhere, archive);
    Sound("restored elsewhere", elsewhere, "01");
    fs::remove_all(dir_ + "/ailleurs");
  });
}

// DE: the copy made after the take onto company 02 is a sound ledger.
TEST_F(AfterAKill, TheCompanyTakenThenCopiedOntoAnother) {
  AfterEachKill(true, [&] {
    // The system's parameters loaded, the data folder the test's, both companies recorded.
    KyDec kd;
    const std::string syst = kd.DirFichSyst();
    fs::create_directories(dir_ + "/prog/Fich");
    kd.DirProg() = dir_ + "/prog/";
    SystemFileService sf;
    sf.ChargeParSyst();
    kd.DirFich() = dir_ + "/";
    kd.DirFichSyst() = syst;
    sf.EcrireEnt("01", "Alpha", "N", "01/01/2024", "31/12/2024", "31/12/2023", "", "F", "1");
    sf.EcrireEnt("02", "Beta", "N", "01/01/2024", "31/12/2024", "31/12/2023", "", "F", "1");
    fs::remove_all(dir_ + "/02");
    fs::create_directories(dir_ + "/02");
    messages_->shown.clear();
    const ObjectRef ledger = kd.DllApl();
    kd.DllApl() = std::make_shared<CopyApplication>();
    const bool copied = KyEnt().CopieEnt("02");
    kd.DllApl() = ledger;
    std::string told;
    for (const std::string& m : messages_->shown) told += m + "\n";
    ASSERT_TRUE(copied) << told << KyDec().Cp() << " " << KyDec().DirFich();
    Sound("copy", dir_ + "/02", "02");
  });
}

// The disk refuses every write to the ledger's files from the k-th on, at points spread over the
// run: the run stops inside its update. In the same session, while the fault lasts, the internal
// backup and the copy onto company 02 each refuse, saying why, or read whole files (an update cut
// short by the fault is never read half done); once the disk is back, each is made, finishing
// that update first (one or the other first, in turn), and what it holds is sound.
TEST_F(AfterAKill, ALastingWriteFaultThenTheBackupAndTheCopyOfTheSameSession) {
  KyDec kd;
  const std::string syst = kd.DirFichSyst();
  fs::create_directories(dir_ + "/prog/Fich");
  kd.DirProg() = dir_ + "/prog/";
  SystemFileService sf;
  sf.ChargeParSyst();
  kd.DirFich() = dir_ + "/";
  kd.DirFichSyst() = syst;
  sf.EcrireEnt("01", "Alpha", "N", "01/01/2024", "31/12/2024", "31/12/2023", "", "F", "1");
  sf.EcrireEnt("02", "Beta", "N", "01/01/2024", "31/12/2024", "31/12/2023", "", "F", "1");
  SetEcranNomSauvegarde([](std::string& nom, std::int16_t& tr) {
    nom = "panne";
    tr = 13;
  });
  const std::string archive = company_ + "/Sauv/01panne.Zip";
  const std::string path = Buffer(Lines());
  rf_.FermeTout();
  const std::string copy = dir_ + "/template";
  fs::remove_all(copy);
  fs::copy(company_, copy, fs::copy_options::recursive);
  auto ledger_file = [&](const std::string& p) {
    return p.starts_with(company_ + "/") &&
           (p.ends_with(".Dat") || p.ends_with(".Dab") || p.ends_with("Maj.Jnl"));
  };
  int total = 0;
  D().DeclareFichiersCg();
  RecordFileService::SetWriteFault([&](const std::string& p, std::int64_t, std::size_t size) {
    total += size > 0 && ledger_file(p);
    return false;
  });
  ASSERT_EQ(Integrate(path).etat, IntegResultat::Integre);
  RecordFileService::SetWriteFault({});
  ASSERT_GT(total, 16);

  auto backup_sound = [&](const std::string& where) {
    const std::string elsewhere = dir_ + "/ailleurs/01";
    fs::remove_all(dir_ + "/ailleurs");
    fs::create_directories(elsewhere);
    ZipService().Dezip(elsewhere, archive);
    Sound(where, elsewhere, "01");
    fs::remove_all(dir_ + "/ailleurs");
  };
  auto copy_onto_02 = [&] {
    fs::remove_all(dir_ + "/02");
    fs::create_directories(dir_ + "/02");
    const ObjectRef ledger = kd.DllApl();
    kd.DllApl() = std::make_shared<CopyApplication>();
    const bool copied = KyEnt().CopieEnt("02");
    kd.DllApl() = ledger;
    return copied;
  };
  auto refused_for_the_update = [&](const std::string& what) {
    bool said = false;
    for (const auto& m : messages_->noted) {
      said |=
          m.type == "Probleme" && m.text.find("mise \xE0 jour interrompue") != std::string::npos;
    }
    EXPECT_TRUE(said) << what << " refused without naming the update cut short";
  };
  int journals = 0;
  for (int point = 0; point < 8; ++point) {
    const int k = 1 + point * total / 8;
    SCOPED_TRACE("writes refused from " + std::to_string(k) + " of " + std::to_string(total));
    rf_.FermeTout();
    fs::remove_all(company_);
    fs::copy(copy, company_, fs::copy_options::recursive);
    fs::remove(dir_ + "/01Recons.txt");
    fs::remove(CheminTraceInteg());
    kd.MarqueRecons().clear();
    Buffer(Lines());
    D().DeclareFichiersCg();
    int writes = 0;
    RecordFileService::SetWriteFault([&](const std::string& p, std::int64_t, std::size_t size) {
      if (!ledger_file(p)) return false;
      writes += size > 0;
      return writes >= k;
    });
    try {
      const IntegResultat r = Integrate(path);
      EXPECT_NE(r.etat, IntegResultat::Integre);
    } catch (...) {
      // the anomaly road
    }
    const bool journal = fs::exists(company_ + "/Maj.Jnl");
    journals += journal;

    // The fault lasts.
    fs::remove(archive);
    messages_->noted.clear();
    SauvInt(nullptr);
    const bool saved = fs::exists(archive);
    if (journal && !saved) refused_for_the_update("the backup");
    messages_->noted.clear();
    const bool copied = copy_onto_02();
    if (journal && !copied) refused_for_the_update("the copy");
    RecordFileService::SetWriteFault({});
    if (saved) backup_sound("backup made during the fault");
    if (copied) Sound("copy made during the fault", dir_ + "/02", "02");

    // The disk is back.
    auto backup = [&] {
      fs::remove(archive);
      SauvInt(nullptr);
      ASSERT_TRUE(fs::exists(archive));
      backup_sound("backup made after the fault");
    };
    auto copy_made = [&] {
      ASSERT_TRUE(copy_onto_02());
      Sound("copy made after the fault", dir_ + "/02", "02");
    };
    if (point % 2 == 0) {
      backup();
      copy_made();
    } else {
      copy_made();
      backup();
    }
  }
  EXPECT_GT(journals, 1) << "the fault cut an update's commit";
}

// The folder copied whole right after the crash: each folder's journal finishes its own files,
// and both ledgers are sound and the same.
TEST_F(AfterAKill, TheFolderCopiedThenBothOpened) {
  AfterEachKill(false, [&] {
    const std::string copy = dir_ + "/copie/01";
    fs::remove_all(dir_ + "/copie");
    fs::create_directories(copy);
    fs::copy(company_, copy, fs::copy_options::recursive);
    const auto original = Sound("original", company_, "01");
    EXPECT_EQ(Sound("copy", copy, "01"), original);
    fs::remove_all(dir_ + "/copie");
  });
}

}  // namespace
}  // namespace ky::testing
