// An integration killed at the changes it makes to the disk (every one of a short run; of a longer
// one, both sides of each commit and a fixed sample of the others): after each kill and the next
// opening of the company, the ledger holds whole entries only, exactly those of the lines the trace
// names as posted, every kept total made by its movements and every index a sound tree; the run
// then resumed at the first line not posted leaves the ledger's files byte for byte as a run never
// cut, nothing posted twice. The buffer is never touched by a run cut short. The same for each way
// of grouping entries into commits.
#include <set>

#include "ledger/interface/integration/integ_killed.h"
#include "support/cg_movement_totals.h"
#include "support/faulted_run.h"
#include "support/faulty_files.h"
#include "treebase/btree_check.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

class IntegKilled : public IntegKilledRuns {
 protected:
  // Ten entries of two movements, the first of each with a further label line, one on an
  // account the run creates; line n of the buffer is a movement unless n % 3 == 2.
  std::vector<std::string> Lines() {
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
      lines.push_back(Continuation("suite " + std::to_string(i)));
      lines.push_back(Movement(b));
    }
    lines.push_back(EndLine());
    return lines;
  }
  static int MovementLinesBefore(std::int32_t line) {
    int n = 0;
    for (std::int32_t k = 1; k < line; ++k) n += k % 3 != 2 ? 1 : 0;
    return n;
  }
  // Journal movements of the data file (first byte "O", journal VT), read in record order.
  int Posted() {
    int n = 0;
    const std::int16_t nf = D().NF(CgFile::Ecrit);
    for (std::int32_t e = 1; e <= rf_.NbEnr(nf); ++e) {
      const std::string r = Stored(CgFile::Ecrit, e);
      if (r[CgPlace::JALM.at()] == 'O' &&
          r.compare(CgPlace::CODJAM.at(), CgPlace::CODJAM.size(), "VT    ") == 0)
        ++n;
    }
    return n;
  }
  void TreesSound() {
    for (const CgFileDesc& f : CgFiles()) {
      for (CgIndex i : f.indexes) {
        EXPECT_EQ(treebase::VerifieArbre(D().NBa(i)), "") << CgDesc(i).name;
      }
    }
  }
  // The run killed after changes it makes to the disk, from the same start each time: on both
  // sides of each commit (the journal's writes, the trace's) and at others drawn from `seed`;
  // the first lines not posted that the kills left are `resumes`.
  void KilledAtEveryChange(const std::set<std::int32_t>& resumes, std::uint32_t seed,
                           int most = kKillPointsMost);
  // The writes of a whole run to the update's journal, from the company as it is.
  int JournalWrites() {
    const std::string path = Buffer(Lines());
    rf_.FermeTout();
    const std::string company = dir_ + "/01", copy = dir_ + "/spill-template";
    fs::remove_all(copy);
    fs::copy(company, copy, fs::copy_options::recursive);
    int n = 0;
    {
      D().DeclareFichiersCg();
      ScopedFiles files;
      files->SkipSyncs(true);
      EXPECT_EQ(Integrate(path).etat, IntegResultat::Integre);
      for (const std::string& c : files->seen().changed) n += c.ends_with("Maj.Jnl") ? 1 : 0;
    }
    rf_.FermeTout();
    fs::remove_all(company);
    fs::rename(copy, company);
    fs::remove(CheminTraceInteg());
    return n;
  }
  // The run meets the fault at up to `most` points of a whole run, from the same start each
  // time, and ends as the program would (its notices left by the fault, or the anomaly road).
  void FaultedAtManyPoints(Faute f, int most);
};

// Whichever way the run groups its entries into commits, its kills leave as first line not posted
// each of the values given, and no other (an entry is three lines; 31: only the end is left).
// The kills on both sides of each commit fall between any two commits.
TEST_F(IntegKilled, KilledAtEveryChangeOfTheDiskThenResumed) {
  SetPointsInteg({.lignes = 1, .millisecondes = 0});
  KilledAtEveryChange({1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31}, 1);
}

TEST_F(IntegKilled, KilledInGroupsOfThreeEntriesThenResumed) {
  SetPointsInteg({.lignes = 7, .millisecondes = 0});
  KilledAtEveryChange({1, 10, 19, 28, 31}, 2);
}

TEST_F(IntegKilled, KilledInTheProgramsOwnGroupsThenResumed) {
  SetPointsInteg({.lignes = PointsInteg{}.lignes, .millisecondes = 0});  // no bound of time
  KilledAtEveryChange({1, 31}, 3);
}

// An update that holds back more than it may spills what it wrote to its journal before its
// commit, and keeps few clean units beside: killed on both sides of each spill and of the commit
// (and at a sample of the other changes of the disk), the ledger holds whole entries only, every
// kept total made by its movements.
TEST_F(IntegKilled, KilledWhileItsUpdateSpillsEarlyThenResumed) {
  SetPointsInteg({.lignes = PointsInteg{}.lignes, .millisecondes = 0});  // one commit
  const int commitOnly = JournalWrites();
  struct Restore {
    ~Restore() {
      RecordFileService::SetWriteBackLimit(RecordFileService::kDefaultWriteBackLimit);
      RecordFileService::SetUpdateCacheBytes(RecordFileService::kUpdateCacheBytes);
    }
  } restore;
  RecordFileService::SetWriteBackLimit(6);
  RecordFileService::SetUpdateCacheBytes(std::size_t{8} << 10);
  ASSERT_GT(JournalWrites(), commitOnly + 10) << "the update did not spill";
  KilledAtEveryChange({1, 31}, 4);
}

// The same with the update's budget alone: a spill takes first the records only appended and
// leaves held back the index blocks and totals that the next movements change again, so that a
// commit writes units held back beside units spilled before it. Killed on both sides of each
// spill and of the commit, the ledger holds whole entries only, every kept total made by its
// movements.
TEST_F(IntegKilled, KilledWhileItsUpdateSpillsPartOfWhatItHoldsThenResumed) {
  SetPointsInteg({.lignes = PointsInteg{}.lignes, .millisecondes = 0});  // one commit
  const int commitOnly = JournalWrites();
  struct Restore {
    ~Restore() { RecordFileService::SetUpdateCacheBytes(RecordFileService::kUpdateCacheBytes); }
  } restore;
  RecordFileService::SetUpdateCacheBytes(std::size_t{16} << 10);
  ASSERT_GT(JournalWrites(), commitOnly + 4) << "the update did not spill";
  KilledAtEveryChange({1, 31}, 5);
}

// One entry larger than what its update keeps in memory: its held-back units and its trace lines
// go to the journal before its commit, a few at a time. Killed on both sides of each of its writes
// to the journal and at a sample of its other changes of the disk, the next opening leaves the
// entry whole or not at all, every kept total made again from the movements and every index a sound
// tree; resumed, the run leaves the ledger byte for byte as a run never cut.
TEST_F(IntegKilled, AnEntryLargerThanWhatIsKeptInMemoryKilledThenResumed) {
  struct Restore {
    ~Restore() {
      RecordFileService::SetWriteBackLimit(RecordFileService::kDefaultWriteBackLimit);
      RecordFileService::SetUpdateCacheBytes(RecordFileService::kUpdateCacheBytes);
      SetPointsInteg({});
    }
  } restore;
  // One commit at the run's end; each trace line handed on at once, spilled past 1 KB.
  SetPointsInteg({.lignes = PointsInteg{}.lignes, .millisecondes = 0, .attente = 1});
  RecordFileService::SetWriteBackLimit(6);
  RecordFileService::SetUpdateCacheBytes(std::size_t{8} << 10);
  // 15 debits, each with a further label line, then the credit that balances them.
  constexpr int kDebits = 15;
  std::vector<std::string> lines;
  for (int i = 0; i < kDebits; ++i) {
    L a;
    a.account = i % 2 == 0 ? "41100001" : "41100002";
    a.name = "Client";
    a.amount = std::to_string(10 + i) + ".00";
    lines.push_back(Movement(a));
    lines.push_back(Continuation("suite " + std::to_string(i)));
  }
  L c;
  c.account = "512";
  c.sense = "C";
  c.amount = std::to_string(kDebits * 10 + kDebits * (kDebits - 1) / 2) + ".00";
  lines.push_back(Movement(c));
  lines.push_back(EndLine());
  const std::int32_t total = 2 * kDebits + 1;
  const std::string path = Buffer(lines);
  const std::string before = ReadAll(path);
  std::map<std::string, std::string> whole;
  std::set<std::int32_t> seen;
  const Kills kills = KilledAtPoints(
      lines, {"Maj.Jnl", "IntegCKy"}, kKillPointsMost, 5,
      [&] {
        ASSERT_EQ(Posted(), kDebits + 1);
        EXPECT_EQ(EcartsAuxMouvements(D()), "");
        whole = DataFiles();
      },
      [&](int, int) {
        D().DeclareFichiersCg();
        const IntegInterrompue i = LitTraceInteg();
        if (!i.interrompue || !fs::exists(path)) {  // cut once the buffer was done with
          EXPECT_EQ(Posted(), kDebits + 1);
        } else {
          EXPECT_EQ(ReadAll(path), before);
          EXPECT_EQ(i.defaut, "");
          ASSERT_GT(i.reprise, 0) << i.Message();
          seen.insert(i.reprise);
          // The entry whole or not at all.
          EXPECT_TRUE(i.reprise == 1 || i.reprise == total + 1) << i.reprise;
          EXPECT_EQ(Posted(), i.reprise == 1 ? 0 : kDebits + 1);
          EXPECT_EQ(EcartsAuxMouvements(D()), "");
          TreesSound();
          IntegParams p;
          p.reprise = i.reprise;
          const IntegResultat r = Integrate(path, p);
          ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message << " " << r.detail;
        }
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(Posted(), kDebits + 1);
        EXPECT_EQ(EcartsAuxMouvements(D()), "");
        TreesSound();
        EXPECT_TRUE(DataFiles() == whole) << "the ledger differs from a run never cut";
      });
  if (HasFatalFailure()) return;
  // Both sides of each write to the journal (spills of units and of trace lines, the commit) and
  // of the trace's, and others drawn from the seed.
  EXPECT_GT(kills.changes, 40);
  EXPECT_GT(kills.killed, kills.points / 2);
  EXPECT_TRUE(seen.count(1) == 1) << "no kill before the commit";
}

// Each commit syncs its journal and the files it adds records or blocks to: the syncs of a whole
// run grow with its commits, whichever bound closes each group.
TEST_F(IntegKilled, AGroupEndsAtItsLinesOrItsBytes) {
  const std::string path = Buffer(Lines());
  const std::string before = ReadAll(path);
  rf_.FermeTout();
  const std::string company = dir_ + "/01", copy = dir_ + "/template";
  fs::copy(company, copy, fs::copy_options::recursive);
  const auto syncs = [&](const PointsInteg& points) {
    rf_.FermeTout();
    fs::remove_all(company);
    fs::copy(copy, company, fs::copy_options::recursive);
    fs::remove(CheminTraceInteg());
    SetPointsInteg(points);
    D().DeclareFichiersCg();
    ScopedFiles files;
    files->SkipSyncs(true);
    EXPECT_EQ(Integrate(path).etat, IntegResultat::Integre);
    EXPECT_EQ(Posted(), 20);
    std::ofstream(path, std::ios::binary) << before;
    return files->seen().syncs;
  };
  constexpr std::int32_t kNever = 1 << 30;
  const int each = syncs({.lignes = 1, .millisecondes = 0});
  const int three = syncs({.lignes = 7, .millisecondes = 0});
  const int own = syncs({.lignes = PointsInteg{}.lignes, .millisecondes = 0});
  EXPECT_EQ(syncs({.lignes = kNever, .millisecondes = 0, .octets = 1}), each);
  EXPECT_EQ(syncs({.lignes = kNever, .millisecondes = 0, .octets = kNever}), own);
  // Ten entries: the creations, then ten commits, four, or one; the nine commits more of the first
  // run sync three times what the three more of the second do.
  EXPECT_GT(three - own, 0);
  EXPECT_EQ(each - own, 3 * (three - own));
}

// A read or a write refused by the disk in the middle of the run, the disk gone: what the run
// held back since its last commit is dropped, never written, so that after each fault the ledger
// holds whole entries only, exactly those of the lines the trace names as posted, every kept total
// made by its movements, every index a sound tree, and the rebuild mark; the run resumed at the
// first line not posted then posts each line once, and leaves the ledger byte for byte as a run
// never cut.
TEST_F(IntegKilled, AReadRefusedAtManyPointsThenResumed) {
  SetPointsInteg({.lignes = 4, .millisecondes = 0});
  FaultedAtManyPoints(Faute::Lecture, 60);
}

TEST_F(IntegKilled, AWriteRefusedAtManyPointsThenResumed) {
  SetPointsInteg({.lignes = 4, .millisecondes = 0});
  FaultedAtManyPoints(Faute::Ecriture, 60);
}

TEST_F(IntegKilled, TheDiskGoneAtManyPointsThenResumed) {
  SetPointsInteg({.lignes = 4, .millisecondes = 0});
  FaultedAtManyPoints(Faute::Disque, 40);
}

void IntegKilled::FaultedAtManyPoints(Faute f, int most) {
  const std::vector<std::string> lines = Lines();
  const std::string path = Buffer(lines);
  const std::string before = ReadAll(path);
  rf_.FermeTout();
  const std::string company = dir_ + "/01", copy = dir_ + "/template";
  fs::copy(company, copy, fs::copy_options::recursive);
  auto fresh = [&] {
    rf_.FermeTout();
    fs::remove_all(company);
    fs::copy(copy, company, fs::copy_options::recursive);
    fs::remove(dir_ + "/01Recons.txt");
    fs::remove(CheminTraceInteg());
    ResetSystemFileState();
    KyDec().MarqueRecons().clear();
  };
  ScopedFiles parent;
  parent->SkipSyncs(true);
  D().DeclareFichiersCg();
  const LecturesEtChangements whole =
      CompteFaute([&] { ASSERT_EQ(Integrate(path).etat, IntegResultat::Integre); });
  ASSERT_EQ(Posted(), 20);
  const std::map<std::string, std::string> files = DataFiles();
  const int count = f == Faute::Lecture ? whole.lectures : whole.changements;
  int cut = 0;
  std::set<std::int32_t> resumes;
  for (const int k : PointsFaute(count, most)) {
    SCOPED_TRACE(std::string(NomFaute(f)) + " at " + std::to_string(k) + " of " +
                 std::to_string(count));
    fresh();
    Buffer(lines);
    AvecFaute(f, k, [&] {
      D().DeclareFichiersCg();
      Integrate(path);
    });
    // The next opening finishes the last commit or drops what followed it.
    D().DeclareFichiersCg();
    EXPECT_EQ(EcartsAuxMouvements(D()), "");
    TreesSound();
    const IntegInterrompue i = LitTraceInteg();
    if (fs::exists(path)) {
      EXPECT_EQ(ReadAll(path), before);
      IntegParams p;
      if (i.interrompue) {
        ++cut;
        EXPECT_TRUE(fs::exists(dir_ + "/01Recons.txt"));
        EXPECT_EQ(i.defaut, "");
        EXPECT_TRUE(i.enCours.empty());
        ASSERT_GT(i.reprise, 0) << i.Message();
        resumes.insert(i.reprise);
        EXPECT_EQ((i.reprise - 1) % 3, 0) << i.reprise;
        EXPECT_EQ(Posted(), MovementLinesBefore(i.reprise));
        p.reprise = i.reprise;
      } else if (i.nonSupprime) {
        // Integrated whole, the buffer could not be deleted: never integrated again.
        EXPECT_EQ(Posted(), 20);
        EXPECT_EQ(Integrate(path).etat, IntegResultat::Refuse);
        fs::remove(path);
      } else {
        EXPECT_EQ(Posted(), 0) << "posted without a trace";  // stopped before the posting
      }
      if (fs::exists(path)) {
        const IntegResultat r = Integrate(path, p);
        ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message << " " << r.detail;
        EXPECT_EQ(r.mouvements, 20 - MovementLinesBefore(std::max(p.reprise, 1)));
      }
    } else {
      EXPECT_FALSE(i.interrompue);
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(Posted(), 20);
    EXPECT_EQ(EcartsAuxMouvements(D()), "");
    TreesSound();
    EXPECT_TRUE(DataFiles() == files) << "the ledger differs from a run never cut";
    if (HasFatalFailure()) return;
  }
  // Faults in the middle of the posting left runs cut.
  EXPECT_GT(cut, 0);
}

void IntegKilled::KilledAtEveryChange(const std::set<std::int32_t>& resumes, std::uint32_t seed,
                                      int most) {
  const std::vector<std::string> lines = Lines();
  const std::string path = Buffer(lines);
  const std::string before = ReadAll(path);
  std::map<std::string, std::string> whole;
  std::set<std::int32_t> seen;
  const Kills kills = KilledAtPoints(
      lines, {"Maj.Jnl", "IntegCKy"}, most, seed,
      [&] {
        ASSERT_EQ(Posted(), 20);
        EXPECT_EQ(EcartsAuxMouvements(D()), "");
        whole = DataFiles();
      },
      [&](int, int) {
        // The next opening finishes the last commit or drops what followed it.
        D().DeclareFichiersCg();
        EXPECT_TRUE(fs::exists(dir_ + "/01Recons.txt"));
        const IntegInterrompue i = LitTraceInteg();
        if (!i.interrompue || !fs::exists(path)) {  // cut once the buffer was done with
          EXPECT_EQ(Posted(), 20);
        } else {
          EXPECT_EQ(ReadAll(path), before);
          EXPECT_EQ(i.defaut, "");
          EXPECT_TRUE(i.enCours.empty());
          ASSERT_GT(i.reprise, 0) << i.Message();
          seen.insert(i.reprise);
          // Whole entries only: an entry is three lines, and the lines posted are those before
          // the first one not posted, no more, no less.
          EXPECT_EQ((i.reprise - 1) % 3, 0) << i.reprise;
          EXPECT_EQ(Posted(), MovementLinesBefore(i.reprise));
          if (i.reprise <= i.lignes) {
            EXPECT_NE(i.Message().find("reprendre \xE0 la ligne " + std::to_string(i.reprise)),
                      std::string::npos)
                << i.Message();
          }
          EXPECT_EQ(EcartsAuxMouvements(D()), "");
          TreesSound();
          // Resumed where it stopped.
          IntegParams p;
          p.reprise = i.reprise;
          const IntegResultat r = Integrate(path, p);
          ASSERT_EQ(r.etat, IntegResultat::Integre) << r.message << " " << r.detail;
          EXPECT_EQ(r.mouvements, 20 - MovementLinesBefore(i.reprise));
        }
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(Posted(), 20);
        EXPECT_EQ(EcartsAuxMouvements(D()), "");
        TreesSound();
        EXPECT_TRUE(DataFiles() == whole) << "the ledger differs from a run never cut";
      });
  if (HasFatalFailure()) return;
  EXPECT_GT(kills.killed, kills.points / 2);
  EXPECT_EQ(seen, resumes);
}

}  // namespace
}  // namespace ky::testing
