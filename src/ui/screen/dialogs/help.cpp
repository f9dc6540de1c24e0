// The help window: the text of a rich-text file, cut to the width of its text box and shown
// there with its bold characters; the arrows and page keys scroll it; Escape, Enter or the
// "Quitter" button close it.
#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/records/RecordFileService.h"
#include "platform/screen/display.h"
#include "shared/context/KyDec.h"
#include "ui/screen/dialogs/KyAide.h"
#include "ui/screen/dialogs/dialog_util.h"

namespace ky {
namespace {

constexpr Rgb kWindowGrey = KyDec::Rgb(192, 192, 192);

struct HelpWindow {
  ControlRef window, text, quit;
  std::vector<HelpLine> lines;
  int first = 0;  // first line shown
};

std::unique_ptr<HelpWindow>& Slot() {
  static std::unique_ptr<HelpWindow> slot;
  return slot;
}

int VisibleRows(const HelpWindow& h) { return h.text->Image().Rows(); }

void Paint(HelpWindow& h) {
  CellBuffer& cells = h.text->Image();
  cells.Clear(BlankCell(h.text->back_color));
  for (int r = 0; r < cells.Rows(); ++r) {
    const auto i = static_cast<std::size_t>(h.first + r);
    if (i >= h.lines.size()) break;
    const HelpLine& line = h.lines[i];
    for (std::size_t k = 0; k < line.text.size(); ++k) {
      cells.PutText(1 + static_cast<int>(k), r, std::string_view(line.text).substr(k, 1),
                    TextStyle{KyDec::Rgb(0, 0, 0), line.bold[k]});
    }
  }
}

void Unload() {
  auto& slot = Slot();
  if (!slot) return;
  Display::Get().Close(*slot->window);
  slot.reset();
}

class HelpEvents : public EventSink {
 public:
  void KeyDown(int& vk, int& shift) override {
    HelpWindow* h = Slot().get();
    const int key = vk;
    vk = 0;  // the help window keeps its keys
    if (h == nullptr || shift != 0) return;
    const int page = std::max(1, VisibleRows(*h) - 1);
    const int last = std::max(0, static_cast<int>(h->lines.size()) - VisibleRows(*h));
    switch (key) {
      case 27:
      case 13:
        Unload();
        return;
      case 38:
        h->first -= 1;
        break;
      case 40:
        h->first += 1;
        break;
      case 33:
        h->first -= page;
        break;
      case 34:
        h->first += page;
        break;
      case 36:
        h->first = 0;
        break;
      case 35:
        h->first = last;
        break;
      default:
        return;
    }
    h->first = std::clamp(h->first, 0, last);
    Paint(*h);
  }
  void KeyPress(int& ch) override { ch = 0; }
  void MouseDown(Control& target, double, double, int button, bool) override {
    HelpWindow* h = Slot().get();
    if (h != nullptr && button == 1 && &target == h->quit.get()) Unload();
  }
  void CloseRequest() override { Unload(); }
};

// A topic must name a file of the help folder: no folder, no way out of it.
bool PlainName(const std::string& f) {
  if (f.empty() || f.find("..") != std::string::npos) return false;
  return std::none_of(f.begin(), f.end(), [](char ch) {
    return ch == '/' || ch == '\\' || static_cast<unsigned char>(ch) < 32;
  });
}

}  // namespace

ControlRef KyAide::Window() { return Slot() ? Slot()->window : nullptr; }

void KyAide::Aide(const std::string& F) {
  KyDec kd;
  const std::string topic = TrimBlanksEnd(F);
  if (!PlainName(topic)) return;
  RecordFileService files;
  std::string dir = kd.DirProg();
  if (!dir.empty() && dir.back() != '/') dir += '/';
  const std::string path = dir + "Aide/" + topic + ".Rtf";
  if (!files.ExisteFichier(path)) return;
  std::string rtf, line;
  const std::int16_t c = files.OuvSeqI(path);
  if (c == 0) return;
  while (!files.FinFichSeq(c)) {
    files.LireFichSeq(c, line);
    rtf += line;
    rtf += '\n';
  }
  files.CloDonnee(c);

  Unload();
  auto h = std::make_unique<HelpWindow>();
  h->window =
      dialogs::NewDialog("Feuille_Aide", "Affichage de l'Aide du Système K-Y"_cp, 11250, 9930);
  Control& w = *h->window;
  w.back_color = kWindowGrey;
  w.SetProperty("KeyPreview", true);
  // The text box and the button as designed, brought inside a window the terminal can hold.
  const double inner_w = w.ScaleWidth(), inner_h = w.ScaleHeight();
  const double row = metrics::kTwipsPerRow;
  h->text = PlaceChild(w, ControlKind::kPicture, "Aide", 120, 0, std::min(11052.0, inner_w - 240),
                       std::max(row, inner_h - 2 * row));
  h->text->back_color = KyDec::Rgb(255, 255, 255);
  h->quit = PlaceChild(w, ControlKind::kButton, "Quitter", (inner_w - 2292) / 2, inner_h - row,
                       2292, row);
  h->quit->caption = "Quitter";
  // One column of margin on either side of the text.
  h->lines = Wrap(RtfDocument(rtf), h->text->Image().Columns() - 2);
  w.sink = std::make_shared<HelpEvents>();
  Paint(*h);
  dialogs::CentreWindow(w);
  w.visible = true;
  Display::Get().Open(h->window);
  Slot() = std::move(h);
}

const MemberTable& KyAide::Members() const {
  static const MemberTable table = [] {
    MemberTable m;
    m.Method<KyAide>("Aide", [](KyAide& k, std::span<Value> a) {
      if (a.empty()) throw KyError(kErrBadArgument, "Argument manquant", "Aide");
      k.Aide(AsText(a[0]));
      return Value{};
    });
    return m;
  }();
  return table;
}

}  // namespace ky
