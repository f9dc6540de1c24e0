// A report on the in-memory screen: the output device of EditionTest (recording surfaces), the
// anomaly road caught, the report state of the run cleared, the device calls noted.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/process.h"
#include "print/output/edition_fixture.h"
#include "print/report/KyImp.h"
#include "print/report/report_frame.h"
#include "print/report/report_life.h"
#include "print/report/report_lines.h"
#include "support/anomaly_capture.h"

namespace ky {

class ReportTest : public EditionTest {
 protected:
  void SetUp() override {
    EditionTest::SetUp();
    presenter = std::make_shared<testing::CapturedAnomaly>();
    KyAno::SetPresenter(presenter);
    SetExitOverride([this](int, bool) { throw testing::RunEnded{presenter->message}; });
    report::ResetReports();
    KyEdition::SetCallLog([this](const std::string& c) { calls.push_back(c); });
    kd.Cp() = "01";
    kd.Entreprise("01", "SOCIETE ESSAI", "01/01/2026", "31/12/2026", "", 0, 0, 0, "", "");
    kd.Dat() = "14/12/2026";
    kd.LMEnt().clear();
  }
  void TearDown() override {
    KyEdition::SetCallLog(nullptr);
    SetExitOverride(nullptr);
    KyAno::SetPresenter(nullptr);
    report::ResetReports();
    EditionTest::TearDown();
  }
  // A screen of that many columns (wider than 100: more than 800 pixels).
  void Screen(int columns, int rows = 40) {
    screen = &Display::Get().InstallMemoryScreen(columns, rows);
    main = Display::Get().MainWindow();
    kd.FApp() = main;
    kd.KyF() = main->Find("KyP");
  }
  // The answer of the print-or-screen dialog, typed before it shows: its letters, then Enter.
  void Answer(const std::string& letters) {
    screen->Type(letters);
    screen->Key(kd.CR());
  }
  // The message of the anomaly that ended the run in `f`; "" when it did not end it.
  template <typename F>
  std::string EndsWith(F f) {
    try {
      f();
    } catch (const testing::RunEnded& e) {
      return e.message;
    }
    return {};
  }
  // The noted device calls that begin with one of `names`.
  std::vector<std::string> CallsOf(const std::vector<std::string>& names) const {
    std::vector<std::string> out;
    for (const std::string& c : calls) {
      for (const std::string& n : names) {
        if (c == n || c.rfind(n + " ", 0) == 0) {
          out.push_back(c);
          break;
        }
      }
    }
    return out;
  }

  KyImp imp;
  std::vector<std::string> calls;
  std::shared_ptr<testing::CapturedAnomaly> presenter;
};

}  // namespace ky
