// A fresh in-memory screen with the main window, its entry surface KyP as KyDec.KyF, and the
// anomaly road captured; helpers that set a list up in the matrix and its pages.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/base/metrics.h"
#include "platform/base/process.h"
#include "platform/lists/BracketListService.h"
#include "platform/screen/display.h"
#include "platform/screen/memory_screen.h"
#include "platform/screen/services.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "support/anomaly_capture.h"
#include "ui/choice/KyChoix.h"
#include "ui/choice/choice_procs.h"
#include "ui/choice/choice_screen.h"
#include "ui/entry/KySaisie.h"

namespace ky {

using testing::CapturedAnomaly;
using testing::Ended;

class ChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseScreen(100, 40);
    kd.PosX() = 0;
    kd.PosY() = 0;
    kd.AbandonSaisie() = false;
    Display::Get().SetSink(std::make_shared<KySaisieEvents>());
    anomaly = std::make_shared<CapturedAnomaly>();
    KyAno::SetPresenter(anomaly);
    SetExitOverride([](int code, bool) { throw Ended{code}; });
    KySaisie().VideClavierVirtuel();
    ScrollBarHelper::VidePages();
    choice::List() = choice::ListSettings{};
    choice::List().GenreChoix = "C";
    choice::List().ModeChoix = "D";
  }
  void TearDown() override {
    SetExitOverride(nullptr);
    KyAno::SetPresenter(nullptr);
    ScrollBarHelper::VidePages();
  }

  // A fresh in-memory screen of that size with its main window.
  void UseScreen(int columns, int rows) {
    screen = &Display::Get().InstallMemoryScreen(columns, rows);
    main = Display::Get().MainWindow();
    kyp = main->Find("KyP");
    kd.FApp() = main;
    kd.KyF() = kyp;
  }

  // Sets a list up as the list screen does: the number column in front of the caller's
  // columns, the matrix filled, the pages drawn in a window of at most `rows` rows, and line 1
  // shown as the current line.
  void Open(const std::string& columns, const std::string& data, bool fus = false,
            const std::string& lec = "[]", int rows = 20) {
    std::string header =
        "[[D,0,No,NF]" + (columns == "[]" ? std::string("]") : "," + columns.substr(1));
    choice::InitMat(header, kd.GrisTresClair(), kd.Bleu(), Count(data));
    choice::RemplitMat(data, fus, lec);
    float h = static_cast<float>(rows * metrics::kTwipsPerRow);
    choice::MemPagesMat(h, "");
    if (choice::Mat().NbLigMat > 0) choice::AffLigneMat(1, true, false, false);
  }

  static std::int32_t Count(const std::string& data) { return BracketListService().NbListe(data); }

  // Screen row of a line of the list window (0 is the first visible row of the frame), and the
  // screen column where the page pictures begin.
  int FrameRow(int row) {
    Control& frame = *main->Find("CChoix");
    return metrics::RowOf(frame.InnerScreenTop()) + row;
  }
  int PictureColumn() {
    Control& pic = *main->Find("Choix", 0);
    return metrics::ColumnOf(pic.InnerScreenLeft());
  }
  // The text shown on a row of the list window, from the pictures' left edge.
  std::string WindowRow(int row, int count = 30) {
    Display::Get().Refresh();
    return screen->RowBytes(FrameRow(row))
        .substr(static_cast<std::size_t>(PictureColumn()), static_cast<std::size_t>(count));
  }

  KyDec kd;
  MemoryScreen* screen = nullptr;
  ControlRef main, kyp;
  std::shared_ptr<CapturedAnomaly> anomaly;
};

}  // namespace ky
