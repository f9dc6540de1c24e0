// The compositor: windows, their caption rows or frames, and the controls inside them.
#include "platform/screen/compositor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/value.h"

namespace ky {
namespace {

// Paints windows, back to front, into one frame of cells. Compose hands each window to
// PaintControl, which paints the control and then its children, clipped to its inner area, so
// later siblings cover earlier ones. The caret is not painted: its place is recorded in a state
// passed down the recursion. ScrollBarValueAt and PutCaretOnCaption repeat the arithmetic of the
// painters, so a change on one side must be made on the other.
constexpr Rgb kCaptionBack = 0x800000;  // dark blue
constexpr Rgb kCaptionFore = kWhite;
constexpr Rgb kGrey = 0x808080;

CellRect Intersect(const CellRect& a, const CellRect& b) {
  CellRect r{std::max(a.c0, b.c0), std::max(a.r0, b.r0), std::min(a.c1, b.c1),
             std::min(a.r1, b.r1)};
  // Rectangles that do not meet give an empty one, not a negative width: columns [0, 5) and [8,
  // 10) give [8, 8).
  r.c1 = std::max(r.c1, r.c0);
  r.r1 = std::max(r.r1, r.r0);
  return r;
}

void Fill(CellBuffer& cells, const CellRect& r, Rgb back) {
  cells.FillRect(r.c0, r.r0, r.c1, r.r1, back);
}

// Writes text clipped to a rectangle.
void Text(CellBuffer& cells, const CellRect& clip, int column, int row, std::string_view text,
          const TextStyle& style) {
  if (row < clip.r0 || row >= clip.r1) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    int c = column + static_cast<int>(i);
    // PutText clips to the buffer only, so the limits of the control are tested here, byte by
    // byte.
    if (c < clip.c0 || c >= clip.c1) continue;
    cells.PutText(c, row, text.substr(i, 1), style);
  }
}

TextStyle StyleOf(const Control& c, Rgb fore) {
  return TextStyle{fore, c.font.bold, c.font.italic, c.font.underline};
}

void Invert(CellBuffer& cells, const CellRect& r) {
  for (int row = r.r0; row < r.r1; ++row) {
    for (int col = r.c0; col < r.c1; ++col) {
      // Works on what is already painted, so it must come after the fill and the text.
      if (Cell* cell = cells.Get(col, row)) std::swap(cell->fore, cell->back);
    }
  }
}

void PaintButton(Control& c, CellBuffer& cells, const CellRect& r) {
  Fill(cells, r, c.back_color);
  std::string text = PlainCaption(c.caption);
  int room = r.c1 - r.c0;
  // An odd spare column goes to the right: 5 letters in 10 cells start 2 cells in. A caption too
  // long starts at the left edge and loses its end.
  int column = r.c0 + std::max(0, (room - static_cast<int>(text.size())) / 2);
  int row = r.r0 + std::max(0, (r.r1 - r.r0 - 1) / 2);
  Text(cells, r, column, row, text, StyleOf(c, c.enabled ? c.fore_color : kGrey));
  // The button Enter presses stands out whatever its font: bold alone is hard to see.
  if (c.has_focus) Invert(cells, r);
}

void PaintLabel(Control& c, CellBuffer& cells, const CellRect& r) {
  Fill(cells, r, c.back_color);
  std::string_view text = c.caption;
  int row = r.r0;
  std::size_t start = 0;
  // The test includes the end of the text, so an empty caption, or one ending in a line break,
  // still gives a last empty line.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    Text(cells, r, r.c0, row++, line, StyleOf(c, c.fore_color));
    if (end == std::string_view::npos) break;
    start = end + 1;
    // CR LF counts as one break, while two breaks in any other order leave an empty line between
    // them.
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
}

void PaintScrollBar(Control& c, CellBuffer& cells, const CellRect& r) {
  Fill(cells, r, c.back_color);
  if (r.r1 - r.r0 < 1 || r.c1 <= r.c0) return;
  TextStyle arrows{kBlack};
  Text(cells, r, r.c0, r.r0, "^", arrows);
  // One row has room for the upper arrow only, two rows for both arrows; the track begins with the
  // third.
  if (r.r1 - r.r0 < 2) return;
  Text(cells, r, r.c0, r.r1 - 1, "v", arrows);
  int track = r.r1 - r.r0 - 2;
  if (track < 1) return;
  double lo = AsDouble(c.Property("Min"));
  double hi = AsDouble(c.Property("Max"));
  double value = AsDouble(c.Property("Valeur"));
  int offset = 0;
  // Equal or reversed bounds leave the mark at the top and avoid a division by zero. With bounds 0
  // and 100, value 50 and 12 rows, the track has 10 cells and 0.5 × 9 = 4.5 rounds to offset 5.
  if (hi > lo) {
    double share = std::clamp((value - lo) / (hi - lo), 0.0, 1.0);
    offset = static_cast<int>(std::lround(share * (track - 1)));
  }
  for (int col = r.c0; col < r.c1; ++col) {
    if (Cell* cell = cells.Get(col, r.r0 + 1 + offset)) cell->back = kGrey;
  }
}

}  // namespace

std::int64_t ScrollBarValueAt(const Control& bar, int row, int rows) {
  std::int64_t lo = AsLong(bar.Property("Min"));
  std::int64_t hi = AsLong(bar.Property("Max"));
  std::int64_t value = AsLong(bar.Property("Valeur"));
  // std::clamp needs its lower bound first, so reversed bounds are swapped.
  if (hi < lo) std::swap(lo, hi);
  int track = rows - 2;
  if (row <= 0) return std::clamp<std::int64_t>(value - 1, lo, hi);
  if (row >= rows - 1 || track < 1) return std::clamp<std::int64_t>(value + 1, lo, hi);
  // A single track cell would make the division below one by zero.
  if (track == 1) return lo;
  // The inverse of the sum in PaintScrollBar: in 12 rows with bounds 0 and 100, row 6 gives 5/9,
  // so 56, and the mark for 56 is drawn in row 6 again.
  double share = static_cast<double>(row - 1) / (track - 1);
  return std::clamp<std::int64_t>(lo + std::llround(share * static_cast<double>(hi - lo)), lo, hi);
}

namespace {

// The caption row of the main window, or the frame of a dialog with its caption on top.
void PaintWindowDecor(Control& w, CellBuffer& cells, const CellRect& outer) {
  Fill(cells, outer, w.back_color);
  std::string caption = PlainCaption(w.caption);
  // The left border decides the form: without one, the window gets a caption bar down to the top
  // of its inner area; with one, a drawn frame.
  if (w.border_left <= 0) {
    CellRect bar = outer;
    bar.r1 = std::min(outer.r1, metrics::RowOf(w.InnerScreenTop()));
    Fill(cells, bar, kCaptionBack);
    // One column is held back for the blank before the caption.
    caption = FitCaption(caption, bar.c1 - bar.c0 - 1);
    Text(cells, bar, bar.c0 + 1, bar.r0, caption, TextStyle{kCaptionFore, true});
    return;
  }
  // Opposite sides need separate columns and rows; from here on c1 and r1 are the last cells, not
  // the ends.
  if (outer.c1 - outer.c0 < 2 || outer.r1 - outer.r0 < 2) return;
  int c0 = outer.c0, c1 = outer.c1 - 1, r0 = outer.r0, r1 = outer.r1 - 1;
  for (int c = c0; c <= c1; ++c) {
    // The end cells leave out the piece that would point outwards. AddLines joins the pieces of
    // both loops at the corners: right 2 + down 8 at the top left gives "╔".
    std::uint8_t h = static_cast<std::uint8_t>((c > c0 ? kLineLeft : 0) |
                                               (c < c1 ? kLineRight : 0) | kLineDouble);
    cells.AddLines(c, r0, h, kBlack);
    cells.AddLines(c, r1, h, kBlack);
  }
  for (int r = r0; r <= r1; ++r) {
    std::uint8_t v =
        static_cast<std::uint8_t>((r > r0 ? kLineUp : 0) | (r < r1 ? kLineDown : 0) | kLineDouble);
    cells.AddLines(c0, r, v, kBlack);
    cells.AddLines(c1, r, v, kBlack);
  }
  if (!caption.empty()) {
    std::string title = " " + caption + " ";
    // Only the cells between the corners are free: a frame 20 columns wide has room for 18. The
    // title replaces the line pieces under it.
    int room = c1 - c0 - 1;
    if (static_cast<int>(title.size()) > room) title.resize(static_cast<std::size_t>(room));
    int column = c0 + 1 + (room - static_cast<int>(title.size())) / 2;
    CellRect top{c0 + 1, r0, c1, r0 + 1};
    Text(cells, top, column, r0, title, TextStyle{kBlack, true});
  }
}

}  // namespace

std::string FitCaption(std::string caption, int room) {
  if (room <= 0) return {};
  const auto size = static_cast<std::size_t>(room);
  if (caption.size() <= size) return caption;
  static constexpr std::string_view kJoin = " - ";
  std::vector<std::string> parts;
  // "A - B - C" gives three parts; a caption without the joint gives one, which skips the steps
  // for middle and last parts.
  for (std::size_t at = 0;;) {
    const std::size_t next = caption.find(kJoin, at);
    parts.push_back(caption.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) break;
    at = next + kJoin.size();
  }
  const auto joined = [&] {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? std::string(kJoin) : "") + parts[i];
    return out;
  };
  while (parts.size() > 2 && joined().size() > size) parts.erase(parts.begin() + 1);
  std::string out = joined();
  if (out.size() <= size) return out;
  // The working date after the screen's title (" au 14/12/2026") goes whole before the title is
  // shortened: a date cut to "au 14/1" would say a wrong date.
  if (parts.size() > 1) {
    static constexpr std::string_view kAu = " au ";
    std::string& first = parts[0];
    const std::size_t at = first.rfind(kAu);
    // Exactly ten digits or slashes must follow the last " au ", so a title that merely contains
    // the word keeps its end.
    if (at != std::string::npos && first.size() - at - kAu.size() == 10 &&
        first.find_first_not_of("0123456789/", at + kAu.size()) == std::string::npos) {
      first.erase(at);
      out = joined();
      if (out.size() <= size) return out;
    }
  }
  if (parts.size() == 2) {
    const std::string tail = std::string(kJoin) + parts[1];
    // At least one letter and the ellipsis must fit before the last part. With room 12 and a tail
    // of 6 bytes, the title keeps 5 letters. The ellipsis is one CP1252 byte, so one cell.
    if (tail.size() + 2 <= size) {
      return parts[0].substr(0, size - tail.size() - 1) + '\x85' + tail;  // "…"
    }
  }
  // Last resort, for a lone part or a tail that leaves no room: a plain cut.
  out.resize(size);
  return out;
}

std::string PlainCaption(std::string_view caption) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      // Takes both marks of a pair at once, so "A&&&B" gives "A&B"; a lone mark, even at the end,
      // is dropped.
      if (i + 1 < caption.size() && caption[i + 1] == '&') out.push_back('&'), ++i;
      continue;
    }
    out.push_back(caption[i]);
  }
  return out;
}

void PutCaretOnCaption(Control& caret, const Control& button, const Control& window) {
  int c0 = metrics::ColumnOf(button.ScreenLeft());
  int room = metrics::ColumnOf(button.ScreenLeft() + button.width) - c0;
  int length = static_cast<int>(PlainCaption(button.caption).size());
  int column = c0 + std::max(0, (room - length) / 2);
  int r0 = metrics::RowOf(button.ScreenTop());
  // The painter centres within the visible part of the button, so the bottom is cut at the
  // window's inner area here too.
  int r1 = std::min(metrics::RowOf(button.ScreenTop() + button.height),
                    metrics::RowOf(window.InnerScreenTop() + window.ScaleHeight()));
  int row = r0 + std::max(0, (r1 - r0 - 1) / 2);
  // ScreenLeft adds the window's inner origin back, so it is taken off here; this holds only for a
  // caret placed directly in the window.
  caret.left = column * metrics::kTwipsPerColumn - window.InnerScreenLeft();
  caret.top = row * metrics::kTwipsPerRow - window.InnerScreenTop();
  caret.visible = true;
}

void PaintControl(Control& c, CellBuffer& cells, const CellRect& clip, CaretState& caret) {
  if (!c.visible) return;
  CellRect outer = Intersect(SnapRect(c.ScreenLeft(), c.ScreenTop(), c.width, c.height), clip);
  // Cut to the outer rectangle as well, so an inner area larger than its control cannot let
  // children paint outside it.
  CellRect inner = Intersect(
      SnapRect(c.InnerScreenLeft(), c.InnerScreenTop(), c.ScaleWidth(), c.ScaleHeight()), outer);
  switch (c.Kind()) {
    case ControlKind::kWindow:
      PaintWindowDecor(c, cells, outer);
      [[fallthrough]];
    case ControlKind::kPicture:
      Fill(cells, inner, c.back_color);
      if (c.HasImage()) {
        // A picture may show its image moved sideways: its property "DecalageImage" is the
        // number of columns of the image hidden on the left (its children do not move).
        const Value decalage = c.Property("DecalageImage");
        // A property that is unset or holds another type counts as 0, so the image stays unmoved.
        const auto* decal = std::get_if<std::int64_t>(&decalage);
        // Its property "ColonnesFixes" is the number of columns of the image, at its left, that
        // stay in place.
        const int gauche = decal != nullptr ? static_cast<int>(*decal) : 0;
        const Value fixes_v = c.Property("ColonnesFixes");
        const auto* fixes_p = std::get_if<std::int64_t>(&fixes_v);
        const int fixes = fixes_p != nullptr ? static_cast<int>(*fixes_p) : 0;
        int c0 = metrics::ColumnOf(c.InnerScreenLeft());
        int r0 = metrics::RowOf(c.InnerScreenTop());
        const CellBuffer& image = c.Image();
        for (int row = inner.r0; row < inner.r1; ++row) {
          for (int col = inner.c0; col < inner.c1; ++col) {
            const int x = col - c0;
            // With a shift of 5 and 2 fixed columns, columns 0 and 1 show their own image columns
            // and column 2 shows image column 7; 2 to 6 are hidden.
            const Cell* src = image.Get(x < fixes ? x : x + gauche, row - r0);
            // Beyond the image the background filled above stays. At does not check, so the clip
            // given to PaintControl must lie within the buffer.
            if (src != nullptr) cells.At(col, row) = *src;
          }
        }
      }
      break;
    case ControlKind::kFrame:
      Fill(cells, outer, c.back_color);
      break;
    case ControlKind::kButton:
      PaintButton(c, cells, outer);
      break;
    case ControlKind::kLabel:
      PaintLabel(c, cells, outer);
      break;
    case ControlKind::kScrollBar:
      PaintScrollBar(c, cells, outer);
      break;
    case ControlKind::kHighlight:
      // Swaps the colours of whatever was painted before it, so its place among its siblings
      // decides what it marks.
      Invert(cells, outer);
      break;
    case ControlKind::kCaret: {
      int col = metrics::ColumnOf(c.ScreenLeft());
      int row = metrics::RowOf(c.ScreenTop());
      // A later visible caret replaces an earlier one; a caret outside the clip changes nothing.
      if (clip.Contains(col, row)) caret = CaretState{row, col, true, c.insert_caret};
      return;
    }
    case ControlKind::kImage:
    case ControlKind::kOther:
      return;
  }
  for (const ControlRef& child : c.Children()) PaintControl(*child, cells, inner, caret);
}

Frame Compose(const std::vector<ControlRef>& windows, int columns, int rows) {
  Frame frame;
  // Cells that no window covers stay black.
  frame.cells = CellBuffer(columns, rows, BlankCell(kBlack));
  CellRect all{0, 0, columns, rows};
  for (const ControlRef& w : windows) {
    // A dialog in front hides the caret of the windows behind it.
    if (w->visible && w != windows.front()) frame.caret = CaretState{};
    PaintControl(*w, frame.cells, all, frame.caret);
  }
  return frame;
}

}  // namespace ky
