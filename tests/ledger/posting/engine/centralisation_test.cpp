// The month's centralisation movement of a journal, account, analytic code and sense, found among
// the others that share its account key (every journal and both senses), inside updates where
// the search reads only the records of its own journal: the same files, byte for byte, as when
// every record sharing the key is read.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <tuple>

#include "ledger/posting/engine/posting_internal.h"
#include "posting_fixture.h"

namespace ky::testing {
namespace {

// Where the fields of a movement record lie.
constexpr layout::Place kJal = CgPlace::JALM, kJournal = CgPlace::CODJAM, kCode = CgPlace::CAIM,
                        kAccount = CgPlace::NCM, kDate = CgPlace::DATM, kSense = CgPlace::SENSM,
                        kAmount = CgPlace::MTM;

// Account, month's end (stored), analytic code, journal, sense.
using Pair = std::tuple<std::string, std::string, std::string, std::string, std::string>;

class Centralisation : public PostingTest {
 protected:
  struct Posted {
    Pair pair;
    long cents = 0;
  };

  void TearDown() override {
    posting::KnowCentralisationKeys(true);
    for (const std::string& other : others_) std::filesystem::remove_all(other);
    PostingTest::TearDown();
  }

  // Company 01 anew in a directory of its own, the files of the one before closed.
  void NewCompany() {
    rf_.FermeTout();
    ChainService::Oublie();
    ResetSystemFileState();
    others_.push_back(NewCompanyDir("ky_posting").string());
    D().DeclareFichiersCg();
  }

  static std::string MonthEnd(int month) {
    static const char* const kEnds[] = {"31/01/2024", "29/02/2024", "31/03/2024"};
    return Stock(kEnds[month - 1]);
  }

  std::int32_t PostIn(const std::string& journal, const std::string& account, int month,
                      const std::string& sense, long cents, const std::string& code = "") {
    Use(journal, " 2");
    Mvt m(account, "1" + std::to_string(month) + "/0" + std::to_string(month) + "/2024", sense,
          static_cast<double>(cents) / 100);
    m.code = code;
    const std::int32_t e = Post(m);
    live_[e] = {{Fit(account, 10), MonthEnd(month), Fit(code, 2), Fit(journal, 6), sense}, cents};
    return e;
  }
  void DeleteLive(std::int32_t e) {
    Delete(e);
    live_.erase(e);
  }

  // Postings and deletions in centralised columns of three journals, both senses, two accounts,
  // two months and two analytic codes, in two updates; in the first, the only movement of a
  // centralisation movement deleted (the movement goes, its number is free) before other
  // journals and the same one post again on its key.
  void Scenario() {
    Chart();
    Journal("OD");
    Column("OD", " 2", true);
    std::mt19937 gen(20261216);
    const char* const journals[] = {"VT", "AC", "OD"};
    const char* const accounts[] = {"41100001", "60100000"};
    const char* const codes[] = {"", "A1"};
    const auto random = [&](int n) {
      for (int i = 0; i < n; ++i) {
        if (gen() % 5 == 0 && !live_.empty()) {
          auto it = live_.begin();
          std::advance(it, static_cast<long>(gen() % live_.size()));
          DeleteLive(it->first);
          continue;
        }
        PostIn(journals[gen() % 3], accounts[gen() % 2], 1 + static_cast<int>(gen() % 2),
               gen() % 2 == 0 ? "D" : "C", 1 + static_cast<long>(gen() % 100000), codes[gen() % 2]);
      }
    };
    {
      UpdateNotices notices;
      random(150);
      // Every journal and sense on the key of 512 in March, then the only movement of VT's
      // debit deleted, then OD's debit and VT's debit again.
      const std::int32_t first = PostIn("VT", "512", 3, "D", 1000);
      PostIn("AC", "512", 3, "D", 2000);
      PostIn("AC", "512", 3, "C", 3000);
      PostIn("VT", "512", 3, "C", 4000);
      PostIn("OD", "512", 3, "C", 5000);
      DeleteLive(first);
      PostIn("OD", "512", 3, "D", 6000);
      PostIn("VT", "512", 3, "D", 7000);
      random(50);
    }
    {
      UpdateNotices notices;
      for (const char* j : journals) {
        for (const char* s : {"D", "C"}) PostIn(j, "512", 3, s, 100);
      }
      random(150);
    }
  }

  // Each journal and sense of an account, month and code has one centralisation movement, which
  // carries the total of its movements.
  void CheckCentralisations() {
    std::map<Pair, long> expected;
    for (const auto& [e, p] : live_) expected[p.pair] += p.cents;
    std::map<Pair, std::vector<double>> found;
    const std::int32_t n = rf_.NbEnr(D().NF(CgFile::Ecrit));
    for (std::int32_t e = 1; e <= n; ++e) {
      const std::string r = Stored(CgFile::Ecrit, e);
      if (r.compare(0, 5, "*SUP*") == 0 || r[kJal.at()] != 'N') continue;
      found[{kAccount.Of(r), kDate.Of(r), kCode.Of(r), kJournal.Of(r), kSense.Of(r)}].push_back(
          KyNbCh::CVD(kAmount.Of(r)));
    }
    for (const auto& [pair, cents] : expected) {
      const auto it = found.find(pair);
      ASSERT_NE(it, found.end()) << std::get<0>(pair) << std::get<3>(pair) << std::get<4>(pair);
      ASSERT_EQ(it->second.size(), 1U) << std::get<0>(pair) << std::get<3>(pair);
      EXPECT_NEAR(it->second[0], static_cast<double>(cents) / 100, 0.001);
    }
    // No centralisation movement is left over for a pair without movements.
    for (const auto& [pair, amounts] : found) EXPECT_EQ(expected.count(pair), 1U);
  }

  // Every file of the company folder.
  std::map<std::string, std::string> Files() {
    rf_.FermeTout();
    std::map<std::string, std::string> files;
    for (const auto& f : std::filesystem::directory_iterator(KyDec().DirEnt())) {
      std::ifstream in(f.path(), std::ios::binary);
      files[f.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return files;
  }

  // Records of the movements file read, from the disk or from memory.
  std::uint64_t MovementReads() {
    const auto st = RecordFileService::ChannelStats(D().NF(CgFile::Ecrit));
    return st.reads + st.cacheHits;
  }

  std::map<std::int32_t, Posted> live_;
  std::vector<std::string> others_;
};

TEST_F(Centralisation, FoundAmongEveryJournalAndSenseOfItsKeyWithTheSameFilesAsReadingThemAll) {
  RecordFileService::ResetStats();
  Scenario();
  const std::uint64_t knowing = MovementReads();
  CheckCentralisations();
  const std::map<std::string, std::string> withKeys = Files();

  posting::KnowCentralisationKeys(false);
  live_.clear();
  NewCompany();
  RecordFileService::ResetStats();
  Scenario();
  const std::uint64_t reading = MovementReads();
  CheckCentralisations();
  const std::map<std::string, std::string> readingAll = Files();

  // The search knew the journals of the key and read fewer records.
  EXPECT_LT(knowing, reading);
  ASSERT_EQ(withKeys.size(), readingAll.size());
  for (const auto& [name, bytes] : readingAll) {
    const auto it = withKeys.find(name);
    ASSERT_NE(it, withKeys.end()) << name;
    EXPECT_TRUE(it->second == bytes) << name << " differs";
  }
}

// Centralisation movements of a key changed behind the posting's back inside the update (one
// turned to the other sense, one deleted with its keys as the rebuild of a movement would) after
// the search has come to know its journal and month: the next postings find what the files hold.
TEST_F(Centralisation, RecordsChangedBehindThePostingAreFoundAsTheFilesHoldThem) {
  Chart();
  UpdateNotices notices;
  // Enough searches of VT in January for the search to know it, on two accounts.
  for (int i = 0; i < 12; ++i) {
    PostIn("VT", "512", 1, "D", 100);
    PostIn("VT", "41100001", 1, "C", 100);
  }
  const auto centralisations = [&](const std::string& account, const std::string& sense) {
    std::vector<long> cents;
    const std::int32_t n = rf_.NbEnr(D().NF(CgFile::Ecrit));
    for (std::int32_t e = 1; e <= n; ++e) {
      const std::string r = Stored(CgFile::Ecrit, e);
      if (r.compare(0, 5, "*SUP*") == 0 || r[kJal.at()] != 'N' ||
          kAccount.Of(r) != Fit(account, 10) || kSense.Of(r) != sense) {
        continue;
      }
      cents.push_back(std::lround(KyNbCh::CVD(kAmount.Of(r)) * 100));
    }
    return cents;
  };
  ASSERT_EQ(centralisations("512", "D"), std::vector<long>{1200});
  // 512's debit centralisation turned to a credit, as a program writing the record would.
  const std::int32_t c512 = posting::CentralisationOf(
      D(), "O" + std::string(2, ' ') + Fit("512", 10) + MonthEnd(1) + std::string(5, '\0'), "D",
      Fit("VT", 6));
  ASSERT_NE(c512, 0);
  std::string r = Stored(CgFile::Ecrit, c512);
  r[kSense.at()] = 'C';
  rf_.EcrireFichier(D().NF(CgFile::Ecrit), c512, r);
  PostIn("VT", "512", 1, "D", 7);
  PostIn("VT", "512", 1, "C", 3);
  EXPECT_EQ(centralisations("512", "D"), std::vector<long>{7});
  EXPECT_EQ(centralisations("512", "C"), std::vector<long>{1203});
  // 41100001's credit centralisation deleted with its keys, as by another program.
  const std::int32_t c411 = posting::CentralisationOf(
      D(), "O" + std::string(2, ' ') + Fit("41100001", 10) + MonthEnd(1) + std::string(5, '\0'),
      "C", Fit("VT", 6));
  ASSERT_NE(c411, 0);
  const std::string gone = Stored(CgFile::Ecrit, c411);
  for (const CgIndex i : {CgIndex::Ecrana, CgIndex::Ecrca, CgIndex::Ecrcpt}) {
    KyBa().SupS(D().NBa(i), posting::KeyOf(i, gone), c411);
  }
  KyBa().SupP(D().NBa(CgIndex::Ecrit), posting::KeyOf(CgIndex::Ecrit, gone), c411,
              D().NF(CgFile::Ecrit));
  PostIn("VT", "41100001", 1, "C", 9);
  EXPECT_EQ(centralisations("41100001", "C"), std::vector<long>{9});
}

}  // namespace
}  // namespace ky::testing
