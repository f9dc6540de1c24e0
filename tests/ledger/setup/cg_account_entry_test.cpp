// The account-number field with lookup, driven by a scripted display: typed values and keys,
// list answers, the chart screen's result.
#include <gtest/gtest.h>

#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_util_fixture.h"
#include "platform/base/cp1252.h"
#include "shared/context/KyDec.h"

namespace ky {
namespace {

using testing::Chart;
using testing::Fit;

constexpr std::int16_t kEnter = 13, kUp = 38, kPageUp = 33, kF3 = 114, kF5 = 116, kF7 = 118,
                       kF8 = 119;

class CgAccountEntry : public testing::CgChartWithNames {
 protected:
  struct Result {
    std::string ncpt;
    std::int16_t tr;
    bool choisi;
    std::string nom;
  };
  // The field mode on field "NCM": the script of typed values and keys is played.
  Result InField(std::deque<std::pair<std::string, std::int16_t>> typed, bool f3 = false) {
    display_->typed = std::move(typed);
    Result r{"", 0, true, "?"};
    SaiPC(Data(), "NCM", r.ncpt, f3, r.tr, "", true, r.choisi, r.nom);
    return r;
  }
  // The mode without a field: the grid's value and key.
  Result InGrid(const std::string& value, std::int16_t key, bool titreAccepte = true) {
    Result r{value, key, true, "?"};
    SaiPC(Data(), " ", r.ncpt, true, r.tr, "", titreAccepte, r.choisi, r.nom);
    return r;
  }
};

TEST_F(CgAccountEntry, AFullNumberThatExistsIsTakenWithoutAList) {
  Result r = InField({{"401", kEnter}});
  EXPECT_EQ(r.ncpt, "401");
  EXPECT_EQ(r.tr, kEnter);
  EXPECT_FALSE(r.choisi);
  EXPECT_EQ(r.nom, Fit("DUPONT", 40));
  EXPECT_EQ(Buf().NCPC, Fit("401", 10));  // the account's record is the one last read
  EXPECT_EQ(display_->Count("Liste"), 0);
  EXPECT_EQ(display_->calls.front(),
            "MesSR NCM B F5 Entrée Plan Comptable - Choix par Racine de No & F7 - Rech Adr F8"_cp);
}

TEST_F(CgAccountEntry, TheStartOfANameWithOneMatchIsTakenWithoutAList) {
  Result r = InField({{"DUR", kEnter}});
  EXPECT_EQ(r.ncpt, Fit("4011", 10));
  EXPECT_EQ(r.nom, Fit("DURAND", 40));
  EXPECT_EQ(display_->Count("Liste"), 0);
  EXPECT_EQ(display_->Count("ConsDon NCM 4011"), 1);
}

TEST_F(CgAccountEntry, TheStartOfANameWithSeveralMatchesOpensTheNameList) {
  display_->answer = 2;
  Result r = InField({{"DUP", kEnter}});
  EXPECT_EQ(r.ncpt, Fit("411", 10));
  EXPECT_TRUE(r.choisi);
  EXPECT_EQ(display_->Count("Liste CHOIX DU COMPTE PAR LE NOM «DUP»"_cp), 1);
}

TEST_F(CgAccountEntry, UpAndPageUpEndWithTheValueAsTyped) {
  for (std::int16_t key : {kUp, kPageUp}) {
    Result r = InField({{"XYZ", key}});
    EXPECT_EQ(r.ncpt, "XYZ");
    EXPECT_EQ(r.tr, key);
    EXPECT_EQ(r.nom, "");
    EXPECT_FALSE(r.choisi);
  }
}

TEST_F(CgAccountEntry, AnEmptyFieldEndsWithoutAccount) {
  Result r = InField({{"", kEnter}});
  EXPECT_EQ(r.ncpt, "");
  EXPECT_EQ(r.nom, "");
}

TEST_F(CgAccountEntry, ElevenCharactersOrMoreAreLookedUpAsANameOnly) {
  Chart c(Data());
  c.Account("FOURNISSEU", false);  // a number equal to the first ten characters typed
  const std::int32_t e = c.Account("4012", false);
  Name(e, "FOURNISSEURS DIVERS");
  Result r = InField({{"FOURNISSEURS", kEnter}});
  EXPECT_EQ(r.ncpt, Fit("4012", 10));
  EXPECT_EQ(r.nom, Fit("FOURNISSEURS DIVERS", 40));
}

TEST_F(CgAccountEntry, ANumberThatIsNoAccountIsAskedAgainWithoutMessage) {
  Result r = InField({{"999", kEnter}, {"411", kEnter}});
  EXPECT_EQ(r.ncpt, "411");
  EXPECT_EQ(display_->Count("Sai NCM"), 2);
  EXPECT_EQ(display_->Count("Message"), 0);
}

TEST_F(CgAccountEntry, AnAbandonedFieldEndsTheEntry) {
  Result r = InField({{"999", kEnter}});  // then the script is empty: the field is abandoned
  EXPECT_EQ(r.tr, 0);
  EXPECT_EQ(r.nom, "");
  EXPECT_EQ(display_->Count("Sai NCM"), 2);
}

TEST_F(CgAccountEntry, RootListAddressSearchChartScreenAndConsultationKeys) {
  display_->answer = 1;
  Result r = InField({{"4", kF7}});
  EXPECT_EQ(r.ncpt, Fit("401", 10));
  EXPECT_TRUE(r.choisi);

  r = InField({{"LYON", kF8}});
  EXPECT_EQ(r.ncpt, Fit("411", 10));

  // The chart screen saves an account: it is taken.
  display_->saved = Fit("4011", 10);
  r = InField({{"", kF5}});
  EXPECT_EQ(r.ncpt, Fit("4011", 10));
  EXPECT_EQ(r.nom, Fit("DURAND", 40));

  // Left without saving: the field is asked again.
  display_->saved = "";
  const int before = display_->Count("Sai NCM");
  r = InField({{"", kF5}, {"401", kUp}});
  EXPECT_EQ(display_->Count("Sai NCM") - before, 2);
  EXPECT_EQ(r.tr, kUp);

  // The consultation empties the account it consulted; the field is asked again.
  r = InField({{"401", kF3}, {"411", kEnter}}, true);
  EXPECT_EQ(display_->Count("ConsCpt 401"), 1);
  EXPECT_EQ(r.ncpt, "411");
  EXPECT_EQ(display_->Count("MesSR NCM B F3 Consultation Cpt - F5"), 1);
}

TEST_F(CgAccountEntry, GridChartScreenLeftWithoutSavingEndsWithAnEmptyNumber) {
  display_->saved = "";
  Result r = InGrid("4", kF5);
  EXPECT_EQ(r.ncpt, "");
  EXPECT_EQ(r.nom, "");
  EXPECT_TRUE(r.choisi);
  EXPECT_EQ(display_->Count("EntPC"), 1);  // opened once, not again and again

  display_->saved = Fit("401", 10);
  r = InGrid("", kF5);
  EXPECT_EQ(r.ncpt, Fit("401", 10));
  EXPECT_EQ(r.nom, Fit("DUPONT", 40));
}

TEST_F(CgAccountEntry, GridLookupOfNumbersRootsNamesAndTitles) {
  Result r = InGrid("411", kEnter);
  EXPECT_EQ(r.ncpt, "411");
  EXPECT_FALSE(r.choisi);

  r = InGrid("DUR", kEnter);  // the start of a name with one match
  EXPECT_EQ(r.ncpt, Fit("4011", 10));

  display_->answer = 2;
  r = InGrid("40", kEnter);  // the start of numbers: the root list
  EXPECT_EQ(r.tr, kF7);
  EXPECT_EQ(r.ncpt, Fit("4011", 10));

  // A title typed in full is taken, or turned into the list of the accounts under it.
  Chart c(Data());
  c.Account("40", true);
  r = InGrid("40", kEnter);
  EXPECT_EQ(r.ncpt, "40");
  display_->answer = 1;
  r = InGrid("40", kEnter, false);
  EXPECT_EQ(r.ncpt, Fit("40", 10));  // the list holds the title first, then 401 and 4011
  EXPECT_EQ(display_->Count("Liste CHOIX DU COMPTE DE RACINE «40»"_cp), 2);
}

TEST_F(CgAccountEntry, GridValueThatIsNoAccountIsReportedAndCleared) {
  Result r = InGrid("999", kEnter);
  EXPECT_EQ(r.ncpt, "");
  EXPECT_EQ(display_->calls.back(), "Message Information Anomalie sur No Cpt @999@ Inconnu");
}

}  // namespace
}  // namespace ky
