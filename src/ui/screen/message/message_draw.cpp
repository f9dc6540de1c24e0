// Marked-up text drawn into picture boxes, and the fitting of the picture and its window.
//
// On the character-cell screen a line of text is one row (240 twips): ending a line moves the
// drawing position down one row, and a picture of N lines is N rows high.
#include <algorithm>
#include <vector>

#include "platform/base/metrics.h"
#include "ui/screen/message/KyMessage.h"
#include "ui/screen/message/markup.h"
#include "ui/screen/message/message_window.h"

namespace ky {
namespace {

// The drawing members of a picture box: text goes into its persistent image.
class ControlCanvas : public message::TextCanvas {
 public:
  explicit ControlCanvas(Control& c) : c_(c) {}
  double Width() const override { return c_.width; }
  double CurrentX() const override { return c_.current_x; }
  bool Bold() const override { return c_.font.bold; }
  void SetBold(bool on) override { c_.font.bold = on; }
  bool Italic() const override { return c_.font.italic; }
  void SetItalic(bool on) override { c_.font.italic = on; }
  double TextWidth(std::string_view t) const override { return c_.TextWidth(t); }
  void Print(std::string_view t) override {
    TextStyle style{c_.fore_color, c_.font.bold, c_.font.italic, c_.font.underline};
    c_.Image().PutText(metrics::ColumnOf(c_.current_x), metrics::RowOf(c_.current_y), t, style);
    c_.current_x += c_.TextWidth(t);
  }
  void EndLine() override {
    c_.current_x = 0;
    c_.current_y += metrics::kTwipsPerRow;
  }

 private:
  Control& c_;
};

}  // namespace

void KyMessage::AfficheBlocMessage(Control& p, const std::string& m, std::int32_t& n) {
  ControlCanvas canvas(p);
  message::DrawMarkedText(canvas, m, n);
}

void KyMessage::AfficheMessage(Control& p, const std::string& m) {
  const double h0 = p.height;
  p.font.bold = false;
  p.font.italic = false;
  p.height = h0 * 10;  // room for the text while it is drawn
  ControlCanvas canvas(p);
  canvas.EndLine();  // the first line stays empty
  std::int32_t n = 2;
  AfficheBlocMessage(p, m, n);
  canvas.EndLine();
  ++n;
  const double needed = n * static_cast<double>(metrics::kTwipsPerRow);
  // The picture never becomes lower than it was: a shorter text leaves the room of the longer
  // one, so that the window, which only grows, keeps its controls where they are.
  p.height = std::max(needed, h0);
  if (needed <= h0) return;
  const double d = needed - h0;
  Control* window = p.Window();
  if (window == nullptr || window == &p) return;
  window->height += d;
  for (const ControlRef& other : window->Children()) {
    if (FoldName(other->Name()) != FoldName(p.Name())) other->top += d;
  }
  message::CentreWindow(*window);
}

}  // namespace ky
