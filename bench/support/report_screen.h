// The screen of a benchmark that prints reports: the in-memory screen of 120 × 40 as the main
// window, no printer to choose from, the screen preview's pages kept without browsing, and every
// message (where a PDF went) answered at once.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print/printers.h"
#include "platform/screen/display.h"
#include "print/output/KyEdition.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"

namespace ky::bench {

// The message object: "Ok" to every message, without showing it.
class SilentMessages : public Object {
 public:
  std::string_view ClassName() const override { return "KyMessage"; }

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable m;
      m.Method<SilentMessages>(
          "Message", [](SilentMessages&, std::span<Value>) { return Value(std::string("Ok")); });
      return m;
    }();
    return table;
  }
};

inline void InstallReportScreen() {
  KyDec kd;
  Display::Get().InstallMemoryScreen(120, 40);
  ControlRef main = Display::Get().MainWindow();
  kd.FApp() = main;
  kd.KyF() = main->Find("KyP");
  Display::Get().SetSink(std::make_shared<KySaisieEvents>());
  kd.NbPageAvAttente() = 0;
  print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
  KyEdition::SetPreview({nullptr, [] {}, nullptr, nullptr, nullptr, nullptr, nullptr});
  kd.DllMessage() = std::make_shared<SilentMessages>();
}

}  // namespace ky::bench
