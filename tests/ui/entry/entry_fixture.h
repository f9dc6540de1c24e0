// A fresh in-memory screen with the main window, its entry surface KyP as KyDec.KyF, the entry
// engine serving the window's events, and the anomaly road captured.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/metrics.h"
#include "platform/base/process.h"
#include "platform/screen/display.h"
#include "platform/screen/memory_screen.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "support/anomaly_capture.h"
#include "ui/entry/KySaisie.h"

namespace ky {

using testing::CapturedAnomaly;
using testing::Ended;

class EntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = &Display::Get().InstallMemoryScreen(100, 40);
    main = Display::Get().MainWindow();
    kyp = main->Find("KyP");
    kd.FApp() = main;
    kd.KyF() = kyp;
    kd.PosX() = 0;
    kd.PosY() = 0;
    kd.AbandonSaisie() = false;
    kd.ClavierAuto() = false;
    Display::Get().SetSink(std::make_shared<KySaisieEvents>());
    anomaly = std::make_shared<CapturedAnomaly>();
    KyAno::SetPresenter(anomaly);
    SetExitOverride([](int code, bool) { throw Ended{code}; });
    ks.VideClavierVirtuel();
    ks.ModifClavier(0, false);
    KySaisie::SetModeInsertion(false);
  }
  void TearDown() override {
    SetExitOverride(nullptr);
    KyAno::SetPresenter(nullptr);
  }

  // Screen row and column of a surface line and column.
  int Row(int line) { return metrics::RowOf(kyp->InnerScreenTop()) + line; }
  int Col(int column) { return metrics::ColumnOf(kyp->InnerScreenLeft()) + column; }
  // A surface line as shown on the screen (CP1252 bytes), from surface column `from` on.
  std::string Line(int line, int from = 0, int count = -1) {
    Display::Get().Refresh();
    std::string s = screen->RowBytes(Row(line)).substr(static_cast<std::size_t>(Col(from)));
    if (count >= 0) s = s.substr(0, static_cast<std::size_t>(count));
    return s;
  }
  const Cell& CellOf(int line, int column) {
    Display::Get().Refresh();
    return screen->CellAt(Col(column), Row(line));
  }
  // Whether any row of the screen shows `text`.
  bool OnScreen(const std::string& text) {
    Display::Get().Refresh();
    for (int r = 0; r < 40; ++r) {
      if (screen->RowBytes(r).find(text) != std::string::npos) return true;
    }
    return false;
  }

  KyDec kd;
  KySaisie ks;
  MemoryScreen* screen = nullptr;
  ControlRef main, kyp;
  std::shared_ptr<CapturedAnomaly> anomaly;
};

}  // namespace ky

namespace ky {

// An in-memory screen that notes, at each poll, the caret shown and the time the pass would
// wait; when its script and the virtual keyboard have run out it abandons the wait, so that a
// test never spins.
class ScriptedScreen : public MemoryScreen {
 public:
  ScriptedScreen(int columns, int rows) : MemoryScreen(columns, rows) {}
  std::optional<InputEvent> Poll(int timeout_ms) override {
    timeouts.push_back(timeout_ms);
    carets.push_back(Shown().caret);
    if (Pending() == 0 && KySaisie().ListeClavierVirtuel().empty()) {
      KyDec().AbandonSaisie() = true;
      ran_out = true;
    }
    return MemoryScreen::Poll(timeout_ms);
  }
  std::vector<int> timeouts;
  std::vector<CaretState> carets;
  bool ran_out = false;
};

class EntryKeysTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    auto s = std::make_unique<ScriptedScreen>(100, 40);
    scripted = s.get();
    Display::Get().Install(std::move(s));
    screen = scripted;
  }
  // Enter on `n` fields in a row.
  void Enters(int n) {
    for (int i = 0; i < n; ++i) scripted->Key(13);
  }
  ScriptedScreen* scripted = nullptr;
};

}  // namespace ky
