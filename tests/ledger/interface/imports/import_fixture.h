// Company 01 of the integration tests, with the files an import reads written into its folder
// and the ledger's data files read back whole, to check that a refused import changed nothing.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "ledger/interface/imports/imports.h"
#include "ledger/interface/integration/integ_fixture.h"
#include "support/cg_movement_totals.h"
#include "support/faulted_run.h"
#include "support/faulty_files.h"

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

  // Where a long run is stopped when not at every change: at and just after each change of a
  // file whose path holds one of `marks` (the journals and traces that say how far a run went),
  // at the last change of a step and the first of the next wherever the run goes from one
  // folder's files to another's (the copy of a company, the reading of a company added, the
  // integration's files, a folder's sync after a rename), and at every `stride`-th change.
  struct StopPoints {
    std::vector<std::string> marks;
    int stride = 1;
  };
  static std::vector<int> Chosen(const std::vector<std::string>& changed, const StopPoints& s) {
    namespace fs = std::filesystem;
    const int n = static_cast<int>(changed.size());
    std::vector<bool> at(static_cast<std::size_t>(n) + 1, false);
    auto stop = [&](int k) {
      if (k >= 0 && k <= n) at[static_cast<std::size_t>(k)] = true;
    };
    auto folder = [&](int k) {
      return fs::path(changed[static_cast<std::size_t>(k)]).parent_path().string();
    };
    for (int k = 0; k < n; ++k) {
      const std::string& p = changed[static_cast<std::size_t>(k)];
      if (k % s.stride == 0) stop(k);
      for (const std::string& m : s.marks) {
        if (p.find(m) != std::string::npos) {
          stop(k);
          stop(k + 1);
        }
      }
      if (k == 0 || folder(k) != folder(k - 1)) {
        stop(k - 1);  // at the last change of the step before
        stop(k);      // at the first change of this one
      }
    }
    std::vector<int> r;
    for (int k = 0; k < n; ++k) {
      if (at[static_cast<std::size_t>(k)]) r.push_back(k);
    }
    return r;
  }

  // An import killed at every change it makes to the disk. `importe` runs it (inside the notices
  // of an updating program) and says whether it posted; it runs once whole, counting the
  // changes, then from the same start (the company folder as it was) in a child killed after
  // each change. After each kill and the next opening of the company, every kept total must be
  // made by the movements, `reprend` finishes what the run left (the integration resumed, or the
  // import run again), and the ledger's files must be those of the run never cut. With `points`
  // of a stride above 1, only the changes they choose are killed at.
  void KilledAtEveryChange(const std::function<bool()>& importe,
                           const std::function<void()>& reprend) {
    KilledAtEveryChange(importe, reprend, StopPoints{});
  }
  // The same import meeting the fault `f` at up to `most` points of a whole run, each time from
  // the same start, then ending as the program would (its notices left by the fault, or the
  // anomaly road): the next opening finds whole entries only, every kept total made by its
  // movements; `reprend` then finishes the import, and the ledger is the one of a run never cut.
  void FaultedAtManyPoints(const std::function<bool()>& importe,
                           const std::function<void()>& reprend, Faute f, int most) {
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
    ScopedFiles parent;
    parent->SkipSyncs(true);
    D().DeclareFichiersCg();
    const LecturesEtChangements c = CompteFaute([&] { ASSERT_TRUE(importe()); });
    const std::map<std::string, std::string> whole = DataFiles();
    const int count = f == Faute::Lecture ? c.lectures : c.changements;
    for (const int k : PointsFaute(count, most)) {
      SCOPED_TRACE(std::string(NomFaute(f)) + " at " + std::to_string(k) + " of " +
                   std::to_string(count));
      fresh();
      AvecFaute(f, k, [&] {
        D().DeclareFichiersCg();
        importe();
      });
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
      if (HasFailure()) return;
    }
  }
  void KilledAtEveryChange(const std::function<bool()>& importe,
                           const std::function<void()>& reprend, const StopPoints& points) {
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
    int changes = 0;
    std::vector<std::string> changedPaths;
    {
      D().DeclareFichiersCg();
      ScopedFiles files;
      files->SkipSyncs(true);
      files->CutAfter(1 << 30, FaultyFiles::Cut::Fail);  // counts, never cuts
      ASSERT_TRUE(importe());
      changedPaths = files->seen().changed;
      changes = static_cast<int>(changedPaths.size());
    }
    const std::map<std::string, std::string> whole = DataFiles();
    const std::vector<int> stops = Chosen(changedPaths, points);
    int killed = 0;
    for (const int k : stops) {
      SCOPED_TRACE("killed after " + std::to_string(k) + " of " + std::to_string(changes));
      fresh();
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        D().DeclareFichiersCg();
        ScopedFiles files;
        files->SkipSyncs(true);
        files->CutAfter(k, FaultyFiles::Cut::Kill);
        importe();
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      if (WIFEXITED(status)) continue;
      ASSERT_TRUE(WIFSIGNALED(status));
      ++killed;
      D().DeclareFichiersCg();
      EXPECT_EQ(EcartsAuxMouvements(D()), "");
      reprend();
      EXPECT_EQ(EcartsAuxMouvements(D()), "");
      EXPECT_TRUE(DataFiles() == whole) << "the ledger differs from a run never cut";
    }
    EXPECT_GT(killed, static_cast<int>(stops.size()) / 2);
  }
};

}  // namespace ky::testing
