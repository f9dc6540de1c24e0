// Company "01" of the register on the in-memory screen with scripted keys: a temporary data
// directory, the register's public class as the application object with the company's files
// declared, the choice lists of the screen library, printers reduced to the PDF pseudo-printer,
// and helpers that read back what the programs stored and printed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "assets/app/KyImmo.h"
#include "assets/core/ImmoData.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "platform/print/printers.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/output/mode_dialog.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/noted_messages.h"
#include "support/pdf_text.h"
#include "support/wrapped_rows.h"
#include "treebase/KyBa.h"
#include "ui/choice/KyChoix.h"
#include "ui/entry/entry_fixture.h"

namespace ky::testing {

namespace fs = std::filesystem;

inline constexpr int kEnter = 13, kEsc = 27, kPgUp = 33, kUp = 38, kF1 = 112, kF6 = 117, kF8 = 119,
                     kF12 = 123;

// The scripted screen that also notes whether a text was shown at one of its waits. While a
// report prints its lines (it looks for the pause and abandon keys between two lines) the keys
// typed ahead wait for the next field, as a user's keys do.
class WatchingScreen : public ScriptedScreen {
 public:
  WatchingScreen(int columns, int rows) : ScriptedScreen(columns, rows) {}
  std::optional<InputEvent> Poll(int timeout_ms) override {
    if (KyDec().EditionEnCours()) return std::nullopt;
    for (std::string& w : watch) {
      if (w.empty()) continue;
      for (int r = 0; r < 40; ++r) {
        if (testing::RowShows(*this, r, w)) {
          seen.push_back(w);
          w.clear();
          break;
        }
      }
    }
    return ScriptedScreen::Poll(timeout_ms);
  }
  bool Seen(const std::string& w) const {
    return std::find(seen.begin(), seen.end(), w) != seen.end();
  }
  std::vector<std::string> watch;
  std::vector<std::string> seen;
};

class ImmoScreenTest : public EntryKeysTest {
 protected:
  void SetUp() override {
    EntryKeysTest::SetUp();
    auto s = std::make_unique<WatchingScreen>(100, 40);
    watching = s.get();
    Display::Get().Install(std::move(s));
    screen = scripted = watching;
    dir = NewCompanyDir("ky_immoscr");
    ResetSystemFileState();
    kd.AppEnCours() = "Prog";
    kd.Entreprise("01", "ESSAI", "01/01/2007", "31/12/2007", "", Day("01/01/2007"),
                  Day("31/12/2007"), 0, "", "");
    kd.Cp() = "01";
    immo = std::make_shared<KyImmo>();
    kd.DllApl() = immo;
    kd.DllChoix() = std::make_shared<KyChoix>();
    messages = std::make_shared<NotedMessages>();
    kd.DllMessage() = messages;
    print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
    edition::DiscardModeDialog();  // the print dialog starts as at its first showing
    immo->OuvImmo();
  }
  void TearDown() override {
    print::PrinterService::Get().SetSource(nullptr);
    edition::DiscardModeDialog();
    RecordFileService().FermeTout();
    kd.DllApl() = nullptr;
    kd.DllChoix() = nullptr;
    kd.DllMessage() = nullptr;
    kd.DllApplication() = nullptr;
    kd.AbandonSaisie() = false;
    ResetSystemFileState();
    fs::remove_all(dir);
    EntryKeysTest::TearDown();
  }

  static std::int32_t Day(const std::string& t) { return DateService().DateTexteNo(t); }
  static std::string Fit(const std::string& v, int w) { return KyNbCh::FCG(v, w, true); }
  ImmoData& Data() { return KyImmo::Donnees(); }

  // Runs a program until the script runs out (the entry is then abandoned) or it ends.
  template <class F>
  void Run(F program) {
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    program();
  }
  // Types `text` into the field that waits (emptied first) and ends it with `key`.
  void Field(const std::string& text, int key = kEnter) {
    scripted->Key(kEsc);
    scripted->Type(text);
    scripted->Key(key);
  }
  // The keys of the print dialog that send a report to the printer only (from the dialog's first
  // showing: each letter inverts its box).
  void PrinterOnly() {
    edition::DiscardModeDialog();
    scripted->Type("IE");
    scripted->Key(kEnter);
  }

  // The record of `file` under `key` in its primary index, read into the buffers.
  std::optional<ImmoBuffers> Read(ImmoFile file, ImmoIndex index, const std::string& key) {
    std::int32_t e = 0;
    std::int16_t status = 0;
    KyBa().Lect(Data().NBa(index), key, e, status);
    if (status != 0) return std::nullopt;
    Data().Lire(file, e);
    return Data().buf;
  }

  std::string Dump() {
    Display::Get().Refresh();
    std::string all;
    for (int r = 0; r < 40; ++r) all += screen->RowBytes(r) + "\n";
    return all;
  }

  // The documents the PDF pseudo-printer wrote, oldest first.
  std::vector<fs::path> Documents() {
    std::vector<fs::path> out;
    const fs::path editions = fs::path(kd.DirEnt()) / "Editions";
    if (!fs::exists(editions)) return out;
    for (const auto& e : fs::directory_iterator(editions)) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The lines of a document's text (CP1252), blanks removed, empty lines dropped.
  static std::vector<std::string> PdfLines(const fs::path& pdf) {
    std::vector<std::string> lines;
    std::istringstream in(Utf8ToCp1252(PdfText(pdf.string())));
    for (std::string line; std::getline(in, line);) {
      line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }

  fs::path dir;
  std::shared_ptr<KyImmo> immo;
  std::shared_ptr<NotedMessages> messages;  // the message box: every message noted, "Ok"
  WatchingScreen* watching = nullptr;
};

}  // namespace ky::testing
