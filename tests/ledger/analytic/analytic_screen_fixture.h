// The in-memory screen of the analytic screens and reports: a scripted screen that keeps every
// row it showed and plays steps of keys once a list waits, and a company "01" with its ledger
// files on it.
#pragma once

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

#include "ledger/analytic/analytic_fixture.h"
#include "platform/base/cp1252.h"
#include "platform/print/printers.h"
#include "print/output/KyEdition.h"
#include "print/output/mode_dialog.h"
#include "print/preview/screen_preview.h"
#include "print/report/report_life.h"
#include "support/cg_company.h"
#include "support/cg_noting_display.h"
#include "support/noted_messages.h"
#include "support/pdf_text.h"
#include "ui/choice/KyChoix.h"
#include "ui/entry/entry_fixture.h"

namespace ky::testing {

inline constexpr int kEnter = 13, kEsc = 27, kPgUp = 33, kUp = 38, kF6 = 117, kF10 = 121;

// The scripted screen that keeps every row it showed at its waits (what a list or a message
// shows before the program replaces it is seen there), and plays steps of keys: a list empties
// the keys waiting when it opens, so a step for a list is queued once the list waits on screen,
// and a step for the entry screen once no list is open and the keys before it are used up.
class SeenScreen : public ScriptedScreen {
 public:
  struct Step {
    bool list;
    std::function<void(SeenScreen&)> keys;
    std::string shown = "";  // when set: played once a row of the screen shows this text
  };
  SeenScreen(int columns, int rows) : ScriptedScreen(columns, rows) {}
  std::optional<InputEvent> Poll(int timeout_ms) override {
    Display::Get().Refresh();
    for (int r = 0; r < 40; ++r) rows.insert(RowBytes(r));
    if (Pending() == 0 && !steps.empty() && Ready(steps.front())) {
      Step step = std::move(steps.front());
      steps.pop_front();
      step.keys(*this);
      idle = 0;
    }
    // A step whose list never comes: the script ends there, so that a test never spins.
    if (Pending() == 0 && ++idle > 2000) steps.clear();
    // Steps still to come: the wait goes on (a list computes its pages before it waits).
    if (!steps.empty() && Pending() == 0) return MemoryScreen::Poll(timeout_ms);
    return ScriptedScreen::Poll(timeout_ms);
  }
  bool Ready(const Step& step) {
    if (step.shown.empty()) return step.list == ListWaits();
    for (int r = 0; r < Rows(); ++r) {
      if (RowBytes(r).find(step.shown) != std::string::npos) return true;
    }
    return false;
  }
  static bool ListWaits() {
    KyDec kd;
    auto* surface = dynamic_cast<Control*>(kd.KyF().get());
    return kd.AppEnCours() == "Choix" && surface != nullptr && surface->visible;
  }
  bool Seen(const std::string& text) const {
    for (const std::string& r : rows) {
      if (r.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::set<std::string> rows;
  std::deque<Step> steps;
  int idle = 0;
};

class AnalyticScreen : public EntryKeysTest {
 protected:
  // The terminal's width.
  virtual int Columns() const { return 100; }
  void SetUp() override {
    EntryKeysTest::SetUp();
    auto s = std::make_unique<SeenScreen>(Columns(), 40);
    seen = s.get();
    Display::Get().Install(std::move(s));
    screen = scripted = seen;
    main = Display::Get().MainWindow();
    kyp = main->Find("KyP");
    kd.FApp() = main;
    kd.KyF() = kyp;
    dir = NewCompanyDir("ky_analytic");
    ResetSystemFileState();
    kd.AppEnCours() = "Prog";
    app = std::make_shared<CgApp>();
    kd.DllApl() = app;
    kd.DllChoix() = std::make_shared<KyChoix>();
    Data().DeclareFichiersCg();
  }
  void TearDown() override {
    RecordFileService().FermeTout();
    kd.DllApl() = nullptr;
    kd.DllChoix() = nullptr;
    kd.AbandonSaisie() = false;
    ResetSystemFileState();
    std::filesystem::remove_all(dir);
    EntryKeysTest::TearDown();
  }
  CgData& Data() { return app->data; }
  AnalyticFiles Files() { return AnalyticFiles(Data()); }

  // Runs `program` until the script runs out (the entry is then abandoned) or it ends.
  template <class F>
  void Run(F program) {
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    program();
    kd.AbandonSaisie() = false;
  }
  std::string Entry(std::string code = "") {
    Run([&] { EntAna(Data(), code); });
    return code;
  }
  // Types `text` into the field that waits (emptied first) and ends it with `key`.
  void Field(const std::string& text, int key = kEnter) {
    scripted->Key(kEsc);
    scripted->Type(text);
    scripted->Key(key);
  }
  // Marks lines of the selection list once it is open, then validates it.
  void Select(std::vector<int> lines) {
    seen->steps.push_back({true, [lines](SeenScreen& s) {
                             for (int n : lines) {
                               s.Type(std::to_string(n));
                               s.Key(kEnter);
                             }
                             s.Key(kEnter);
                           }});
  }
  // Text and a key typed into the list once it is open.
  void InList(const std::string& text, int key) {
    seen->steps.push_back({true, [text, key](SeenScreen& s) {
                             s.Type(text);
                             s.Key(key);
                           }});
  }
  // A field of the entry screen typed once the list before it is closed; key 0: none (a yes/no
  // field ends with its letter).
  void After(const std::string& text, int key = kEnter) {
    seen->steps.push_back({false, [text, key](SeenScreen& s) {
                             s.Key(kEsc);
                             s.Type(text);
                             if (key != 0) s.Key(key);
                           }});
  }
  // The code as stored; false when absent.
  bool Code(const std::string& code, CgBuffers& out) {
    if (!LectCAna(Data(), code, false)) return false;
    out = Data().buf;
    return true;
  }

  std::filesystem::path dir;
  std::shared_ptr<CgApp> app;
  SeenScreen* seen = nullptr;
};

}  // namespace ky::testing
