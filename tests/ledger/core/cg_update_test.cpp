// Keyed creation, deletion and modification of ledger records on the real engine, and the
// modification interrupted at every one of its writes: the data record is always the old or
// the new one, and a rebuild of the indexes from the data file gives back a sound index.
#include <gtest/gtest.h>

#include <filesystem>

#include "ledger/core/CgData.h"
#include "ledger/core/cg_fixture.h"
#include "platform/base/error.h"
#include "platform/base/process.h"
#include "shared/anomaly/KyAno.h"
#include "shared/numtext/KyNbCh.h"
#include "support/anomaly_capture.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

struct RoadEnded {};  // the anomaly road ran to its end

std::string Fit(std::string v, std::size_t w) {
  v.resize(w, ' ');
  return v;
}

class CgUpdate : public testing::CgTest {
 protected:
  void SetUp() override {
    CgTest::SetUp();
    presenter_ = std::make_shared<testing::CapturedAnomaly>();
    KyAno::SetPresenter(presenter_);
    SetExitOverride([](int, bool) { throw RoadEnded{}; });
    Data().DeclareFichiersCg();
  }
  void TearDown() override {
    SetExitOverride({});
    KyAno::SetPresenter(nullptr);
    KyDec().MarqueRecons().clear();
    CgTest::TearDown();
  }

  void Account(const std::string& number, const std::string& name) {
    Data().Blank(CgFile::Pc);
    Buf().NCPC = Fit(number, 10);
    Buf().NOMPC = Fit(name, 40);
    Buf().CPTIT = "N";
  }
  void Movement(int day, int order, const std::string& piece1, const std::string& piece2,
                double amount) {
    Data().Blank(CgFile::Ecrit);
    Buf().JALM = "O";
    Buf().CPTM = "O";
    Buf().CODJAM = Fit("AC", 6);
    Buf().NCM = Fit("401DUPONT", 10);
    Buf().DATM = KyNbCh::CNA(day, 3);
    Buf().ORDM = KyNbCh::CNA(order, 3);
    Buf().NOMVTM = KyNbCh::CNA(1, 2);
    Buf().SENSM = "C";
    Buf().MTM = KyNbCh::MKD(amount);
    Buf().NOPM = Fit(piece1, 15);
    Buf().ANOPM = Fit(piece2, 15);
  }

  std::string Stored(CgFile f, std::int32_t e) {
    std::string t;
    rf_.LireFichier(Data().NF(f), e, t);
    return t;
  }
  std::int32_t Find(CgIndex i, const std::string& key) {
    std::int32_t e = 0;
    std::int16_t status = 0;
    KyBa().Lect(Data().NBa(i), key, e, status);
    return status == 0 ? e : 0;
  }
  // Every key of the record text is in its index and gives record e.
  void ExpectKeyed(CgFile f, const std::string& record, std::int32_t e) {
    for (CgIndex i : CgDesc(f).indexes) {
      for (const std::string& k : CgData::Keys(i, record)) {
        EXPECT_EQ(Find(i, k), e) << CgDesc(i).name;
      }
    }
  }
  void ExpectNotKeyed(CgFile f, const std::string& record) {
    for (CgIndex i : CgDesc(f).indexes) {
      for (const std::string& k : CgData::Keys(i, record)) {
        EXPECT_EQ(Find(i, k), 0) << CgDesc(i).name;
      }
    }
  }

  // What the index rebuild does: every tree of the file emptied, then filled again from the
  // live records, in record order.
  void Rebuild(CgFile f) {
    KyBa ba;
    const CgFileDesc& d = CgDesc(f);
    for (CgIndex i : d.indexes) ba.Tuer(Data().NBa(i));
    const std::int32_t n = rf_.NbEnr(Data().NF(f));
    for (std::int32_t e = 1; e <= n; ++e) {
      const std::string rec = Stored(f, e);
      ASSERT_NE(rec.substr(0, 5), "*SUP*") << "record " << e;
      for (CgIndex i : d.indexes) {
        for (const std::string& k : CgData::Keys(i, rec)) {
          if (CgDesc(i).primary) {
            std::int32_t got = 0;
            ba.InsP(Data().NBa(i), k, 0, got);
            ASSERT_EQ(got, e);
          } else {
            ba.InsS(Data().NBa(i), k, e);
          }
        }
      }
    }
  }

  std::shared_ptr<testing::CapturedAnomaly> presenter_;
};

TEST_F(CgUpdate, CreateWritesTheRecordAndEveryKey) {
  Movement(36526, 1, "F001", "CHQ 77", 120.5);
  const std::int32_t e = Data().Cree(CgFile::Ecrit);
  EXPECT_EQ(e, 1);
  const std::string rec = Data().RecordOf(CgFile::Ecrit);
  EXPECT_EQ(Stored(CgFile::Ecrit, e), Fit(rec, 128));
  ExpectKeyed(CgFile::Ecrit, rec, e);

  // A keyed read goes back through the codec into the buffers.
  Data().Blank(CgFile::Ecrit);
  bool found = false;
  KyBa().LectCle(Data().NBa(CgIndex::Ecritp), CgData::Keys(CgIndex::Ecritp, rec)[1],
                 Data().NF(CgFile::Ecrit), found);
  EXPECT_TRUE(found);
  EXPECT_EQ(Data().RecordOf(CgFile::Ecrit), rec);
  EXPECT_EQ(KyNbCh::CVD(Buf().MTM), 120.5);
}

TEST_F(CgUpdate, CreateRefusesATakenPrimaryKeyBeforeWritingAnything) {
  Account("401", "FOURNISSEURS");
  Data().Cree(CgFile::Pc);
  Account("401", "AUTRE NOM");
  try {
    Data().Cree(CgFile::Pc);
    FAIL() << "a second record took the key";
  } catch (const KyError& e) {
    EXPECT_NE(e.Description().find("<401>"), std::string::npos) << e.Description();
  }
  EXPECT_EQ(rf_.NbEnr(Data().NF(CgFile::Pc)), 1);
  EXPECT_EQ(Find(CgIndex::Pca, Fit("AUTRE NOM", 40)), 0);
}

TEST_F(CgUpdate, DeleteRemovesEveryKeyAndMarksTheRecordLast) {
  Movement(36526, 1, "F001", "CHQ 77", 10);
  const std::int32_t e = Data().Cree(CgFile::Ecrit);
  const std::string rec = Stored(CgFile::Ecrit, e);
  Data().Supprime(CgFile::Ecrit, e);
  EXPECT_EQ(Stored(CgFile::Ecrit, e), Fit("*SUP*", 128));
  ExpectNotKeyed(CgFile::Ecrit, rec);
  EXPECT_THROW(Data().Supprime(CgFile::Ecrit, e), KyError);
}

TEST_F(CgUpdate, ModifyKeepsTheNumberAndMovesOnlyTheKeysThatChange) {
  Account("401", "FOURNISSEURS");
  Data().Cree(CgFile::Pc);
  Account("411", "CLIENTS");
  const std::int32_t e = Data().Cree(CgFile::Pc);
  const std::string old = Stored(CgFile::Pc, e);

  Buf().NOMPC = Fit("CLIENTS FRANCE", 40);  // a secondary key changes
  EXPECT_EQ(Data().Modifie(CgFile::Pc, e), e);
  EXPECT_EQ(Find(CgIndex::Pca, Fit("CLIENTS", 40)), 0);
  ExpectKeyed(CgFile::Pc, Stored(CgFile::Pc, e), e);

  Buf().NCPC = Fit("4110", 10);  // the primary key changes
  EXPECT_EQ(Data().Modifie(CgFile::Pc, e), e);
  EXPECT_EQ(Find(CgIndex::Pc, Fit("411", 10)), 0);
  ExpectKeyed(CgFile::Pc, Stored(CgFile::Pc, e), e);
  EXPECT_EQ(CgPlace::NCPC.Of(Stored(CgFile::Pc, e)), Fit("4110", 10));
  ExpectNotKeyed(CgFile::Pc, old);
}

TEST_F(CgUpdate, ModifyRefusesAPrimaryKeyOfAnotherRecord) {
  Account("401", "FOURNISSEURS");
  Data().Cree(CgFile::Pc);
  Account("411", "CLIENTS");
  const std::int32_t e = Data().Cree(CgFile::Pc);
  const std::string before = Stored(CgFile::Pc, e);
  Buf().NCPC = Fit("401", 10);
  EXPECT_THROW((void)Data().Modifie(CgFile::Pc, e), KyError);
  EXPECT_EQ(Stored(CgFile::Pc, e), before);
}

// A change in place keeps the primary key: one that changes it is refused before anything is
// written, and one that keeps it (a new name) writes the record where it stands.
TEST_F(CgUpdate, ModifyInPlaceRefusesANewPrimaryKeyAndKeepsTheNumberOtherwise) {
  Account("411", "CLIENTS");
  const std::int32_t e = Data().Cree(CgFile::Pc);
  const std::string before = Stored(CgFile::Pc, e);
  Buf().NCPC = Fit("4110", 10);
  EXPECT_THROW(Data().ModifieEnPlace(CgFile::Pc, e), KyError);
  EXPECT_EQ(Stored(CgFile::Pc, e), before);
  Data().Lire(CgFile::Pc, e);
  Buf().NOMPC = Fit("CLIENTS FRANCE", 40);
  Data().ModifieEnPlace(CgFile::Pc, e);
  const std::string now = Data().RecordOf(CgFile::Pc);
  EXPECT_EQ(Stored(CgFile::Pc, e), Fit(now, 256));
  ExpectKeyed(CgFile::Pc, now, e);
}

// The tree holds the one key of record 2 (record 1 was deleted): deleting that key empties the
// tree and numbering starts again, so the modified record moves to number 1.
TEST_F(CgUpdate, ModifyOfTheOnlyKeyOfATreeMovesTheRecordWhenNumberingRestarts) {
  Account("401", "FOURNISSEURS");
  const std::int32_t first = Data().Cree(CgFile::Pc);
  Account("411", "CLIENTS");
  const std::int32_t e = Data().Cree(CgFile::Pc);
  Data().Supprime(CgFile::Pc, first);
  Data().Lire(CgFile::Pc, e);
  Buf().NCPC = Fit("4111", 10);
  const std::int32_t at = Data().Modifie(CgFile::Pc, e);
  EXPECT_EQ(at, first);
  const std::string now = Data().RecordOf(CgFile::Pc);
  EXPECT_EQ(Stored(CgFile::Pc, at), Fit(now, 256));
  ExpectKeyed(CgFile::Pc, now, at);
  EXPECT_EQ(Stored(CgFile::Pc, e), Fit("*SUP*", 256));
}

// The modification is stopped at its 1st, 2nd, … write (data or index): after a restart the
// movement is the old or the new one, never a deleted record, and the rebuild repairs every
// index of the file.
TEST_F(CgUpdate, ModifyInterruptedAtAnyWriteLeavesTheOldOrTheNewRecordAndARepairableIndex) {
  bool completed = false, seen_old = false, seen_new_unfinished = false;
  for (int stop_at = 1; !completed && stop_at < 200; ++stop_at) {
    SCOPED_TRACE("interrupted at write " + std::to_string(stop_at));
    rf_.FermeTout();
    std::filesystem::remove_all(dir_ + "/01");
    std::filesystem::create_directories(dir_ + "/01");
    Data().DeclareFichiersCg();
    Movement(36526, 1, "F001", "", 10);
    const std::int32_t other = Data().Cree(CgFile::Ecrit);
    const std::string other_rec = Stored(CgFile::Ecrit, other);
    Movement(36527, 2, "F002", "", 20);
    const std::int32_t e = Data().Cree(CgFile::Ecrit);
    const std::string old = Stored(CgFile::Ecrit, e);

    // New date (primary and secondary keys), a second piece number (one key more), amount.
    Data().Lire(CgFile::Ecrit, e);
    Buf().DATM = KyNbCh::CNA(36600, 3);
    Buf().ANOPM = Fit("CHQ 77", 15);
    Buf().MTM = KyNbCh::MKD(25);
    const std::string now = Fit(Data().RecordOf(CgFile::Ecrit), 128);

    int writes = 0;
    RecordFileService::SetWriteFault(
        [&](const std::string&, std::int64_t, std::size_t) { return ++writes == stop_at; });
    try {
      EXPECT_EQ(Data().Modifie(CgFile::Ecrit, e), e);
      completed = true;
    } catch (const KyError&) {
    } catch (const RoadEnded&) {
    }
    RecordFileService::SetWriteFault({});
    if (completed) {
      EXPECT_LT(writes, stop_at);
    }

    // Restart: every channel closed, the files declared again.
    rf_.FermeTout();
    Data().DeclareFichiersCg();
    const std::string stored = Stored(CgFile::Ecrit, e);
    if (completed) {
      ExpectKeyed(CgFile::Ecrit, now, e);
      EXPECT_EQ(Find(CgIndex::Ecrit, CgData::Keys(CgIndex::Ecrit, old)[0]), 0);
    }
    EXPECT_TRUE(stored == old || stored == now) << "record neither old nor new";
    seen_old |= stored == old;
    seen_new_unfinished |= !completed && stored == now;
    EXPECT_EQ(Stored(CgFile::Ecrit, other), other_rec);
    EXPECT_EQ(rf_.NbEnr(Data().NF(CgFile::Ecrit)), 2);

    Rebuild(CgFile::Ecrit);
    ExpectKeyed(CgFile::Ecrit, stored, e);
    ExpectKeyed(CgFile::Ecrit, other_rec, other);
    if (completed) {
      EXPECT_EQ(stored, now);
      EXPECT_EQ(CgData::Keys(CgIndex::Ecritp, stored).size(), 2u);
    }
  }
  EXPECT_TRUE(completed);
  // Interruptions fell both before the new record was written and after it, among the keys.
  EXPECT_TRUE(seen_old);
  EXPECT_TRUE(seen_new_unfinished);
}

}  // namespace
}  // namespace ky
