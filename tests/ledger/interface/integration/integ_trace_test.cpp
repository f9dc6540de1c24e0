// The trace of the posting pass as a data folder lives: moved or copied after a run was killed, it
// resumes in its new place, each line posted once; a trace not made by a run on this company is
// refused and nothing changes; a buffer integrated and not deleted is remembered until it is gone,
// whatever is integrated between; a fault of the disk names the file that failed.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <numeric>

#include "ledger/interface/integration/integ_killed.h"
#include "platform/base/FileLayer.h"
#include "platform/base/cp1252.h"
#include "platform/base/run_mark.h"
#include "support/cg_movement_totals.h"
#include "support/faulty_files.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

// Ten entries of two movements on VT, amounts 10.00 to 19.00, one on an account the run creates.
std::vector<std::string> TenEntries() {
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

class IntegTrace : public IntegKilledRuns {
 protected:
  // The movements of VT: how many, and their amounts summed in cents (from the records).
  std::pair<std::size_t, std::int64_t> Vt() {
    const std::vector<std::int32_t> m = Movements("VT");
    std::int64_t cents = 0;
    for (std::int32_t e : m) cents += static_cast<std::int64_t>(Read(e).amount * 100 + 0.5);
    return {m.size(), cents};
  }
  // KyDec pointed at the data folder `data` (company 01 inside it), the ledger declared there.
  void OpenIn(const std::string& data) {
    rf_.FermeTout();
    KyDec kd;
    kd.DirFich() = data + "/";
    kd.DirEnt() = data + "/01/";
    D().DeclareFichiersCg();
  }
  std::string Path() const { return dir_ + "/01/01TampCG.Dat"; }
  void MovedOrCopiedAfterAKill(bool copied);
};

// Killed at points of its run (both sides of each write of the trace, and others drawn), then the
// whole data folder moved to another place (or copied there, the original left as it was): the
// trace, opened in the new place, resumes at the first line not posted; every line is posted once
// (20 movements, 2 x 145.00), every kept total made by the movements.
void IntegTrace::MovedOrCopiedAfterAKill(bool copied) {
  const std::vector<std::string> lines = TenEntries();
  {
    const std::string elsewhere = dir_ + (copied ? "-copie" : "-ailleurs");
    int resumed = 0;
    KilledAtPoints(
        lines, {"IntegCKy"}, 8, 11, [] {},
        [&](int, int) {
          rf_.FermeTout();
          fs::remove_all(elsewhere);
          if (copied) {
            fs::copy(dir_, elsewhere, fs::copy_options::recursive);
          } else {
            fs::rename(dir_, elsewhere);
          }
          OpenIn(elsewhere);
          const std::string buffer = elsewhere + "/01/01TampCG.Dat";
          const IntegInterrompue i = LitTraceInteg();
          const bool left = fs::exists(buffer);  // a kill once the buffer was done with: none
          if (i.interrompue && left) {
            EXPECT_EQ(i.refus, "");
            EXPECT_EQ(i.tamp, buffer);
            ASSERT_GT(i.reprise, 0) << i.Message();
            resumed += i.reprise > 1 ? 1 : 0;
            IntegParams p;
            p.reprise = i.reprise;
            const IntegResultat r = Integrate(buffer, p);
            ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message << " " << r.detail;
            EXPECT_FALSE(fs::exists(buffer));
          }
          EXPECT_EQ(Vt(), (std::pair<std::size_t, std::int64_t>{20, 2 * 14500}));
          EXPECT_EQ(EcartsAuxMouvements(D()), "");
          LedgerAgrees();
          rf_.FermeTout();
          if (copied) {
            // The original is as the kill left it: its buffer is still there to resume.
            EXPECT_EQ(fs::exists(Path()), left);
            fs::remove_all(elsewhere);
          } else {
            fs::rename(elsewhere, dir_);
          }
          OpenIn(dir_);
          rf_.FermeTout();
        });
    EXPECT_GT(resumed, 0) << "no kill left lines to resume";
  }
}

TEST_F(IntegTrace, ADataFolderMovedAfterAKillResumesInItsNewPlace) {
  MovedOrCopiedAfterAKill(false);
}

TEST_F(IntegTrace, ADataFolderCopiedAfterAKillResumesInTheCopyAndLeavesTheOriginal) {
  MovedOrCopiedAfterAKill(true);
}

// A trace is acted on only when made by a run on this company in this folder: its mark is the one
// beside it. A planted one, another company's, or an older one whose buffer is not in the company
// folder as it read it, is refused: no resumption, nothing posted, the trace as it was.
TEST_F(IntegTrace, ATraceNotMadeHereIsRefusedAndNothingChanges) {
  L a, b;
  b.account = "512";
  b.sense = "C";
  const std::string buffer =
      Buffer({Movement(a), Movement(b), Movement(a), Movement(b), EndLine()});
  const std::string bytes = ReadAll(buffer);
  const std::string mark = NewRunMark();
  const auto trace = [&](const std::string& head, const std::string& marque) {
    std::string t = "Int\xE9gration du Fichier d'Interface : " + head + "\r\n";
    if (!marque.empty()) t += "Marque : " + marque + "\r\n";
    return t + "Empreinte : " + EmpreinteTamp(buffer) +
           "\r\nLignes : 4\r\nParam\xE8tres : " + TexteParamsInteg({}) +
           "\r\nLigne 1 int\xE9gr\xE9"
           "e : x\r\nLigne 2 int\xE9gr\xE9"
           "e : x\r\n";
  };
  struct Cas {
    std::string nom, trace, marque;  // the trace, the mark file beside it ("": none)
    std::string refus;               // in why it is refused ("": read, resumed at line 3)
  };
  const Cas cas[] = {
      {"made here", trace("01TampCG.Dat", mark), mark, ""},
      {"an older trace whose buffer is in the company folder",
       trace("/ancien/dossier/01/01TampCG.Dat", ""), "", ""},
      {"no mark file beside it", trace("01TampCG.Dat", mark), "", "sa marque n'est pas celle de"},
      {"another run's mark beside it", trace("01TampCG.Dat", mark), NewRunMark(),
       "sa marque n'est pas celle de"},
      {"a mark that is not one", trace("01TampCG.Dat", "abc"), "abc",
       "sa marque n'est pas celle de"},
      {"no mark, a name of the folder", trace("01TampCG.Dat", ""), "", "ne porte pas la marque"},
      {"a buffer named outside the folder", trace("../02/01TampCG.Dat", mark), mark,
       "hors du dossier"},
      {"an older trace whose buffer is not in the company folder",
       trace("/ancien/dossier/01/02TampCG.Dat", ""), "", "version ant\xE9rieure"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    fs::remove(CheminMarqueInteg());
    if (!c.marque.empty()) {
      std::ofstream(CheminMarqueInteg(), std::ios::binary) << c.marque;
    }
    std::ofstream(CheminTraceInteg(), std::ios::binary | std::ios::trunc) << c.trace;
    const IntegInterrompue i = LitTraceInteg();
    EXPECT_TRUE(i.interrompue);
    if (c.refus.empty()) {
      EXPECT_EQ(i.refus, "");
      EXPECT_EQ(i.reprise, 3) << i.Message();
      EXPECT_EQ(i.tamp, buffer);
      continue;
    }
    EXPECT_NE(i.refus.find(c.refus), std::string::npos) << i.refus;
    EXPECT_EQ(i.reprise, 0);
    const std::string m = i.MessageRefus();
    EXPECT_NE(m.find(CheminTraceInteg()), std::string::npos) << m;
    EXPECT_NE(m.find(i.refus), std::string::npos) << m;
    const std::map<std::string, std::string> before = DataFiles(true);
    IntegParams p;
    p.reprise = 3;
    IntegResultat r;
    {
      UpdateNotices notices;
      r = Run(buffer, p);
    }
    EXPECT_EQ(r.etat, IntegResultat::Refuse);
    EXPECT_NE(r.message.find("Reprise de l'Int\xE9gration Impossible"), std::string::npos);
    EXPECT_EQ(DataFiles(true), before);
    EXPECT_EQ(ReadAll(CheminTraceInteg()), c.trace);
    EXPECT_EQ(ReadAll(buffer), bytes);
  }
}

// The trace's head as written: the buffer named relative to the company folder, the run's mark
// there and in the mark file beside it; a buffer outside the folder keeps its full path.
TEST_F(IntegTrace, TheTraceNamesItsBufferRelativeToItsFolderAndCarriesTheRunsMark) {
  L a, b;
  b.account = "512";
  b.sense = "C";
  const std::vector<std::string> lines{Movement(a), Movement(b), EndLine()};
  fs::create_directories(dir_ + "/echange");
  struct Cas {
    std::string chemin, nom;
  };
  const Cas cas[] = {
      {Path(), "01TampCG.Dat"},
      {dir_ + "/01/sous/01TampCG.Dat", "sous/01TampCG.Dat"},
      {dir_ + "/echange/01TampCG.Dat", dir_ + "/echange/01TampCG.Dat"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.chemin);
    fs::create_directories(fs::path(c.chemin).parent_path());
    Buffer(lines, c.chemin);
    IntegResultat r;
    {
      UpdateNotices notices;
      r = Run(c.chemin);
    }
    ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message;
    const std::string t = ReadAll(CheminTraceInteg());
    const std::string head = "Int\xE9gration du Fichier d'Interface : " + c.nom + "\r\nMarque : ";
    ASSERT_EQ(t.substr(0, head.size()), head) << t;
    const std::string mark = t.substr(head.size(), 32);
    EXPECT_TRUE(IsRunMark(mark));
    EXPECT_EQ(t.substr(head.size() + 32, 2), "\r\n");
    EXPECT_TRUE(RunMarkMatches(CheminMarqueInteg(), mark));
    EXPECT_TRUE(IsRecoveryFileName(fs::path(CheminMarqueInteg()).filename().string()));
    const IntegInterrompue i = LitTraceInteg();
    EXPECT_EQ(i.refus, "");
    EXPECT_EQ(i.nom, c.nom);
  }
}

// A buffer integrated and not deleted (its folder refuses) is remembered by its fingerprint until
// it is gone: X, then Y, then X again: X is refused, posted once. Once the user removed it, the
// next run forgets it, and the same bytes written again later are a new buffer.
TEST_F(IntegTrace, ABufferIntegratedAndNotDeletedIsRefusedWhateverIsIntegratedBetween) {
  class Undeletable : public FileLayer {
   public:
    explicit Undeletable(std::string path) : path_(std::move(path)) {}
    int Rename(const std::string& from, const std::string& to) override {
      if (from != path_) return FileLayer::Rename(from, to);
      errno = EPERM;
      return -1;
    }

   private:
    std::string path_;
  };
  const auto entry = [](const std::string& amount) {
    L a, b;
    a.amount = b.amount = amount;
    b.account = "512";
    b.sense = "C";
    return std::vector<std::string>{Movement(a), Movement(b), EndLine()};
  };
  const auto run = [&](const std::string& path) {
    UpdateNotices notices;
    return Run(path);
  };
  const std::string x = Path();
  const std::string y = dir_ + "/01/autre/01TampCG.Dat";
  const std::string z = dir_ + "/echange/01TampCG.Dat";
  fs::create_directories(dir_ + "/01/autre");
  fs::create_directories(dir_ + "/echange");
  Buffer(entry("100.00"), x);
  const std::shared_ptr<FileLayer> before = SetFileLayer(std::make_shared<Undeletable>(x));
  ASSERT_EQ(run(x).etat, IntegResultat::Integre);
  ASSERT_TRUE(fs::exists(x));
  Buffer(entry("7.00"), y);
  ASSERT_EQ(run(y).etat, IntegResultat::Integre);
  EXPECT_FALSE(fs::exists(y));
  Buffer(entry("8.00"), z);
  ASSERT_EQ(run(z).etat, IntegResultat::Integre);
  for (int again = 0; again < 2; ++again) {
    const IntegResultat r = run(x);
    EXPECT_EQ(r.etat, IntegResultat::Refuse);
    EXPECT_NE(r.message.find("Fichier d'Interface D\xE9j\xE0 Int\xE9gr\xE9"), std::string::npos)
        << r.message;
    EXPECT_EQ(Vt(), (std::pair<std::size_t, std::int64_t>{6, 2 * 11500})) << "X posted twice";
    EXPECT_TRUE(LitTraceInteg().DejaIntegre(EmpreinteTamp(x)));
  }
  SetFileLayer(before);
  // Gone: the next run forgets it; the same bytes are then a buffer of their own.
  const std::string bytes = ReadAll(x);
  fs::remove(x);
  Buffer(entry("9.00"), y);
  ASSERT_EQ(run(y).etat, IntegResultat::Integre);
  std::ofstream(x, std::ios::binary) << bytes;
  EXPECT_FALSE(LitTraceInteg().DejaIntegre(EmpreinteTamp(x)));
  ASSERT_EQ(run(x).etat, IntegResultat::Integre);
  EXPECT_EQ(Vt(), (std::pair<std::size_t, std::int64_t>{10, 2 * 22400}));
  LedgerAgrees();
}

// A fault of the disk on the way names the file that failed, in the title and the text: a read
// refused on a file of the ledger during the verification is not told as a buffer that cannot be
// read; a write refused while posting names the file refused.
TEST_F(IntegTrace, AFaultOfTheDiskNamesTheFileThatFailed) {
  L a, b;
  b.account = "512";
  b.sense = "C";
  const std::string buffer = Buffer({Movement(a), Movement(b), EndLine()});
  rf_.FermeTout();
  const std::string company = dir_ + "/01", copy = dir_ + "/modele";
  fs::copy(company, copy, fs::copy_options::recursive);
  std::vector<std::string> ledger;
  for (const auto& e : fs::directory_iterator(company)) {
    const std::string n = e.path().filename().string();
    if ((n.ends_with(".Dat") || n.ends_with(".Dab")) && n.find("TampCG") == std::string::npos) {
      ledger.push_back(n);
    }
  }
  std::sort(ledger.begin(), ledger.end());
  int named = 0, verification = 0, posting = 0;
  for (const bool write : {false, true})
    for (const std::string& n : ledger) {
      SCOPED_TRACE(std::string(write ? "a write refused on " : "a read refused on ") + n);
      rf_.FermeTout();
      fs::remove_all(company);
      fs::copy(copy, company, fs::copy_options::recursive);
      fs::remove(dir_ + "/01Recons.txt");
      KyDec().MarqueRecons().clear();
      D().DeclareFichiersCg();
      IntegResultat r;
      presenter_->message.clear();
      try {
        ScopedFiles files;
        if (write) {
          // The first write to that file refused, as a full disk or a share gone would.
          RecordFileService::SetWriteFault([&](const std::string& path, std::int64_t, std::size_t) {
            return path.ends_with("/" + n);
          });
        } else {
          files->FailRead(1, "/" + n);
        }
        UpdateNotices notices;
        r = Run(buffer);
        RecordFileService::SetWriteFault({});
      } catch (const RoadEnded&) {
        RecordFileService::SetWriteFault({});
        // A fault the program cannot go past: the anomaly it shows names the file.
        EXPECT_NE(presenter_->message.find(n), std::string::npos) << presenter_->message;
        ++named;
        RecordFileService::AbandonneMaj();
        continue;
      }
      if (r.etat == IntegResultat::Integre) continue;  // a file the run never read
      EXPECT_NE(r.message.find(n), std::string::npos) << r.message;
      EXPECT_EQ(r.message.find("TampCG.Dat"), std::string::npos) << r.message;
      EXPECT_NE(r.detail.find(n), std::string::npos) << r.detail;
      ++named;
      verification += r.message.starts_with("Fichier Illisible : ") ? 1 : 0;
      posting += r.arretSurFaute ? 1 : 0;
    }
  EXPECT_GT(named, 0);
  EXPECT_GT(verification, 0) << "no read refused during the verification";
  EXPECT_GT(posting, 0) << "no fault met while posting";
}

}  // namespace
}  // namespace ky::testing
