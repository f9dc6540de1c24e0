// The chart, journal and column screens killed at each write of a run that saves three accounts
// (two journals, two columns): every record the screen acknowledged ("Enregistrement Précédent
// …") before the kill is on the disk, whole, once the files are taken again; at most the one
// being saved is there besides, whole too; the rebuild mark of the update stands.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "ledger/core/journals/cg_journals_fixture.h"
#include "support/kill_points.h"

namespace ky::testing {
namespace {

// A record the run saves: its key, the text the screen shows once it is saved, and the record
// read back through its key ("" when the index does not hold it).
struct Saved {
  std::string name;
  std::string said;
  std::string screen;  // the title of the screen that says it
  std::function<std::string()> stored;
};

class SetupKilled : public JournalsTest {
 protected:
  void SetUp() override {
    JournalsTest::SetUp();
    RecordFileService().FermeTout();
    fs::copy(Company(), Template(), fs::copy_options::recursive);
  }
  fs::path Company() const { return dir / "01"; }
  fs::path Template() const { return dir / "template"; }
  void Fresh() {
    RecordFileService().FermeTout();
    ResetSystemFileState();
    kd.MarqueRecons().clear();
    fs::remove(dir / "01Recons.txt");
    fs::remove_all(Company());
    fs::copy(Template(), Company(), fs::copy_options::recursive);
    Data().DeclareFichiersCg();
  }
  // The files taken again as the next start takes them: a flush cut short is finished or
  // dropped.
  void TakeAgain() {
    RecordFileService().FermeTout();
    ResetSystemFileState();
    Data().DeclareFichiersCg();
  }
  std::string Record(CgFile f, CgIndex i, const std::string& key) {
    std::int32_t e = 0;
    std::int16_t status = 0;
    KyBa().Lect(Data().NBa(i), key, e, status);
    return status == 0 ? Stored(f, e) : "";
  }

  // A whole run, then the run killed at each of its writes.
  void Check(const std::function<void()>& script, const std::function<void()>& run,
             const std::vector<Saved>& saved) {
    // Reference: the writes of a whole run, the keys read before each, the records it leaves.
    Fresh();
    watching->record = true;
    watching->frames.clear();
    std::vector<int> keysBefore;  // keys read before write n + 1
    std::vector<std::string> paths;
    RecordFileService::SetWriteFault([&](const std::string& path, std::int64_t, std::size_t size) {
      if (size == 0) return false;
      keysBefore.push_back(static_cast<int>(watching->frames.size()));
      paths.push_back(path);
      return false;
    });
    script();
    run();
    RecordFileService::SetWriteFault({});
    watching->record = false;
    const int writes = static_cast<int>(keysBefore.size());
    ASSERT_GT(writes, 0);
    std::vector<std::string> whole;
    std::vector<int> said;  // the key read while the screen acknowledged each record
    for (const Saved& s : saved) {
      whole.push_back(s.stored());
      ASSERT_FALSE(whole.back().empty()) << s.name;
      int f = watching->FrameWith(s.said);
      while (f >= 0 &&
             watching->frames[static_cast<std::size_t>(f)].find(s.screen) == std::string::npos) {
        f = watching->FrameWith(s.said, f + 1);
      }
      said.push_back(f);
      ASSERT_GE(said.back(), 0) << s.said;
    }

    for (int kill_at : KillPointsFrom1(writes, 20261218, StepEnds(paths, {"Maj.Jnl"}), 24)) {
      SCOPED_TRACE("killed at write " + std::to_string(kill_at));
      Fresh();
      RecordFileService().FermeTout();
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        int n = 0;
        Data().DeclareFichiersCg();
        RecordFileService::SetWriteFault([&](const std::string&, std::int64_t, std::size_t size) {
          if (size != 0 && ++n == kill_at) ::kill(::getpid(), SIGKILL);
          return false;
        });
        script();
        run();
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before the write";
      EXPECT_TRUE(fs::exists(dir / "01Recons.txt")) << "the mark of the update is on the disk";
      TakeAgain();
      // The screen had shown that record k was saved before the write that killed the run.
      const int keys = keysBefore[static_cast<std::size_t>(kill_at - 1)];
      std::size_t acknowledged = 0;
      while (acknowledged < saved.size() && said[acknowledged] < keys) ++acknowledged;
      for (std::size_t k = 0; k < saved.size(); ++k) {
        const std::string disk = saved[k].stored();
        if (k < acknowledged) {
          EXPECT_EQ(disk, whole[k]) << saved[k].name << " was said saved";
        } else if (k == acknowledged) {
          EXPECT_TRUE(disk.empty() || disk == whole[k]) << saved[k].name << " half written";
        } else {
          EXPECT_EQ(disk, "") << saved[k].name << " not typed yet";
        }
      }
    }
  }
};

TEST_F(SetupKilled, EachAccountSavedByTheChartScreenSurvivesAKill) {
  const std::vector<std::pair<std::string, std::string>> accounts = {
      {"607000", "ACHATS"}, {"401000", "FOURNISSEURS"}, {"512000", "BANQUE"}};
  std::vector<Saved> saved;
  for (const auto& [n, name] : accounts) {
    saved.push_back({n,
                     "Enregistrement Pr\xE9"
                     "c\xE9"
                     "dent " +
                         n + " " + name,
                     "ENTREE DU PLAN COMPTABLE",
                     [this, n] { return Record(CgFile::Pc, CgIndex::Pc, Fit(n, 10)); }});
  }
  Check(
      [&] {
        for (const auto& [n, name] : accounts) {
          scripted->Type(n);
          scripted->Key(kEnter);
          Field(name);
          Enters(3);  // title, VAT code, end of entry: saved
        }
        scripted->Key(kUp);  // leaves
      },
      [&] {
        Run({false, true});
      },
      saved);
}

TEST_F(SetupKilled, EachJournalSavedByTheJournalScreenSurvivesAKill) {
  std::vector<Saved> saved;
  for (const std::string code : {"VT", "AC"}) {
    // Said on the journal screen: the column screen names a column by the journal's code too.
    saved.push_back({code,
                     "Enregistrement Pr\xE9"
                     "c\xE9"
                     "dent " +
                         code,
                     "CREATION DES JOURNAUX AUXILIAIRES", [this, code] {
                       const std::string ja = Record(CgFile::Ja, CgIndex::Ja, Fit(code, 6));
                       return ja.empty() ? ja : ja + ListeColJa(Data(), code);
                     }});
  }
  Check(
      [&] {
        for (const std::string code : {"VT", "AC"}) {
          Field(code);
          scripted->Key(kEnter);  // name: the code proposed
          scripted->Key(kEnter);  // VA: OUI
          scripted->Key(kEnter);  // one piece number
          scripted->Key(kEnter);  // to increment: 1 proposed
          scripted->Type("N");    // no document nature: the column screen
          scripted->Key(kEnter);  // column 1: number proposed
          scripted->Key(kEnter);  // free
          Field("CLIENTS");
          Field("");              // no range
          Enters(8);              // centralised, sense, five options, formula: saved
          scripted->Key(kUp);     // leaves the column screen
          scripted->Key(kEnter);  // column order
          Enters(2);              // treasury, duplicates: saved
        }
        scripted->Key(kUp);  // leaves
      },
      [&] { RunScreen([&] { EntJa(Data(), ""); }); }, saved);
}

TEST_F(SetupKilled, EachColumnSavedByTheColumnScreenSurvivesAKill) {
  const std::vector<std::pair<std::string, std::string>> columns = {{" 1", "CLIENTS"},
                                                                    {" 2", "VENTES"}};
  std::vector<Saved> saved;
  for (const auto& [no, name] : columns) {
    saved.push_back({no,
                     "Enregistrement Pr\xE9"
                     "c\xE9"
                     "dent VT    " +
                         no,
                     "DEFINITION DES COLONNES D'UN JOURNAL",
                     [this, no] { return Record(CgFile::Jac, CgIndex::Jac, Fit("VT", 6) + no); }});
  }
  Check(
      [&] {
        Field("VT");
        scripted->Key(kEnter);  // name: the code proposed
        scripted->Key(kEnter);  // VA: OUI
        scripted->Key(kEnter);  // one piece number
        scripted->Key(kEnter);  // to increment: 1 proposed
        scripted->Type("N");    // no document nature: the column screen
        for (const auto& [no, name] : columns) {
          scripted->Key(kEnter);  // the column's number proposed
          scripted->Key(kEnter);  // free
          Field(name);
          Field("");  // no range
          Enters(8);  // centralised, sense, five options, formula: saved
        }
        scripted->Key(kUp);     // leaves the column screen
        scripted->Key(kEnter);  // column order
        Enters(2);              // treasury, duplicates: the journal saved
        scripted->Key(kUp);     // leaves
      },
      [&] { RunScreen([&] { EntJa(Data(), ""); }); }, saved);
}

}  // namespace
}  // namespace ky::testing
