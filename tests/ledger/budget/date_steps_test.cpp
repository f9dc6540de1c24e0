// The period asked by the printed balances and totals: the user closes the program's window while
// the end date waits (the entry is abandoned). Every such program leaves there, as its start date
// does: it shows no further screen and prints nothing.
#include <gtest/gtest.h>

#include <functional>

#include "ledger/balance/balance_print.h"
#include "ledger/budget/budget.h"
#include "ledger/core/chart/cg_chart_fixture.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/journals/editions/editions.h"
#include "platform/base/text_fit.h"
#include "platform/print/printers.h"
#include "print/output/KyEdition.h"
#include "print/output/edition_state.h"
#include "print/output/mode_dialog.h"
#include "support/noted_messages.h"

namespace ky::testing {
namespace {

// The scripted screen that keeps every picture shown once the entry was abandoned.
class AfterAbandonScreen : public WatchingScreen {
 public:
  AfterAbandonScreen() : WatchingScreen(100, 40) {}
  void Show(const Frame& frame) override {
    WatchingScreen::Show(frame);
    if (!KyDec().AbandonSaisie()) return;
    std::string rows;
    for (int r = 0; r < Rows(); ++r) rows += RowBytes(r) + "\n";
    after.push_back(std::move(rows));
  }
  std::vector<std::string> after;
};

class DateSteps : public ChartScreenTest {
 protected:
  void SetUp() override {
    ChartScreenTest::SetUp();
    auto s = std::make_unique<AfterAbandonScreen>();
    shown = s.get();
    Display::Get().Install(std::move(s));
    screen = scripted = watching = shown;
    messages = std::make_shared<NotedMessages>();
    kd.DllMessage() = messages;
    kd.NbPageAvAttente() = 0;
    kd.Abandon() = false;
    KyEdition::Reset();
    edition::DiscardModeDialog();
    print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
    print::PrinterService::Get().SetPdfPrinter(true);
    CgInterrupteurs().GestionAna = true;
    CgData& d = Data();
    Chart c(d);
    c.Account("6", true);
    c.Account("601", false);
    d.Blank(CgFile::Anal);
    d.buf.CACG = Fit("X", 30);
    d.buf.NACG = Fit("ATELIER", 40);
    d.buf.CAICG = std::string("\x00\x01", 2);
    d.buf.CAM = "O";
    d.Cree(CgFile::Anal);
  }
  void TearDown() override {
    CgInterrupteurs().GestionAna = false;
    KyEdition::Reset();
    edition::DiscardModeDialog();
    print::PrinterService::Get().SetSource(nullptr);
    kd.DllMessage() = nullptr;
    ChartScreenTest::TearDown();
  }

  AfterAbandonScreen* shown = nullptr;
  std::shared_ptr<NotedMessages> messages;
};

TEST_F(DateSteps, AnAbandonOnTheEndDateLeavesTheProgram) {
  struct Case {
    const char* name;
    std::function<void(CgData&)> program;
    int ranges;  // Enter on the account ranges before the dates (their last field left empty)
  };
  const Case cases[] = {
      {"trial balance", EdtBal, 0},
      {"budget balance", EdtBalB, 3},
      {"budget against analytic results", BudResA, 0},
      {"totals of the journals", EdTotJa, 0},
  };
  for (const Case& c : cases) {
    shown->after.clear();
    KyEdition::Reset();
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    if (c.ranges > 0) {
      Enters(c.ranges);
      Field("");
    }
    Field("01012024");  // the start date; the script runs out on the end date
    c.program(Data());
    EXPECT_TRUE(scripted->ran_out) << c.name << "\n" << Dump();
    EXPECT_EQ(scripted->Pending(), 0u) << c.name;
    EXPECT_TRUE(KyEdition::LastDocument().empty()) << c.name;
    // Nothing drawn after the abandon but the dates' own screen: no later field, no ranges, no
    // print-or-screen question.
    for (const std::string& f : shown->after) {
      EXPECT_NE(f.find("DATE DE FIN"), std::string::npos) << c.name << "\n" << f;
      EXPECT_EQ(f.find("Racine"), std::string::npos) << c.name << "\n" << f;
    }
  }
  kd.AbandonSaisie() = false;
}

}  // namespace
}  // namespace ky::testing
