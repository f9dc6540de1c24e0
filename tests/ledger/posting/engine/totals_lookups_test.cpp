// Inside an update the posting keeps what the account indexes answered (an account's record, its
// title accounts, its monthly totals) from one movement to the next. Whatever changes those
// indexes between two postings (a title account created and its totals rebuilt, an account
// created, monthly totals deleted with the last movement of an account, a new update) must make
// it ask again; the same for the journal's last order number: the files are the same, byte for
// byte, as when every posting asks the indexes, and every kept total equals its movements.
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "ledger/core/util/cg_accounts.h"
#include "ledger/posting/engine/posting_internal.h"
#include "posting_fixture.h"
#include "support/cg_movement_totals.h"

namespace ky::testing {
namespace {

class TotalsLookupsTest : public PostingTest {
 protected:
  void TearDown() override {
    posting::KeepTotalsLookups(true);
    KeepJournalOrder(true);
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

  // One balanced entry of journal VT: the amount on `debit` and on `credit`, each movement in
  // column " 1" (plain) or " 2" (centralised); returns the two movements' records.
  std::pair<std::int32_t, std::int32_t> Entry(const std::string& debit, const std::string& credit,
                                              int month, double amount,
                                              const std::string& code = "",
                                              bool centralised = false) {
    std::string order = "0";
    const auto post = [&](const std::string& account, const char* sense, const char* col) {
      Use("VT", col);
      VariablesMvt v;
      v.NOORDM = order;
      EXPECT_TRUE(CalOrdEcr(D(), v.NOORDM, v.NOMVTM));
      order = v.NOORDM;
      v.NCM = account;
      v.DATM = "1" + std::to_string(month) + "/0" + std::to_string(month) + "/2024";
      v.SENSM = sense;
      v.MTECRM = KyNbCh::MKD(amount);
      v.CODANAM = code;
      v.LLIBM = "[Facture " + account + "]";
      std::int32_t e = 0;
      EnrEcr(D(), v, e);
      return e;
    };
    const std::int32_t d = post(debit, "D", centralised ? " 2" : " 1");
    return {d, post(credit, "C", centralised ? " 1" : " 2")};
  }

  // A title account created inside the update, its totals rebuilt from the accounts under it as
  // the chart's screen does.
  void NewTitle(const std::string& number) {
    Account(number, true);
    const std::int32_t e = Find(CgIndex::Pc, Fit(number, 10));
    ASSERT_NE(e, 0);
    CalCumulTitre(D(), e, D().NBa(CgIndex::Pct), D().NF(CgFile::Pc), D().NBa(CgIndex::Pcm),
                  D().NF(CgFile::Pcm), D().NBa(CgIndex::Pcma), Fit(number, 10), "O");
  }

  void Scenario() {
    Chart();
    Account("41200001", false);
    // Amounts at the edges of what a total holds: a cent, negative amounts, tenths whose sums
    // are no exact binary fractions, the largest amounts of the ledger's listings, and sums that
    // cancel out to zero.
    const double amounts[] = {0.01,       -0.01,          0.1,        0.2, 0.3, -1234.56,
                              1234567.89, 99999999999.99, 9999999.99, 42};
    std::mt19937 gen(20261216);
    const char* const accounts[] = {"41100001", "41100002", "60100000", "512"};
    const auto random = [&](int n) {
      for (int i = 0; i < n; ++i) {
        const std::size_t a = gen() % 4, b = (a + 1 + gen() % 3) % 4;
        Entry(accounts[a], accounts[b], 1 + static_cast<int>(gen() % 3),
              amounts[gen() % std::size(amounts)], gen() % 3 == 0 ? "A1" : "", gen() % 2 == 0);
      }
    };
    {
      UpdateNotices notices;
      random(25);
      // 41200001 posted, so that its record, its titles (41 and 4) and its monthly totals are
      // known; then its own title 412 created: the next movements reach 412 as well.
      Entry("41200001", "512", 1, 100);
      Entry("512", "41200001", 2, 40, "", true);
      NewTitle("412");
      Entry("41200001", "512", 1, 7);
      Entry("41200001", "60100000", 2, 8.5, "", true);
      // An account created after its number was looked for in vain is found.
      Account("41200002", false);
      Entry("512", "41200002", 1, 12);
      // A new account's only movements deleted: it loses its monthly totals, then is posted
      // again in the same months.
      Account("70000000", false);
      const auto [a, b] = Entry("70000000", "512", 1, 5);
      const auto [c, d] = Entry("512", "70000000", 2, 6, "A1");
      for (const std::int32_t e : {a, b, c, d}) Delete(e);
      Entry("512", "70000000", 1, 9);
      Entry("70000000", "512", 2, 10, "A1", true);
      random(25);
    }
    {
      UpdateNotices notices;
      Entry("41200001", "512", 3, 1);
      random(25);
    }
    // 412 got the totals of the accounts under it when it was created, then their movements.
    EXPECT_EQ(Pc("412").debit, 100 + 7 + 8.5 + 1);
    EXPECT_EQ(Pc("412").credit, 40 + 12);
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

  std::vector<std::string> others_;
};

TEST_F(TotalsLookupsTest, SameFilesAsAskingTheIndexesEveryTimeAndTotalsFollowTheMovements) {
  Scenario();
  EXPECT_EQ(EcartsAuxMouvements(D()), "");
  const std::map<std::string, std::string> kept = Files();

  posting::KeepTotalsLookups(false);
  KeepJournalOrder(false);
  NewCompany();
  Scenario();
  EXPECT_EQ(EcartsAuxMouvements(D()), "");
  const std::map<std::string, std::string> asked = Files();

  ASSERT_EQ(kept.size(), asked.size());
  for (const auto& [name, bytes] : asked) {
    const auto it = kept.find(name);
    ASSERT_NE(it, kept.end()) << name;
    EXPECT_TRUE(it->second == bytes) << name << " differs";
  }
}

}  // namespace
}  // namespace ky::testing
