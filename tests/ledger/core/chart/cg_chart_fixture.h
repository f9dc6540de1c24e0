// A company "01" in a temporary data directory, its ledger files declared through an application
// object that answers the codec members, on the in-memory screen with scripted keys: the chart
// screen runs on it and the tests then read the accounts back from the files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ledger/core/CgData.h"
#include "ledger/core/cg_fixture.h"
#include "ledger/core/chart/cg_chart.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/core/util/cg_util_fixture.h"
#include "ledger/setup/cg_display_screen.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "support/cg_company.h"
#include "support/wrapped_rows.h"
#include "treebase/KyBa.h"
#include "ui/choice/KyChoix.h"
#include "ui/entry/entry_fixture.h"

namespace ky::testing {

namespace fs = std::filesystem;

// Key codes typed in the scripts.
inline constexpr int kEnter = 13, kEsc = 27, kPgUp = 33, kUp = 38, kF1 = 112, kF2 = 113, kF5 = 116,
                     kF6 = 117, kF7 = 118, kF8 = 119, kF10 = 121;

// The scripted screen that also notes whether a text was shown at one of its waits: a message
// the screen replaces before it ends is seen there. With `record`, it also keeps what the user
// saw when each key was read (its rows, one a line).
class WatchingScreen : public ScriptedScreen {
 public:
  WatchingScreen(int columns, int rows) : ScriptedScreen(columns, rows) {}
  std::optional<InputEvent> Poll(int timeout_ms) override {
    if (!watch.empty() && !seen) {
      for (int r = 0; r < 40 && !seen; ++r) seen = testing::RowShows(*this, r, watch);
    }
    std::optional<InputEvent> e = ScriptedScreen::Poll(timeout_ms);
    if (e && record) {
      std::string rows;
      for (int r = 0; r < Rows(); ++r) rows += RowBytes(r) + "\n";
      frames.push_back(std::move(rows));
    }
    return e;
  }
  // The first screen kept from `from` on that shows `text`; -1 when none does.
  int FrameWith(const std::string& text, int from = 0) const {
    for (int i = std::max(from, 0); i < static_cast<int>(frames.size()); ++i) {
      if (frames[static_cast<std::size_t>(i)].find(text) != std::string::npos) return i;
    }
    return -1;
  }
  std::string watch;
  bool seen = false;
  bool record = false;
  std::vector<std::string> frames;
};

class ChartScreenTest : public EntryKeysTest {
 protected:
  void SetUp() override {
    EntryKeysTest::SetUp();
    auto s = std::make_unique<WatchingScreen>(100, 40);
    watching = s.get();
    Display::Get().Install(std::move(s));
    screen = scripted = watching;
    dir = NewCompanyDir("ky_chart");
    ResetSystemFileState();
    kd.FAide() = "MENU";
    kd.AppEnCours() = "Prog";
    app = std::make_shared<CgApp>();
    kd.DllApl() = app;
    kd.DllChoix() = std::make_shared<KyChoix>();
    SetCgEcran(std::make_shared<CgEcranSaisie>());
    SetGrilleCleAna(nullptr);
    Data().DeclareFichiersCg();
  }
  void TearDown() override {
    SetCgEcran(nullptr);
    RecordFileService().FermeTout();
    kd.DllApl() = nullptr;
    kd.DllChoix() = nullptr;
    kd.AbandonSaisie() = false;
    ResetSystemFileState();
    fs::remove_all(dir);
    EntryKeysTest::TearDown();
  }

  CgData& Data() { return app->data; }
  Chart Comptes() { return Chart(Data()); }

  // Runs the screen until the script runs out (the entry is then abandoned) or the screen ends.
  std::string Run(const EntPCSociete& societe = {}, std::string num = "", bool retour = false) {
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    EntPC(Data(), num, "", retour, societe);
    return num;
  }

  // The account as stored, read through its key; nullopt when the index does not hold it.
  std::optional<CgBuffers> Compte(const std::string& n) {
    std::int32_t e = 0;
    std::int16_t status = 0;
    KyBa().Lect(Data().NBa(CgIndex::Pc), Fit(n, 10), e, status);
    if (status != 0) return std::nullopt;
    Data().Lire(CgFile::Pc, e);
    return Data().buf;
  }
  std::int32_t Numero(const std::string& n) {
    std::int32_t e = 0;
    std::int16_t status = 0;
    KyBa().Lect(Data().NBa(CgIndex::Pc), Fit(n, 10), e, status);
    return status == 0 ? e : 0;
  }
  bool Cle(CgIndex i, const std::string& key, std::int32_t e) {
    std::int32_t got = 0;
    std::int16_t status = 0;
    KyBa().Lect(Data().NBa(i), key, got, status);
    return status == 0 && got == e;
  }
  std::string Stored(CgFile f, std::int32_t e) {
    std::string t;
    RecordFileService().LireFichier(Data().NF(f), e, t);
    return t;
  }

  std::string Dump() {
    Display::Get().Refresh();
    std::string all;
    for (int r = 0; r < 40; ++r) all += screen->RowBytes(r) + "\n";
    return all;
  }

  // Types `text` into the field that waits (emptied first) and ends it with `key`.
  void Field(const std::string& text, int key = kEnter) {
    scripted->Key(kEsc);
    scripted->Type(text);
    scripted->Key(key);
  }

  fs::path dir;
  std::shared_ptr<CgApp> app;
  WatchingScreen* watching = nullptr;
};

}  // namespace ky::testing
