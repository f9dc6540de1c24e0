// A small program on the real terminal for the tmux test: it shows a caption, a row with bytes
// that need converting (€, •) or must never reach the terminal raw (ESC, SYN), and the keys it
// receives as coded keys ("D1116") and characters ("P233"), mouse presses ("MKyP1") and resizes
// ("R90x25"); the caret stands on row 3, column 5 of the surface. F7 writes the last cell of
// every row; F6 hides the caret, or shows it again. A close request ends it normally, F9 ends it at
// once as the anomaly road does, F8 aborts; after the terminal is given back by an exit hook it
// prints "terminal rendu".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/process.h"
#include "platform/screen/display.h"
#include "platform/term/terminal.h"

namespace {

class Echo : public ky::EventSink {
 public:
  void KeyDown(int& vk, int& shift) override {
    if (vk == 120) ky::QuickExit(3);
    if (vk == 119) std::abort();
    if (vk == 118) FillLastCells();
    if (vk == 117) {
      auto caret = ky::Display::Get().MainWindow()->Find("Caret");
      caret->visible = !caret->visible;
    }
    Log("D" + std::to_string(1000 * shift + vk));
  }
  void KeyPress(int& ch) override { Log("P" + std::to_string(ch)); }
  void MouseDown(ky::Control& target, double, double, int button, bool dbl) override {
    Log("M" + target.Label() + std::to_string(button) + (dbl ? "d" : ""));
  }
  void Resize() override {
    ky::Display& d = ky::Display::Get();
    Log("R" + std::to_string(d.Columns()) + "x" + std::to_string(d.Rows()));
  }
  void CloseRequest() override { close = true; }

  // F7: a character in the last cell of every row, the caption row's and the bottom row's
  // included (the row's letter; "#" ends the caption), and the bottom row filled whole.
  static void FillLastCells() {
    ky::Display& d = ky::Display::Get();
    auto window = d.MainWindow();
    std::string caption = "Essai du terminal";
    caption.resize(static_cast<std::size_t>(d.Columns() - 2), '.');
    window->caption = caption + "#";
    ky::CellBuffer& image = window->Find("KyP")->Image();
    const int last = image.Columns() - 1;
    for (int r = 0; r < image.Rows(); ++r) {
      image.At(last, r).ch = static_cast<unsigned char>('a' + (r + 1) % 26);
    }
    image.PutText(0, image.Rows() - 1, std::string(static_cast<std::size_t>(last), '='), {});
  }

  bool close = false;

 private:
  void Log(const std::string& item) {
    log_ += " " + item;
    if (log_.size() > 80) log_.erase(0, log_.size() - 80);
    ky::CellBuffer& image = ky::Display::Get().MainWindow()->Find("KyP")->Image();
    image.FillRect(0, 2, image.Columns(), 3, ky::kWhite);
    image.PutText(0, 2, "Touches:" + log_, {});
  }
  std::string log_;
};

}  // namespace

int main() {
  ky::AddExitHook([] {
    std::printf("terminal rendu\n");
    std::fflush(stdout);
  });
  ky::InstallTerminal();
  ky::Display& display = ky::Display::Get();
  auto echo = std::make_shared<Echo>();
  display.SetSink(echo);
  auto window = display.MainWindow();
  window->caption = "Essai du terminal";
  ky::CellBuffer& image = window->Find("KyP")->Image();
  image.PutText(0, 0, "Euro:\x80 Puce:\x95 Esc:\x1b[31m SYN:\x16|", {});
  image.PutText(0, 4, "PRET", ky::TextStyle{0x0000FF, true});
  auto caret = window->Find("Caret");
  caret->left = 5 * 120;
  caret->top = 3 * 240;
  caret->visible = true;
  while (!echo->close) display.PumpOnce(50);
  ky::NormalExit(0);
}
