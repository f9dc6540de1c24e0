// The bound of the kept totals: why 10^13 keeps every sum exact to the cent, and the posting
// refusing, before its first write, a movement that would take a total of its account, of one of
// its title accounts or of one of their months to the bound.
#include "ledger/posting/engine/totals_bound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>

#include "ledger/consult/checks/checks.h"
#include "ledger/core/util/cg_amounts.h"
#include "platform/sysfile/SystemFileService.h"
#include "posting_fixture.h"
#include "support/cg_movement_totals.h"

namespace ky {
namespace {

using testing::PostingTest;

// A kept total plus an amount, as the posting adds them: doubles rounded to the cent.
double Added(std::int64_t total, std::int64_t amount) {
  return KyNbCh::FA(DeCentimes(total) + DeCentimes(amount), 2);
}

TEST(TotalsBound, SumsOfTwoDecimalsStayExactBelowTheBoundAndLoseCentsPastIt) {
  constexpr std::int64_t kMax = kLimiteCentimes - 1;  // 9 999 999 999 999.99
  const struct {
    std::int64_t total, amount;
    bool exact;
  } cases[] = {
      {kMax - 1, 1, true},         // landing just under the bound
      {0, kMax, true},             // the largest amount on an empty account
      {-kMax, kMax, true},         // negatives cancelling
      {-kMax + 1, -1, true},       // a negative total landing just under the bound
      {kMax, -kMax, true},         // the largest amount taken off
      {123456789012345, 1, true},  // an odd cent on a large total
      {kMax, 1, true},             // reaching the bound exactly: still exact, but refused
      {kMax, kMax, true},          // twice the largest amount: still below 2^44
      // Past 2^44 (17 592 186 044 416) two amounts under the bound lose a cent when added.
      {905291055768171, 988167638265713, false},
      {965036078263238, 923155079280696, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Added(c.total, c.amount) == DeCentimes(c.total + c.amount), c.exact)
        << c.total << " + " << c.amount;
  }
  // The largest amount five times on one account: the fifth sum loses its cent.
  double sum = 0;
  for (int n = 1; n <= 5; ++n) {
    sum = KyNbCh::FA(sum + DeCentimes(kMax), 2);
    EXPECT_EQ(sum == DeCentimes(kMax * n), n < 5) << n;
  }
  // Any total and amount whose sum stays below the bound: the cents are exact.
  std::mt19937_64 gen(20261216);
  std::uniform_int_distribution<std::int64_t> any(-kMax, kMax);
  for (int i = 0; i < 200000; ++i) {
    const std::int64_t t = any(gen), a = any(gen);
    if (!DansLimite(t + a)) continue;
    ASSERT_EQ(Added(t, a), DeCentimes(t + a)) << t << " + " << a;
  }
}

TEST(TotalsBound, OnlyValuesBelowTheBoundHaveCents) {
  const struct {
    double value;
    std::optional<std::int64_t> cents;
  } cases[] = {
      {9999999999999.99, 999999999999999},
      {-9999999999999.99, -999999999999999},
      {0.01, 1},
      {0, 0},
      {1e13, std::nullopt},
      {-1e13, std::nullopt},
      {9999999999999.996, std::nullopt},
      {49999999999999.96, std::nullopt},
      {std::nan(""), std::nullopt},
      {HUGE_VAL, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CentimesSousBorne(c.value), c.cents) << c.value;
  EXPECT_EQ(MessageCumulTropGrand("411       "),
            "Cumul du Compte 411 Trop Grand (13 Chiffres au Plus)");
}

class PostingBound : public PostingTest {
 protected:
  // Every file of the company, flushed, byte for byte.
  std::map<std::string, std::string> Files() {
    RecordFileService::FlushWriteBack();
    std::map<std::string, std::string> r;
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir_)) {
      if (!f.is_regular_file()) continue;
      std::ifstream in(f.path(), std::ios::binary);
      r[f.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return r;
  }
  // m, then its counterpart on `counter` in the same entry.
  void PostEntry(const Mvt& m, const std::string& counter) {
    std::string ord, mvt;
    DecodeOrdMvt(CgPlace::ORDM.Of(Stored(CgFile::Ecrit, Post(m))), "", ord, mvt);
    Post({counter, m.date, m.sense == "D" ? "C" : "D", m.amount, ord});
  }
  void LedgerAgrees() {
    EXPECT_EQ(testing::EcartsAuxMouvements(D()), "");
    const CgCheckResult vc = VerifieEcritures(D(), false);
    EXPECT_EQ(vc.fault, "") << vc.detail;
    EXPECT_EQ(VerifieTotauxMensuels(D()).fault, "");
  }
};

const double kMax = DeCentimes(kLimiteCentimes - 1);    // 9 999 999 999 999.99
const double kUnder = DeCentimes(kLimiteCentimes - 2);  // 9 999 999 999 999.98

TEST_F(PostingBound, AMovementTakingAnyKeptTotalToTheBoundIsRefusedBeforeAnyWrite) {
  const struct {
    const char* why;
    std::vector<Mvt> before;  // posted, each total landing at most just under the bound
    const char* counter;      // where their entries balance
    Mvt refused;
    const char* account;  // named by the message
  } cases[] = {
      {"the account's debit",
       {{"41100001", "05/03/2024", "D", kUnder}, {"41100001", "06/03/2024", "D", 0.01}},
       "512",
       {"41100001", "07/03/2024", "D", 0.01},
       "41100001"},
      {"a title's credit over two accounts",
       {{"41100001", "05/03/2024", "C", kUnder}, {"41100002", "05/04/2024", "C", 0.01}},
       "60100000",
       {"41100002", "07/05/2024", "C", 0.01},
       "411"},
      {"the largest amount on an account already holding some",
       {{"60100000", "05/03/2024", "D", 1}},
       "512",
       {"60100000", "07/03/2024", "D", kMax},
       "60100000"},
      {"a month's debit while the account's cancels out",
       {{"512", "05/01/2024", "D", kMax}, {"512", "05/02/2024", "D", -kMax}},
       "60100000",
       {"512", "07/01/2024", "D", 0.01},
       "512"},
      {"the balance of negative credits",
       {{"512", "05/01/2024", "C", -kMax}},
       "60100000",
       {"512", "05/03/2024", "D", 0.01},
       "512"},
      {"a negative debit",
       {{"512", "05/01/2024", "D", -kMax}},
       "60100000",
       {"512", "05/02/2024", "D", -0.01},
       "512"},
  };
  // Inside an update the posting keeps the answers of the account indexes from one movement to
  // the next: the refusal reads the same totals.
  for (const bool update : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.why);
      SCOPED_TRACE(update ? "inside an update" : "outside an update");
      TearDown();
      SetUp();
      Chart();
      Use("VT", " 1");
      std::optional<UpdateNotices> notices;
      if (update) notices.emplace();
      for (const Mvt& m : c.before) PostEntry(m, c.counter);
      LedgerAgrees();
      const std::map<std::string, std::string> files = Files();
      try {
        Post(c.refused);
        ADD_FAILURE() << "posted";
      } catch (const KyError& e) {
        EXPECT_EQ(e.Description(), MessageCumulTropGrand(c.account));
      }
      EXPECT_EQ(Files(), files);
      notices.reset();
      LedgerAgrees();
    }
  }
}

TEST_F(PostingBound, TakingOffANegativeMovementIsRefusedWhenItTakesATotalToTheBound) {
  Chart();
  Use("VT", " 1");
  PostEntry({"512", "05/01/2024", "D", kMax}, "60100000");
  std::int32_t negative = 0;
  {
    std::string ord, mvt;
    negative = Post({"512", "06/01/2024", "D", -1});
    DecodeOrdMvt(CgPlace::ORDM.Of(Stored(CgFile::Ecrit, negative)), "", ord, mvt);
    Post({"60100000", "06/01/2024", "C", -1, ord});
  }
  PostEntry({"512", "07/01/2024", "D", 1}, "60100000");
  LedgerAgrees();
  const std::map<std::string, std::string> files = Files();
  VariablesMvt v;
  v.SoldeEcriture = 0;
  try {
    Delete(negative, v);
    ADD_FAILURE() << "deleted";
  } catch (const KyError& e) {
    EXPECT_EQ(e.Description(), MessageCumulTropGrand("512"));
  }
  EXPECT_EQ(v.SoldeEcriture, 0);  // the entry's running balance untouched
  EXPECT_EQ(Files(), files);
  LedgerAgrees();
  // A positive movement taken off only lowers the totals.
  Delete(Post({"512", "08/01/2024", "C", 5}));
  LedgerAgrees();
}

TEST_F(PostingBound, AnAmountPastTheBoundIsRefusedEvenOnAnEmptyAccount) {
  Chart();
  Use("VT", " 2");  // centralised
  const std::map<std::string, std::string> files = Files();
  EXPECT_THROW(Post({"41100001", "05/03/2024", "D", 1e13}), KyError);
  EXPECT_EQ(Files(), files);
  PostEntry({"41100001", "05/03/2024", "D", kMax}, "512");
  EXPECT_EQ(Pc("4").debit, kMax);
  EXPECT_EQ(Pcm("41100001", "2024", "03").debit, kMax);
  LedgerAgrees();
}

}  // namespace
}  // namespace ky
