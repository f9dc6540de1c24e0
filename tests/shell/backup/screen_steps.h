// An in-memory screen that plays a script step by step: a step's keys are queued when the
// program waits for a key with nothing left to replay and `ready` says its screen is there.
// When the script has run out the wait is abandoned, so that a test never spins.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/metrics.h"
#include "platform/screen/display.h"
#include "platform/screen/memory_screen.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"

namespace ky::test {

class StepScreen : public MemoryScreen {
 public:
  using Step = std::function<void(StepScreen&)>;
  StepScreen(int columns, int rows) : MemoryScreen(columns, rows) {}
  std::optional<InputEvent> Poll(int timeout_ms) override {
    if (Pending() == 0 && KySaisie().ListeClavierVirtuel().empty()) {
      if (steps.empty()) {
        KyDec().AbandonSaisie() = true;
        ran_out = true;
      } else if (!ready || ready()) {
        if (before_step) before_step();
        Step step = std::move(steps.front());
        steps.pop_front();
        step(*this);
      }
    }
    return MemoryScreen::Poll(timeout_ms);
  }
  // A step: a text typed, then a key.
  void Answer(const std::string& text, int key) {
    steps.push_back([text, key](StepScreen& s) {
      s.Type(text);
      s.Key(key);
    });
  }
  // Every row of the screen as shown, CP1252.
  std::string All() {
    Display::Get().Refresh();
    std::string out;
    for (int r = 0; r < 40; ++r) out += RowBytes(r) + "\n";
    return out;
  }
  std::deque<Step> steps;
  std::function<bool()> ready;
  std::function<void()> before_step;
  bool ran_out = false;
};

// Installs a step screen with the main window and its surface, the entry engine's events.
inline StepScreen* InstallStepScreen(int columns = 100, int rows = 40) {
  auto s = std::make_unique<StepScreen>(columns, rows);
  StepScreen* raw = s.get();
  Display::Get().Install(std::move(s));
  KyDec kd;
  kd.FApp() = Display::Get().MainWindow();
  kd.KyF() = Display::Get().MainWindow()->Find("KyP");
  kd.PosX() = 0;
  kd.PosY() = 0;
  kd.AbandonSaisie() = false;
  kd.ClavierAuto() = false;
  Display::Get().SetSink(std::make_shared<KySaisieEvents>());
  KySaisie ks;
  ks.VideClavierVirtuel();
  ks.ModifClavier(0, false);
  return raw;
}

}  // namespace ky::test
