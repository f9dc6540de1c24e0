// A ledger screen program run end to end on the in-memory screen: the company of the test's own
// fixture, then a back end of the test's choosing installed as the screen with the main window,
// its entry surface KyP as KyDec.KyF, the entry engine serving the window's events, the choice
// list, the ledger's entry screen and (unless the test asks otherwise) the message box noted;
// all of it let go again before the company's own tear-down.
// A test derives its fixture from CgScreenTest<its company fixture, its back end>, and reads the
// screen with Screen() and OnScreen(). ChoiceScript is the back end that answers choice lists.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ledger/core/util/cg_display.h"
#include "ledger/setup/cg_display_screen.h"
#include "platform/screen/display.h"
#include "platform/screen/memory_screen.h"
#include "platform/screen/services.h"
#include "shared/context/KyDec.h"
#include "support/noted_messages.h"
#include "ui/choice/KyChoix.h"
#include "ui/entry/KySaisie.h"

namespace ky::testing {

// Keys for a choice list are given when the list waits (its text typed, then its key), the keys
// of `later` once no list is open; when the script has run out the wait is abandoned, so that a
// test never spins. The title of every list that waited is kept.
class ChoiceScript : public MemoryScreen {
 public:
  ChoiceScript() : MemoryScreen(100, 40) {}
  std::optional<InputEvent> Poll(int timeout_ms) override {
    KyDec kd;
    if (kd.AppEnCours() == "Choix") {
      caption = Display::Get().MainWindow()->caption;
      captions.push_back(caption);
    }
    if (Pending() == 0 && KySaisie().ListeClavierVirtuel().empty()) {
      auto* surface = dynamic_cast<Control*>(kd.KyF().get());
      const bool shown = surface != nullptr && surface->visible;
      if (kd.AppEnCours() == "Choix" && !shown) return MemoryScreen::Poll(timeout_ms);
      if (kd.AppEnCours() == "Choix" && !list_keys.empty()) {
        Type(list_keys.front().first);
        Key(list_keys.front().second);
        list_keys.pop_front();
      } else if (kd.AppEnCours() != "Choix" && !later.empty()) {
        Key(later.front());
        later.pop_front();
      } else {
        kd.AbandonSaisie() = true;
        ran_out = true;
      }
    }
    return MemoryScreen::Poll(timeout_ms);
  }
  std::deque<std::pair<std::string, int>> list_keys;
  std::deque<int> later;              // keys for after the lists
  std::string caption;                // the title of the last list that waited
  std::vector<std::string> captions;  // at each wait of a list
  bool ran_out = false;
};

// Whether the program's messages go to a noted message box (answered from its script) or, with
// no box set, the way the program takes without one.
enum class Messages { kNoted, kNone };

template <class Company, class BackEnd, Messages kMessages = Messages::kNoted>
class CgScreenTest : public Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    auto s = std::make_unique<BackEnd>();
    screen_ = s.get();
    Display::Get().Install(std::move(s));
    KyDec kd;
    main_ = Display::Get().MainWindow();
    kd.FApp() = main_;
    kd.KyF() = main_->Find("KyP");
    kd.PosX() = 0;
    kd.PosY() = 0;
    kd.AbandonSaisie() = false;
    kd.AppEnCours() = "Prog";
    kd.DllChoix() = std::make_shared<KyChoix>();
    if (kMessages == Messages::kNoted) {
      messages_ = std::make_shared<NotedMessages>();
      kd.DllMessage() = messages_;
    }
    Display::Get().SetSink(std::make_shared<KySaisieEvents>());
    KySaisie().VideClavierVirtuel();
    KySaisie::SetModeInsertion(false);
    ScrollBarHelper::VidePages();
    SetCgEcran(std::make_shared<CgEcranSaisie>());
  }
  void TearDown() override {
    SetCgEcran(nullptr);
    KyDec kd;
    kd.DllChoix() = nullptr;
    kd.DllMessage() = nullptr;
    kd.AbandonSaisie() = false;
    ScrollBarHelper::VidePages();
    Company::TearDown();
  }

  // Every row of the screen as shown (CP1252 bytes), one a line.
  std::string Screen() {
    Display::Get().Refresh();
    std::string all;
    for (int row = 0; row < screen_->Rows(); ++row) all += screen_->RowBytes(row) + "\n";
    return all;
  }
  bool OnScreen(const std::string& text) { return Screen().find(text) != std::string::npos; }

  BackEnd* screen_ = nullptr;
  ControlRef main_;
  std::shared_ptr<NotedMessages> messages_;  // null with Messages::kNone
};

}  // namespace ky::testing
