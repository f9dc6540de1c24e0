// A random sequence of postings and deletions (fixed seed) on accounts under title accounts, in
// plain and centralised columns of two journals, over several months, with lettered movements
// and analytic codes: every kept total equals what the live movements say, to the cent, and
// deleting everything gives back the chart as it was, with no monthly total and no
// centralisation movement left.
#include <random>

#include "ledger/posting/engine/posting_fixture.h"

namespace ky {
namespace {

using testing::Fit;

// Rounds to whole cents so that sums compare exactly: 1.15 * 100 is 114.999... in binary, which a
// plain cast would cut to 114 and llround makes 115.
std::int64_t Cents(double v) { return std::llround(v * 100); }

// What the test remembers of a movement it has posted and not yet deleted, kept in a map under its
// record number. The journal and centralised flag let the deletion choose the right column again;
// the account and cents are compared with the stored record.
struct Live {
  std::string account, sense, journal, month, code;
  std::int64_t cents;
  bool centralised;
};

class PostingProperty : public testing::PostingTest {
 protected:
  // 41200001 shares the titles 41 and 4 with the 411 accounts but not 411 itself, 60100000 has a
  // single title and 512 has none, so an amount carried to a wrong title shows up.
  const std::vector<std::string> accounts_ = {"41100001", "41100002", "41200001", "60100000",
                                              "512"};
  const std::vector<std::string> titles_ = {"4", "41", "411", "412", "6"};

  void SetUp() override {
    PostingTest::SetUp();
    for (const std::string& t : titles_) Account(t, true);
    for (const std::string& a : accounts_) Account(a, false);
    for (const char* j : {"VT", "AC"}) {
      Journal(j);
      Column(j, " 1", false);
      Column(j, " 2", true);
    }
  }

  // Joins the records from 1 to the file's count, so two results are equal only if the number of
  // records and every byte agree.
  std::string AllRecords(CgFile f) {
    std::string r;
    for (std::int32_t e = 1; e <= rf_.NbEnr(D().NF(f)); ++e) r += Stored(f, e);
    return r;
  }

  // Totals recomputed from the movement file itself, checked against every kept total.
  void CheckTotals(const std::map<std::int32_t, Live>& live) {
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> account;  // debit, credit
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> monthly;  // acc+yyyymm+code
    std::map<std::string, std::int64_t> central;  // journal+account+code+sense+yyyymm
    const std::int16_t nf = D().NF(CgFile::Ecrit);
    // Counts the movements on the journal. With the lookup in live below it proves both ways that
    // the file holds the expected movements: a leftover fails the lookup, a lost one fails the
    // count.
    std::size_t seen = 0;
    for (std::int32_t e = 1; e <= rf_.NbEnr(nf); ++e) {
      const std::string r = Stored(CgFile::Ecrit, e);
      // Centralisation movements carry 'N' here; they repeat the amounts of their details, so
      // adding them would count those twice.
      if (r[CgPlace::JALM.at()] != 'O') continue;
      ++seen;
      ASSERT_TRUE(live.count(e)) << "movement " << e << " should be deleted";
      const Live& l = live.at(e);
      const std::string acc = CgPlace::NCM.Of(r);
      const std::int64_t c = Cents(KyNbCh::CVD(CgPlace::MTM.Of(r)));
      ASSERT_EQ(acc, Fit(l.account, 10));
      ASSERT_EQ(c, l.cents);
      std::string text;
      std::int32_t day = 0;
      DateService().DateStockNo(CgPlace::DATM.Of(r), text, day);
      // The text is DD/MM/YYYY: "15/03/2024" gives "202403".
      const std::string yyyymm = text.substr(6, 4) + text.substr(3, 2);
      const bool debit = r[CgPlace::SENSM.at()] == 'D';
      // The account itself, then each title that is a prefix of it: 41100001 adds to 41100001, 4,
      // 41 and 411, all padded to 10 as in the records.
      std::vector<std::string> owners{acc};
      for (const std::string& t : titles_) {
        if (acc.compare(0, t.size(), t) == 0) owners.push_back(Fit(t, 10));
      }
      for (const std::string& o : owners) {
        (debit ? account[o].first : account[o].second) += c;
        (debit ? monthly[o + yyyymm + CgPlace::CAIM.Of(r)].first
               : monthly[o + yyyymm + CgPlace::CAIM.Of(r)].second) += c;
      }
      if (r[CgPlace::COLCENTM.at()] == 'O')
        central[CgPlace::CODJAM.Of(r) + acc + CgPlace::CAIM.Of(r) + CgPlace::SENSM.Of(r) +
                yyyymm] += c;
    }
    ASSERT_EQ(seen, live.size());

    for (const std::vector<std::string>* list : {&accounts_, &titles_}) {
      for (const std::string& a : *list) {
        SCOPED_TRACE(a);
        const Totals t = Pc(a);
        // An account without movements gets a pair of zeros from operator[], so its kept totals
        // must be zero too.
        const auto& [debit, credit] = account[Fit(a, 10)];
        EXPECT_EQ(Cents(t.debit), debit);
        EXPECT_EQ(Cents(t.credit), credit);
        EXPECT_EQ(Cents(t.balance), debit - credit);
        // Moved while it has a movement on the account (a centralisation counts).
        const bool moves =
            !WithPrefix(CgIndex::Ecrcpt, "O" + (list == &titles_ ? a : Fit(a, 10))).empty();
        // A title is searched unpadded, so "O411" meets the keys of 41100001; padded to 10 it
        // would match only movements on 411 itself.
        EXPECT_EQ(t.moved, moves ? "O" : "N");
        EXPECT_EQ(t.lettered, "N");
      }
    }
    // Every monthly total: the sum of its movements (a total may stay at zero).
    std::size_t kept = 0;
    for (std::int32_t e = 1; e <= rf_.NbEnr(D().NF(CgFile::Pcm)); ++e) {
      const std::string r = Stored(CgFile::Pcm, e);
      // A deleted monthly total stays in the file under this mark and still counts in NbEnr.
      if (r.compare(0, 5, "*SUP*") == 0) continue;
      ++kept;
      const std::string key = CgPlace::NCPCM.Of(r) +
                              layout::Through(CgPlace::ANNEEPCM, CgPlace::MOISPCM).Of(r) +
                              CgPlace::CAIPCM.Of(r);
      // The index must lead back to this very record, which also rules out two live records with
      // the same key.
      EXPECT_EQ(Find(CgIndex::Pcm, CgPlace::NCPCM.Of(r) + CgPlace::ANNEEPCM.Of(r) +
                                       CgPlace::MOISPCM.Of(r) + CgPlace::CAIPCM.Of(r)),
                e);
      // A total whose movements are all gone has no entry yet: operator[] adds one at zero, and
      // the record must then hold zero.
      const auto& [debit, credit] = monthly[key];
      EXPECT_EQ(Cents(KyNbCh::CVD(CgPlace::DEBITPCM.Of(r))), debit) << key;
      EXPECT_EQ(Cents(KyNbCh::CVD(CgPlace::CREDITPCM.Of(r))), credit) << key;
    }
    for (const auto& [key, dc] : monthly) {
      EXPECT_TRUE(Find(CgIndex::Pcm, key) != 0) << "monthly total missing: " << key;
    }
    EXPECT_GE(kept, monthly.size());
    // Every centralisation movement: the sum of its details, one per group.
    std::size_t groups = 0;
    for (std::int32_t e = 1; e <= rf_.NbEnr(nf); ++e) {
      const std::string r = Stored(CgFile::Ecrit, e);
      if (r[CgPlace::JALM.at()] != 'N') continue;
      ++groups;
      std::string text;
      std::int32_t day = 0;
      DateService().DateStockNo(CgPlace::DATM.Of(r), text, day);
      const std::string key = CgPlace::CODJAM.Of(r) + CgPlace::NCM.Of(r) + CgPlace::CAIM.Of(r) +
                              CgPlace::SENSM.Of(r) + text.substr(6, 4) + text.substr(3, 2);
      // Tested before central[key] is read, since operator[] would add the missing group and
      // falsify the size compared at the end.
      ASSERT_TRUE(central.count(key)) << "centralisation without movements " << e;
      EXPECT_EQ(Cents(KyNbCh::CVD(CgPlace::MTM.Of(r))), central[key]);
    }
    // Each record matched a known group, and equal counts mean that no group lacks its movement or
    // has two.
    EXPECT_EQ(groups, central.size());
  }
};

TEST_F(PostingProperty, KeptTotalsFollowTheMovementsAndEverythingDeletedLeavesNoTrace) {
  const std::string chart = AllRecords(CgFile::Pc);
  // The seed makes a failure repeatable with the same standard library; the distribution's results
  // may differ between libraries.
  std::mt19937 gen(20241214);
  // Gives 0 to n - 1. n must not be 0, as n - 1 would wrap round.
  auto pick = [&](std::size_t n) {
    return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(gen));
  };
  // The length is given because the code begins with a zero byte, where a plain C string would
  // end.
  const std::vector<std::string> codes = {"  ", std::string("\0\x01", 2), "AB"};
  const std::vector<std::string> letterings = {"", "", "10/05/2024", "11/05/2024"};
  std::map<std::int32_t, Live> live;
  std::map<std::string, std::string> openEntry;  // journal -> order of an entry to continue

  for (int step = 0; step < 400; ++step) {
    // An empty map forces a posting, so the deletion branch never calls pick(0). About 62 steps in
    // 100 post and 38 delete, so the set grows by some 24 movements per 100 steps.
    if (live.empty() || pick(100) < 62) {
      const std::string journal = pick(2) ? "VT" : "AC";
      const bool centralised = pick(2) == 1;
      Use(journal, centralised ? " 2" : " 1");
      Mvt m;
      m.account = accounts_[pick(accounts_.size())];
      const int month = 1 + static_cast<int>(pick(4));
      // Stops at 28 so that the day exists in every month drawn, February included.
      const std::string day = std::to_string(1 + pick(28));
      m.date = (day.size() < 2 ? "0" + day : day) + "/0" + std::to_string(month) + "/2024";
      m.sense = pick(2) ? "D" : "C";
      // At least one cent, so a group that still has a detail never sums to zero.
      const std::int64_t cents = 1 + static_cast<std::int64_t>(pick(200000));
      m.amount = static_cast<double>(cents) / 100;
      m.let = letterings[pick(letterings.size())];
      m.code = codes[pick(codes.size())];
      m.piece1 = pick(3) ? "P" + std::to_string(pick(50)) : "";
      m.labels = pick(2) ? "[ligne " + std::to_string(step) + "]" : "[]";
      m.order = openEntry.count(journal) && pick(2) ? openEntry[journal] : "0";
      const std::int32_t e = Post(m);
      std::string ord, mvt;
      // Post returns only the record number, so the order given to a new entry is read back from
      // the stored record.
      DecodeOrdMvt(CgPlace::ORDM.Of(Stored(CgFile::Ecrit, e)), "", ord, mvt);
      openEntry[journal] = ord;
      live[e] = {m.account, m.sense, journal, std::to_string(month), m.code, cents, centralised};
    } else {
      auto it = live.begin();
      std::advance(it, static_cast<long>(pick(live.size())));
      Use(it->second.journal, it->second.centralised ? " 2" : " 1");
      Delete(it->first);
      // Erased last, because the iterator supplies the record number to Delete.
      live.erase(it);
    }
    if (step % 100 == 99) {
      SCOPED_TRACE("after step " + std::to_string(step));
      CheckTotals(live);
      // A failed ASSERT leaves only CheckTotals, so the test has to stop itself.
      if (HasFatalFailure()) return;
    }
  }

  // Deletes in random order, so totals and centralisations must come down correctly whatever the
  // order of posting.
  while (!live.empty()) {
    auto it = live.begin();
    std::advance(it, static_cast<long>(pick(live.size())));
    Use(it->second.journal, it->second.centralised ? " 2" : " 1");
    Delete(it->first);
    live.erase(it);
  }
  CheckTotals(live);
  // Byte for byte, so the flags must be back as well as the amounts.
  EXPECT_EQ(AllRecords(CgFile::Pc), chart);
  for (CgIndex i : {CgIndex::Pcm, CgIndex::Pcma, CgIndex::Ecrit, CgIndex::Ecrno, CgIndex::Ecritp,
                    CgIndex::Ecrana, CgIndex::Ecrca, CgIndex::Ecrcpt}) {
    std::string k;
    std::int32_t e = 0;
    std::int16_t status = 0;
    KyBa().Prem(D().NBa(i), k, e, status);
    // 51 is also the status that ends the fixture's WithPrefix walk; from Prem it means the index
    // has no first key.
    EXPECT_EQ(status, 51) << CgDesc(i).name << " still holds keys";
  }
  // No inconsistency met by the posting or the deletion (an entry continued after all its
  // movements went is only the numbering's notice).
  EXPECT_EQ(AnomalyLog().find("ENRECR"), std::string::npos) << AnomalyLog();
  EXPECT_EQ(AnomalyLog().find("SUPECR"), std::string::npos) << AnomalyLog();
}

}  // namespace
}  // namespace ky
