// The program's real message box in a screen test, answered by the keys typed on the in-memory
// screen: each screen shown while a box waits is kept (its rows, CP1252), and a box still
// waiting once the keys are used up fails the test and is answered by Enter.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/screen/display.h"
#include "platform/screen/memory_screen.h"
#include "shared/context/KyDec.h"
#include "ui/screen/message/KyMessage.h"

namespace ky::testing {

class RealMessageBox {
 public:
  explicit RealMessageBox(MemoryScreen& screen) : before_(KyDec().DllMessage()) {
    KyDec().DllMessage() = std::make_shared<KyMessage>();
    KyMessage::SetPass([this, &screen] {
      Display::Get().Refresh();
      std::string rows;
      for (int r = 0; r < screen.Rows(); ++r) rows += screen.RowBytes(r) + "\n";
      shown.push_back(rows);
      if (screen.Pending() == 0) {
        ADD_FAILURE() << "a message box still waits for its answer:\n" << rows;
        screen.Key(13);
      }
      Display::Get().PumpOnce();
    });
  }
  ~RealMessageBox() {
    KyMessage::SetPass(nullptr);
    KyDec().DllMessage() = before_;
  }
  RealMessageBox(const RealMessageBox&) = delete;
  RealMessageBox& operator=(const RealMessageBox&) = delete;

  // Whether `text` was on a screen shown while a box waited.
  bool Shown(const std::string& text) const {
    for (const std::string& s : shown) {
      if (s.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::vector<std::string> shown;

 private:
  ObjectRef before_;
};

}  // namespace ky::testing
