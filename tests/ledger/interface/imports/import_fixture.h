// Company 01 of the integration tests, with the files an import reads written into its folder
// and the ledger's data files read back whole, to check that a refused import changed nothing.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "ledger/interface/imports/imports.h"
#include "ledger/interface/integration/integ_fixture.h"
#include "support/cg_movement_totals.h"
#include "support/faulted_run.h"
#include "support/faulty_files.h"
#include "support/kill_points.h"

namespace ky::testing {

class ImportTest : public IntegTest {
 protected:
  std::string Fichier(const std::string& texte, const std::string& nom = "Import.txt") {
    const std::string p = dir_ + "/01/" + nom;
    std::ofstream(p, std::ios::binary | std::ios::trunc) << texte;
    return p;
  }
  // The ledger's data files, by name (the buffer apart).
  std::map<std::string, std::string> DataFiles() {
    rf_.FermeTout();
    std::map<std::string, std::string> r;
    for (const auto& e : std::filesystem::directory_iterator(dir_ + "/01")) {
      const std::string name = e.path().filename().string();
      if (name.ends_with(".Dat") && name.find("TampCG") == std::string::npos &&
          name != "TamponCG.Dat") {
        r[name] = ReadAll(e.path().string());
      }
    }
    D().DeclareFichiersCg();
    return r;
  }
  // After an import that posted nothing: the file it read still holds `texte` byte for byte, no
  // buffer is left behind, none of `journaux` holds a movement and the ledger's data files are
  // `avant` byte for byte.
  void NothingChanged(const std::string& fichier, const std::string& texte,
                      const std::map<std::string, std::string>& avant,
                      std::initializer_list<std::string> journaux) {
    EXPECT_EQ(ReadAll(fichier), texte);
    EXPECT_FALSE(std::filesystem::exists(CheminTampCG()));
    for (const std::string& j : journaux) EXPECT_TRUE(Movements(j).empty()) << j;
    EXPECT_TRUE(DataFiles() == avant);
  }

  // What an import killed before its end left, finished inside the notices of an updating
  // program: the buffer it wrote integrated (from where the integration's trace says it was
  // cut), or, with no buffer and nothing posted in `journal`, the import run again by `importe`.
  void ResumeOrImportAgain(const std::string& journal,
                           const std::function<ImportResultat(IntegSuivi&)>& importe) {
    const IntegInterrompue i = LitTraceInteg();
    UpdateNotices notices;
    IntegSuivi rien;
    if (std::filesystem::exists(CheminTampCG())) {
      IntegParams par;
      if (i.interrompue) par.reprise = i.reprise;
      ASSERT_EQ(IntegreTamp(D(), CheminTampCG(), par, rien).etat, IntegResultat::Integre);
    } else if (Movements(journal).empty()) {
      ASSERT_EQ(importe(rien).etat, ImportResultat::Integre);
    }
  }

  // Where a run is stopped: the shared sampler's points (every change of a short run; of a
  // longer one its first and last changes, both sides of the last change of each series of
  // changes to a file whose path holds one of `marks` (the journals and traces that say how far
  // a run went) and of the last change in one folder before the run goes on to another's files
  // (the copy of a company, the reading of a company added, the integration's files, a folder's
  // sync after a rename), and a sample of the others drawn from `seed`, `most` in all).
  struct StopPoints {
    std::vector<std::string> marks = {"Maj.Jnl", "IntegCKy", "TampCG"};
    int most = kKillPointsMost;
    std::uint32_t seed = 1;
  };

  // An import killed at the changes it makes to the disk that `points` chooses. `importe` runs
  // it (inside the notices of an updating program) and says whether it posted; it runs once
  // whole, counting the changes, then from the same start (the company folder as it was) in a
  // child killed after each change chosen. After each kill and the next opening of the company,
  // every kept total must be made by the movements, `reprend` finishes what the run left (the
  // integration resumed, or the import run again), and the ledger's files must be those of the
  // run never cut.
  void KilledAtEveryChange(const std::function<bool()>& importe,
                           const std::function<void()>& reprend) {
    KilledAtEveryChange(importe, reprend, StopPoints{});
  }
  void KilledAtEveryChange(const std::function<bool()>& importe,
                           const std::function<void()>& reprend, const StopPoints& points) {
    int killed = 0;
    const int stops = StoppedAtPoints(
        importe, reprend,
        [&](const FaultyFiles::Seen& whole) {
          return KillPoints(static_cast<int>(whole.changed.size()), points.seed,
                            StepEnds(whole.changed, points.marks, true), points.most);
        },
        [&](int k) {
          const pid_t pid = ::fork();
          if (pid < 0) throw std::runtime_error("fork");
          if (pid == 0) {
            D().DeclareFichiersCg();
            ScopedFiles files;
            files->SkipSyncs(true);
            files->CutAfter(k, FaultyFiles::Cut::Kill);
            importe();
            ::_exit(0);
          }
          int status = 0;
          EXPECT_EQ(::waitpid(pid, &status, 0), pid);
          if (WIFEXITED(status)) return false;  // it ended a change or two before the count
          EXPECT_TRUE(WIFSIGNALED(status));
          ++killed;
          return true;
        });
    EXPECT_GT(killed, stops / 2);
  }
  // The same import meeting the fault `f` at up to `most` points of a whole run, each time from
  // the same start, then ending as the program would (its notices left by the fault, or the
  // anomaly road): the next opening finds whole entries only, every kept total made by its
  // movements; `reprend` then finishes the import, and the ledger is the one of a run never cut.
  void FaultedAtManyPoints(const std::function<bool()>& importe,
                           const std::function<void()>& reprend, Faute f, int most) {
    StoppedAtPoints(
        importe, reprend,
        [&](const FaultyFiles::Seen& whole) {
          return PointsFaute(
              f == Faute::Lecture ? whole.reads : static_cast<int>(whole.changed.size()), most);
        },
        [&](int k) {
          AvecFaute(f, k, [&] {
            D().DeclareFichiersCg();
            importe();
          });
          return true;
        });
  }

 private:
  // The loop of both: `importe` run whole once (what it reads and changes counted), the points
  // `choose` takes from that count, then for each point, from the same start, `stop` (false when
  // the run ended by itself before the point) and the checks. Returns the number of points.
  int StoppedAtPoints(const std::function<bool()>& importe, const std::function<void()>& reprend,
                      const std::function<std::vector<int>(const FaultyFiles::Seen&)>& choose,
                      const std::function<bool(int)>& stop) {
    rf_.FermeTout();
    namespace fs = std::filesystem;
    const std::string company = dir_ + "/01", copy = dir_ + "/template";
    fs::remove_all(copy);
    fs::copy(company, copy, fs::copy_options::recursive);
    auto fresh = [&] {
      rf_.FermeTout();
      fs::remove_all(company);
      fs::copy(copy, company, fs::copy_options::recursive);
      fs::remove(dir_ + "/01Recons.txt");
      ResetSystemFileState();
      KyDec().MarqueRecons().clear();
      D().DeclareFichiersCg();
    };
    // The checks and the resumption in this process wait for no disk sync either.
    ScopedFiles parent;
    parent->SkipSyncs(true);
    FaultyFiles::Seen seen;
    {
      D().DeclareFichiersCg();
      ScopedFiles files;
      files->SkipSyncs(true);
      files->CutAfter(1 << 30, FaultyFiles::Cut::Fail);  // counts, never cuts
      const bool posted = importe();
      EXPECT_TRUE(posted);
      if (!posted) return 0;
      seen = files->seen();
    }
    const std::map<std::string, std::string> whole = DataFiles();
    const std::vector<int> points = choose(seen);
    const std::string of = " of " + std::to_string(static_cast<int>(seen.changed.size())) +
                           " changes, " + std::to_string(seen.reads) + " reads";
    for (const int k : points) {
      SCOPED_TRACE("stopped at " + std::to_string(k) + of);
      fresh();
      if (!stop(k)) continue;
      D().DeclareFichiersCg();
      EXPECT_EQ(EcartsAuxMouvements(D()), "");
      reprend();
      EXPECT_EQ(EcartsAuxMouvements(D()), "");
      const std::map<std::string, std::string> now = DataFiles();
      std::string differ;
      for (const auto& [name, bytes] : whole) {
        if (!now.count(name) || now.at(name) != bytes) {
          differ += " " + name + "(" + std::to_string(bytes.size()) + "/" +
                    std::to_string(now.count(name) ? now.at(name).size() : 0) + ")";
        }
      }
      EXPECT_EQ(differ, "") << "the ledger differs from a run never cut";
      if (HasFailure()) break;
    }
    return static_cast<int>(points.size());
  }
};

}  // namespace ky::testing
