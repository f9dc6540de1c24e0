// Cost of one frame: composing the main window (a full entry surface, the list frame with its
// two pages and highlight bar, a dialog above) and the work of a pass that finds nothing new;
// decoding a burst of typed keys.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/screen/compositor.h"
#include "platform/screen/display.h"
#include "platform/screen/main_window.h"
#include "platform/screen/memory_screen.h"
#include "platform/term/keys.h"

namespace ky {
namespace {

// Sets up the scene on the Display that the timed loops fetch again through Display::Get(), so it
// has to run before the loop, where its cost is not counted. The memory screen is installed before
// the main window is asked for and its controls are filled.
void FillScreen(int columns, int rows) {
  Display& d = Display::Get();
  d.InstallMemoryScreen(columns, rows);
  ControlRef main = d.MainWindow();
  main->caption = "Saisie des Ecritures";
  ControlRef kyp = main->Find("KyP");
  for (int r = 0; r < rows - 1; ++r) {
    kyp->Image().PutText(0, r, std::string(static_cast<std::size_t>(columns), 'a' + r % 26),
                         TextStyle{0x800000});
  }
  ControlRef frame = main->Find("CChoix");
  frame->visible = true;
  frame->left = 10 * 120;
  frame->top = 2 * 240;
  frame->width = 60 * 120;
  frame->height = 20 * 240;
  for (int i = 0; i < 2; ++i) {
    ControlRef page = main->Find("Choix", i);
    page->visible = true;
    page->left = 120;
    page->top = i * 10 * 240;
    page->width = 58 * 120;
    page->height = 10 * 240;
    for (int r = 0; r < 10; ++r) page->Image().PutText(0, r, "ligne de la liste", {});
  }
  ControlRef bar = main->Find("SurSel", 0);
  bar->visible = true;
  bar->width = 58 * 120;
  bar->height = 240;
  d.Open(BuildDialog("Msg", "Message", 60 * 120, 9 * 240, d.ScreenWidth(), d.ScreenHeight()));
}

void BM_ComposeFrame(benchmark::State& state) {
  FillScreen(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(Display::Get().Compose());
}
BENCHMARK(BM_ComposeFrame)->Args({100, 30})->Args({200, 60});

void BM_IdlePass(benchmark::State& state) {
  FillScreen(100, 30);
  for (auto _ : state) benchmark::DoNotOptimize(Display::Get().PumpOnce(0));
}
BENCHMARK(BM_IdlePass);

void BM_DecodeTypedKeys(benchmark::State& state) {
  std::string burst;
  // One group is 17 bytes holding five keys: two letters, a two-byte UTF-8 letter and two escape
  // sequences with modifiers. The burst is thus 1700 bytes and mixes short and long decodings.
  for (int i = 0; i < 100; ++i) burst += "ab\xC3\xA9\x1b[15;2~\x1b[1;5D";
  for (auto _ : state) {
    // Only this view shrinks as keys are taken off; `burst` stays whole for the next iteration.
    std::string_view rest = burst;
    int events = 0;
    while (!rest.empty()) {
      DecodedInput d = DecodeInput(rest, true);
      // The loop ends only if each decoding uses at least one byte, and `used` must not exceed
      // what is left in `rest`.
      rest.remove_prefix(d.used);
      // Adds 1 when the bytes gave an event and 0 when they were consumed without one.
      events += d.event.has_value();
    }
    benchmark::DoNotOptimize(events);
  }
}
BENCHMARK(BM_DecodeTypedKeys);

}  // namespace
}  // namespace ky
