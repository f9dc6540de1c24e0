// The account-number field and the totals line on the real entry engine and choice list, with
// scripted keys on the in-memory screen.
#include "ledger/setup/cg_display_screen.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_util_fixture.h"
#include "platform/base/cp1252.h"
#include "platform/base/process.h"
#include "platform/screen/display.h"
#include "platform/screen/memory_screen.h"
#include "shared/anomaly/KyAno.h"
#include "support/anomaly_capture.h"
#include "support/cg_screen_fixture.h"
#include "ui/entry/KySaisie.h"
#include "ui/screen/message/KyMessage.h"

namespace ky {
namespace {

using testing::CapturedAnomaly;
using testing::Chart;
using testing::Ended;
using testing::Fit;

// Keys for a list are queued when the list waits with nothing left to replay; when the script
// has run out the wait is abandoned, so that a test never spins.
class LedgerScreen : public MemoryScreen {
 public:
  LedgerScreen() : MemoryScreen(100, 40) {}
  std::optional<InputEvent> Poll(int timeout_ms) override {
    KyDec kd;
    if (kd.AppEnCours() == "Choix") caption = Display::Get().MainWindow()->caption;
    if (Pending() == 0 && KySaisie().ListeClavierVirtuel().empty()) {
      auto* surface = dynamic_cast<Control*>(kd.KyF().get());
      if (list_keys.empty()) {
        kd.AbandonSaisie() = true;
        ran_out = true;
      } else if (kd.AppEnCours() == "Choix" && surface != nullptr && surface->visible) {
        Type(list_keys.front().first);
        Key(list_keys.front().second);
        list_keys.pop_front();
      }
    }
    return MemoryScreen::Poll(timeout_ms);
  }
  std::deque<std::pair<std::string, int>> list_keys;
  std::string caption;
  bool ran_out = false;
};

class CgScreen : public testing::CgScreenTest<testing::CgChartWithNames, LedgerScreen,
                                              testing::Messages::kNone> {
 protected:
  void SetUp() override {
    CgScreenTest::SetUp();
    presenter_ = std::make_shared<CapturedAnomaly>();
    KyAno::SetPresenter(presenter_);
    SetExitOverride([](int code, bool) { throw Ended{code}; });
    KySaisie ks;
    ks.EffaceEcran();
    std::string fields = "[[NCM,Compte,A,40]]";
    ks.Mates(fields);
  }
  void TearDown() override {
    SetExitOverride(nullptr);
    KyAno::SetPresenter(nullptr);
    CgScreenTest::TearDown();
  }

  // Types `text` and `key` into the field and runs the entry.
  std::string Enter(const std::string& text, int key, std::int16_t& tr, std::string& nom) {
    screen_->Type(text);
    screen_->Key(key);
    std::string ncpt;
    bool choisi = false;
    SaiPC(Data(), "NCM", ncpt, false, tr, "", true, choisi, nom);
    return ncpt;
  }

  std::shared_ptr<CapturedAnomaly> presenter_;
};

TEST_F(CgScreen, NameStartWithOneMatchIsTakenWithoutAList) {
  std::int16_t tr = 0;
  std::string nom;
  EXPECT_EQ(Enter("DUR", 13, tr, nom), Fit("4011", 10));
  EXPECT_EQ(tr, 13);
  EXPECT_EQ(nom, Fit("DURAND", 40));
  EXPECT_EQ(screen_->caption, "");                      // no list was opened
  EXPECT_NE(Screen().find("4011"), std::string::npos);  // the field shows the account
}

TEST_F(CgScreen, NameStartWithSeveralMatchesIsChosenInTheList) {
  screen_->list_keys.push_back({"2", 13});
  std::int16_t tr = 0;
  std::string nom;
  EXPECT_EQ(Enter("DUP", 13, tr, nom), Fit("411", 10));
  EXPECT_EQ(nom, Fit("DUPUIS", 40));
  EXPECT_EQ(screen_->caption, "CHOIX DU COMPTE PAR LE NOM «DUP»"_cp);
  EXPECT_FALSE(screen_->ran_out);
}

TEST_F(CgScreen, UpEndsWithTheValueAsTyped) {
  std::int16_t tr = 0;
  std::string nom = "?";
  EXPECT_EQ(Enter("ZZZ", 38, tr, nom), "ZZZ");
  EXPECT_EQ(tr, 38);
  EXPECT_EQ(nom, "");
}

TEST_F(CgScreen, TotalsLineInItsBox) {
  Chart(Data()).Account("512", false, true, 1500, 250.5);
  EXPECT_TRUE(AffCumulCpt(Data(), 3));
  EXPECT_NE(Screen().find("Cumul : Débit 1 500.00 Crédit 250.50 - Solde 1 249.50 Débit"_cp),
            std::string::npos)
      << Screen();
}

}  // namespace
}  // namespace ky
