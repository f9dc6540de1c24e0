// The output device on a fresh in-memory screen: the main window with its entry surface, the
// messages noted, a fixed list of printers, and every output drawn on a recording surface.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/print/printers.h"
#include "platform/screen/display.h"
#include "platform/screen/memory_screen.h"
#include "print/output/KyEdition.h"
#include "print/output/mode_dialog.h"
#include "print/output/recording_surface.h"
#include "shared/context/KyDec.h"
#include "support/noted_messages.h"
#include "ui/entry/KySaisie.h"

namespace ky {

// A printer of the fixed list: paper and margins in twips.
inline print::Printer TestPrinter(const std::string& name, double width, double height,
                                  double margin, bool duplex, bool is_default = false) {
  print::Printer p;
  p.name = name;
  p.paper_width = width;
  p.paper_height = height;
  p.margin_left = p.margin_top = p.margin_right = p.margin_bottom = margin;
  p.duplex = duplex;
  p.is_default = is_default;
  return p;
}

class EditionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = &Display::Get().InstallMemoryScreen(100, 40);
    main = Display::Get().MainWindow();
    kd.FApp() = main;
    kd.KyF() = main->Find("KyP");
    kd.Abandon() = false;
    kd.AbandonSaisie() = false;
    kd.NbPageAvAttente() = 0;
    kd.TempsAttenteImp() = 0;
    kd.MargeGaucheImpCm() = 0;
    kd.NCE() = "Essai";
    Display::Get().SetSink(std::make_shared<KySaisieEvents>());
    ks.VideClavierVirtuel();
    ks.ModifClavier(0, false);
    messages = std::make_shared<testing::NotedMessages>();
    kd.DllMessage() = messages;
    KyEdition::Reset();
    edition::DiscardModeDialog();
    // Printable 10,000 × 15,600 twips (64 lines) on the default printer; a second one without
    // duplex.
    printers = {TestPrinter("Bureau", 10000, 15600, 0, true, true),
                TestPrinter("Atelier", 11906, 16838, 360, false)};
    print::PrinterService::Get().SetSource([this] { return printers; });
    print::PrinterService::Get().SetPdfPrinter(true);
    KyEdition::SetSurfaceFactory([this](const std::string& mode, const print::Printer&, bool) {
      std::shared_ptr<print::DrawingSurface> s;
      if (mode == "Imprimante" || record_screen) {
        recorded = std::make_shared<edition::RecordingSurface>();
        s = recorded;
      }
      return s;
    });
  }
  void TearDown() override {
    KyEdition::SetSurfaceFactory(nullptr);
    KyEdition::SetPreview({});
    KyEdition::Reset();
    edition::DiscardModeDialog();
    print::PrinterService::Get().SetSource(nullptr);
    print::PrinterService::Get().SetPdfPrinter(true);
    kd.DllMessage() = nullptr;
  }

  // One new line; returns whether it opened a page.
  bool Line(std::int32_t* page = nullptr) {
    bool opened = false;
    std::int32_t n = 0;
    ed.NouvelleLigne(opened, n);
    if (page != nullptr) *page = n;
    return opened;
  }
  // Whether a row of the screen shows `text` (CP1252).
  bool OnScreen(const std::string& text) {
    Display::Get().Refresh();
    for (int r = 0; r < screen->Rows(); ++r) {
      if (screen->RowBytes(r).find(text) != std::string::npos) return true;
    }
    return false;
  }
  // The recorded calls that start with `prefix`.
  std::vector<std::string> Calls(const std::string& prefix) {
    std::vector<std::string> out;
    if (!recorded) return out;
    for (const std::string& c : recorded->calls) {
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    }
    return out;
  }

  KyDec kd;
  KySaisie ks;
  KyEdition ed;
  MemoryScreen* screen = nullptr;
  ControlRef main;
  std::shared_ptr<testing::NotedMessages> messages;
  std::vector<print::Printer> printers;
  std::shared_ptr<edition::RecordingSurface> recorded;
  bool record_screen = false;
};

}  // namespace ky
