// The help window: the text of a rich-text file, read into plain lines, shown in a picture box
// that the arrows and page keys scroll; Escape, Enter or the "Quitter" button close it.
#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/base/cp1252.h"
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
  std::vector<std::string> lines;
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
    cells.PutText(1, r, h.lines[i], TextStyle{KyDec::Rgb(0, 0, 0)});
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
  return !f.empty() && f.find('/') == std::string::npos && f.find('\\') == std::string::npos &&
         f.find("..") == std::string::npos;
}

}  // namespace

ControlRef KyAide::Window() { return Slot() ? Slot()->window : nullptr; }

void KyAide::Aide(const std::string& F) {
  KyDec kd;
  std::string topic = F;
  while (!topic.empty() && topic.back() == ' ') topic.pop_back();
  if (!PlainName(topic)) return;
  RecordFileService files;
  const std::string path = kd.DirProg() + "Aide/" + topic + ".Rtf";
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
  h->window = dialogs::NewDialog("Feuille_Aide", "Affichage de l'Aide du Systeme K-Y", 11250, 9930);
  Control& w = *h->window;
  w.back_color = kWindowGrey;
  w.SetProperty("KeyPreview", true);
  // The text box and the button as designed, brought inside a window the terminal can hold.
  const double inner_w = w.ScaleWidth(), inner_h = w.ScaleHeight();
  const double row = metrics::kTwipsPerRow;
  h->text = dialogs::Place(w, ControlKind::kPicture, "Aide", 120, 0,
                           std::min(11052.0, inner_w - 240), std::max(row, inner_h - 2 * row));
  h->text->back_color = KyDec::Rgb(255, 255, 255);
  h->quit = dialogs::Place(w, ControlKind::kButton, "Quitter", (inner_w - 2292) / 2, inner_h - row,
                           2292, row);
  h->quit->caption = "Quitter";
  h->lines = RtfLines(rtf);
  w.sink = std::make_shared<HelpEvents>();
  Paint(*h);
  dialogs::CentreWindow(w);
  w.visible = true;
  Display::Get().Open(h->window);
  Slot() = std::move(h);
}

std::vector<std::string> KyAide::RtfLines(const std::string& rtf) {
  // Groups whose text is not part of the document.
  static const char* const kSkipped[] = {
      "fonttbl", "colortbl",  "stylesheet",        "info",     "pict", "header", "footer",
      "object",  "listtable", "listoverridetable", "generator"};
  std::vector<std::string> lines(1);
  std::vector<bool> skip{false};
  std::size_t i = 0;
  int unicode_skip = 0;  // characters standing for a \u character, to drop
  auto emit = [&](char ch) {
    if (skip.back()) return;
    if (unicode_skip > 0) {
      --unicode_skip;
      return;
    }
    lines.back() += ch;
  };
  while (i < rtf.size()) {
    const char ch = rtf[i];
    if (ch == '{') {
      skip.push_back(skip.back());
      ++i;
      continue;
    }
    if (ch == '}') {
      if (skip.size() > 1) skip.pop_back();
      ++i;
      continue;
    }
    if (ch == '\r' || ch == '\n') {
      ++i;
      continue;
    }
    if (ch != '\\') {
      emit(ch);
      ++i;
      continue;
    }
    // A control symbol or a control word.
    ++i;
    if (i >= rtf.size()) break;
    const char c = rtf[i];
    if (c == '\\' || c == '{' || c == '}') {
      emit(c);
      ++i;
      continue;
    }
    if (c == '\'') {
      const std::string hex = rtf.substr(i + 1, 2);
      i += 3;
      if (hex.size() == 2 && std::isxdigit(static_cast<unsigned char>(hex[0])) &&
          std::isxdigit(static_cast<unsigned char>(hex[1]))) {
        emit(static_cast<char>(std::stoi(hex, nullptr, 16)));
      }
      continue;
    }
    if (c == '*') {
      skip.back() = true;
      ++i;
      continue;
    }
    if (c == '~') {
      emit(' ');
      ++i;
      continue;
    }
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++i;  // \- \_ and the like
      continue;
    }
    std::string word;
    while (i < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[i]))) word += rtf[i++];
    std::string number;
    if (i < rtf.size() && (rtf[i] == '-' || std::isdigit(static_cast<unsigned char>(rtf[i])))) {
      number += rtf[i++];
      while (i < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[i]))) {
        number += rtf[i++];
      }
    }
    if (i < rtf.size() && rtf[i] == ' ') ++i;  // the delimiter belongs to the word
    for (const char* s : kSkipped) {
      if (word == s) skip.back() = true;
    }
    if (skip.back()) continue;
    if (word == "par" || word == "line") {
      lines.emplace_back();
    } else if (word == "tab") {
      lines.back() += "    ";
    } else if (word == "u" && !number.empty() && number != "-") {
      long u = std::stol(number);
      if (u < 0) u += 65536;
      std::string utf8;
      // The character in CP1252 when it has a place there, else a question mark.
      if (u < 0x80) {
        utf8 = std::string(1, static_cast<char>(u));
      } else if (u < 0x800) {
        utf8 = {static_cast<char>(0xC0 | (u >> 6)), static_cast<char>(0x80 | (u & 0x3F))};
      } else {
        utf8 = {static_cast<char>(0xE0 | (u >> 12)), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
                static_cast<char>(0x80 | (u & 0x3F))};
      }
      const std::string t = Utf8ToCp1252(utf8);
      lines.back() += t.empty() ? "?" : t;
      unicode_skip = 1;
    }
  }
  // Trailing empty lines say nothing.
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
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
