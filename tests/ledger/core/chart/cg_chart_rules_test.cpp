// The rules of the chart screen without the screen: next free number under a root, values of a
// new account, nearest title, cash-discount settings.
#include <vector>

#include "ledger/core/chart/cg_chart.h"
#include "ledger/core/util/cg_util_fixture.h"

namespace ky::testing {
namespace {

class ChartRules : public CgUtilTest {};

TEST_F(ChartRules, NextNumberUnderARoot) {
  struct Case {
    std::vector<std::string> accounts;
    std::string root;
    int status;
    std::string next;
  };
  const Case cases[] = {
      {{"40", "411", "412", "413", "414", "415", "42"}, "41", 0, "416"},
      {{"411", "419", "420000"}, "41", 0, "420"},  // not held inside the root
      {{"41", "419Z"}, "41 ", 0, "420A"},          // trailing blanks of the root ignored
      {{"901", "999"}, "9", 2, ""},
      {{"411"}, "5", 1, ""},
      {{}, "4", 1, ""},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Chart chart(Data());
    for (const std::string& a : c.accounts) chart.Account(a, a.size() <= 3);
    std::string next = "?";
    EXPECT_EQ(ProchainCompte(Data(), c.root, next), c.status) << c.root;
    if (c.status == 0) {
      EXPECT_EQ(next, c.next) << c.root;
    }
  }
}

TEST_F(ChartRules, ValuesProposedForANewAccount) {
  struct Case {
    std::string number;
    EntPCSociete societe;
    // CPTIT CodeTva CPTLET CPTANA CPTBUD DETCLOT ALERTE SENSCPT, concatenated
    std::string expected;
  };
  const Case cases[] = {
      {"607000", {false, false}, "NTNNOONND"},  // analytics forced off later, at the save
      {"401000", {}, "N  ONNNNC"},
      {"411000", {}, "N  ONNNND"},
      {"512000", {}, "N  NNNNN "},
      {"101000", {}, "N  NNNON "},
      {"706000", {}, "NTNNNNNNC"},
      {"706000", {true, true}, "NTNNOONNC"},
      {"41", {}, "O  ONNNN "},
      {"607", {}, "OTNNOONND"},
  };
  for (const Case& c : cases) {
    CgBuffers v;
    DefautsNouveauCompte(v, c.number + "  ", c.societe);
    EXPECT_EQ(
        v.CPTIT + v.CodeTva + v.CPTLET + v.CPTANA + v.CPTBUD + v.DETCLOT + v.ALERTE + v.SENSCPT,
        c.expected)
        << c.number;
  }
}

TEST_F(ChartRules, NearestTitleIsTheLongestProperPrefix) {
  struct Case {
    std::vector<std::string> titles;
    std::string number;
    std::string found;  // "" when none
  };
  const Case cases[] = {
      {{"4", "41", "411"}, "411000", "411"},
      {{"4", "41"}, "411000", "41"},
      {{"4"}, "411000", "4"},
      {{"4"}, "4", ""},    // a number is not its own title
      {{"41"}, "41", ""},  // the prefixes are proper ones
      {{"411"}, "4110", "411"},
      {{}, "411000", ""},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Chart chart(Data());
    for (const std::string& t : c.titles) chart.Account(t, true);
    chart.Account("411000", false);  // an ordinary account is never a title
    const bool found = TitreLePlusProche(Data(), c.number);
    EXPECT_EQ(found, !c.found.empty()) << c.number;
    if (found) {
      EXPECT_EQ(Buf().NCPC, Fit(c.found, 10)) << c.number;
    }
  }
}

TEST(ChartCalEsc, SettingsAreCheckedAndStoredAsAList) {
  struct Case {
    std::string typed;
    bool ok;
    std::string stored;
    bool notation;  // refused for its notation, with a position
  };
  const Case cases[] = {
      {"m,10", true, "[M,10]", false},
      {"M,2,S,1.5", true, "[M,2,S,1.5]", false},
      {"L,0.5,S,3", true, "[L,0.5,S,3]", false},
      {"", true, "[]", false},
      {"  ", true, "[]", false},
      {"M,2,S", false, "", false},
      {"X,2", false, "", false},
      {"M,0", false, "", false},
      {"M,10.5", false, "", false},
      {"M,2.555", false, "", false},
      {"M,-1", false, "", false},
      {"M,.", false, "", false},
      {"M,", false, "", false},
      {"M,[2]", false, "", false},
      {"M,2,S,1,L,3,M,4,S,5,L,6,M,7,S,9", false, "", false},  // 32 characters stored
      {"M,2,S,1,L,3,M,4,S,5,L,6,M,7", true, "[M,2,S,1,L,3,M,4,S,5,L,6,M,7]", false},
  };
  for (const Case& c : cases) {
    std::string stored = "?";
    std::int32_t position = -1;
    EXPECT_EQ(VerifieCalEsc(c.typed, stored, position), c.ok) << c.typed;
    EXPECT_EQ(stored, c.stored) << c.typed;
    EXPECT_EQ(position > 0, c.notation) << c.typed;
  }
}

}  // namespace
}  // namespace ky::testing
