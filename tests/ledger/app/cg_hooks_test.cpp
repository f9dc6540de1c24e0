// The trial balance's analytic selection built on the analytic codes: the balances it gives for
// a choice of codes, one for them all or one a code, each with every code below.
#include "ledger/app/cg_hooks.h"

#include "ledger/analytic/analytic_fixture.h"
#include "ledger/analytic/cg_distribution.h"
#include "ledger/core/cg_fixture.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/entry/journal/hooks.h"
#include "ledger/entry/journal/journal.h"
#include "ledger/lettering/lettering_fixture.h"
#include "ledger/posting/engine/posting.h"
#include "platform/base/cp1252.h"
#include "shared/context/KyDec.h"

namespace ky::testing {
namespace {

class BalanceAnaTest : public CgTest {
 protected:
  void SetUp() override {
    CgTest::SetUp();
    ResetSystemFileState();
    Data().DeclareFichiersCg();
    // R{A, B{B1}} and a code C apart.
    AnalyticFiles f(Data());
    f.Code("R", CI(0, 1), "O", "N", "REGROUPEMENT");
    f.Code("A", CI(0, 2));
    f.Code("B", CI(0, 3), "O", "N");
    f.Code("B1", CI(0, 4));
    f.Code("C", CI(0, 5), "N", "O", "CENTRE C");
    f.Lien(CI(0, 1), "A");
    f.Lien(CI(0, 1), "B");
    f.Lien(CI(0, 3), "B1");
  }
  void TearDown() override {
    ResetSystemFileState();
    CgTest::TearDown();
  }
  static std::string Internes(std::initializer_list<std::string> codes) {
    std::string l = "[";
    for (const std::string& c : codes) l += (l.size() > 1 ? "," : "") + c;
    return l + "]";
  }
};

TEST_F(BalanceAnaTest, OneBalanceForAllOrOneACodeEachWithTheCodesBelow) {
  const AnalytiqueBalance a = AnalytiqueBalanceParArbre();
  ASSERT_TRUE(a.choisit && a.developpe);

  const std::vector<BalanceAna> toutes = a.developpe(Data(), "[R,C]", false);
  ASSERT_EQ(toutes.size(), 1u);
  EXPECT_EQ(toutes[0].codes, (std::vector<std::string>{"R", "C"}));
  EXPECT_EQ(toutes[0].libelle, "");  // a label only for one code alone
  EXPECT_EQ(toutes[0].LCodesAna, Internes({CI(0, 1), CI(0, 2), CI(0, 3), CI(0, 4), CI(0, 5)}));

  const std::vector<BalanceAna> parCode = a.developpe(Data(), "[B,C]", true);
  ASSERT_EQ(parCode.size(), 2u);
  EXPECT_EQ(parCode[0].codes, (std::vector<std::string>{"B"}));
  EXPECT_EQ(parCode[0].LCodesAna, Internes({CI(0, 3), CI(0, 4)}));
  EXPECT_EQ(parCode[1].codes, (std::vector<std::string>{"C"}));
  EXPECT_EQ(parCode[1].libelle, "CENTRE C");
  EXPECT_EQ(parCode[1].LCodesAna, Internes({CI(0, 5)}));
}

}  // namespace
}  // namespace ky::testing

namespace ky::testing {
namespace {

// Journal entry's lettering steps as the ledger installs them.
TEST_F(LetteringTest, EntryLettersAPaymentWithItsInvoiceAndOffersTheManualListOtherwise) {
  InstalleLettrageSaisie();
  const std::int32_t inv = P("41100010", "15/03/2024", "D", 1196, "F001");
  EXPECT_EQ(Hooks().LettrageImmediat(D(), "41100010", inv), ResultatLettrage::NonLettre);
  EXPECT_EQ(TabLet().NbLet(), 0);  // the table released for the manual list to load its own
  const std::int32_t pay = P("41100010", "20/03/2024", "C", 1196, "F001");
  EXPECT_EQ(Hooks().LettrageImmediat(D(), "41100010", pay), ResultatLettrage::Lettre);
  EXPECT_EQ(Let(inv), "20/03/2024");
  EXPECT_EQ(Let(pay), "20/03/2024");
  // An account that is not letterable reports nothing to offer.
  const std::int32_t x = P("41100001", "21/03/2024", "D", 5, "F9");
  EXPECT_EQ(Hooks().LettrageImmediat(D(), "41100001", x), ResultatLettrage::Lettre);
  EXPECT_TRUE(static_cast<bool>(Hooks().LetMan));
  Hooks() = SaisieHooks{};
  ExpectSound();
}

}  // namespace
}  // namespace ky::testing

// ---- Journal entry's analytic distribution ------------------------------------------------------

namespace ky::testing {
namespace {

class RepartitionSaisieTest : public BalanceAnaTest {
 protected:
  void SetUp() override {
    BalanceAnaTest::SetUp();
    InstalleRepartitionSaisie();
    grille_ = GrilleRepAna();
    GrilleRepAna() = nullptr;
    Hooks().MessageRepartition.clear();
    Data().buf.NCPC = Pad("601", 10);
    Data().buf.SENSCPT = "D";
  }
  void TearDown() override {
    GrilleRepAna() = grille_;
    Hooks() = SaisieHooks{};
    Etat().MonnaieEuro = false;
    BalanceAnaTest::TearDown();
  }
  void Mouvement(const std::string& devm, double keyed, double societe) {
    VariablesMvt& v = VarMvt();
    v.DEVM = devm;
    v.MTDEVM = Packe(keyed);
    v.MTECRM = Packe(societe);
    v.CODANAM = CI(0, 5);
  }
  GrilleRepAnaFn grille_;
  std::vector<LigneRepAna> Repartit(const std::string& sens, double base, bool attendu = true) {
    std::vector<LigneRepAna> lignes;
    std::int16_t tr = 0;
    EXPECT_EQ(Hooks().RepartitionAna(Data(), sens, base, lignes, tr), attendu);
    return lignes;
  }
};

TEST_F(RepartitionSaisieTest, TheAccountsKeyGivesTheLinesToPost) {
  AnalyticFiles f(Data());
  f.LigneCle("601", "001", CI(0, 2), "D", "33.33");
  f.LigneCle("601", "002", CI(0, 4), "D", "33.33");
  f.LigneCle("601", "003", CI(0, 5), "D", "33.34");
  ASSERT_TRUE(Hooks().InitRepAna);
  Hooks().InitRepAna();
  Mouvement("", 0, 100);
  std::vector<LigneRepAna> l = Repartit("C", 100);
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].code, CI(0, 2));
  EXPECT_EQ(l[0].sens, "C");  // against the account's sense: every line inverted
  EXPECT_DOUBLE_EQ(l[0].montant, 33.33);
  EXPECT_DOUBLE_EQ(l[2].montant, 33.34);
  EXPECT_FALSE(l[0].societe.has_value());
  // Until the grid is there, the entry says so once its screen is back.
  EXPECT_EQ(Hooks().MessageRepartition, "Grille de Répartition Analytique"_cp);

  // Keyed in euros in a company kept in francs: the lines' francs add up to the movement's.
  Mouvement("E", 100, 655.96);
  l = Repartit("D", 100);
  ASSERT_EQ(l.size(), 3u);
  double francs = 0;
  for (const LigneRepAna& x : l) {
    ASSERT_TRUE(x.societe.has_value());
    francs += *x.societe;
  }
  EXPECT_EQ(Centimes(francs), 65596);
  // In a company kept in euros the amounts are the company's.
  Etat().MonnaieEuro = true;
  EXPECT_FALSE(Repartit("D", 100)[0].societe.has_value());

  // The grid, once installed, decides: left upwards, nothing is posted.
  GrilleRepAna() = [](CgData&, const std::string&, double, std::int16_t& tr, bool) {
    tr = KyDec().FH();
    return false;
  };
  EXPECT_TRUE(Repartit("D", 100, false).empty());
}

TEST_F(RepartitionSaisieTest, AKeyThatLeavesPartOfTheAmountPostsItWholeWithoutTheGrid) {
  AnalyticFiles f(Data());
  f.LigneCle("601", "001", CI(0, 2), "D", "50");
  Mouvement("", 0, 80);
  const std::vector<LigneRepAna> l = Repartit("D", 80);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].code, CI(0, 5));  // the movement's own code
  EXPECT_DOUBLE_EQ(l[0].montant, 80);
  // No key at all: the same.
  Data().buf.NCPC = Pad("602", 10);
  EXPECT_EQ(Repartit("D", 80).size(), 1u);
}

}  // namespace
}  // namespace ky::testing
