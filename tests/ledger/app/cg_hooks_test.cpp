// The trial balance's analytic selection built on the analytic codes: the balances it gives for
// a choice of codes, one for them all or one a code, each with every code below.
#include "ledger/app/cg_hooks.h"

#include "ledger/analytic/analytic_fixture.h"
#include "ledger/core/cg_fixture.h"
#include "ledger/entry/journal/hooks.h"
#include "ledger/lettering/lettering_fixture.h"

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
  EXPECT_EQ(toutes[0].LCodesAna,
            Internes({CI(0, 1), CI(0, 2), CI(0, 3), CI(0, 4), CI(0, 5)}));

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
